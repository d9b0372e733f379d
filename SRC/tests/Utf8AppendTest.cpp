#include "SRC/Utf8Append.h"
#include "SRC/WxStringUtf8.h"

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

// What a page script hands over: UTF-16 text, as wxString holds it after the
// browser's conversion (one value per UTF-16 unit where a half came alone).
TEST(Utf8OfWindowText, KeepsCharactersAndReplacesLoneHalves) {
  const struct {
    std::u32string units;
    const char* utf8;
  } cases[] = {
      {U"", ""},
      {U"宋体 Arial", "宋体 Arial"},
      {U"😀", "😀"},
      // A pair arriving as two halves is one character.
      {std::u32string{0xD83D, 0xDE00}, "😀"},
      // Lone halves, at the end, at the start, a low half before a high one.
      {std::u32string{U'a', 0xD83D}, "a\xEF\xBF\xBD"},
      {std::u32string{0xDE00, U'b'}, "\xEF\xBF\xBD" "b"},
      {std::u32string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::u32string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD😀"},
  };
  for (const auto& c : cases) {
    wxString text;
    for (char32_t unit : c.units) text.append(1, wxUniChar(static_cast<wxUint32>(unit)));
    EXPECT_EQ(Utf8OfWindowText(text), c.utf8);
  }
}

}  // namespace
