#!/usr/bin/env python3
"""A loopback peer for the HTTP client's tests: replies that a library
server does not give (writes split into single bytes, bodies that stall,
trickle, stop short or never end, compression bombs, huge header lines,
header blocks that never end, another protocol's greeting), a
proxy that asks for credentials, and TLS with a self-signed certificate.

Usage: download_peer.py <record file> [<certificate folder>]. With a folder
the peer makes a self-signed certificate for 127.0.0.1 there (cert.pem) and
speaks TLS. Prints its port, then serves on 127.0.0.1 until killed. Each
request is appended to the record file as one JSON line: {"line": request
line, "headers": {name: value}, "body": hex}.
"""
import json
import os
import socketserver
import ssl
import subprocess
import sys
import time
import zlib

RECORD = sys.argv[1]
BODY = b"The quick brown fox jumps over the lazy dog. " * 40
PROXY_CREDENTIALS = "Basic dXNlcjpwdw=="  # user:pw


def wait_deadline():
    """The tests' wait deadline in seconds (FOLIVEX_TEST_WAIT_SECONDS, else
    four minutes): a peer silent that long outlasts any wait of the client's
    own."""
    try:
        seconds = int(os.environ.get("FOLIVEX_TEST_WAIT_SECONDS", ""))
    except ValueError:
        seconds = 0
    return seconds if seconds > 0 else 240


def gzip_member(flags):
    header = bytes([0x1F, 0x8B, 8, flags, 0, 0, 0, 0, 0, 3])
    if flags & 4:
        header += bytes([5, 0]) + b"extra"
    if flags & 8:
        header += b"name.txt\0"
    if flags & 16:
        header += b"a comment\0"
    if flags & 2:
        header += bytes([0xAB, 0xCD])
    compress = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = compress.compress(BODY) + compress.flush()
    trailer = (zlib.crc32(BODY) & 0xFFFFFFFF).to_bytes(4, "little") + len(BODY).to_bytes(4, "little")
    return header + data + trailer


MEBIBYTE_OF_ZEROS = bytes(1 << 20)


def zero_bomb(mebibytes, gzip):
    """Yields a compressed body of `mebibytes` MiB of zeros a piece at a
    time, so that a bomb of any size costs the peer nothing it does not send."""
    compress = zlib.compressobj(9, zlib.DEFLATED, -15 if gzip else 15)
    if gzip:
        yield bytes([0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3])
    crc = 0
    for _ in range(mebibytes):
        crc = zlib.crc32(MEBIBYTE_OF_ZEROS, crc)
        piece = compress.compress(MEBIBYTE_OF_ZEROS)
        if piece:
            yield piece
    yield compress.flush()
    if gzip:
        yield (crc & 0xFFFFFFFF).to_bytes(4, "little") + ((mebibytes << 20) & 0xFFFFFFFF).to_bytes(4, "little")


