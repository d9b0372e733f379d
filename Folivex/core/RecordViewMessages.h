#pragma once
// The private messages that the record pane's windows answer: the format
// preview (window 5), the literature page frame (window 6) and the record
// detail tabs (window 10), and the ones they send to the record editor
// (window 4). The list, the tree, the editor and the panel speak to these
// windows only by these numbers, so a number keeps its meaning for good.
// WM_RECORD_CHANGED and its block are in Folivex/library/LibraryMessages.h.

#include "Platform/WindowMessages.h"

namespace RecordViewMessages {

// The page frame, to the record editor and the format preview: wParam the
// engine's record (ILIRecord*, or 0 for none), lParam non-zero shows it even
// while the view is hidden (the frame passes whether the preview is its
// current pane).
inline constexpr UINT WM_LOAD_RECORD = WM_USER + 104;
// The main frame, to the page frame (posted after the citation-format
// command): the citation formats changed, list them again. Answers 0. The
// literature list answers the same number as its reload.
inline constexpr UINT WM_RELOAD_FORMATS = WM_USER + 112;
// To the record editor: take the page's edits into the record object and
// show the page again (after a font or colour change). Answers 0.
inline constexpr UINT WM_REFRESH_RECORD_VIEW = WM_USER + 111;
// To the page frame, passed on to its current view: show the record again.
inline constexpr UINT WM_RELOAD_RECORD = WM_USER + 125;
// The page frame, to the record editor before the preview is shown: copy the
// page's edits into the record object without storing them.
inline constexpr UINT WM_FLUSH_RECORD_EDITS = WM_USER + 140;
// The detail tabs and the page frame, to the record editor: answers the id
// of the stored record it shows, 0 for none or a new one.
inline constexpr UINT WM_GET_SHOWN_RECORD_ID = WM_USER + 142;
// The detail tabs, to the window of a tab that became current: wParam the
// tab (0-3). The page frame shows the editor for 0 and the preview for 1.
inline constexpr UINT WM_TAB_ACTIVATED = WM_USER + 147;
// The page frame and other windows, to the detail tabs: select tab wParam
// (0-3; others are ignored); lParam non-zero tells the notes (tab 2) or
// attachments (tab 3) window of the change. Answers 0.
inline constexpr UINT WM_SELECT_DETAIL_TAB = WM_USER + 175;

// The note dialog when it closes (1) and the page frame's insert-note
// command (0), to the note pane (window 24): enable or disable its text; on
// 1 the pane loads the note again, so it shows what the dialog saved.
// Answers 1.
inline constexpr UINT WM_ENABLE_NOTE = WM_USER + 157;

}  // namespace RecordViewMessages
