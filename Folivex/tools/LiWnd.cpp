#include "Folivex/tools/LiWnd.h"

#include "Folivex/shell/LiteratureDlg.h"

CLiWnd::CLiWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(100, 100), wxTAB_TRAVERSAL | wxCLIP_CHILDREN) {
  panel_ = new CLiteratureDlg(this, kPanelId);
  Bind(wxEVT_SIZE, &CLiWnd::OnSize, this);
}

void CLiWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!panel_) return;
  panel_->SetSize(GetClientSize());
  panel_->Show();
}
