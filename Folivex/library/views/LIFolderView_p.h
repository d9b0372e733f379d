#pragma once
// What the folder tree's source files share: the item data that points an
// item at its node, the open database, the main window and the tree's
// questions to the user.

#include "FolIO/IImportManage.h"
#include "FolIO/IUserTable.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Platform/ComPtr.h"

#include <wx/treebase.h>

#include <cstdint>
#include <string>

class wxWindow;
class wxDropTarget;
class CLIFolderView;

namespace FolderView {

class NodeItem : public wxTreeItemData {
 public:
  explicit NodeItem(FolderNodeData* node) : node_(node) {}
  FolderNodeData* Node() const { return node_; }

 private:
  FolderNodeData* node_;
};

CComPtr<IUserTable> CurrentDatabase();
// The engine's import manager; throws when the program has none.
CComPtr<IImportManage> ImportManage();
// The tree's target for dropped folders and records.
wxDropTarget* MakeFolderDropTarget(CLIFolderView* tree);
// The application's main window, else `fallback`.
wxWindow* MainWindow(wxWindow* fallback);
// The program's message box over the tree.
int Ask(wxWindow* owner, const std::string& text, const std::string& caption, std::uint32_t flags);
// A printf-like fill of one "%s" (or "%d") in a system text.
std::string Fill(const std::string& pattern, const std::string& value);
std::string Fill(const std::string& pattern, const std::string& first, const std::string& second);

}  // namespace FolderView
