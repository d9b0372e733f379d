#pragma once
// Makes the online services' windows reachable: the account dialog becomes
// the service account's prompt, and the library's windows get the request
// list and the request dialog (AppealWindowHooks). `deliveryNotice` shows
// the frame's notice that a requested full text was delivered. The free
// full-text download is installed for the background task and the record
// editor.

#include <functional>

void RegisterServiceWindows(std::function<void()> deliveryNotice);
