// A tree whose labels the user renames in place.
#pragma once

#include <wx/treectrl.h>

class CLabelEditTree : public wxTreeCtrl {
 public:
  using wxTreeCtrl::wxTreeCtrl;

  // A click on the selected item arms the toolkit's rename timer, which
  // nothing stops when that item is deleted before it fires (a click and
  // then 删除): it then asks to edit no item at all. Such a rename has
  // nothing left to name.
  wxTextCtrl* EditLabel(const wxTreeItemId& item, wxClassInfo* textCtrlClass = wxCLASSINFO(wxTextCtrl)) override {
    if (!item.IsOk()) return nullptr;
    return wxTreeCtrl::EditLabel(item, textCtrlClass);
  }
};
