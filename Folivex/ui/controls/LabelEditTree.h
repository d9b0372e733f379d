// A tree whose labels the user renames in place.
#pragma once

#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

class CLabelEditTree : public wxTreeCtrl {
 public:
  using wxTreeCtrl::wxTreeCtrl;

  // A click on the selected item arms the toolkit's rename timer, which
  // nothing stops when that item is deleted before it fires (a click and
  // then 删除): it then asks to edit no item at all. Such a rename has
  // nothing left to name.
  //
  // The toolkit keeps one label editor. The same timer firing while a
  // command's editor is open would make a second one, and the first one's
  // end (when its focus goes) would then reach the tree in the middle of
  // the second edit. An editor already open on the item stays the editor;
  // one open on another item ends first, as the loss of its focus would
  // end it.
  wxTextCtrl* EditLabel(const wxTreeItemId& item, wxClassInfo* textCtrlClass = wxCLASSINFO(wxTextCtrl)) override {
    if (!item.IsOk()) return nullptr;
    if (wxTextCtrl* open = GetEditControl()) {
      if (item == editing_) return open;
      EndEditLabel(editing_, false);
    }
    wxTextCtrl* editor = wxTreeCtrl::EditLabel(item, textCtrlClass);
    if (editor) editing_ = item;
    return editor;
  }

 private:
  // The toolkit's rename timer, once armed, edits whatever item is current
  // when it fires: a quick click on another item would open the editor on
  // that one. A press on another item drops the rename, as the platform's
  // own trees do.
  void OnPress(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    if (m_renameTimer && m_renameTimer->IsRunning() && HitTest(event.GetPosition(), flags) != GetFocusedItem())
      m_renameTimer->Stop();
  }
  // Binds the handler as the tree is made (its constructors are the
  // toolkit's); it runs before the toolkit's own.
  struct PressBinding {
    explicit PressBinding(CLabelEditTree* tree) { tree->Bind(wxEVT_LEFT_DOWN, &CLabelEditTree::OnPress, tree); }
  };

  // The item of the editor last opened; meaningful while GetEditControl()
  // answers one.
  wxTreeItemId editing_;
  PressBinding pressBinding_{this};
};
