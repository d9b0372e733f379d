#pragma once
// The program's private window messages that cross subsystems, and the
// blocks they carry.
//
// A sender finds its target by a window number (WindowNumbers.h) and speaks
// to it only by these numbers, and the targets are written by other
// subsystems: a number that changed on one side would reach a handler that
// reads its wParam as something else. Several numbers have two meanings;
// the target tells them apart. Every block is passed by pointer in wParam,
// owned by the sender and read or filled only during the send.
//
// Each entry says who sends it to whom.

#include "FolIO/ICollections.h"
#include "Platform/ComPtr.h"
#include "Platform/WindowMessages.h"
#include "SRC/DomNode.h"

#include <cstdint>
#include <string>
#include <vector>

// The command message (WM_COMMAND), as the main frame routes it by command
// id to the active view and its own table: wParam the command id.
constexpr UINT WM_COMMAND = 0x0111;
// A timer of a window that numbers its timers (wParam the timer's id), as
// the system sends it; a test or another window may post it to run the
// timer's work at once.
constexpr UINT WM_TIMER = 0x0113;

// A key pressed in a browser view, offered to the record editor (window 4)
// before the browser gets it: wParam the key code, lParam 1 while Ctrl is
// held. The editor answers 1 when it took the key (Ctrl+S saves).
constexpr UINT WM_KEYDOWN = 0x0100;

// Command of the main frame that the automation object's ActiveWord sends;
// nothing handles it yet ("返回Word").
constexpr WPARAM ID_RETURN_TO_WORD = 33223;

// --- windows of every page -------------------------------------------------

// The main frame, to all its descendant windows: colour theme wParam (1-8)
// was applied; lists, tabs and banners refresh their look. lParam 0.
constexpr UINT WM_THEME_CHANGED = WM_USER + 102;

// Page switches (the left and right panes, the upper right window, the
// folder tree's window), to the page window that becomes visible: wParam 1,
// lParam 0. The right pane takes it itself with wParam a layout selector
// (1-5) and lParam 14 or 0.
constexpr UINT WM_ACTIVATE_PAGE = WM_USER + 122;

// --- main frame (window 9) ----------------------------------------------

// The automation object, to the main frame: select ribbon tab wParam (11 to
// 17); answers -1 for other values.
constexpr UINT WM_SELECT_RIBBON_TAB = WM_USER + 172;
constexpr WPARAM kRibbonTabLiterature = 11;
constexpr WPARAM kRibbonTabFulltextRequests = 15;

// A second start of the program (through the first instance's automation
// service) or the start-up itself, to the main frame: a file name waits in
// the single-instance mapping; ".ris" and ".ral" files are imported, a
// database file is refused. wParam 0, lParam 0. Another process asks for it,
// so its meaning cannot change between versions that meet on one desktop.
constexpr UINT WM_OPEN_HANDED_FILE = WM_USER + 1034;

// The database switch and close, to the main frame: may the running
// background tasks be stopped? Answers 1 when none is left running. (The
// same number is the search plug-in page's busy message.)
constexpr UINT WM_QUERY_STOP_TASKS = WM_USER + 156;

// --- record editor (window 4) -------------------------------------------

// Whoever leaves the record (the database switch, the record change, 新建,
// the close), to the record editor, and to the note pane and the note
// dialog (LeaveRecord.h asks all three): a changed record or note is offered
// for saving. Answers 1 when the change is safe (stored, or dropped by the
// user), 0 when the user cancels or the save did not store: the caller then
// stays. wParam names the question (LeaveRecordQuestion), lParam 0.
constexpr UINT WM_CAN_LEAVE_RECORD = WM_USER + 110;
enum LeaveRecordQuestion : WPARAM {
  // "是否保存您正在编辑的内容？" (询问, 是/否/取消)
  kLeaveEditing = 0,
  // Another record becomes current: "题录文件已经改变，是否保存？" (询问,
  // 是/否/取消)
  kLeaveForOtherRecord = 1,
  // The program closes: "题录文件已经改变，是否保存？" (消息, 是/否/取消)
  kLeaveClosing = 2,
  // A close that cannot be refused: the same, 是/否 only.
  kLeaveClosingForced = 3,
};
// The literature-types dialog, to the record editor, after a type's fields
// changed: show the record again as its refresh command does. Answers 0.
constexpr UINT WM_REFRESH_EDITOR = WM_USER + 111;

// --- full-text request list (window 29) ---------------------------------

// The automation object's AppealCome, to the full-text request list: start a
// full-text request for record wParam.
constexpr UINT WM_APPEAL_SELECT = WM_USER + 126;
// The request dialogs, to the full-text request list after a submission:
// read the requests of the database again. wParam 0, lParam 0.
constexpr UINT WM_APPEAL_RELOAD = WM_USER + 125;

