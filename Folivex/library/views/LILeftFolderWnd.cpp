/*
 * Stacks a flat toolbar above the literature folder tree in one panel. The panel keeps no folder
 * state: each tool passes its command id to the tree, which carries it out and also decides
 * whether the button is enabled. Page activation arrives through the panel's message window and is
 * handed on to the tree's own.
 */
#include "Folivex/library/views/LILeftFolderWnd.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/toolbar.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/folders/FolderCommandStates.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LibraryPage.h"

CLILeftFolderWnd::CLILeftFolderWnd(wxWindow* parent, wxWindowID id, bool shown)
    : messages_(this, WindowNumbers::LILeftFolderWnd,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  // Hiding before Create makes the window come into being hidden, so it doesn't flash up first.
  if (!shown) wxPanel::Hide();
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN);
  // The folder tree brings its own tools.
  toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
  AddTools();
  folderTree_ = CreateLiteratureFolderTree(this, kFolderTreeId, AppProfile());
  // Bound last because OnSize uses both the toolbar and the tree without checking them for null.
  Bind(wxEVT_SIZE, &CLILeftFolderWnd::OnSize, this);
}

LRESULT CLILeftFolderWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE_PAGE)
    SendMessage(Platform::MessageWindow::FromWindow(folderTree_), message, wParam, lParam);
  // The tree's answer is dropped; the sender gets 0 for every message.
  return 0;
}

void CLILeftFolderWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  const int toolHeight = toolBar_->GetBestSize().y;
  toolBar_->SetSize(0, 0, client.x, toolHeight);
  // The clamp matters in a low panel: with 20 pixels of height and a 26 pixel toolbar the tree
  // gets 0, not -6.
  folderTree_->SetSize(0, toolHeight, client.x, std::max(0, client.y - toolHeight));
}

void CLILeftFolderWnd::AddTools() {
  using namespace FolderCommand;
  struct Tool {
    int id;
    const char* art;
    const char* tip;
  };
  static constexpr Tool kTools[] = {
      {kNewChild, wxART_NEW_DIR, "新建下级目录"}, {kRename, wxART_EDIT, "重命名"},
      {kDelete, wxART_DELETE, "删除"},          {kMoveUp, wxART_GO_UP, "向上移动"},
      {kMoveDown, wxART_GO_DOWN, "向下移动"},   {kRefresh, wxART_REDO, "刷新"},
      {kImport, wxART_FILE_OPEN, "导入"},       {kExport, wxART_FILE_SAVE_AS, "导出"},
      {kProperties, wxART_INFORMATION, "属性"},
  };
  for (const Tool& tool : kTools) {
    const wxBitmapBundle bitmap = wxArtProvider::GetBitmapBundle(tool.art, wxART_TOOLBAR, wxSize(16, 16));
    toolBar_->AddTool(tool.id, wxString::FromUTF8(tool.tip), bitmap, wxString::FromUTF8(tool.tip));
    // The tree decides, as for its menus and the ribbon.
    Bind(wxEVT_TOOL, [this](wxCommandEvent& event) {
      // If the cast fails, the click does nothing.
      if (auto* tree = dynamic_cast<CLIFolderView*>(folderTree_)) tree->DoCommand(event.GetId());
    }, tool.id);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
      if (auto* tree = dynamic_cast<CLIFolderView*>(folderTree_)) {
        // Asked repeatedly at idle time, which stays cheap because the tree keeps states it has
        // worked out.
        const CommandState state = tree->UpdateCommand(event.GetId());
        event.Enable(state != CommandState::kDisabled);
      }
    }, tool.id);
  }
  // Realize must follow the last AddTool, or the new tools don't appear.
  toolBar_->Realize();
}
