#pragma once
// The window that owns an engine dialog: the caller's window when it is one
// this process attached to the window-message layer, else the program's
// main window. Never the window that happens to be active: that may be a
// drop-down, a popup or a tip that is gone before the dialog ends.

#include "Platform/WindowMessages.h"

class wxWindow;

namespace FolIO {

wxWindow* DialogParent(HWND owner);
// The program's main window, for a dialog whose caller names no window
// (its interface has no place for one).
wxWindow* MainDialogParent();

// False in a process without a running graphical application: the dialogs
// then fail instead of opening.
bool HasWindowSystem();

} // namespace FolIO
