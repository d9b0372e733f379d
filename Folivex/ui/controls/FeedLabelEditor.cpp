#include "Folivex/ui/controls/FeedLabelEdit.h"

#include <wx/textctrl.h>
#include <wx/treectrl.h>

CFeedLabelEditor::CFeedLabelEditor(wxTreeCtrl& tree, wxTreeItemId& editedItem, bool& newItem)
    : tree_(tree), editedItem_(editedItem), newItem_(newItem) {
  tree_.Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CFeedLabelEditor::OnBeginLabelEdit, this);
  tree_.Bind(wxEVT_TREE_END_LABEL_EDIT, &CFeedLabelEditor::OnEndLabelEdit, this);
}

void CFeedLabelEditor::OnBeginLabelEdit(wxTreeEvent& event) {
  if (!newItem_) editedItem_ = tree_.GetSelection();
  if (!editedItem_.IsOk()) editedItem_ = event.GetItem();
  savedLabel_ = tree_.GetItemText(editedItem_).utf8_string();
  // The editor opens with the node's text once this handler returns: the
  // node carries the name alone until then, and nothing while it is open.
  tree_.SetItemText(editedItem_, wxString::FromUTF8(FeedLabelEdit::EditText(savedLabel_)));
  const wxTreeItemId item = editedItem_;
  tree_.CallAfter([this, item] {
    if (wxTextCtrl* editor = tree_.GetEditControl()) editor->SetMaxLength(FeedLabelEdit::kMaxNameLength);
    if (item.IsOk()) tree_.SetItemText(item, wxString());
  });
  event.Allow();
}

void CFeedLabelEditor::OnEndLabelEdit(wxTreeEvent& event) {
  if (event.IsEditCancelled() && editedItem_.IsOk()) tree_.SetItemText(editedItem_, wxString::FromUTF8(savedLabel_));
  event.Skip();
}
