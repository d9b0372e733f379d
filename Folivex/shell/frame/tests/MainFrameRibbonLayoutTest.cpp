// The ribbon's contents as the frame builds them: seven tabs in their order,
// every command once, the collapse group in its place, and the drop-downs.
#include "Folivex/shell/frame/RibbonLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Folivex/ui/CommandIds.h"

namespace {

using namespace RibbonLayout;

// The ribbon is plain data here: tabs hold groups, groups hold controls, and the tests walk these
// levels without opening a window. CaptionOf and DropdownItems look things up by command id, which
// is why an id may stand in the tables just once. RecentDatabaseItems differs in that it builds
// its items from a list of paths passed in.
TEST(RibbonLayoutTest, SevenTabsInTheirOrder) {
  std::vector<std::pair<int, std::string>> tabs;
  for (const Tab& tab : Tabs()) tabs.emplace_back(tab.id, tab.caption);
  EXPECT_EQ(tabs, (std::vector<std::pair<int, std::string>>{{11, "文献管理"},
                                                            {12, "文献检索"},
                                                            {13, "论文写作"},
                                                            {14, "文献分析"},
                                                            {15, "全文求助"},
                                                            {16, "期刊抢先读"},
                                                            {17, "RSS"}}));
}

TEST(RibbonLayoutTest, EveryCommandAppearsOnceWithACaption) {
  std::set<int> seen;
  for (const Tab& tab : Tabs())
    for (const Group& group : tab.groups)
      for (const Control& control : group.controls) {
        // The second member of insert's result is false for an id met before, so a command placed
        // twice fails here with its number.
        EXPECT_TRUE(seen.insert(control.id).second) << control.id;
        EXPECT_FALSE(control.caption.empty()) << control.id;
        EXPECT_EQ(CaptionOf(control.id), control.caption);
      }
  // The total catches a control that was lost or added without notice; a deliberate change of the
  // ribbon has to change this number too.
  EXPECT_EQ(seen.size(), 71u);
}

TEST(RibbonLayoutTest, FirstTabCollapsesItsLastThreeGroups) {
  const Tab& first = Tabs().front();
  ASSERT_EQ(first.groups.size(), 9u);
  EXPECT_EQ(first.groups[kCollapseGroupIndex].id, 1302);
  // These three stand behind the collapse group; the frame's own test finds it at index 5 and them
  // at 6 to 8, hidden until it is used.
  EXPECT_EQ(first.groups[kAdvancedGroupFirst].caption, "云备份");
  EXPECT_EQ(first.groups[kAdvancedGroupFirst + 1].caption, "题录高级管理");
  EXPECT_EQ(first.groups[kAdvancedGroupLast].caption, "数据库操作");
  EXPECT_EQ(first.groups[2].optionCommand, CommandIds::kImportFilters);
}

TEST(RibbonLayoutTest, SplitAndDropdownControls) {
  // Keyed by id, so the comparison does not depend on where the controls stand in the ribbon.
  // Plain buttons are left out, and a new control of another kind has to be added to the expected
  // map.
  std::map<int, ControlKind> kinds;
  for (const Tab& tab : Tabs())
    for (const Group& group : tab.groups)
      for (const Control& control : group.controls)
        if (control.kind != ControlKind::kButton) kinds[control.id] = control.kind;
  EXPECT_EQ(kinds, (std::map<int, ControlKind>{{CommandIds::kCustomMarks, ControlKind::kDropdownButton},
                                               {CommandIds::kFindReplace, ControlKind::kSplitButton},
                                               {CommandIds::kOpenDatabase, ControlKind::kSplitButton}}));
  const auto edit = DropdownItems(CommandIds::kFindReplace);
  ASSERT_EQ(edit.size(), 2u);
  EXPECT_EQ(edit[0].id, 5006);
  EXPECT_EQ(edit[1].id, 5007);
  EXPECT_EQ(DropdownItems(CommandIds::kCustomMarks).size(), 7u);
  EXPECT_TRUE(DropdownItems(CommandIds::kOpenDatabase).empty()) << "made from the recent list each time";
}

TEST(RibbonLayoutTest, TabRowMenuHoldsTheEightThemes) {
  const auto& menu = TabRowMenu();
  ASSERT_EQ(menu.size(), 6u);
  EXPECT_EQ(menu[1].caption, "系统风格");
  EXPECT_EQ(menu[5].id, CommandIds::kCustomizeQuickAccess);
  ASSERT_EQ(menu[1].items.size(), 8u);
  // The command id is the theme number itself, so theme 1 stands at index 0 and theme 8 at index
  // 7.
  for (int theme = 1; theme <= 8; ++theme) EXPECT_EQ(menu[1].items[static_cast<std::size_t>(theme - 1)].id, theme);
  EXPECT_EQ(CaptionOf(CommandIds::kAbout), "关于");
  EXPECT_EQ(CaptionOf(CommandIds::kPortal), "Quillet微门户");
  // An unknown id gives an empty caption, not an error.
  EXPECT_EQ(CaptionOf(999999), "");
}

TEST(RibbonLayoutTest, RecentDatabasesAsCommands) {
  const std::vector<std::string> files = {"/home/u/库/甲.fvd", "", "/data/乙.fvd",
                                          "/data/" + std::string(70, 'x') + "/长的名字.fvd"};
  const auto items = RecentDatabaseItems(files, "/home/u");
  ASSERT_EQ(items.size(), 3u) << "the empty entry is left out";
  EXPECT_EQ(items[0].id, 57616);
  EXPECT_EQ(items[0].caption, "库/甲.fvd") << "below the current folder: relative";
  // An id is 57616 plus the place in the list. The empty entry at place 1 uses up 57617, so the
  // third path gets 57618 and its place can be worked out from the id.
  EXPECT_EQ(items[1].id, 57618) << "ids keep the entry's place";
  EXPECT_EQ(items[1].caption, "/data/乙.fvd");
  // The folder part is cut and the file name kept whole: 6 for "/data/", 42 letters, 4 for ".../"
  // and 8 for the name make 60. Characters are counted, not bytes; in UTF-8 the same caption takes
  // 68 bytes.
  EXPECT_EQ(items[2].caption, "/data/" + std::string(42, 'x') + ".../长的名字.fvd") << "60 characters";

  const std::vector<std::string> many(20, "/a.fvd");
  // Twenty paths are cut to sixteen, so the ids run no further than 57631.
  EXPECT_EQ(RecentDatabaseItems(many, "/").size(), 16u);
}

}  // namespace
