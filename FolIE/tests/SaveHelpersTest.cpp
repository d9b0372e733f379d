/*
 * Checks the helpers that make file and entry names, read integers from variants, search name
 * lists and word system errors. Most cases are pairs of input and expected result; the last ones
 * depend on the names a ResourceMap already holds.
 */
#include "FolIE/ResourceMap.h"
#include "FolIE/SaveHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveHelpersTest, MakeSaveFileName) {
  struct Case {
    const char* label;
    std::string title;
    std::string expected;
  };
  // Dots and the characters Windows forbids in file names go, spaces stay, and letters become
  // capitals. The cut is at 100 characters, not bytes: two Chinese characters leave room for 98 of
  // the 120 letters.
  const Case cases[] = {
      {"dropped characters", "a.b:c", "ABC"},
      {"the clip's title", "a/b: c?", "AB C"},
      {"all dropped", "\\/?*|:\"<>.", ""},
      {"empty", "", ""},
      {"150 letters", std::string(150, 'x'), std::string(100, 'X')},
      {"Chinese counted by characters", std::string("网页") + std::string(120, 'a'), "网页" + std::string(98, 'A')},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSaveFileName(c.title), c.expected) << c.label;
}

TEST(SaveHelpersTest, VariantsAndLists) {
  EXPECT_EQ(IntOfVariant(Variant::Integer(VT_I2, -2)), -2);
  EXPECT_EQ(IntOfVariant(Variant::Integer(VT_UI1, 255)), 255);
  // Only the low 32 bits count, so 0x100000005 gives 5.
  EXPECT_EQ(IntOfVariant(Variant::Integer(VT_I8, 0x100000005LL)), 5);
  EXPECT_EQ(IntOfVariant(Variant(std::string("7"))), 0);
  EXPECT_TRUE(IsIntegerVariant(VT_I2));
  EXPECT_TRUE(IsIntegerVariant(VT_UINT));
  EXPECT_FALSE(IsIntegerVariant(VT_R8));
  EXPECT_FALSE(IsIntegerVariant(VT_BOOL));
  const char* const list[] = {"image", "submit", nullptr};
  EXPECT_EQ(IndexOfNoCase("SUBMIT", list), 1);
  EXPECT_EQ(IndexOfNoCase("text", list), -1);
  EXPECT_EQ(IndexOfNoCase(nullptr, list), -1);
}

TEST(SaveHelpersTest, FormatLastErrorText) {
  EXPECT_EQ(FormatLastErrorText(0x7FFF1234), "未知的错误：0x7FFF1234");
  EXPECT_FALSE(FormatLastErrorText(2).starts_with("未知"));
}

TEST(SaveHelpersTest, EntryNames) {
  struct Case {
    const char* label;
    std::string name;
    std::string expected;
  };
  // Leading dots go, a percent sign becomes an underscore and a pair of dots shrinks to one, which
  // turns ..%2F..%2Fx.gif into _2F._2Fx.gif. The explicit length 13 carries the text past its
  // embedded NUL.
  const Case cases[] = {
      {"plain", "logo.gif", "logo.gif"},
      {"dot dot", "..%2F..%2Fx.gif", "_2F._2Fx.gif"},
      {"leading dots", "...hidden", "hidden"},
      {"separators and controls", std::string("a/b\\c\x01\0d.gif", 13), "abcd.gif"},
      {"nothing left", "..", "file"},
      {"empty", "", "file"},
  };
  ResourceMap map;
  // UniqueName reserves nothing: two cases in a row both get "file" from the same map.
  for (const Case& c : cases) EXPECT_EQ(map.UniqueName(SanitizeEntryName(c.name)), c.expected) << c.label;
  // The cut spares the extension: 96 letters and the four characters of .gif make 100.
  EXPECT_EQ(SanitizeEntryName(std::string(300, 'a') + ".gif"), std::string(96, 'a') + ".gif");
  map.Add("http://h/a", "logo.gif");
  map.Add("http://h/b", "LOGO[1].gif");
  // Taken names are compared without case, so logo.gif and LOGO[1].gif block the plain name and
  // number 1.
  EXPECT_EQ(map.UniqueName("Logo.gif"), "Logo[2].gif");
  EXPECT_EQ(*map.FindUrl("HTTP://H/a"), "logo.gif");
  EXPECT_FALSE(map.FindUrl("http://h/A")) << "a path's case tells files apart";
}

}  // namespace
