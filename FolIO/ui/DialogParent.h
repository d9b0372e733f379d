#pragma once
// The window that owns an engine dialog: the caller's window when it is one
// this process attached to the window-message layer, else the window the
// user is working in.

#include "Platform/WindowMessages.h"

class wxWindow;

namespace FolIO {

wxWindow* DialogParent(HWND owner);

// False in a process without a running graphical application: the dialogs
// then fail instead of opening.
bool HasWindowSystem();

} // namespace FolIO
