#pragma once
// ListCommandStates: whether a command of the literature list is enabled,
// decided from a snapshot of what the list, the ribbon and the folder it
// shows look like at that moment. The list window fills the snapshot once
// per update pass and answers WM_UPDATE_COMMAND_UI from it; the rules stay
// free of windows so that every case can be tried without a display.

#include <cstddef>
#include <cstdint>
#include <optional>

// Folders with fixed ids.
namespace ListFolders {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kRoot = 1;
inline constexpr std::int32_t kFavourites = 5;
inline constexpr std::int32_t kFirstAlert = 6;
inline constexpr std::int32_t kLastAlert = 10;
inline constexpr std::int32_t kRecycleBin = 99;
}  // namespace ListFolders

struct ListStateSnapshot {
  // The selected ribbon tab (11-17); 13 and 14 switch most editing off.
  int ribbonTab = 11;

  // The folder id or virtual-node code the list shows (0: a search or an id
  // list), and what the database says about it.
  std::int32_t sourceFolder = 0;
  bool specialFolder = false;
  bool folderExists = false;
  bool underFavourites = false;
  bool underRecycleBin = false;
  bool underAlertFolder = false;

  int rowCount = 0;
  int selectedCount = 0;
  int focusedRow = -1;
  // The record set's loaded flag: the last load has finished.
  bool loaded = false;
  // The list window has the keyboard focus.
  bool hasFocus = false;
  bool anySelectedFavourite = false;
  bool anySelectedNotFavourite = false;
  // Selected rows whose Title holds no CJK ideograph: whether there is one,
  // and whether the first selected row is one.
  bool anySelectedLatinTitle = false;
  bool firstSelectedLatinTitle = false;
  // The clipboard holds a record block.
  bool clipboardHasRecords = false;

  // The statistics view is visible, and its tree has a non-root item
  // selected.
  bool statisticsVisible = false;
  bool statisticsItemSelected = false;
  // The windows the hand-over commands go to.
  bool treePresent = false;
  // The folder tree's own answer for its import command; nullopt without
  // one.
  std::optional<bool> treeImport;
  bool pageFramePresent = false;
  bool editorPresent = false;
};

namespace ListCommandStates {

// The state of one command; nullopt for a command the list does not decide
// (it goes on to the next window of the routing chain). Literature-type
// entries of the context menu (30000 and up) are decided here too.
std::optional<bool> IsEnabled(int commandId, const ListStateSnapshot& state);

// Whether the list may paste into the folder it shows: a real folder, not
// the favourites, the recycle bin, a virtual node or anything below those.
bool IsPasteFolder(const ListStateSnapshot& state);

// Whether a text holds a CJK ideograph (U+4E00 to U+9FA5).
bool ContainsCjkIdeograph(const char* utf8, std::size_t length);
// The same for a text that ends at its NUL, read no further than the first
// ideograph: a Chinese title answers at its first character.
bool ContainsCjkIdeograph(const char* utf8);

}  // namespace ListCommandStates
