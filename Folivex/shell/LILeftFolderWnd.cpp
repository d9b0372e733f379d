/*
 * Stacks a tool bar above the literature folder tree in one panel. Page activation messages are
 * passed on to the tree, and each resize places both children by hand.
 */
#include "Folivex/shell/LILeftFolderWnd.h"

#include <algorithm>

#include <wx/toolbar.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/LibraryPage.h"
#include "Folivex/shell/FolivexAppProfile.h"

CLILeftFolderWnd::CLILeftFolderWnd(wxWindow* parent, wxWindowID id, bool shown)
    : messages_(this, WindowNumbers::LILeftFolderWnd,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  // Hidden before Create, so the window never appears on screen; hiding it afterwards could flash.
  if (!shown) wxPanel::Hide();
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN);
  // The folder tree brings its own tools.
  toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
  toolBar_->Realize();
  folderTree_ = CreateLiteratureFolderTree(this, kFolderTreeId, AppProfile());
  // Bound last because OnSize uses both children without checking them.
  Bind(wxEVT_SIZE, &CLILeftFolderWnd::OnSize, this);
}

LRESULT CLILeftFolderWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE_PAGE)
    SendMessage(Platform::MessageWindow::FromWindow(folderTree_), message, wParam, lParam);
  return 0;
}

void CLILeftFolderWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  const int toolHeight = toolBar_->GetBestSize().y;
  toolBar_->SetSize(0, 0, client.x, toolHeight);
  // A panel 20 high with 30 of tools gives the tree height 0, not -10.
  folderTree_->SetSize(0, toolHeight, client.x, std::max(0, client.y - toolHeight));
}
