#pragma once
// The private messages that the literature list (window 30) and the folder
// tree (window 17) answer or send and that the program's header of
// cross-subsystem messages does not carry, with the block that travels with
// WM_RECORD_CHANGED. The windows of the literature page and of the record
// view speak to each other only by these numbers, so a number keeps its
// meaning for good. The others are in Folivex/core/PrivateMessages.h.

#include "Platform/ComBase.h"
#include "Platform/WindowMessages.h"

#include <cstdint>

namespace LibraryMessages {

// --- to the literature list ----------------------------------------------

// Run the current query again, keeping the focused record current.
inline constexpr UINT WM_RELOAD_LIST = WM_USER + 112;
// The literature panel: wParam the category tab 0-4 to show.
inline constexpr UINT WM_SELECT_CATEGORY = WM_USER + 123;
// wParam a LIID to focus; lParam non-zero makes it current as well.
inline constexpr UINT WM_SELECT_RECORD = WM_USER + 131;
// The literature panel's search box: wParam a const std::string* to search
// the loaded rows for (empty ends the search).
inline constexpr UINT WM_QUICK_SEARCH = WM_USER + 137;
// The record editor saved a record: wParam 1 when it was new, lParam its LIID.
inline constexpr UINT WM_RECORD_SAVED = WM_USER + 138;
// The journal impact-factor table was read again.
inline constexpr UINT WM_FACTORS_RELOADED = WM_USER + 151;

// --- sent by the literature list -------------------------------------------

// To the literature panel (window 28): wParam the category tab to select.
inline constexpr UINT WM_SELECT_TAB = WM_USER + 133;
// To the page frame (window 6) with wParam a RecordChangeRequest*, answer 0
// refuses; to the notes (24), attachments (25) and note dialog (36) windows
// with wParam the LIID (0 none).
inline constexpr UINT WM_RECORD_CHANGED = WM_USER + 134;

// --- to the folder tree -----------------------------------------------------

// Answers the selected node's FolderNodeData*, or 0.
inline constexpr UINT WM_GET_SELECTED_NODE = WM_USER + 1111;
// The backup export: wParam a folder id, lParam a std::string* that receives
// "Count=%d;" and the path-and-ids text of that folder.
inline constexpr UINT WM_GET_FOLDER_INFO = WM_USER + 1112;

// Export the records the export engine asks for: wParam the asking window
// (30 the literature list, 17 the tree itself).
inline constexpr UINT WM_EXPORT_RECORDS = WM_USER + 1113;
// Run the selected saved strategy with an extra search text: wParam 0,
// lParam a const std::string*.
inline constexpr UINT WM_RUN_STRATEGY_NODE = WM_USER + 1114;
// Import files dropped on the list: wParam a const std::string* with each
// path followed by "\r\n"; answers 1 when the import ran.
inline constexpr UINT WM_IMPORT_DROPPED_FILES = WM_USER + 150;

// --- sent by the folder tree to the literature list --------------------------

// A folder went for good (wParam its id; 99 after the recycle bin was
// emptied): a listing of it or of a folder below it ends.
inline constexpr UINT WM_FOLDER_REMOVED = WM_USER + 139;
// Every folder of the recycle bin was restored: the records follow.
inline constexpr UINT WM_RESTORE_ALL_RECORDS = WM_USER + 148;

// --- the list's commands: to the list ------------------------------------------

// The list posts it to itself once the page to print is loaded: wParam 1
// preview, 2 print.
inline constexpr UINT WM_PRINT_LIST = WM_USER + 121;
// wParam a LIID, lParam the read status it gets when it is still unread.
inline constexpr UINT WM_SET_RECORD_READ = WM_USER + 141;
// wParam a LIID whose attachments changed (a full text stored by the
// attachment list or the free full-text download): the list reads that
// record's attachment marks again.
inline constexpr UINT WM_RECORD_ADJUNCTS_CHANGED = WM_USER + 145;

}  // namespace LibraryMessages

// What WM_RECORD_CHANGED asks of the literature page frame. The sender owns
// it; a record object the frame stores in it is the sender's to release.
struct RecordChangeRequest {
  enum Kind : std::uint8_t {
    kNoRecord = 0,
    kRecordId = 1,
    kRecordObject = 2,  // other senders than the list
  };

  std::uint8_t kind = kNoRecord;
  // Show it even when it is the record already shown.
  std::int32_t force = 0;
  // The LIID for kRecordId.
  std::int32_t recordId = 0;
  // The engine's record for kRecordObject, else null.
  IUnknown* record = nullptr;
  std::int32_t reserved = 0;
  // Load the record into the preview and the editor.
  std::int32_t show = 0;
  // The folder id or virtual-node code the list's records come from.
  std::int32_t sourceNode = 0;
  // Offer a changed record in the editor for saving before leaving it.
  std::int32_t askSave = 0;
};
