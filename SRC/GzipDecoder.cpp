#include "SRC/GzipDecoder.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kFlagHeaderCrc = 2;
constexpr std::uint8_t kFlagExtra = 4;
constexpr std::uint8_t kFlagName = 8;
constexpr std::uint8_t kFlagComment = 16;

// A header carries at most 64 KB of extra field; names and comments have no
// bound in the format, so one that runs past this is taken as not gzip
// rather than kept in memory for ever.
constexpr std::size_t kHeaderLimit = 1 << 20;

// Output of one inflate step: large enough that a fast body costs few sink
// calls, small enough to stay in the cache.
constexpr std::size_t kOutputSize = 64 * 1024;

// Offset just past a zero-terminated field starting at `pos`, or 0 when the
// buffer ends first.
std::size_t SkipZeroTerminated(const std::uint8_t* data, std::size_t length, std::size_t pos) {
  const auto* end = data + length;
  const auto* zero = std::find(data + pos, end, std::uint8_t{0});
  return zero == end ? 0 : static_cast<std::size_t>(zero - data) + 1;
}

}  // namespace

int ParseGzipHeader(const std::uint8_t* data, std::size_t length) {
  const std::uint8_t magic[3] = {0x1F, 0x8B, 8};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i >= length)
      return kGzipNeedMore;
    if (data[i] != magic[i])
      return kGzipNotGzip;
  }
  if (length < 10)
    return kGzipNeedMore;
  const std::uint8_t flags = data[3];
  std::size_t pos = 10;
  if (flags & kFlagExtra) {
    if (length < pos + 2)
      return kGzipNeedMore;
    pos += 2 + (data[pos] | (std::size_t{data[pos + 1]} << 8));
  }
  for (const std::uint8_t flag : {kFlagName, kFlagComment}) {
    if (!(flags & flag))
      continue;
    if (pos >= length)
      return kGzipNeedMore;
    pos = SkipZeroTerminated(data, length, pos);
    if (pos == 0)
      return kGzipNeedMore;
  }
  if (flags & kFlagHeaderCrc)
    pos += 2;
  // At least one compressed byte must be there.
  if (pos >= length)
    return kGzipNeedMore;
  return pos > static_cast<std::size_t>(INT32_MAX) ? kGzipNotGzip : static_cast<int>(pos);
}

CGzipDecoder::CGzipDecoder(Sink sink) : sink_(std::move(sink)) {}

CGzipDecoder::~CGzipDecoder() {
  if (streamOpen_)
    inflateEnd(&stream_);
}

CGzipDecoder::Result CGzipDecoder::Fail(Result result, int code) {
  stage_ = Stage::Failed;
  zlibCode_ = code;
  return result;
}

CGzipDecoder::Result CGzipDecoder::Feed(const std::uint8_t* data, std::size_t size) {
  switch (stage_) {
    case Stage::Header: return FeedHeader(data, size);
    case Stage::Deflate: return FeedDeflate(data, size);
    case Stage::Trailer: return FeedTrailer(data, size);
    case Stage::Done: return Result::Ok;  // bytes after the member are ignored
    case Stage::Failed: break;
  }
  return Result::DataError;
}

CGzipDecoder::Result CGzipDecoder::FeedHeader(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return Result::Ok;
  // Only the bytes the header may still need are carried; the rest is
  // handed on once the header is complete.
  const std::size_t before = carry_.size();
  carry_.insert(carry_.end(), data, data + size);
  const int offset = ParseGzipHeader(carry_.data(), carry_.size());
  if (offset == kGzipNotGzip)
    return Fail(Result::NotGzip, Z_OK);
  if (offset == kGzipNeedMore)
    return carry_.size() > kHeaderLimit ? Fail(Result::NotGzip, Z_OK) : Result::Ok;

  // Raw deflate data with a 32 KB window: the gzip framing is read here.
  if (const int code = inflateInit2(&stream_, -MAX_WBITS); code != Z_OK)
    return Fail(Result::InitFailed, code);
  streamOpen_ = true;
  output_.resize(kOutputSize);
  crc_ = crc32(0, nullptr, 0);
  stage_ = Stage::Deflate;
  const std::size_t used = static_cast<std::size_t>(offset) - before;
  carry_.clear();
  return FeedDeflate(data + used, size - used);
}

CGzipDecoder::Result CGzipDecoder::FeedDeflate(const std::uint8_t* data, std::size_t size) {
  while (size != 0) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(size, UINT32_MAX));
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = piece;
    int code = Z_OK;
    do {
      stream_.next_out = output_.data();
      stream_.avail_out = static_cast<uInt>(output_.size());
      code = inflate(&stream_, Z_SYNC_FLUSH);
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
        return Fail(Result::DataError, code);
      const std::size_t produced = output_.size() - stream_.avail_out;
      if (produced != 0) {
        crc_ = crc32(crc_, output_.data(), static_cast<uInt>(produced));
        length_ += static_cast<std::uint32_t>(produced);
        if (!sink_(output_.data(), produced)) {
          sinkFailed_ = true;
          return Fail(Result::DataError, Z_OK);
        }
      }
      // A full output buffer may hide more output for the same input.
    } while (code != Z_STREAM_END && (stream_.avail_in != 0 || stream_.avail_out == 0));
    const std::size_t used = piece - stream_.avail_in;
    data += used;
    size -= used;
    if (code == Z_STREAM_END) {
      inflateEnd(&stream_);
      streamOpen_ = false;
      stage_ = Stage::Trailer;
      return FeedTrailer(data, size);
    }
  }
  return Result::Ok;
}

CGzipDecoder::Result CGzipDecoder::FeedTrailer(const std::uint8_t* data, std::size_t size) {
  const std::size_t take = std::min<std::size_t>(8 - carry_.size(), size);
  carry_.insert(carry_.end(), data, data + take);
  if (carry_.size() < 8)
    return Result::Ok;
  auto word = [this](std::size_t at) {
    return std::uint32_t{carry_[at]} | (std::uint32_t{carry_[at + 1]} << 8) |
           (std::uint32_t{carry_[at + 2]} << 16) | (std::uint32_t{carry_[at + 3]} << 24);
  };
  if (word(0) != crc_ || word(4) != length_)
    return Fail(Result::DataError, Z_DATA_ERROR);
  stage_ = Stage::Done;
  return Result::Ok;
}
