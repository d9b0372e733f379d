#pragma once
// gzip members made in the tests, with any header flags, so that the
// decoder meets every header field and a damaged trailer.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GzipTest {

inline std::vector<std::uint8_t> RawDeflate(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&stream, text.size()) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A member with the given flags (FHCRC 2, FEXTRA 4, FNAME 8, FCOMMENT 16).
inline std::vector<std::uint8_t> Member(const std::string& text, std::uint8_t flags = 0) {
  std::vector<std::uint8_t> bytes = {0x1F, 0x8B, 8, flags, 0, 0, 0, 0, 0, 3};
  if (flags & 4)
    bytes.insert(bytes.end(), {3, 0, 'x', 'y', 'z'});
  if (flags & 8)
    bytes.insert(bytes.end(), {'a', '.', 't', 'x', 't', 0});
  if (flags & 16)
    bytes.insert(bytes.end(), {'h', 'i', 0});
  if (flags & 2)
    bytes.insert(bytes.end(), {0x12, 0x34});
  const auto data = RawDeflate(text);
  bytes.insert(bytes.end(), data.begin(), data.end());
  const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                    static_cast<uInt>(text.size())));
  const auto size = static_cast<std::uint32_t>(text.size());
  for (const std::uint32_t word : {crc, size})
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  return bytes;
}

// A gzip member of `mebibytes` MiB of zeros, made a piece at a time so that
// a test serves a bomb of any size without holding it.
class ZeroBomb {
 public:
  explicit ZeroBomb(int mebibytes) : left_(mebibytes) {
    deflateInit2(&stream_, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  }
  ~ZeroBomb() { deflateEnd(&stream_); }
  ZeroBomb(const ZeroBomb&) = delete;
  ZeroBomb& operator=(const ZeroBomb&) = delete;

  // The next piece; empty once the trailer was handed out.
  std::string Next() {
    std::string piece;
    while (piece.empty() && state_ != 2)
      piece = Step();
    return piece;
  }

 private:
  std::string Step() {
    if (state_ == 0) {
      state_ = 1;
      return std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10);
    }
    if (state_ == 2)
      return {};
    static const std::string zeros(1 << 20, '\0');
    const bool last = left_-- <= 0;
    std::string out;
    if (!last) {
      crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
      size_ += static_cast<std::uint32_t>(zeros.size());
    }
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream_.avail_in = last ? 0 : static_cast<uInt>(zeros.size());
    char buffer[16384];
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(buffer);
      stream_.avail_out = sizeof buffer;
      deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream_.avail_out);
    } while (stream_.avail_out == 0 || stream_.avail_in != 0);
    if (last) {
      state_ = 2;
      for (const std::uint32_t word : {crc_, size_})
        for (int shift = 0; shift < 32; shift += 8)
          out.push_back(static_cast<char>(word >> shift));
    }
    return out;
  }

  z_stream stream_{};
  int left_;
  int state_ = 0;
  std::uint32_t crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  std::uint32_t size_ = 0;
};

}  // namespace GzipTest
