#include "Folivex/ui/controls/FeedLabelEdit.h"

#include <wx/textctrl.h>
#include <wx/treectrl.h>

CFeedLabelEditor::CFeedLabelEditor(wxTreeCtrl& tree, wxTreeItemId& editedItem, bool& newItem)
    : tree_(tree), editedItem_(editedItem), newItem_(newItem) {
  tree_.Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CFeedLabelEditor::OnBeginLabelEdit, this);
  tree_.Bind(wxEVT_TREE_END_LABEL_EDIT, &CFeedLabelEditor::OnEndLabelEdit, this);
}

void CFeedLabelEditor::OnBeginLabelEdit(wxTreeEvent& event) {
  // The item the editor opens on: after a refused name it opens again on
  // the edited item, also when the click that ended the edit selected
  // another one.
  if (!newItem_ || !editedItem_.IsOk()) editedItem_ = event.GetItem();
  savedLabel_ = tree_.GetItemText(editedItem_).utf8_string();
  // The editor opens with the node's text once this handler returns: the
  // node carries the name alone until then, and nothing while it is open.
  // An edit can end before the blanking runs (its editor loses the focus at
  // once, its item is deleted): its end has given the label back, and an
  // edit begun since blanks its own item.
  tree_.SetItemText(editedItem_, wxString::FromUTF8(FeedLabelEdit::EditText(savedLabel_)));
  const wxTreeItemId item = editedItem_;
  const unsigned edit = ++edits_;
  tree_.CallAfter([this, item, edit] {
    wxTextCtrl* editor = tree_.GetEditControl();
    if (edit != edits_ || !editor) return;
    editor->SetMaxLength(FeedLabelEdit::kMaxNameLength);
    tree_.SetItemText(item, wxString());
  });
  event.Allow();
}

void CFeedLabelEditor::OnEndLabelEdit(wxTreeEvent& event) {
  if (event.IsEditCancelled() && editedItem_.IsOk()) tree_.SetItemText(editedItem_, wxString::FromUTF8(savedLabel_));
  event.Skip();
}
