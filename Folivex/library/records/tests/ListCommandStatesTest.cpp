// The list's command states: each rule over the snapshot that the list
// fills, with the cases where the rules differ from the obvious.
#include "Folivex/library/records/ListCommandStates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Folivex/core/ListCommandIds.h"

// Named: the command numbers it uses stay out of the tests built with it.
namespace ListCommandStatesCases {

using namespace ListCommandIds;

// An ordinary folder (12) with 10 rows, 3 selected, the focus on row 4.
ListStateSnapshot Ordinary() {
  // The snapshot is chosen so that most commands are enabled on it. A case then changes just what
  // its rule depends on, and a failure points to that rule.
  ListStateSnapshot s;
  s.sourceFolder = 12;
  s.folderExists = true;
  s.rowCount = 10;
  // Three of ten: enough for commands that need a selection, too many for those that need exactly
  // one row, and short of all rows.
  s.selectedCount = 3;
  // A row in the middle, so there is a record both before and after it.
  s.focusedRow = 4;
  s.loaded = true;
  s.hasFocus = true;
  s.anySelectedNotFavourite = true;
  s.anySelectedLatinTitle = true;
  s.firstSelectedLatinTitle = true;
  s.clipboardHasRecords = true;
  s.treePresent = true;
  s.treeImport = true;
  s.pageFramePresent = true;
  s.editorPresent = true;
  return s;
}

// One rule to check: the command, what differs from the ordinary snapshot, and the expected state.
// A null `change` tests the snapshot as it is.
struct StateCase {
  const char* label;
  int command;
  std::function<void(ListStateSnapshot&)> change;
  bool enabled;
};

class ListStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(ListStateTest, Rule) {
  ListStateSnapshot s = Ordinary();
  // Calling an empty std::function would throw, hence the test.
  if (GetParam().change) GetParam().change(s);
  const auto state = ListCommandStates::IsEnabled(GetParam().command, s);
  // An assertion that ends the test, because the next line reads the optional. No value would mean
  // that the command has no rule at all.
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(*state, GetParam().enabled);
}

// These helpers change the snapshot in place and can be combined in one case, as
// LinkSpecialWithoutSelection does.
const auto kWritingTab = [](ListStateSnapshot& s) { s.ribbonTab = 13; };
const auto kAnalysisTab = [](ListStateSnapshot& s) { s.ribbonTab = 14; };
// A list of search results has no folder behind it, so both the id and the existence of the folder
// go.
const auto kSearchList = [](ListStateSnapshot& s) { s.sourceFolder = 0; s.folderExists = false; };
const auto kSpecial = [](ListStateSnapshot& s) { s.sourceFolder = 50; s.specialFolder = true; };
// Only the id changes. The recycle bin still counts as an existing folder, so its cases show that
// the id alone decides.
const auto kRecycle = [](ListStateSnapshot& s) { s.sourceFolder = 99; };
const auto kNoSelection = [](ListStateSnapshot& s) { s.selectedCount = 0; };
// Taken from the row count, so it stays right if the ordinary snapshot gets another number of
// rows.
const auto kAllSelected = [](ListStateSnapshot& s) { s.selectedCount = s.rowCount; };

// Select all is off once nothing is left to select, and inverting needs a selection that is
// neither empty nor complete. With ten rows the last is row 9, where Next is off. A focus of -1
// turns off both First and Last. The labels become test names, so within one suite they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Navigation, ListStateTest,
    testing::Values(
        StateCase{"SelectAll", kSelectAll, nullptr, true},
        StateCase{"SelectAllWhenAllSelected", kSelectAll, kAllSelected, false},
        StateCase{"SelectAllOnWritingTab", kSelectAll, kWritingTab, false},
        StateCase{"SelectAllEmpty", kSelectAll, [](auto& s) { s.rowCount = 0; s.selectedCount = 0; }, false},
        StateCase{"InvertNeedsSome", kInvertSelection, kNoSelection, false},
        StateCase{"InvertNotAll", kInvertSelection, kAllSelected, false},
        StateCase{"InvertOnAnalysisTab", kInvertSelection, kAnalysisTab, false},
        StateCase{"PreviousOnRowZero", kPreviousRecord, [](auto& s) { s.focusedRow = 0; }, false},
        StateCase{"FirstWithoutFocus", kFirstRecord, [](auto& s) { s.focusedRow = -1; }, false},
        StateCase{"Previous", kPreviousRecord, nullptr, true},
        StateCase{"NextOnLastRow", kNextRecord, [](auto& s) { s.focusedRow = 9; }, false},
        StateCase{"LastWithoutFocus", kLastRecord, [](auto& s) { s.focusedRow = -1; }, false},
        StateCase{"Next", kNextRecord, nullptr, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Cut needs a real folder, while the menu's own cut command stays enabled even in a search list.
// Paste is refused both in the favourites and the recycle bin and below them, which the snapshot
// tells by separate flags. Restoring needs a selection and emptying the bin does not.
// EmptyBinEmpty keeps the three selected rows, so it is the row count that decides.
INSTANTIATE_TEST_SUITE_P(
    Editing, ListStateTest,
    testing::Values(
        StateCase{"Copy", kCopy, nullptr, true},
        StateCase{"CopyNothing", kCopy, kNoSelection, false},
        StateCase{"CutInFolder", kCut, nullptr, true},
        StateCase{"CutInSearch", kCut, kSearchList, false},
        StateCase{"CutInSpecial", kCut, kSpecial, false},
        StateCase{"DeleteOnWritingTab", kDelete, kWritingTab, false},
        StateCase{"DeleteAllNothingSelected", kDeleteFromAllFolders, kNoSelection, false},
        StateCase{"MenuCutHasNoState", kMenuCut, kSearchList, true},
        StateCase{"Paste", kPaste, nullptr, true},
        StateCase{"PasteEmptyClipboard", kPaste, [](auto& s) { s.clipboardHasRecords = false; }, false},
        StateCase{"PasteSearch", kPaste, kSearchList, false},
        StateCase{"PasteVirtualNode", kPaste, [](auto& s) { s.sourceFolder = 55; }, false},
        StateCase{"PasteFavourites", kPaste, [](auto& s) { s.sourceFolder = 5; }, false},
        StateCase{"PasteBelowFavourites", kPaste, [](auto& s) { s.underFavourites = true; }, false},
        StateCase{"PasteRecycleBin", kPaste, kRecycle, false},
        StateCase{"PasteBelowRecycleBin", kPaste, [](auto& s) { s.underRecycleBin = true; }, false},
        StateCase{"PasteOnAnalysisTab", kPaste, kAnalysisTab, false},
        StateCase{"Restore", kRestore, kRecycle, true},
        StateCase{"RestoreOutsideBin", kRestore, nullptr, false},
        StateCase{"RestoreNothing", kRestore, [](auto& s) { s.sourceFolder = 99; s.selectedCount = 0; }, false},
        StateCase{"EmptyBin", kEmptyRecycleBin, [](auto& s) { s.sourceFolder = 99; s.selectedCount = 0; }, true},
        StateCase{"EmptyBinEmpty", kEmptyRecycleBin, [](auto& s) { s.sourceFolder = 99; s.rowCount = 0; }, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Marks need a loaded list. The two favourite commands go by separate flags, since a mixed
// selection can be added and cancelled alike; the ordinary snapshot sets only the one for rows
// that are not favourites yet. Commands given as numbers belong to the custom marks and the type
// entries.
INSTANTIATE_TEST_SUITE_P(
    Marks, ListStateTest,
    testing::Values(
        StateCase{"Essence", kMarkEssence, nullptr, true},
        StateCase{"ReadWithoutFocus", kMarkRead, [](auto& s) { s.hasFocus = false; }, false},
        StateCase{"CustomMarkWhileLoading", 11030, [](auto& s) { s.loaded = false; }, false},
        StateCase{"ClearMarks", kClearCustomMarks, nullptr, true},
        StateCase{"MarksButton", kCustomMarksButton, nullptr, true},
        StateCase{"MarksButtonWithoutSelection", kCustomMarksButton, kNoSelection, false},
        StateCase{"MarksButtonWhileLoading", kCustomMarksButton, [](auto& s) { s.loaded = false; }, false},
        StateCase{"CancelFavourite", kCancelFavourite, [](auto& s) { s.anySelectedFavourite = true; }, true},
        StateCase{"CancelFavouriteNone", kCancelFavourite, nullptr, false},
        StateCase{"Favourite", kFavourite, nullptr, true},
        StateCase{"FavouriteAllAlready", kFavourite, [](auto& s) { s.anySelectedNotFavourite = false; }, false},
        StateCase{"FavouriteInFavourites", kFavourite, [](auto& s) { s.sourceFolder = 5; }, false},
        StateCase{"FavouriteBelowFavourites", kFavourite, [](auto& s) { s.underFavourites = true; }, false},
        StateCase{"TypeEntry", 30003, nullptr, true},
        StateCase{"TypeEntryWhileLoading", 30000, [](auto& s) { s.loaded = false; }, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Moving and linking differ where the list has no ordinary folder: a search list or a special
// folder can be linked from, but not moved from. The recycle bin allows neither. A new record
// needs an existing folder that can take it, which leaves out the root, the alert folder, the
// favourites, the bin and, for the last three, what lies below them.
INSTANTIATE_TEST_SUITE_P(
    Filing, ListStateTest,
    testing::Values(
        StateCase{"Move", kMoveToFolder, nullptr, true},
        StateCase{"MoveFromSearch", kMoveToFolder, kSearchList, false},
        StateCase{"MoveFromSpecial", kMoveToFolder, kSpecial, false},
        StateCase{"MoveFromBin", kMoveToFolder, kRecycle, false},
        StateCase{"MoveBelowBin", kMoveToFolder, [](auto& s) { s.underRecycleBin = true; }, false},
        StateCase{"MoveGoneFolder", kMoveToFolder, [](auto& s) { s.folderExists = false; }, false},
        StateCase{"MoveOnWritingTab", kMoveToFolder, kWritingTab, false},
        StateCase{"LinkFromSearch", kLinkToFolder, kSearchList, true},
        StateCase{"LinkFromSpecial", kLinkToFolder, kSpecial, true},
        // Linking nothing would only open the chooser for nothing.
        StateCase{"LinkSpecialWithoutSelection", kLinkToFolder, [](auto& s) { kSpecial(s); kNoSelection(s); }, false},
        StateCase{"LinkFromBin", kLinkToFolder, kRecycle, false},
        StateCase{"LinkBelowBin", kLinkToFolder, [](auto& s) { s.underRecycleBin = true; }, false},
        StateCase{"NewRecord", kNewRecord, nullptr, true},
        StateCase{"NewRecordWithoutPageFrame", kNewRecord, [](auto& s) { s.pageFramePresent = false; }, false},
        StateCase{"NewRecordInRoot", kNewRecord, [](auto& s) { s.sourceFolder = 1; }, false},
        StateCase{"NewRecordInAlert", kNewRecord, [](auto& s) { s.sourceFolder = 8; }, false},
        StateCase{"NewRecordBelowAlert", kNewRecord, [](auto& s) { s.underAlertFolder = true; }, false},
        StateCase{"NewRecordBelowFavourites", kNewRecord, [](auto& s) { s.underFavourites = true; }, false},
        StateCase{"NewRecordInBin", kNewRecord, kRecycle, false},
        StateCase{"NewRecordInSearch", kNewRecord, kSearchList, false},
        StateCase{"NewRecordGoneFolder", kNewRecord, [](auto& s) { s.folderExists = false; }, false},
        StateCase{"NewRecordOnAnalysisTab", kNewRecord, kAnalysisTab, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The PDF update needs some Latin title in the selection, whereas the PubMed update needs exactly
// one selected row with such a title. The ordinary three rows therefore turn it off. The same
// single Chinese row that PubMed refuses is accepted by CNKI. Import repeats the answer of the
// folder tree, and no answer counts as no. With the statistics visible, export also needs an item
// selected there.
INSTANTIATE_TEST_SUITE_P(
    HandOver, ListStateTest,
    testing::Values(
        StateCase{"PdfUpdate", kPdfUpdate, nullptr, true},
        StateCase{"PdfUpdateChineseOnly", kPdfUpdate, [](auto& s) { s.anySelectedLatinTitle = false; }, false},
        StateCase{"PubMedTwoRows", kPubMedUpdate, nullptr, false},
        StateCase{"PubMedOneLatin", kPubMedUpdate, [](auto& s) { s.selectedCount = 1; }, true},
        StateCase{"PubMedOneChinese", kPubMedUpdate,
                  [](auto& s) { s.selectedCount = 1; s.firstSelectedLatinTitle = false; }, false},
        StateCase{"CnkiOneChinese", kCnkiUpdate,
                  [](auto& s) { s.selectedCount = 1; s.firstSelectedLatinTitle = false; }, true},
        StateCase{"Sort", kAdvancedSort, nullptr, true},
        StateCase{"SortEmpty", kAdvancedSort, [](auto& s) { s.rowCount = 0; s.selectedCount = 0; }, false},
        StateCase{"ImportAsTheTreeSays", kImport, [](auto& s) { s.treeImport = false; }, false},
        StateCase{"ImportWithoutTree", kImport, [](auto& s) { s.treeImport.reset(); }, false},
        StateCase{"Import", kImport, nullptr, true},
        StateCase{"ExportWithoutTree", kExport, [](auto& s) { s.treePresent = false; }, false},
        StateCase{"ExportStatisticsRoot", kExport, [](auto& s) { s.statisticsVisible = true; }, false},
        StateCase{"ExportStatisticsItem", kExport,
                  [](auto& s) { s.statisticsVisible = true; s.statisticsItemSelected = true; }, true},
        StateCase{"InsertFulltextWithoutPageFrame", kInsertFulltext, [](auto& s) { s.pageFramePresent = false; },
                  false},
        StateCase{"FindReplaceWithoutEditor", kFindReplace, [](auto& s) { s.editorPresent = false; }, false},
        StateCase{"Print", kPrint, nullptr, true},
        StateCase{"PrintNothing", kPrint, kNoSelection, false}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty result differs from false: false disables a command, while no value says that the list
// has no rule for it and leaves the decision to others.
TEST(ListCommandStates, OtherCommandsAreLeftToTheChain) {
  for (int id : {1302, 3044, 5004, 5006, 5007, 5011, 5100, 57664})
    EXPECT_FALSE(ListCommandStates::IsEnabled(id, Ordinary()).has_value()) << id;
}

// The accepted range runs from U+4E00 to U+9FA5, and the cases stand on both ends and one past the
// upper end. One ideograph anywhere in the text is enough, before or after English words.
TEST(ListCommandStates, CjkIdeographs) {
  const struct {
    const char* label;
    // A std::string with a given length, because one case holds a NUL byte that a plain literal
    // would end at.
    std::string text;
    bool ideograph;
  } cases[] = {{"mixed", "肝癌的 treatment", true},
               {"U+4E00", "一", true},
               {"U+9FA5", "龥", true},
               {"U+9FA6", "龦", false},
               {"CJK punctuation", "〇、，", false},
               {"English", "Hepatocellular carcinoma", false},
               {"cut off", std::string("\xE4\xB8", 2), false},
               {"cut off before its last byte", std::string("\xE4\xB8\0\x80", 4), false},
               {"after English", "Hepatocellular carcinoma 肝癌", true}};
  for (const auto& c : cases) {
    // The length is passed along, so the case with only two of three bytes also checks that a
    // character cut off at the end is not taken for an ideograph.
    EXPECT_EQ(ListCommandStates::ContainsCjkIdeograph(c.text.data(), c.text.size()), c.ideograph) << c.label;
    // Up to the NUL: the same answer where the text has none inside it.
    if (c.text.find('\0') == std::string::npos) {
      // The overload without a length stops at the first NUL, so it can be compared only for texts
      // that have none inside.
      EXPECT_EQ(ListCommandStates::ContainsCjkIdeograph(c.text.c_str()), c.ideograph) << c.label << ", up to the NUL";
    }
  }
  // The NUL stands where the third byte of the character would be. It has to be seen as the end
  // and not as part of the character.
  EXPECT_FALSE(ListCommandStates::ContainsCjkIdeograph("\xE4\xB8")) << "a NUL ends the text";
}

}  // namespace
