#include "SRC/Utf8Append.h"

#include <gtest/gtest.h>

namespace {

TEST(AppendUtf8, EachLengthAndWhatIsNoCharacter) {
  const struct {
    char32_t cp;
    const char* utf8;
  } cases[] = {
      {U'a', "a"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'é', "é"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'中', "中"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {U'😀', "😀"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      // No characters: UTF-16 halves and values past the last code point.
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, std::string("x") + c.utf8) << std::hex << static_cast<unsigned long>(c.cp);
  }
}

}  // namespace
