#include "Folivex/services/ListCellTip.h"

#include <wx/listctrl.h>

namespace {

// The rows of this toolkit's list are drawn by an inner window, which gets
// the mouse; the header is another child.
wxWindow* RowsWindow(wxListView* list) {
  for (wxWindow* child : list->GetChildren())
    if (child->GetClassInfo() && wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow") return child;
  return list;
}

}  // namespace

CListCellTip::CListCellTip(wxListView* list, TipOf tipOf) : list_(list), tipOf_(std::move(tipOf)) {
  RowsWindow(list_)->Bind(wxEVT_MOTION, &CListCellTip::OnMotion, this);
}

int CListCellTip::ColumnAt(const wxListView& list, int x) {
  int right = 0;
  // Columns scroll with the rows.
  int unscrolledY = 0;
  list.CalcUnscrolledPosition(x, 0, &x, &unscrolledY);
  for (int i = 0; i < list.GetColumnCount(); ++i) {
    right += list.GetColumnWidth(i);
    if (x < right) return i;
  }
  return -1;
}

void CListCellTip::OnMotion(wxMouseEvent& event) {
  event.Skip();
  auto* rows = static_cast<wxWindow*>(event.GetEventObject());
  int flags = 0;
  const long row = list_->HitTest(event.GetPosition(), flags);
  const int column = ColumnAt(*list_, event.GetX());
  const wxString tip = row >= 0 && column >= 0 ? tipOf_(row, column) : wxString();
  if (tip.empty())
    rows->UnsetToolTip();
  else if (rows->GetToolTipText() != tip)
    rows->SetToolTip(tip);
}
