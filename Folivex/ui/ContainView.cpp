#include "Folivex/ui/ContainView.h"

CContainView::CContainView(wxWindow* parent, wxWindowID id, const ChildFactory& makeChild, bool shown) {
  if (!shown) wxPanel::Hide();
  Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN);
  child_ = makeChild(this, wxID_ANY);
  Bind(wxEVT_SIZE, &CContainView::OnSize, this);
  Bind(wxEVT_SET_FOCUS, &CContainView::OnFocus, this);
}

void CContainView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (child_) child_->SetSize(GetClientSize());
}

void CContainView::OnFocus(wxFocusEvent& event) {
  event.Skip();
  if (child_) child_->SetFocus();
}
