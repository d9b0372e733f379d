#pragma once
// The journal pages talk to each other through their registered windows:
// the tree (21) hands the article page (27) a journal's article list.

#include <string>

#include "Platform/WindowMessages.h"

// To the article page, sent: lParam points to the article list (std::string,
// UTF-8), which lives for the call.
constexpr UINT WM_JOURNAL_RELOAD = WM_USER + 1561;

// The command each page carries out, routed by the main frame.
inline constexpr int kSaveArticlesCommand = 1334;
inline constexpr int kBookmarkSettingsCommand = 1335;
