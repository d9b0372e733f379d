#include "Folivex/ui/controls/EditItem.h"

#include <wx/listctrl.h>

namespace {

long AlignmentOf(wxListCtrl* list, int column) {
  wxListItem info;
  info.SetMask(wxLIST_MASK_FORMAT);
  if (!list->GetColumn(column, info)) return wxTE_LEFT;
  switch (info.GetAlign()) {
    case wxLIST_FORMAT_RIGHT: return wxTE_RIGHT;
    case wxLIST_FORMAT_CENTRE: return wxTE_CENTRE;
    default: return wxTE_LEFT;
  }
}

wxRect CellRect(wxListCtrl* list, int item, int subItem) {
  wxRect rect;
  list->GetSubItemRect(item, subItem, rect);
  rect.x += 6;
  rect.width -= 6;
  return rect;
}

}  // namespace

CEditItem::CEditItem(wxListCtrl* list, int item, int subItem, const wxString& initialText)
    : wxTextCtrl(list, kEditorId, initialText, CellRect(list, item, subItem).GetPosition(),
                 CellRect(list, item, subItem).GetSize(), AlignmentOf(list, subItem) | wxTE_PROCESS_ENTER),
      list_(list),
      item_(item),
      subItem_(subItem) {
  SetFont(list->GetFont());
  SetFocus();
  SetInsertionPoint(0);
  Bind(wxEVT_CHAR_HOOK, &CEditItem::OnKey, this);
  Bind(wxEVT_KILL_FOCUS, &CEditItem::OnKillFocus, this);
  Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
    Grow();
    event.Skip();
  });
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { SelectAll(); });
}

void CEditItem::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    cancelled_ = true;
    list_->SetFocus();
    return;
  }
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
    list_->SetFocus();
    return;
  }
  event.Skip();
}

void CEditItem::Grow() {
  const int wanted = list_->GetTextExtent(GetValue()).x + 5;
  const wxRect rect = GetRect();
  if (wanted <= rect.width) return;
  const int right = std::min(rect.x + wanted, list_->GetClientSize().x);
  SetSize(rect.x, rect.y, right - rect.x, rect.height);
}

void CEditItem::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (ended_) return;
  ended_ = true;
  wxListEvent end(wxEVT_LIST_END_LABEL_EDIT, list_->GetId());
  end.SetEventObject(list_);
  end.m_itemIndex = item_;
  end.m_col = subItem_;
  end.m_item.SetId(item_);
  end.m_item.SetColumn(subItem_);
  end.m_item.SetText(cancelled_ ? wxString() : GetValue());
  end.SetEditCanceled(cancelled_);
  if (wxWindow* parent = list_->GetParent()) parent->GetEventHandler()->ProcessEvent(end);
  CallAfter([this] { Destroy(); });
}
