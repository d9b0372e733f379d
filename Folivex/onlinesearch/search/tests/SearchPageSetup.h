#pragma once
// What the online-search window's tests set up alike: the shipped templates
// and a database of the template as the system manager's, the import
// manager over the test's program folder, and the window laid out as the
// main window lays it out.

#include "FolIO/IUserTable.h"
#include "Platform/ComPtr.h"
#include "tests/support/TempProgramFolder.h"

#include <string>

class wxFrame;
class CLISearchFolderView;
class CLISearchMainWnd;

namespace SearchPageTest {

// The program folder's "Template.xml" as the system manager's templates,
// with the general type as the current one.
void LoadTemplates(const Folivex::Test::TempProgramFolder& home);

// A fresh database of the template at "DB/<name>" of the program folder,
// opened.
CComPtr<IUserTable> OpenTemplateDatabase(const Folivex::Test::TempProgramFolder& home, const std::string& name);

// The system manager's import manager, finding its plug-ins in the program
// folder.
void StartImportManager(const Folivex::Test::TempProgramFolder& home);

// The search tree on the left and the page beside it, in a shown frame
// 1200 wide; deleting the frame closes it all.
void OpenSearchWindow(int height, wxFrame*& frame, CLISearchFolderView*& searchTree, CLISearchMainWnd*& page);

// Closes the window and lets go of the system manager's objects.
void CloseSearchWindow(wxFrame* frame);

// This process's trace log, wherever the logger opened it (the program
// folder of the test that logged first may be gone by now).
std::string OwnTraceLog();

}  // namespace SearchPageTest
