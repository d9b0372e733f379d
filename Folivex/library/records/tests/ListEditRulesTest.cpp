// The decisions of the list's editing commands: deletion paths, the focus
// after a deletion, the copy question, removed folders, the folder sort
// text, fitting the columns and the sort dialog's rows.
#include "Folivex/library/records/ListEditRules.h"
#include "Folivex/library/records/LiteratureSortRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ListEditRules;

TEST(ListEditRules, DeletePaths) {
  struct Case {
    bool shift;
    std::int32_t source;
    bool underFavourites, underBin;
    DeletePath path;
  };
  const Case cases[] = {
      {false, 12, false, false, DeletePath::kRecycleBin},
      {true, 12, false, false, DeletePath::kForGood},
      {false, 99, false, false, DeletePath::kForGood},
      {false, 120, false, true, DeletePath::kForGood},
      {false, 5, false, false, DeletePath::kFavourites},
      {true, 5, false, false, DeletePath::kFavourites},
      {false, 130, true, false, DeletePath::kFavourites},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDeletePath(c.shift, c.source, c.underFavourites, c.underBin), c.path)
        << c.source << (c.shift ? " shift" : "");
}

TEST(ListEditRules, RefocusAfterDeletion) {
  EXPECT_EQ(RefocusRow(3, 10), 3);
  EXPECT_EQ(RefocusRow(10, 10), 0) << "the first deleted row was at the new end";
  EXPECT_EQ(RefocusRow(12, 10), 0);
  EXPECT_EQ(RefocusRow(0, 0), std::nullopt) << "everything deleted: the panes show nothing";
}

TEST(ListEditRules, CopyQuestion) {
  int asked = 0;
  const auto none = [&](int) { ++asked; return false; };
  EXPECT_EQ(DecideCopyQuestion(3, none), CopyQuestion::kWithoutFiles);
  EXPECT_EQ(asked, 3);
  asked = 0;
  EXPECT_EQ(DecideCopyQuestion(99, [&](int i) { ++asked; return i == 1; }), CopyQuestion::kAsk);
  EXPECT_EQ(asked, 2) << "stops at the first record with files";
  asked = 0;
  EXPECT_EQ(DecideCopyQuestion(150, none), CopyQuestion::kAsk);
  EXPECT_EQ(DecideCopyQuestion(100, none), CopyQuestion::kAsk);
  EXPECT_EQ(asked, 0) << "100 or more rows are not looked at";
}

TEST(ListEditRules, FolderRemoved) {
  EXPECT_EQ(OnFolderRemoved(12, 12, true, false), FolderRemovedAction::kClear);
  EXPECT_EQ(OnFolderRemoved(99, 120, true, true), FolderRemovedAction::kClear) << "below the emptied bin";
  EXPECT_EQ(OnFolderRemoved(12, 14, false, false), FolderRemovedAction::kClear) << "the list's folder is gone";
  EXPECT_EQ(OnFolderRemoved(12, 0, true, false), FolderRemovedAction::kSearchAgain);
  EXPECT_EQ(OnFolderRemoved(12, 0, false, false), FolderRemovedAction::kSearchAgain) << "no folder 0 to be gone";
  EXPECT_EQ(OnFolderRemoved(12, 14, true, false), FolderRemovedAction::kNothing);
  EXPECT_EQ(LastSearchIds("3,4,9___Title LIKE x"), "3,4,9");
  EXPECT_EQ(LastSearchIds("3,4,9"), "");
  EXPECT_EQ(LastSearchIds(""), "");
}

TEST(ListEditRules, FolderSortText) {
  EXPECT_EQ(FolderSortText(7, "Title", true), "Title__1");
  EXPECT_EQ(FolderSortText(27, "PubYear", false), "PubYear__0");
  EXPECT_EQ(FolderSortText(179, "", true), "Factor__1");
  EXPECT_EQ(FolderSortText(180, "", false), "ClassLabel__0");
}

