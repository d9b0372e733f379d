#pragma once
// The journal pages talk to each other through their registered windows:
// the tree (21) hands the article page (27) a journal's article list.

#include <string>

#include "Platform/WindowMessages.h"

// To the article page, sent: lParam points to the article list (std::string,
// UTF-8), which lives for the call. Answers 1 when the list is shown, 0 when
// it is no list the page can show (the page then says so instead).
constexpr UINT WM_JOURNAL_RELOAD = WM_USER + 1561;
// To the article page, sent: lParam points to a text (std::string, UTF-8)
// that takes the place of any list: a request on its way or a failure.
constexpr UINT WM_JOURNAL_NOTICE = WM_USER + 1562;

// The command each page carries out, routed by the main frame.
inline constexpr int kSaveArticlesCommand = 1334;
inline constexpr int kBookmarkSettingsCommand = 1335;
