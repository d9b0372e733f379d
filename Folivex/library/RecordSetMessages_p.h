#pragma once
// The messages the record set sends, until the program's header of private
// messages carries them; their numbers are fixed there too.

#include "Platform/WindowMessages.h"

namespace RecordSetMessages {

// To the literature list, posted: rows were added, moved or taken out.
// wParam the load's generation, lParam 1 when the load or search finished.
inline constexpr UINT WM_LIST_COUNT_CHANGED = WM_USER + 136;
// To the literature panel, posted: wParam category 0-4, lParam its count;
// -1, -1 resets the counts.
inline constexpr UINT WM_CATEGORY_COUNT = WM_USER + 132;
// To the window that asked for a load, posted once: wParam the number of
// records loaded.
inline constexpr UINT WM_SEARCH_COUNT = WM_USER + 135;
// To the folder tree, sent: read marks changed or rows left the list.
inline constexpr UINT WM_FOLDER_TREE_REPAINT = WM_USER + 155;

} // namespace RecordSetMessages
