/*
 * Computes MD5 digests through OpenSSL, piece by piece or for a whole file, and writes them as
 * hex. Update and final start a digest themselves when none is open, and final or a failure closes
 * it, so the next use of the context begins afresh.
 */
#include "SRC/Md5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

void Md5Context::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Md5Context::Md5Context() = default;
Md5Context::~Md5Context() = default;

// A digest that silently came out wrong would pass as a checksum: failures of
// the crypto library (no memory, no MD5 in its configuration) are thrown.
void MD5Init(Md5Context& context) {
  if (!context.state) context.state.reset(EVP_MD_CTX_new());
  if (!context.state || EVP_DigestInit_ex(context.state.get(), EVP_md5(), nullptr) != 1) {
    context.state.reset();
    throw std::runtime_error("MD5 digest unavailable");
  }
}

void MD5Update(Md5Context& context, const void* data, std::size_t size) {
  if (!context.state) MD5Init(context);
  if (size > 0 && EVP_DigestUpdate(context.state.get(), data, size) != 1) {
    context.state.reset();
    throw std::runtime_error("MD5 digest failed");
  }
}

void MD5Final(std::uint8_t digest[16], Md5Context& context) {
  if (!context.state) MD5Init(context);
  unsigned int length = 0;
  const bool done = EVP_DigestFinal_ex(context.state.get(), digest, &length) == 1 && length == 16;
  // Freeing the OpenSSL context wipes its state.
  context.state.reset();
  if (!done) throw std::runtime_error("MD5 digest failed");
}

std::string GetFileMD5(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    Md5Context context;
    MD5Init(context);
    char block[1024];
    // A short last read sets the stream's fail state, so gcount tells whether bytes still came: a
    // file of 2500 bytes goes in as 1024, 1024 and 452.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        MD5Update(context, block, static_cast<std::size_t>(in.gcount()));
    // A read error gives the same empty string as a file that does not open; an empty file still
    // gives the digest of no bytes.
    if (in.bad())
        return {};
    std::uint8_t digest[16];
    MD5Final(digest, context);
    return Md5Hex(digest);
}

std::string Md5Hex(const std::uint8_t digest[16])
{
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Room for two digits and the terminating zero. The zero padding turns 10 into "0a", which
        // keeps the text at 32 characters.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}
