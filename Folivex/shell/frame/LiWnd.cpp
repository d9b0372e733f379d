#include "Folivex/shell/frame/LiWnd.h"

#include "Folivex/library/views/HighRightWnd.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"

CLiWnd::CLiWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(100, 100), wxTAB_TRAVERSAL | wxCLIP_CHILDREN) {
  panel_ = new CLiteratureDlg(this, kPanelId, {&CHighRightWnd::Create, &CHighRightWnd::ShowAppealListIn});
  Bind(wxEVT_SIZE, &CLiWnd::OnSize, this);
}

void CLiWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!panel_) return;
  panel_->SetSize(GetClientSize());
  panel_->Show();
}
