#pragma once
// A web page opened in the desktop's browser at the user's request (a link
// in a page, the banner, a help or forum command). When no browser takes it
// the user is told so in the program's words, "无法打开网页：<address>",
// instead of the toolkit's English error log.

#include <functional>
#include <string>

class wxWindow;

// True when the desktop's browser took the address; otherwise the box above
// opens over `owner` (or the application's window).
bool OpenWebPage(const std::string& address, wxWindow* owner);

// Takes the desktop's browser's place (a test records the addresses);
// an empty opener restores the browser. True: the address was taken.
void SetWebPageOpener(std::function<bool(const std::string& address)> opener);
