// Texts as code points and back: every character of one to four bytes is
// one code point, every byte that is no valid UTF-8 stands for itself and
// comes back unchanged, and a value that is no character is written as
// U+FFFD.

#include "Folivex/tools/batch/CodePoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodePoints, TextRoundTrips) {
  struct Case {
    const char* label;
    std::string text;
    std::u32string points;
  };
  const std::vector<Case> cases = {
      {"Ascii", "Lung", U"Lung"},
      {"TwoBytes", "é", U"é"},
      {"ThreeBytes", "肺癌", U"肺癌"},
      {"FourBytes", "\xF0\x9D\x84\x9E", U"\U0001D11E"},
      {"LastCharacter", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"StrayByte", "a\xFF" "b", {U'a', 0xDCFF, U'b'}},
      {"CutSequence", "c\xE4\xB8", {U'c', 0xDCE4, 0xDCB8}},
      {"Overlong", "\xC0\xAF", {0xDCC0, 0xDCAF}},
      {"EncodedSurrogate", "\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},
      {"PastLastCharacter", "\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},
      {"LoneContinuation", "\x80", {0xDC80}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToCodePoints(c.text), c.points) << c.label;
    EXPECT_EQ(FromCodePoints(c.points), c.text) << c.label;
  }
}

TEST(CodePoints, ValuesThatAreNoCharacterBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  // The raw-byte stand-ins end at U+DCFF; the rest of the UTF-16 halves and
  // values past U+10FFFF are no characters.
  EXPECT_EQ(FromCodePoints(std::u32string{0xD800}), replacement);
  EXPECT_EQ(FromCodePoints(std::u32string{0xDC7F}), replacement);
  EXPECT_EQ(FromCodePoints(std::u32string{0xDD00}), replacement);
  EXPECT_EQ(FromCodePoints(std::u32string{U'a', 0x110000, U'b'}), "a" + replacement + "b");
}

}  // namespace