TEST(ListEditRules, AfterHeaderResized) {
  const std::vector<bool> all(6, true);
  // 600 wide, 400 used: the 200 go to columns 3, 4, 5 (66, 66, 68).
  EXPECT_EQ(AfterHeaderResized({50, 50, 100, 100, 50, 50}, all, 2, 600),
            (std::vector<int>{50, 50, 100, 166, 116, 118}));
  EXPECT_EQ(AfterHeaderResized({50, 50, 100, 100, 50, 50}, all, std::nullopt, 600),
            (std::vector<int>{50, 50, 100, 100, 150, 150})) << "no column: from the fourth on";
  EXPECT_EQ(AfterHeaderResized({300, 300}, {true, true}, 0, 500), (std::vector<int>{300, 300}))
      << "never narrowed";
  EXPECT_EQ(AfterHeaderResized({50, 50, 50}, {true, true, true}, std::nullopt, 600), (std::vector<int>{50, 50, 50}))
      << "fewer than four columns";
  EXPECT_EQ(AfterHeaderResized({50, 0, 50}, {true, false, true}, 0, 200), (std::vector<int>{50, 0, 150}))
      << "hidden columns take nothing";
}

// What a fit added is given back before the next: a list made narrower
// narrows the filled columns to the user's widths, and below them only for
// as long as the list is narrower than the columns.
TEST(ListEditRules, AfterHeaderResizedWithFills) {
  const std::vector<bool> all(5, true);
  std::vector<int> fills;
  const auto wide = AfterHeaderResized({50, 50, 50, 50, 100}, all, std::nullopt, 500, &fills);
  EXPECT_EQ(wide, (std::vector<int>{50, 50, 50, 50, 300}));
  EXPECT_EQ(fills, (std::vector<int>{0, 0, 0, 0, 200}));
  const auto narrower = AfterHeaderResized(wide, all, std::nullopt, 400, &fills);
  EXPECT_EQ(narrower, (std::vector<int>{50, 50, 50, 50, 200}));
  EXPECT_EQ(fills, (std::vector<int>{0, 0, 0, 0, 100}));
  // Too narrow for the user's widths: the widest is narrowed for the
  // moment, and its own width comes back with the room.
  const auto narrow = AfterHeaderResized(narrower, all, std::nullopt, 250, &fills);
  EXPECT_EQ(narrow, (std::vector<int>{50, 50, 50, 50, 90}));
  EXPECT_EQ(fills, (std::vector<int>{0, 0, 0, 0, -10}));
  EXPECT_EQ(AfterHeaderResized(narrow, all, std::nullopt, 300, &fills), (std::vector<int>{50, 50, 50, 50, 100}))
      << "the user's width stays theirs";
  EXPECT_EQ(fills, (std::vector<int>{0, 0, 0, 0, 0}));
  // Column 1 dragged: columns 2-4 share the rest; column 4's earlier fill
  // is given back first (330 own, 70 to share).
  fills = {0, 0, 0, 0, 50};
  EXPECT_EQ(AfterHeaderResized({50, 80, 50, 50, 150}, all, 1, 400, &fills), (std::vector<int>{50, 80, 73, 73, 124}));
  EXPECT_EQ(fills, (std::vector<int>{0, 0, 23, 23, 24}));
}

