/*
 * Checks the gzip reader at two levels: ParseGzipHeader, which finds where the compressed data
 * begins, and CGzipDecoder, which takes a body in pieces and hands the output to a callback. The
 * members come from GzipTest::Member, and Decode feeds them in pieces of a chosen size and gathers
 * the output and the final state. The tests then vary the split, damage chosen bytes, or let the
 * callback refuse.
 */
#include "SRC/GzipDecoder.h"
#include "SRC/tests/GzipTestData.h"

#include <gtest/gtest.h>

namespace {

using GzipTest::Member;

// Makes 88,890 bytes, more than the 32 KiB window of deflate, so the decoder has to carry its
// window across many output calls.
std::string Text() {
  std::string text;
  for (int i = 0; i < 5000; ++i)
    text += "第" + std::to_string(i) + "条记录; ";
  return text;
}

struct Decoded {
  CGzipDecoder::Result result = CGzipDecoder::Result::Ok;
  bool finished = false;
  int zlibCode = 0;
  std::string output;
};

// Feeds `bytes` in pieces of `piece` bytes.
Decoded Decode(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
  Decoded decoded;
  CGzipDecoder decoder([&](const std::uint8_t* data, std::size_t size) {
    decoded.output.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  // Stops at the first result other than Ok, but not at the end of the member, so bytes behind the
  // trailer are fed as well.
  for (std::size_t at = 0; at < bytes.size() && decoded.result == CGzipDecoder::Result::Ok; at += piece)
    decoded.result = decoder.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  decoded.finished = decoder.Finished();
  decoded.zlibCode = decoder.ZlibCode();
  return decoded;
}

// The fixed header has 10 bytes. The extra field adds 5 (a 2-byte length and 3 bytes), the name 6
// and the comment 3 with their closing zeros, and the header CRC 2, which makes 26 for all of
// them.
TEST(ParseGzipHeader, ReadsEachFieldAndWaitsForTheFirstCompressedByte) {
  struct Case {
    const char* label;
    std::uint8_t flags;
    int offset;
  } cases[] = {
      {"no flags", 0, 10},
      {"header CRC", 2, 12},
      {"extra field", 4, 15},
      {"name", 8, 16},
      {"comment", 16, 13},
      {"all of them", 2 | 4 | 8 | 16, 10 + 5 + 6 + 3 + 2},
  };
  for (const auto& c : cases) {
    const auto member = Member("abc", c.flags);
    EXPECT_EQ(ParseGzipHeader(member.data(), member.size()), c.offset) << c.label;
    // The buffer must reach past the header by at least one byte.
    for (int cut = 0; cut <= c.offset; ++cut)
      EXPECT_EQ(ParseGzipHeader(member.data(), static_cast<std::size_t>(cut)), kGzipNeedMore) << c.label << " " << cut;
  }
  // The magic bytes are right, but the method is 7 and gzip knows only 8 (deflate).
  const std::uint8_t notGzip[] = {0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(ParseGzipHeader(notGzip, sizeof notGzip), kGzipNotGzip);
  const std::uint8_t html[] = {'<', 'h', 't'};
  // One wrong byte is enough for a refusal; the parser does not ask for more first.
  EXPECT_EQ(ParseGzipHeader(html, 1), kGzipNotGzip);
}

TEST(CGzipDecoder, DecodesWhateverTheSplitAndChecksTheTrailer) {
  const std::string text = Text();
  // Member writes a fixed header CRC that is not computed, so this passes only while the decoder
  // skips that field without checking it.
  const auto member = Member(text, 2 | 4 | 8 | 16);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1024}, member.size()}) {
    const Decoded decoded = Decode(member, piece);
    EXPECT_EQ(decoded.result, CGzipDecoder::Result::Ok) << piece;
    EXPECT_TRUE(decoded.finished) << piece;
    EXPECT_EQ(decoded.output, text) << piece;
  }
}

TEST(CGzipDecoder, RefusesDamagedOrForeignBodies) {
  const std::string text = Text();
  auto badCrc = Member(text);
  // The trailer is 8 bytes, the CRC and then the length, low byte first. This hits the first CRC
  // byte; the last byte of the member, changed below, is the top byte of the length.
  badCrc[badCrc.size() - 8] ^= 0xFF;
  auto badLength = Member(text);
  badLength[badLength.size() - 1] ^= 0x01;
  auto badData = Member(text);
  badData[12] ^= 0xFF;
  auto cut = Member(text);
  cut.resize(cut.size() - 3);
  std::vector<std::uint8_t> html(text.begin(), text.begin() + 100);
  html[0] = '<';

  EXPECT_EQ(Decode(badCrc, 100).result, CGzipDecoder::Result::DataError);
  EXPECT_EQ(Decode(badCrc, 100).zlibCode, Z_DATA_ERROR);
  EXPECT_EQ(Decode(badLength, 100).result, CGzipDecoder::Result::DataError);
  EXPECT_EQ(Decode(badData, 100).result, CGzipDecoder::Result::DataError);
  EXPECT_EQ(Decode(html, 100).result, CGzipDecoder::Result::NotGzip);
  const Decoded truncated = Decode(cut, 100);
  // Five of the eight trailer bytes arrived. A cut body is no error to Feed, so only Finished
  // tells it from a whole one.
  EXPECT_EQ(truncated.result, CGzipDecoder::Result::Ok);
  EXPECT_FALSE(truncated.finished);

  // Bytes after the member are not the body's.
  auto trailing = Member(text);
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
  const Decoded extra = Decode(trailing, 64);
  EXPECT_TRUE(extra.finished);
  EXPECT_EQ(extra.output, text);
}

TEST(CGzipDecoder, EndlessHeaderIsNotKeptForEver) {
  std::vector<std::uint8_t> bytes = {0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3};
  // Without a closing zero the header parser would go on asking for more, so the decoder must give
  // up by itself before these 2 MiB are through.
  bytes.resize(2 << 20, 'n');  // a file name without its end
  EXPECT_EQ(Decode(bytes, 4096).result, CGzipDecoder::Result::NotGzip);
}

TEST(CGzipDecoder, TargetThatRefusesStopsDecoding) {
  const auto member = Member(Text());
  CGzipDecoder decoder([](const std::uint8_t*, std::size_t) { return false; });
  // A refusing callback gives the same result as damaged data; SinkFailed tells the two apart.
  EXPECT_EQ(decoder.Feed(member.data(), member.size()), CGzipDecoder::Result::DataError);
  EXPECT_TRUE(decoder.SinkFailed());
}

}  // namespace
