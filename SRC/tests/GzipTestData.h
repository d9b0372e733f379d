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

}  // namespace GzipTest
