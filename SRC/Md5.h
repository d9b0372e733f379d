#pragma once
// The MD5 digest (RFC 1321) in the init/update/final form its callers use to
// hash a file or a request chunk by chunk. MD5 is used here only for
// checksums and the keys the online services expect, never for secrets.
// A failure of the crypto library is thrown (std::runtime_error) rather than
// giving a digest that would pass a check it should fail.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct evp_md_ctx_st;

struct Md5Context {
  Md5Context();
  ~Md5Context();
  Md5Context(const Md5Context&) = delete;
  Md5Context& operator=(const Md5Context&) = delete;

  struct Free {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> state;
};

// Starts a new digest. A context that was never started, or was finished,
// is started by MD5Update or MD5Final as well.
void MD5Init(Md5Context& context);
void MD5Update(Md5Context& context, const void* data, std::size_t size);
// Writes the 16-byte digest and clears the context, so that nothing of the
// hashed data stays in memory.
void MD5Final(std::uint8_t digest[16], Md5Context& context);

// The MD5 digest of the whole file as 32 lower-case hexadecimal digits;
// empty when the file cannot be read.
std::string GetFileMD5(const std::string& path);
// The digest as 32 lower-case hexadecimal digits ("%02x" each byte).
std::string Md5Hex(const std::uint8_t digest[16]);
