#include "Folivex/library/records/ListCommandStates.h"

#include "Folivex/core/ListCommandIds.h"

namespace ListCommandStates {
namespace {

using namespace ListCommandIds;

bool EditingTab(const ListStateSnapshot& s) { return s.ribbonTab != 13 && s.ribbonTab != 14; }

bool Selected(const ListStateSnapshot& s) { return s.selectedCount > 0; }

bool RecycleBin(const ListStateSnapshot& s) { return s.sourceFolder == ListFolders::kRecycleBin; }

// The folder exists and does not lie in the recycle bin.
bool FolderUsable(const ListStateSnapshot& s) { return s.folderExists && !s.underRecycleBin; }

// Cut, delete and delete from all folders.
bool CanRemove(const ListStateSnapshot& s) {
  if (!EditingTab(s)) return false;
  if (s.sourceFolder == ListFolders::kNone || s.specialFolder) return false;
  return Selected(s);
}

bool CanMove(const ListStateSnapshot& s) {
  if (!EditingTab(s)) return false;
  if (RecycleBin(s) || !Selected(s)) return false;
  if (s.sourceFolder == ListFolders::kNone || s.specialFolder) return false;
  return FolderUsable(s);
}

// Linking files the selected records elsewhere, so it needs a selection
// also where the folder is a special one.
bool CanLink(const ListStateSnapshot& s) {
  if (!Selected(s)) return false;
  if (s.specialFolder) return true;
  if (s.sourceFolder == ListFolders::kNone) return true;
  if (RecycleBin(s)) return false;
  return FolderUsable(s);
}

bool CanCreate(const ListStateSnapshot& s) {
  if (!s.pageFramePresent || !EditingTab(s)) return false;
  const std::int32_t f = s.sourceFolder;
  if (f == ListFolders::kNone || f == ListFolders::kRoot || f == ListFolders::kFavourites ||
      f == ListFolders::kRecycleBin || (f >= ListFolders::kFirstAlert && f <= ListFolders::kLastAlert))
    return false;
  if (s.specialFolder || !s.folderExists) return false;
  return !s.underFavourites && !s.underRecycleBin && !s.underAlertFolder;
}

bool CanFavour(const ListStateSnapshot& s) {
  if (!s.loaded || !Selected(s)) return false;
  if (s.sourceFolder == ListFolders::kFavourites || s.underFavourites) return false;
  return s.anySelectedNotFavourite;
}

bool CanExport(const ListStateSnapshot& s) {
  if (s.statisticsVisible) return s.statisticsItemSelected;
  return s.treePresent;
}

}  // namespace

bool IsPasteFolder(const ListStateSnapshot& s) {
  const std::int32_t f = s.sourceFolder;
  if (f == ListFolders::kNone || s.specialFolder || f == ListFolders::kFavourites) return false;
  if (f >= 50 && f <= 60) return false;
  // Records pasted into the recycle bin would be neither deleted nor kept.
  if (f == ListFolders::kRecycleBin || s.underRecycleBin) return false;
  return !s.underFavourites;
}

std::optional<bool> IsEnabled(int id, const ListStateSnapshot& s) {
  switch (id) {
    case kSelectAll:
      return EditingTab(s) && s.rowCount > 0 && s.selectedCount < s.rowCount;
    case kInvertSelection:
      return EditingTab(s) && Selected(s) && s.selectedCount < s.rowCount;
    case kFirstRecord:
    case kPreviousRecord:
      return s.rowCount > 0 && s.focusedRow > 0;
    case kNextRecord:
    case kLastRecord:
      return s.focusedRow >= 0 && s.focusedRow < s.rowCount - 1;
    case kCopy:
    case kPrint:
    case kInsertCitations:
    case kFulltextRequest:
    case kMenuFulltextRequest:
    case kDownloadFulltext:
    case kAutoUpdate:
      return Selected(s);
    case kInsertFulltext:
      return Selected(s) && s.pageFramePresent;
    case kFindReplace:
      return s.editorPresent;
    case kPaste:
      return EditingTab(s) && IsPasteFolder(s) && s.clipboardHasRecords;
    case kRestore:
      return RecycleBin(s) && Selected(s);
    case kEmptyRecycleBin:
      return RecycleBin(s) && s.rowCount > 0;
    case kMarkEssence:
    case kMarkRead:
    case kMarkUnread:
    case kClearCustomMarks:
      return s.loaded && s.hasFocus && Selected(s);
    case kCancelFavourite:
      return s.loaded && s.anySelectedFavourite;
    case kPdfUpdate:
      return EditingTab(s) && s.anySelectedLatinTitle;
    case kPubMedUpdate:
      return s.selectedCount == 1 && s.firstSelectedLatinTitle;
    case kCnkiUpdate:
    case kWanfangUpdate:
    case kPerioscanUpdate:
      return s.selectedCount == 1;
    case kAdvancedSort:
      return EditingTab(s) && s.rowCount > 0;
    case kImport:
      return EditingTab(s) && s.treeImport.value_or(false);
    case kExport:
      return CanExport(s);
    case kCut:
    case kDelete:
    case kDeleteFromAllFolders:
      return CanRemove(s);
    case kMenuCut:
    case kMenuCopy:
    case kMenuPaste:
    case kMenuDelete:
      // Reached only from the list's own menus, which offer them where
      // they apply.
      return true;
    case kFavourite:
      return CanFavour(s);
    case kLinkToFolder:
      return CanLink(s);
    case kMoveToFolder:
      return CanMove(s);
    case kNewRecord:
      return CanCreate(s);
    default:
      break;
  }
  // The ribbon's "自定义标记" drop-down carries the marks: it is there to
  // use when they are.
  if ((id >= kCustomMarkFirst && id <= kCustomMarkLast) || id == kCustomMarksButton)
    return s.loaded && s.hasFocus && Selected(s);
  if (id >= kTypeFirst && id <= kTypeLast) return s.loaded && Selected(s);
  return std::nullopt;
}

namespace {

// Whether the three bytes at `text` are the UTF-8 of U+4E00..U+9FA5: the
// sequences E4 B8 80 .. E9 BE A5. A NUL among them is no continuation byte.
bool IdeographAt(const char* text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0xE4 || b0 > 0xE9) return false;
  const auto b1 = static_cast<unsigned char>(text[1]);
  if ((b1 & 0xC0) != 0x80) return false;
  const auto b2 = static_cast<unsigned char>(text[2]);
  if ((b2 & 0xC0) != 0x80) return false;
  const unsigned code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
  return code >= 0x4E00 && code <= 0x9FA5;
}

}  // namespace

bool ContainsCjkIdeograph(const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 2 < length; ++i)
    if (IdeographAt(text + i)) return true;
  return false;
}

bool ContainsCjkIdeograph(const char* text) {
  // IdeographAt reads past a byte only while it is a lead or continuation
  // byte, never past the NUL.
  for (; *text; ++text)
    if (IdeographAt(text)) return true;
  return false;
}

}  // namespace ListCommandStates
