// A tree whose labels the user renames in place.
#pragma once

#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

class CLabelEditTree : public wxTreeCtrl {
 public:
  using wxTreeCtrl::wxTreeCtrl;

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
    pressed_ = HitTest(event.GetPosition(), flags);
    if (m_renameTimer && m_renameTimer->IsRunning() && pressed_ != GetFocusedItem()) m_renameTimer->Stop();
  }
  // Nor does the toolkit stop it when that item is deleted before it fires
  // (a click and then 删除): the rename then went to the item that became
  // current, the parent or the root. Such a rename has nothing left to name.
  void OnDelete(wxTreeEvent& event) {
    event.Skip();
    if (m_renameTimer && m_renameTimer->IsRunning() && event.GetItem() == pressed_) m_renameTimer->Stop();
  }
  // Binds the handlers as the tree is made (its constructors are the
  // toolkit's); they run before the toolkit's own.
  struct PressBinding {
    explicit PressBinding(CLabelEditTree* tree) {
      tree->Bind(wxEVT_LEFT_DOWN, &CLabelEditTree::OnPress, tree);
      tree->Bind(wxEVT_TREE_DELETE_ITEM, &CLabelEditTree::OnDelete, tree);
    }
  };

  // The item of the last press, for which a rename may be armed.
  wxTreeItemId pressed_;
  // The item of the editor last opened; meaningful while GetEditControl()
  // answers one.
  wxTreeItemId editing_;
  PressBinding pressBinding_{this};
};
