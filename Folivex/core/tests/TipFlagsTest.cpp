/*
 * Checks how MarkTipClicked rewrites Clicked flags in the userconfig.xml of a temporary program
 * folder. The call takes a tip name but no path, so each test sets up its folder first and then
 * judges the result by the file alone.
 */
#include "Folivex/core/TipFlags.h"

#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The three tips marked in the first test sit under different parents, so a search limited to one
// section would fail. Note and Advance cover the values that must not change.
const char* const kUserConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<userconfig>
  <TipWnd>
    <TAB_LI>
      <Item name="OpenDB" Clicked="FALSE"/>
      <Item name="Note" Clicked="TRUE"/>
      <Item name="Advance" Clicked="false"/>
    </TAB_LI>
    <TAB_SEARCH><Item name="Browse" Clicked="FALSE"/></TAB_SEARCH>
    <BROWSER><Item name="Dir" Clicked="FALSE"/></BROWSER>
  </TipWnd>
</userconfig>
)";

}  // namespace

TEST(MarkTipClicked, MarksOnlyListedTipsThatAreStillFalse) {
  Folivex::Test::TempProgramFolder home;
  home.WriteFile("userconfig.xml", kUserConfig);

  MarkTipClicked("OpenDB");
  MarkTipClicked("Browse");
  MarkTipClicked("Dir");
  std::string text = home.ReadFile("userconfig.xml");
  EXPECT_NE(text.find(R"(name="OpenDB" Clicked="TRUE")"), std::string::npos);
  EXPECT_NE(text.find(R"(name="Browse" Clicked="TRUE")"), std::string::npos);
  EXPECT_NE(text.find(R"(name="Dir" Clicked="TRUE")"), std::string::npos);
  // "false" is not exactly "FALSE": the tip stays as it is.
  EXPECT_NE(text.find(R"(name="Advance" Clicked="false")"), std::string::npos);
}

TEST(MarkTipClicked, LeavesTheFileUntouchedWhenNothingChanges) {
  Folivex::Test::TempProgramFolder home;
  auto path = home.WriteFile("userconfig.xml", kUserConfig);
  auto before = std::filesystem::last_write_time(path);

  // Already TRUE, not listed, lowercase false, a name with quote and path characters, and empty:
  // none may cause a write. Equal text alone would miss a rewrite with the same content, hence the
  // time check.
  for (const char* name : {"Note", "Missing", "Advance", "x']/..", ""}) MarkTipClicked(name);
  EXPECT_EQ(home.ReadFile("userconfig.xml"), kUserConfig);
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

TEST(MarkTipClicked, MissingFileIsIgnored) {
  Folivex::Test::TempProgramFolder home;
  MarkTipClicked("OpenDB");
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "userconfig.xml"));
}