// --- literature list (window 30) ----------------------------------------

// The folder tree, searches and the automation object, to the literature
// list: wParam points to a ListShowRequest. Answers 1 when accepted, 0 when
// the user kept the current record.
constexpr UINT WM_SHOW_RECORDS = WM_USER + 129;

// The folder tree, to the literature list: its paste and its drops of
// records; wParam points to a RecordPasteRequest. The list files them (wait
// box, undo) and empties the clipboard.
constexpr UINT WM_PASTE_RECORDS = WM_USER + 1116;

// The automation object and the export provider, to the literature list:
// wParam a std::string* that receives the ids of the selected rows
// (WM_GET_SELECTED_IDS) or of all rows (WM_GET_LISTED_IDS) joined by ",",
// lParam an int* (or 0) that receives their number. Nothing is written when
// there is no such row.
constexpr UINT WM_GET_SELECTED_IDS = WM_USER + 1100;
constexpr UINT WM_GET_LISTED_IDS = WM_USER + 1103;

// The record loader, to the literature list, posted: rows were added, moved
// or taken out. wParam the number of the load that changed them (an older
// number is a stale load and is dropped), lParam 1 when the load or search
// has finished, else 0.
constexpr UINT WM_LIST_COUNT_CHANGED = WM_USER + 136;

// --- literature panel (window 28) ---------------------------------------

// The record set, to the literature panel, posted: wParam a category tab
// 0-4, lParam its number of records; -1, -1 resets the counts.
constexpr UINT WM_CATEGORY_COUNT = WM_USER + 132;

// --- the window a show request names --------------------------------------

// The record set, to ListShowRequest::notifyWindow, posted once when its
// load has finished: wParam the number of records loaded.
constexpr UINT WM_SEARCH_COUNT = WM_USER + 135;

// --- folder tree (window 17) --------------------------------------------

// The literature list, to the folder tree, sent after read marks changed or
// rows left the list: the tree repaints its counts of new records.
constexpr UINT WM_FOLDER_TREE_REPAINT = WM_USER + 155;

// The export provider, to the folder tree: lParam a std::string* (or 0)
// that receives "Count=%d;" followed by the path-and-ids text of the
// selected node (WM_GET_SELECTED_FOLDER_INFO) or of the root
// (WM_GET_ALL_FOLDERS_INFO); wParam an ILIRecordCollection** (or 0) that
// receives the node's records.
constexpr UINT WM_GET_SELECTED_FOLDER_INFO = WM_USER + 1104;
constexpr UINT WM_GET_ALL_FOLDERS_INFO = WM_USER + 1105;

// The export provider, to the folder tree: wParam a std::string* that
// receives the path of the selected folder; nothing when no folder node is
// selected.
constexpr UINT WM_GET_SELECTED_FOLDER_NAME = WM_USER + 1106;

// The folder tree's answer to the path requests above and to
// WM_GET_FOLDER_INFO when a folder's name cannot be written into a path
// (an older name holding ";" or "\"): it has shown the user the folder to
// rename, and the asker stops instead of sending a file without folders.
constexpr LRESULT kFolderPathRefused = -1;

// The main frame and the export provider, to the folder tree: wParam an
// std::int32_t* that receives the id of the selected folder or the code of
// the selected virtual node; nothing when no node is selected.
constexpr UINT WM_GET_SELECTED_FOLDER_ID = WM_USER + 1107;

// To the folder tree: wParam a folder id: reload that folder's node (55:
// the saved search strategies); wParam 0: records were stored into the
// folder lParam (0: not known), sent by NotifyRecordsImported.
constexpr UINT WM_REFRESH_FOLDER = WM_USER + 1108;

// The automation object, the record editor's folder links and the local
// search, to the folder tree: wParam points to a FolderSelectRequest.
constexpr UINT WM_SELECT_FOLDER = WM_USER + 1109;

// The export provider, to the folder tree and then the literature list:
// wParam points to a RecordsetRequest, which the window that owns the kind
// fills.
constexpr UINT WM_GET_EXPORT_RECORDSET = WM_USER + 1110;

// --- blocks ---------------------------------------------------------------

// Records to file into a folder (WM_PASTE_RECORDS).
struct RecordPasteRequest {
    // The record block, as on the clipboard or in the drop.
    std::vector<std::uint8_t> block;
    // 1 copy (with full texts), 3 as the block's mode says, 4 move, 5 link.
    int operation = 3;
    std::int32_t target = 0;
};

