#pragma once
// The application's own commands: the about box, the update check, the help
// file and the forum page.

#include <cstdint>

// 57664: the about box.
void OnAppAbout();
// 32914: starts the updater "ZeDurura.exe" of the program folder with the
// process id and the main window's handle (0 without one); nothing when it
// is not installed.
void OnCheckUpdate(std::uint64_t mainWindow);
// 57670: the help file "Folivex.chm" of the program folder, opened by the
// desktop's viewer for it; a notice when it is not installed.
void OnHelp();
// 32916: the forum page of the online service in the web browser.
void OnForum();
