// The gzip decoder of the HTTP client over bytes from the network. The first
// byte chooses how the rest is cut into reads, so that headers, deflate data
// and trailers split at every place are tried.
#include "SRC/GzipDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::size_t piece = data[0] % 64 + 1;
  ++data;
  --size;
  std::size_t produced = 0;
  CGzipDecoder decoder([&](const std::uint8_t*, std::size_t count) {
    produced += count;
    return produced < (64u << 20);  // a bomb stops at the target's limit
  });
  ParseGzipHeader(data, size);
  for (std::size_t at = 0; at < size; at += piece)
    if (decoder.Feed(data + at, std::min(piece, size - at)) != CGzipDecoder::Result::Ok)
      break;
  return 0;
}