// A list narrower than its columns: a fit to the list narrows the widest
// (the title) so that the last caption shows whole; a wider list gives the
// title its width back first. A column being dragged is not narrowed.
TEST(ListEditRules, AFitNarrowsTheWidestColumnsOfAListTooNarrow) {
  // The first start's columns in a window of 1100 pixels: 885 in 832.
  const std::vector<int> columns{30, 30, 30, 60, 320, 140, 150, 55, 70};
  const std::vector<bool> all(columns.size(), true);
  struct Case {
    const char* label;
    std::vector<int> widths;
    int client;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"the title gives the excess", columns, 832, {30, 30, 30, 60, 267, 140, 150, 55, 70}},
      {"then the next widest with it", columns, 600, {30, 30, 30, 60, 108, 108, 109, 55, 70}},
      {"never below 90", columns, 300, {30, 30, 30, 60, 90, 90, 90, 55, 70}},
      {"equally wide share", {30, 30, 30, 60, 200, 200}, 440, {30, 30, 30, 60, 145, 145}},
      {"the odd pixel from the first", {30, 30, 30, 60, 200, 200}, 441, {30, 30, 30, 60, 145, 146}},
  };
  for (const Case& c : cases) {
    std::vector<int> fills;
    EXPECT_EQ(AfterHeaderResized(c.widths, std::vector<bool>(c.widths.size(), true), std::nullopt, c.client, &fills),
              c.expected)
        << c.label;
  }

  std::vector<int> fills;
  const auto narrow = AfterHeaderResized(columns, all, std::nullopt, 832, &fills);
  EXPECT_EQ(fills, (std::vector<int>{0, 0, 0, 0, -53, 0, 0, 0, 0}));
  const auto wide = AfterHeaderResized(narrow, all, std::nullopt, 890, &fills);
  EXPECT_EQ(wide, (std::vector<int>{30, 30, 30, 60, 321, 141, 151, 56, 71})) << "the title's own width back, then shared";
  EXPECT_EQ(AfterHeaderResized(columns, all, 4, 832), columns) << "a dragged column is the user's";
}

std::vector<tagFieldInfo> Fields() {
  std::vector<tagFieldInfo> fields(3);
  fields[0].Name = "Title";
  fields[0].Caption = "标题";
  fields[1].Name = "PubYear";
  fields[1].Caption = "年份";
  fields[2].Name = "Author";
  fields[2].Caption = "作者";
  return fields;
}

TEST(LiteratureSortRows, NoDefaultShowsNothingAndSortsByNothing) {
  LiteratureSortRows rows;
  const auto selections = rows.RestoreDefault(Fields());
  EXPECT_EQ(selections, (std::array<int, 5>{0, 0, 0, 0, 0}));
  rows.TakeSelections(Fields(), selections);
  EXPECT_TRUE(rows.Keys().empty());
}

TEST(LiteratureSortRows, DefaultOpensAndSortsWithItsDirections) {
  auto fields = Fields();
  fields[0].AdvancedSortIndex = 1;
  fields[0].AdvancedSortOrder = "ASC";
  fields[1].AdvancedSortIndex = 2;
  fields[1].AdvancedSortOrder = "DESC";
  LiteratureSortRows rows;
  auto selections = rows.RestoreDefault(fields);
  EXPECT_EQ(selections, (std::array<int, 5>{1, 2, 0, 0, 0}));
  EXPECT_EQ(rows.Order(1), "DESC");
  // Enter (排序 is the default button) sorts by the lists as shown.
  rows.TakeSelections(fields, selections);
  ASSERT_EQ(rows.Keys().size(), 2u);
  EXPECT_EQ(rows.Keys()[0].fieldId, 7);
  EXPECT_TRUE(rows.Keys()[0].ascending);
  EXPECT_EQ(rows.Keys()[1].fieldId, 27);
  EXPECT_FALSE(rows.Keys()[1].ascending);
  // List 2 set to "无": Title alone.
  selections[1] = 0;
  rows.TakeSelections(fields, selections);
  ASSERT_EQ(rows.Keys().size(), 1u);
  EXPECT_EQ(rows.Keys()[0].fieldId, 7);
}

TEST(LiteratureSortRows, SetDefaultKeepsTheFirstOfTwoEqualLists) {
  auto fields = Fields();
  LiteratureSortRows rows;
  rows.RestoreDefault(fields);
  rows.ToggleOrder(2);
  rows.SetDefault(fields, {0, 3, 3, 0, 0});
  EXPECT_EQ(fields[2].AdvancedSortIndex, 2);
  EXPECT_EQ(fields[2].AdvancedSortOrder, "ASC");
  EXPECT_EQ(fields[0].AdvancedSortIndex, 0);
  EXPECT_EQ(fields[0].AdvancedSortOrder, "");
  rows.TakeSelections(fields, {0, 3, 3, 0, 0});
  EXPECT_EQ(rows.Keys().size(), 2u) << "both rows still give a key";
}

}  // namespace
