#pragma once
// The gzip decoder of the HTTP client: a body declared "Content-Encoding:
// gzip" arrives in pieces of any size, so the member header, the deflate data
// and the eight-byte trailer may each be split over several reads. The
// decoder keeps what it needs across pieces and hands the inflated bytes to
// a sink as they come, so a body of any size passes through a fixed amount
// of memory. The trailer's CRC-32 and length are checked: a body whose bytes
// were damaged or cut is never taken for a complete one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

// ParseGzipHeader's answers besides an offset.
inline constexpr int kGzipNotGzip = -2;
inline constexpr int kGzipNeedMore = -1;

// Reads one RFC 1952 member header at the start of `data`: 1F 8B 08, the
// flags, six bytes of time, extra flags and system, then FEXTRA (4), FNAME
// (8), FCOMMENT (16) and FHCRC (2) in this order. Returns the offset of the
// first compressed byte, kGzipNeedMore when the buffer ends at or before
// that byte, or kGzipNotGzip when the first three bytes are not a gzip
// member's.
int ParseGzipHeader(const std::uint8_t* data, std::size_t length);

class CGzipDecoder {
 public:
  enum class Result {
    Ok,           // go on feeding
    NotGzip,      // the body does not start with a gzip header
    InitFailed,   // zlib could not start (ZlibCode says why)
    DataError,    // inflate failed, or the trailer's CRC or length differ
  };

  // Called with each run of inflated bytes; false stops decoding (the
  // target could not take them).
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

  explicit CGzipDecoder(Sink sink);
  ~CGzipDecoder();
  CGzipDecoder(const CGzipDecoder&) = delete;
  CGzipDecoder& operator=(const CGzipDecoder&) = delete;

  Result Feed(const std::uint8_t* data, std::size_t size);
  // True once the compressed data ended and the trailer checked out; a body
  // that ends before that was cut.
  bool Finished() const { return stage_ == Stage::Done; }
  // zlib's code of the last failure (Z_DATA_ERROR for a bad trailer).
  int ZlibCode() const { return zlibCode_; }
  // Whether the sink refused bytes (the failure is the target's, not the data's).
  bool SinkFailed() const { return sinkFailed_; }

 private:
  enum class Stage { Header, Deflate, Trailer, Done, Failed };

  Result Fail(Result result, int code);
  Result FeedHeader(const std::uint8_t* data, std::size_t size);
  Result FeedDeflate(const std::uint8_t* data, std::size_t size);
  Result FeedTrailer(const std::uint8_t* data, std::size_t size);

  Sink sink_;
  Stage stage_ = Stage::Header;
  z_stream stream_{};
  bool streamOpen_ = false;
  int zlibCode_ = Z_OK;
  bool sinkFailed_ = false;
  std::vector<std::uint8_t> carry_;  // header or trailer bytes seen so far
  std::vector<std::uint8_t> output_;
  std::uint32_t crc_ = 0;
  std::uint32_t length_ = 0;  // inflated bytes modulo 2^32, as the trailer counts them
};
