#pragma once
// Driving the engine's modal dialogs in tests: the test starts the call that
// shows a dialog; when the dialog is up, the test's steps run on it as the
// user would act (select, press). A watchdog cancels a dialog that is still
// open after 20 seconds and fails the test, so a lost step fails instead of
// hanging.

#include <wx/dialog.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

class wxTreeCtrl;
class wxTreeItemId;

namespace FolIO::Test {

// Runs `show`, which opens modal dialogs; each time a new one is up, the
// next of `steps` runs on it.
void WithDialogs(const std::function<void()>& show, std::vector<std::function<void(wxDialog&)>> steps);

// A button press as the button itself would send it.
void Press(wxWindow& dialog, int id);

// The child window of that name, as T; fails the test when missing.
template<class T>
T& Child(wxWindow& dialog, const char* name)
{
    auto* window = dynamic_cast<T*>(wxWindow::FindWindowByName(name, &dialog));
    if (!window)
        throw std::runtime_error(std::string("no window ") + name);
    return *window;
}

// Selects the tree item with that text; false when there is none.
bool SelectTreeItem(wxTreeCtrl& tree, const std::string& text);
// The texts of every item, depth first.
std::vector<std::string> TreeTexts(wxTreeCtrl& tree);
// The item with that text (not ok when none).
wxTreeItemId FindTreeItem(wxTreeCtrl& tree, const std::string& text);

} // namespace FolIO::Test