class Handler(socketserver.StreamRequestHandler):
    def send(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def reply(self, status, headers, body=b""):
        text = "HTTP/1.1 %s\r\n" % status
        for name, value in headers:
            text += "%s: %s\r\n" % (name, value)
        self.send(text.encode() + b"\r\n" + body)

    def handle(self):
        while True:
            line = self.rfile.readline()
            if not line:
                return
            line = line.decode("latin-1").rstrip("\r\n")
            headers = {}
            while True:
                h = self.rfile.readline().decode("latin-1").rstrip("\r\n")
                if not h:
                    break
                name, _, value = h.partition(":")
                headers[name.strip()] = value.strip()
            length = int(headers.get("Content-Length", "0"))
            body = self.rfile.read(length) if length else b""
            with open(RECORD, "a") as record:
                record.write(json.dumps({"line": line, "headers": headers, "body": body.hex()}) + "\n")
            if not self.answer(line.split(" ")[1], headers):
                return

    def answer(self, target, headers):
        """Returns False when the connection is to be closed."""
        if target.startswith("http://"):
            return self.proxy(target, headers)
        path, _, query = target.partition("?")
        if path == "/split-gzip":
            member = gzip_member(int(query or "0"))
            self.reply("200 OK", [("Content-Length", len(member)), ("Content-Encoding", "gzip")])
            # The header and the first deflate bytes arrive one by one.
            for i in range(min(48, len(member))):
                self.send(member[i:i + 1])
                time.sleep(0.005)
            self.send(member[48:])
            return True
        if path == "/stall-known":
            self.reply("200 OK", [("Content-Length", 100)], b"0123456789")
            time.sleep(30)
            return False
        if path == "/stall-unknown":
            self.reply("200 OK", [("Connection", "close")], b"0123456789")
            time.sleep(30)
            return False
        if path == "/stall-chunked":
            # One chunk of a PDF, then silence before the last chunk.
            self.reply("200 OK", [("Transfer-Encoding", "chunked")], b"9\r\n%PDF-1.4\n\r\n")
            time.sleep(30)
            return False
        if path == "/stall-reply":
            # Silent past the deadline, then a whole reply: a client without
            # a time-out of its own would take it.
            time.sleep(wait_deadline())
            self.reply("200 OK", [("Content-Length", 7), ("Connection", "close")], b"stalled")
            return False
        if path == "/whole":
            # A server that ignores the range it was asked for.
            self.reply("200 OK", [("Content-Length", 10)], b"0123456789")
            return True
        if path == "/upload":
            # ?<status>&<reply length>
            status, _, size = query.partition("&")
            body = b"r" * int(size or "0")
            self.reply("%s Reply" % status, [("Content-Length", len(body))], body)
            return True
        if path in ("/gzip-bomb", "/deflate-bomb"):
            # ?<MiB of zeros>; no length, the close ends it.
            gzip = path == "/gzip-bomb"
            self.reply("200 OK", [("Content-Encoding", "gzip" if gzip else "deflate"), ("Connection", "close")])
            for piece in zero_bomb(int(query), gzip):
                self.send(piece)
            return False
        if path == "/endless":
            self.reply("200 OK", [("Transfer-Encoding", "chunked")])
            chunk = b"%x\r\n" % 4096 + b"x" * 4096 + b"\r\n"
            while True:
                self.send(chunk)
        if path == "/trickle":
            # ?<ms between bytes>; a known length that takes long to come.
            self.reply("200 OK", [("Content-Length", 1000)])
            for _ in range(1000):
                self.send(b"t")
                time.sleep(int(query) / 1000)
            return False
        if path == "/long-header":
            self.reply("200 OK", [("X-Long", "h" * 200 * 1024), ("Content-Length", 2)], b"ok")
            return True
        if path == "/many-headers":
            # 19 MB of short header lines that never end their block.
            self.send(b"HTTP/1.1 200 OK\r\n")
            lines = 2048  # 64 KB a write
            try:
                for first in range(0, 19 * 1024 * 1024 // 32, lines):
                    self.send(b"".join(b"X-H%08d: %016d\r\n" % (i, i) for i in range(first, first + lines)))
            except OSError:
                pass  # the client gave up on the block
            return False
        if path == "/not-http":
            # Another protocol's greeting where an HTTP reply belongs.
            self.send(b"SSH-2.0-OpenSSH_9.2\r\nProtocol mismatch.\r\n")
            return False
        if path == "/cut":
            self.reply("200 OK", [("Content-Length", 100)], b"0123456789")
            return False
        self.reply("404 Not Found", [("Content-Length", 0)])
        return True

    def proxy(self, target, headers):
        auth = headers.get("Proxy-Authorization")
        wants = "/auth" in target or "/refuse" in target
        if wants and ("/refuse" in target or auth != PROXY_CREDENTIALS):
            self.reply("407 Proxy Authentication Required",
                       [("Proxy-Authenticate", 'Basic realm="peer"'), ("Content-Length", 0)])
            return True
        body = b"proxied"
        self.reply("200 OK", [("Content-Length", len(body))], body)
        return True


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) > 2:
        cert, key = make_certificate(sys.argv[2])
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()