// What the literature list is asked to show (WM_SHOW_RECORDS).
struct ListShowRequest {
    enum Kind : std::uint8_t {
        kClear = 0,
        kRecord = 4,       // recordId
        kIdList = 5,       // idList
        kNode = 6,         // nodeCode
        kIdQuery = 7,      // idQuery
        kFilteredNode = 8, // nodeCode narrowed by filterText
    };

    std::uint8_t kind = kClear;
    // Load again even when the same records are shown.
    std::int32_t force = 0;
    // The category tab (0-4) to select first; -1 keeps the current one.
    std::int32_t tab = 0;
    // Receives WM_SEARCH_COUNT when the load has finished.
    HWND notifyWindow;
    // The record to make current when rows arrive: a LIID, 0 the first row,
    // -1 none.
    std::int32_t selectRecord = 0;
    // Handed to the record editor: the word-processor add-in asked for it.
    std::int32_t wordNotify = 0;
    std::int32_t recordId = 0;
    // A folder id or a virtual-node code (50-60).
    std::int32_t nodeCode = 0;
    // LIIDs joined by ",".
    std::string idList;
    // A sub-query that yields LIIDs ("SELECT LIID FROM Literature WHERE (").
    std::string idQuery;
    std::int32_t includeSubfolders = 0;
    std::string filterText;
};

// WM_SELECT_FOLDER: the tree brings its page into view and selects the
// node, making the record current in it when forced.
struct FolderSelectRequest {
    std::int32_t force = 0;
    // 0 for none.
    std::int32_t recordId = 0;
    // A folder id or a virtual-node code.
    std::int32_t folderId = 0;
};

// WM_GET_EXPORT_RECORDSET: the records of an export source kind (1 the whole
// database, 2 the selected records, 4 the listed records, 8 the selected
// tree node) and, when asked, the folders as XML.
struct RecordsetRequest {
    std::int32_t sourceKind = 0;
    bool wantsRecords = false;
    // The answering window stores the collection here.
    CComPtr<ILIRecordCollection> records;
    bool wantsXml = false;
    // The element under which the tree appends its nested `folder`
    // elements (name, remark, recordid).
    CDomNode xmlParent;
};

// --- settings window ------------------------------------------------------

// A settings page (or a tab page inside one), to the settings window: a
// value changed, so "应用" becomes enabled. wParam 0, lParam 0.
constexpr UINT WM_SETUP_PAGE_CHANGED = WM_USER + 144;

// The file edit control, to its parent: its button was clicked or Ctrl+period
// pressed in it. wParam 0, lParam 0.
constexpr UINT WM_FILEEDIT_BUTTON = WM_USER + 127;

// To the main frame (window 9): the record-update manager rebuilds its
// plug-in lists before its next run. Answer 0.
constexpr UINT WM_RESET_UPDATE_PLUGINS = WM_USER + 178;

// --- online-search tree -------------------------------------------------

// The main program, to the online-search tree (window 15), which holds the
// program's connection to the auto-update server: lParam points to a
// CComPtr<IUpdateManager> that receives the server, started when it does not
// run (left null when it cannot be had). wParam 0; returns 0.
constexpr UINT WM_GET_UPDATE_MANAGER = WM_USER + 1115;

// --- record detail tabs (window 10) ---------------------------------------

// The main frame (at exit, to store "LITERATURESHOW") and the literature
// list, to the record detail tabs: answers the current tab, 0 to 3. The
// number is the tab control's own, as the tabs answer it.
constexpr UINT TCM_GETCURSEL = 0x130B;

// --- feed page ---------------------------------------------------------------

// The feed tree (window 19), to the item list (window 23): show the items of
// the channel in lParam (an IRssChannel*, held by the sender for the send);
// wParam 0 when the user chose it (the newest item is shown too), 1 after it
// was fetched again (the item view stays).
constexpr UINT WM_RSS_SHOW_CHANNEL = WM_USER + 101;
// The feed tree and the item list, to the current item view (window 7): show
// item wParam, or an empty page for 0.
constexpr UINT WM_RSS_SHOW_ITEM = WM_USER + 104;
// The feed tree, to the item list: empty the list. wParam 0, lParam 0.
constexpr UINT WM_RSS_CLEAR_LIST = WM_USER + 113;
// The item list and the item view, to the feed tree: read states changed,
// recount the current channel's label. wParam 0, lParam 0.
constexpr UINT WM_RSS_REFRESH_LABEL = WM_USER + 128;
// The feed frame's tab strip, to the frame: close tab wParam (double click).
constexpr UINT WM_TAB_CLOSE = WM_USER + 149;
