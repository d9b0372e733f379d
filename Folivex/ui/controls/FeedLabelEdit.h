#pragma once
// The start of in-place editing in the feed folder tree: the editor shows a
// node's name without the counts a channel label carries ("名称(3/10)"), is
// limited to 100 characters, and the node's own label is blanked behind it.
// A cancelled edit gives the node its label back.

#include <string>
#include <string_view>

class wxTreeCtrl;
class wxTreeEvent;
class wxTreeItemId;

namespace FeedLabelEdit {

inline constexpr int kMaxNameLength = 100;

// The editor's text for a label: the part in front of a trailing "(n/m)"
// (a blank before it stays), else the label as it is. A group named with
// "(" has no counts and keeps its whole name.
std::string EditText(std::string_view label);

}  // namespace FeedLabelEdit

// Binds the rule to a tree: `editedItem` and `newItem` are the tree's own
// members (the node being edited; set while a new group is being named).
class CFeedLabelEditor {
 public:
  CFeedLabelEditor(wxTreeCtrl& tree, wxTreeItemId& editedItem, bool& newItem);

 private:
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);

  wxTreeCtrl& tree_;
  wxTreeItemId& editedItem_;
  bool& newItem_;
  std::string savedLabel_;
  // Edits begun so far: the deferred blanking acts for the last one only.
  unsigned edits_ = 0;
};
