#pragma once
// Hands the library's windows their ways into the tools' windows (the list's
// tool commands, the saved local-search strategies). The application calls
// it once at start, and so do tests that drive the tools through the list.

void RegisterLibraryToolHooks();
