/*
 * Checks that text in several encodings is recognised and turned into UTF-8 and back, and that
 * input with no valid form gives no value.
 */
#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(TextCodec, DecodeTextFileByMarkOrContent) {
  // A mark settles the encoding: after FF FE the bytes 2D 4E are U+4E2D, and broken UTF-8 after
  // its mark fails without a try as GBK. Unmarked D6 D0 is not valid UTF-8, so it is read as GBK.
  struct Case {
    const char* label;
    std::string bytes;
    std::optional<std::string> expected;
  } cases[] = {
      {"utf-8 with mark", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87", "中文"},
      {"utf-8 without mark", "\xE4\xB8\xAD\xE6\x96\x87", "中文"},
      {"utf-16le with mark", std::string("\xFF\xFE\x2D\x4E\x87\x65", 6), "中文"},
      {"utf-16be with mark", std::string("\xFE\xFF\x4E\x2D\x65\x87", 6), "中文"},
      {"gbk without mark", "\xD6\xD0\xCE\xC4", "中文"},
      {"empty", "", ""},
      {"utf-8 mark before broken utf-8", "\xEF\xBB\xBF\xE4\xB8", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextFile(c.bytes), c.expected) << c.label;
}

TEST(TextCodec, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("abc 中文 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE4\xB8"));          // cut off
  EXPECT_FALSE(IsValidUtf8("\x80"));              // stray continuation
}

TEST(TextCodec, Utf16RoundTripAndGbkOutput) {
  // The last character lies above U+FFFF and needs a surrogate pair in UTF-16.
  const std::string text = "吖阿啊 abc \xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(FromUtf8("中文", "GBK"), std::optional<std::string>("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80", "GBK"), std::nullopt);  // no GBK form
}
