#pragma once
// Messages between the search tree (window 15) and the online-search page
// (window 34).

#include "Platform/WindowMessages.h"

// The tree, to the page after a database was opened: close the result
// tabs and bind the pages' tasks to the new database. wParam 0, lParam 0.
inline constexpr UINT WM_RESET_SEARCH_PAGES = WM_USER + 171;
// The page, to the tree once its pages exist; wParam the CLISearchMainWnd*.
// The tree also asks the page itself when it is made later.
inline constexpr UINT WM_SEARCH_WND_CREATED = WM_USER + 173;
