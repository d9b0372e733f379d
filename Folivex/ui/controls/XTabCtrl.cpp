#include "Folivex/ui/controls/XTabCtrl.h"

CXTabCtrl::CXTabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxNotebook(parent, id, pos, size) {
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CXTabCtrl::OnChanging, this);
  // GTK switches some pages without asking first: a disabled tab reached
  // that way gives the selection back at once.
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    const int old = event.GetOldSelection();
    if (event.GetSelection() >= 0 && !IsTabEnabled(event.GetSelection()) && old >= 0)
      CallAfter([this, old] { ChangeSelection(old); });
    event.Skip();
  });
}

void CXTabCtrl::AddTab(wxWindow* page, const wxString& caption, int image) {
  AddPage(page, caption, GetPageCount() == 0, image);
  enabled_.push_back(true);
}

void CXTabCtrl::EnableTab(int index, bool enable) {
  if (index >= 0 && index < static_cast<int>(enabled_.size())) enabled_[index] = enable;
}

bool CXTabCtrl::IsTabEnabled(int index) const {
  return index >= 0 && index < static_cast<int>(enabled_.size()) && enabled_[index];
}

void CXTabCtrl::OnChanging(wxBookCtrlEvent& event) {
  if (event.GetSelection() >= 0 && !IsTabEnabled(event.GetSelection())) {
    event.Veto();
    return;
  }
  event.Skip();
}
