#pragma once
// The process's answer to a failure that a catch site hands on: an error box
// with the failure text. A site in a window class passes its window, and the
// box, captioned "Exception", opens over it; a site without a window gets the
// application's box, captioned with the application's name.

#include <string>

class wxWindow;

// Installs ShowExceptionBox as the handler of every module in the process.
// Called once at start-up, after the application object exists. False when
// the handler cannot be installed.
bool InstallTraceExceptionHandler();

// The handler. On a worker thread the box opens later on the user-interface
// thread, over the application's window: a window may be gone by then.
void ShowExceptionBox(const std::string& text, wxWindow* owner);
