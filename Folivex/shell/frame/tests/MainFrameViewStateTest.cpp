// The frame's view state in userconfig.xml: what a start reads and what a
// close writes, and that an installation's file decides what is kept.
#include "Folivex/shell/frame/MainFrameViewState.h"

#include <gtest/gtest.h>

#include "SRC/XmlDocument.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::TempProgramFolder;

// Write puts down a starting userconfig.xml, Load turns it into a tab id and a list of
// quick-access ids, and Save changes the same file in place. Text reads an element straight from
// the disk, so what Save wrote can be checked without trusting Load. Save adds the tab id where it
// is absent, but it touches the quick-access list and LITERATURESHOW only when the file already
// has them.
class MainFrameViewStateTest : public testing::Test {
 protected:
  std::filesystem::path Write(const char* xml) { return folder_.WriteFile("userconfig.xml", xml); }
  // Loads the file anew on each call, so it sees the last Save. The path starts below the root
  // element, and "(none)" tells a missing element from an empty one.
  std::string Text(const char* path) {
    CXmlDocument document;
    EXPECT_TRUE(document.Load(folder_.Path() / "userconfig.xml"));
    CElement element = document.SelectElement(path);
    return element ? element.GetText() : "(none)";
  }

  TempProgramFolder folder_;
};

TEST_F(MainFrameViewStateTest, ReadsTabAndQuickAccessControls) {
  const auto file = Write(
      "<userconfig><TABRIBBONID>14</TABRIBBONID><SETUP><QuickAccessControl>"
      "<ControlID>5203</ControlID><ControlID>3044</ControlID><ControlID>not a number</ControlID>"
      "</QuickAccessControl></SETUP></userconfig>");
  const auto stored = MainFrameViewState::Load(file);
  EXPECT_EQ(stored.tabId, 14);
  // The entry that is no number is dropped, not read as 0.
  EXPECT_EQ(stored.quickAccess, (std::vector<int>{5203, 3044}));
}

TEST_F(MainFrameViewStateTest, MissingOrBrokenFileGivesTheEmptyState) {
  const auto missing = MainFrameViewState::Load(folder_.Path() / "userconfig.xml");
  EXPECT_EQ(missing.tabId, 0);
  EXPECT_TRUE(missing.quickAccess.empty());
  const auto broken = MainFrameViewState::Load(Write("<userconfig><TABRIBBONID>12"));
  // The text does hold a 12, but a document cut off before its closing tags is refused as a whole.
  EXPECT_EQ(broken.tabId, 0);
  EXPECT_FALSE(MainFrameViewState::Save(folder_.Path() / "userconfig.xml", 12, {}, false));
  EXPECT_EQ(folder_.ReadFile("userconfig.xml"), "<userconfig><TABRIBBONID>12") << "not written";
  // Save works on an existing file only and does not create one.
  EXPECT_FALSE(MainFrameViewState::Save(folder_.Path() / "none.xml", 12, {}, false));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "none.xml"));
}

TEST_F(MainFrameViewStateTest, CloseCreatesTheTabButOnlyRewritesWhatTheFileHas) {
  const auto file = Write("<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
  ASSERT_TRUE(MainFrameViewState::Save(file, 15, {5203}, true));
  EXPECT_EQ(Text("TABRIBBONID"), "15");
  EXPECT_EQ(Text("SETUP/QuickAccessControl"), "(none)") << "no list in the file: none stored";
  EXPECT_EQ(Text("LITERATURESHOW"), "(none)");
  // Elements that Save knows nothing about stay as they were.
  EXPECT_EQ(Text("FIRSTRUN"), "0");
  EXPECT_EQ(MainFrameViewState::Load(file).tabId, 15);
}

TEST_F(MainFrameViewStateTest, CloseReplacesTheQuickAccessListAndLiteratureShow) {
  const auto file = Write(
      "<userconfig><LITERATURESHOW>0</LITERATURESHOW><TABRIBBONID>11</TABRIBBONID><SETUP><QuickAccessControl>"
      "<ControlID>1</ControlID><ControlID>2</ControlID></QuickAccessControl></SETUP></userconfig>");
  ASSERT_TRUE(MainFrameViewState::Save(file, 12, {5203, 3044}, true));
  const auto stored = MainFrameViewState::Load(file);
  EXPECT_EQ(stored.tabId, 12);
  // The old ids 1 and 2 are replaced, not added to.
  EXPECT_EQ(stored.quickAccess, (std::vector<int>{5203, 3044}));
  EXPECT_EQ(Text("LITERATURESHOW"), "1");
  ASSERT_TRUE(MainFrameViewState::Save(file, 12, {}, false));
  EXPECT_EQ(Text("LITERATURESHOW"), "0");
  EXPECT_TRUE(MainFrameViewState::Load(file).quickAccess.empty());
  // An empty element gives "" here. Were it removed, the next Save would find no list in the file
  // and store none, as the test above shows.
  EXPECT_NE(Text("SETUP/QuickAccessControl"), "(none)") << "the emptied list stays for the next close";
}

}  // namespace
