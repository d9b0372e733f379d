// The folder tree's commands that make, move and take away folders: new
// folders and renames by label editing, copy, move and merge, the folder
// clipboard, drag and drop, promote and demote, deleting into the recycle
// bin or for good, restoring, and the undo of those.

#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIFolderView_p.h"

#include "FolIO/IRows.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/ClipboardFormats.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/LinkFolder.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/folders/FolderChildren.h"
#include "Folivex/library/folders/FolderNames.h"
#include "Folivex/library/records/RecordBlock.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "SRC/CatchSite.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>

#include <sstream>

using namespace FolderChildren;
using namespace FolderView;
using namespace LibraryMessages;

namespace {

// The field of an automatic-update task that holds its saved search
// setting, which names the task's target folder.
constexpr std::int32_t kPolicyField = 6;

// Holds the folder block while OnBeginDrag runs its drag and is empty at other times. OnDragOver
// reads "not empty" as "a folder of this program is being dragged" and otherwise looks for
// records, so the bytes must be set before the drag starts and cleared once it ends.
std::vector<std::uint8_t> g_runningFolderDrag;

// Throws when the call fails, as FolderOrder does; most callers therefore sit inside a
// CatchAtSite, which turns the exception into its fallback value.
std::int32_t IdOf(ILIFolder* folder) {
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  return id;
}

std::int32_t FolderOrder(ILIFolder* folder) {
  std::int32_t order = 0;
  ThrowIfFailed(folder->GetOrder(&order), ILIFolder::kIID);
  return order;
}

// Gives the SQL connection behind the database object, so that folder calls can be wrapped in a
// transaction. A null database throws E_POINTER rather than giving an empty connection.
SqlConnection DatabaseConnection(IUserTable* database) {
  if (!database) ThrowIfFailed(E_POINTER, "no database");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  return SqlConnection(connection.Get());
}

// The caller must hold the clipboard open, through a wxClipboardLocker, while this runs. An empty
// result stands for a missing format, a failed read and an empty block alike, and the callers
// treat all three as "nothing there".
std::vector<std::uint8_t> ClipboardBytes(const char* format) {
  wxCustomDataObject data{wxDataFormat(format)};
  if (!wxTheClipboard->IsSupported(data.GetFormat()) || !wxTheClipboard->GetData(data)) return {};
  const auto* begin = static_cast<const std::uint8_t*>(data.GetData());
  return std::vector<std::uint8_t>(begin, begin + data.GetSize());
}

// The tree's drop target: folder blocks and record blocks.
class FolderDropTarget : public wxDropTarget {
 public:
  // The folder format is added as the preferred one. SetDataObject gives the composite to
  // wxDropTarget, which deletes it; composite_ is only a typed view of the same object and must
  // not be deleted here.
  explicit FolderDropTarget(CLIFolderView* tree) : tree_(tree) {
    auto* both = new wxDataObjectComposite;
    both->Add(new wxCustomDataObject(wxDataFormat(kFolderDataDragDropFormat)), true);
    both->Add(new wxCustomDataObject(wxDataFormat(kLiDataDragDropFormat)));
    composite_ = both;
    SetDataObject(both);
  }

  // The effect that wxWidgets suggests is ignored. The tree works out its own from the item under
  // the pointer, the Ctrl and Shift keys and what is being dragged.
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
    return ToResult(tree_->OnDragOver(wxPoint(x, y), wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_SHIFT)));
  }
  void OnLeave() override { tree_->OnDragLeave(); }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult result) override {
    // The data object is filled by this call, so it has to come before GetReceivedFormat, which
    // tells which of the two formats arrived.
    if (!GetData()) return wxDragNone;
    const wxDataFormat format = composite_->GetReceivedFormat();
    auto* data = static_cast<wxCustomDataObject*>(composite_->GetObject(format));
    if (!data) return wxDragNone;
    const auto* begin = static_cast<const std::uint8_t*>(data->GetData());
    // The tree gets its own copy of the bytes, so nothing it does during the drop depends on the
    // data object's buffer.
    const std::vector<std::uint8_t> bytes(begin, begin + data->GetSize());
    // Results other than copy and link count as a move. A drop that the tree turns down is
    // reported as wxDragNone, so the source learns that nothing was taken.
    const DropEffect effect = result == wxDragCopy ? DropEffect::kCopy
                              : result == wxDragLink ? DropEffect::kLink
                                                     : DropEffect::kMove;
    return tree_->OnDrop(wxPoint(x, y), format.GetId().utf8_string(), bytes, effect) ? result : wxDragNone;
  }

 private:
  static wxDragResult ToResult(DropEffect effect) {
    switch (effect) {
      case DropEffect::kCopy: return wxDragCopy;
      case DropEffect::kMove: return wxDragMove;
      case DropEffect::kLink: return wxDragLink;
      default: return wxDragNone;
    }
  }

  // Not owned: the tree has to outlive its drop target.
  CLIFolderView* tree_;
  wxDataObjectComposite* composite_;
};

}  // namespace

wxDropTarget* FolderView::MakeFolderDropTarget(CLIFolderView* tree) { return new FolderDropTarget(tree); }

// --- label editing: new folders and renames ------------------------------------

void CLIFolderView::OnBeginLabelEditEvent(wxTreeEvent& event) {
  // Kept for Esc, for a name that is refused and for a rename that fails. Reopening the editor
  // passes through here again, which is harmless because the vetoed edit has left the old caption
  // on the item.
  captionBeforeEdit_ = GetItemText(event.GetItem()).utf8_string();
  // The edit box exists only after this notification.
  CallAfter([this] {
    if (wxTextCtrl* edit = GetEditControl()) edit->SetMaxLength(kFolderNameLimit);
  });
}

void CLIFolderView::OnEndLabelEditEvent(wxTreeEvent& event) {
  // The tree never takes the text itself: the operations below set the
  // caption from what the database holds.
  event.Veto();
  // The item, the text and the cancel flag are copied out because the event is gone by the time
  // the deferred call runs.
  const wxTreeItemId item = event.GetItem();
  const std::string typed = event.GetLabel().utf8_string();
  const bool cancelled = event.IsEditCancelled();
  // Message boxes and a new edit box wait until the edit box is gone.
  CallAfter([this, item, typed, cancelled] { OnEndLabelEdit(item, typed, cancelled); });
}

// Settles an ended label edit in a fixed order: Esc, then the rules for folder names, then a clash
// with a sibling, and only then the database. A refused name reopens the editor and leaves
// newFolderEdit_ set, so a new folder is still known as new on the next round.
void CLIFolderView::OnEndLabelEdit(const wxTreeItemId& item, const std::string& typed, bool cancelled) {
  if (!item.IsOk()) return;
  // A new folder's item has no node data until AddFolder has made the folder in the database. The
  // flag alone would not do, as it says nothing about which item is being edited.
  const bool provisional = newFolderEdit_ && !GetItemNodeData(item);
  if (cancelled) {
    // Esc: a new folder is not made, a rename keeps the old name.
    if (provisional) {
      newFolderEdit_ = false;
      Delete(item);
    } else {
      SetItemText(item, wxString::FromUTF8(captionBeforeEdit_));
    }
    return;
  }
  // Trimming comes before both checks, so the text that is checked is exactly the text that is
  // stored.
  const std::string text = TrimFolderName(typed);
  if (const auto refusal = FolIO::FolderNameRefusal(text)) {
    Ask(this, *refusal, kCaptionError, MB_OK | MB_ICONERROR);
    // A new folder goes back to the name suggested for it, which its item still shows; a rename
    // goes back to the old name.
    ReopenLabelEditor(item, provisional ? GetItemText(item).utf8_string() : captionBeforeEdit_);
    return;
  }
  // The comparison is exact, so names that differ only in case do not clash here. It covers the
  // captions in the tree; AddFolder asks the database as well.
  const std::vector<std::string> siblings = GetSiblingTexts(item);
  if (std::find(siblings.begin(), siblings.end(), text) != siblings.end()) {
    wxWindow* main = MainWindow(this);
    Ask(this, Fill("目录中已经存在%s,请重新指定名称！", text), main ? main->GetLabel().utf8_string() : "",
        MB_OK | MB_ICONWARNING);
    // The item under edit is no sibling of its own.
    ReopenLabelEditor(item, ::MakeNewFolderName(siblings).value_or(text));
    return;
  }
  // The order counts from 1 and the new item stands last. With three other siblings
  // CountOtherSiblings gives 3 and the folder gets order 4.
  if (provisional) {
    if (AddFolder(item, text, CountOtherSiblings(item) + 1)) {
      newFolderEdit_ = false;
      return;
    }
    Ask(this, "添加数据时出错！", kCaptionError, MB_OK | MB_ICONERROR);
    // The flag is dropped before the item goes, as nothing is left to edit: without a folder in
    // the database the item must not stay in the tree.
    newFolderEdit_ = false;
    Delete(item);
    return;
  }
  if (!RenameItem(item, text)) {
    Ask(this, "更新数据时出错！", kCaptionError, MB_OK | MB_ICONERROR);
    SetItemText(item, wxString::FromUTF8(captionBeforeEdit_));
  }
}

// Opens the editor again with a text that may differ from the item's caption. The text goes into
// the edit box only, so Esc still finds the old caption on the item.
void CLIFolderView::ReopenLabelEditor(const wxTreeItemId& item, const std::string& text) {
  // The control refuses to edit labels without this style. It is switched on when missing and is
  // not switched off again here.
  if (!HasFlag(wxTR_EDIT_LABELS)) ToggleWindowStyle(wxTR_EDIT_LABELS);
  EditLabel(item);
  if (wxTextCtrl* edit = GetEditControl()) {
    // ChangeValue, unlike SetValue, sends no text event.
    edit->ChangeValue(wxString::FromUTF8(text));
    edit->SelectAll();
    edit->ShowPosition(edit->GetLastPosition());
  }
}

void CLIFolderView::OnNewSiblingFolder() {
  const wxTreeItemId item = SelectedItem();
  if (!item.IsOk()) return;
  SetFocus();
  // The new folder goes under the parent of the selected item. BeginNewFolder does nothing if that
  // parent is not a folder, as at the top level of the tree.
  BeginNewFolder(GetItemParent(item));
}

void CLIFolderView::OnNewChildFolder() {
  const wxTreeItemId item = SelectedItem();
  if (!item.IsOk()) return;
  SetFocus();
  BeginNewFolder(item);
}

// Shows an item with a free name and opens its editor; nothing is written to the database yet.
// OnEndLabelEdit later either makes the folder through AddFolder or removes the item. The returned
// item is invalid when the parent is no folder or no free name is found.
wxTreeItemId CLIFolderView::BeginNewFolder(const wxTreeItemId& parent) {
  const FolderNodeData* parentNode = GetItemNodeData(parent);
  if (!parentNode || !parentNode->IsFolder()) return {};
  const std::optional<std::string> name = MakeNewFolderName(parent);
  if (!name) return {};
  // Set before the editor opens, because OnEndLabelEdit tells a new folder from a rename by this
  // flag together with the missing node data.
  newFolderEdit_ = true;
  const wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(*name), kImageFolder, kImageFolder);
  Expand(parent);
  if (!HasFlag(wxTR_EDIT_LABELS)) ToggleWindowStyle(wxTR_EDIT_LABELS);
  EditLabel(item);
  return item;
}

// Makes the folder for an item that already stands in the tree: the parent is taken from the
// item's place, so the item must be inserted first. On false the item is left as it was, without
// node data, and the caller has to delete it.
bool CLIFolderView::AddFolder(const wxTreeItemId& item, const std::string& name, std::int32_t order) {
  const FolderNodeData* parentNode = GetItemNodeData(GetItemParent(item));
  if (!parentNode || !parentNode->IsFolder()) return false;
  return CatchAtSite(
      CATCH_SITE(this),
      [&] {
        // The parent is fetched anew by its id instead of through the node's own folder object, so
        // a parent that has since gone from the database is noticed here.
        CComPtr<ILIFolder> parent;
        ThrowIfFailed(CurrentDatabase()->GetFolder(parentNode->id, &parent), IUserTable::kIID);
        if (!parent) ThrowIfFailed(E_POINTER, "the parent folder is gone");
        // A folder of that name that the tree does not show stays: the name
        // is refused instead of deleting what the folder holds.
        CComPtr<ILIFolder> existing;
        ThrowIfFailed(parent->FindChildFolder(name, &existing), ILIFolder::kIID);
        if (existing) throw CComError(E_INVALIDARG, Fill("目录中已经存在%s,请重新指定名称！", name));
        CComPtr<ILIFolder> child;
        ThrowIfFailed(parent->AddChildFolder(name, &child), ILIFolder::kIID);
        ThrowIfFailed(child->PutOrder(order), ILIFolder::kIID);
        // The node lives in nodes_, while the item's NodeItem only refers to it. Both links must
        // be set: GetItemNodeData goes from the item to the node, and node->item leads back from
        // an id lookup to the tree.
        FolderNodeData* node = nodes_.Add(MakeFolderNode(child));
        SetItemData(item, new NodeItem(node));
        node->item = item.GetID();
        SetItemText(item, wxString::FromUTF8(name));
        SelectItem(item);
        return true;
      },
      false);
}

void CLIFolderView::UndoAddFolder(ILIFolder* folder) {
  if (!folder) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    // The id is read while the folder still exists, since it is needed after the deletion to find
    // the item.
    const std::int32_t id = IdOf(folder);
    // VARIANT_FALSE deletes for good: undoing a new folder does not leave it in the recycle bin.
    ThrowIfFailed(folder->Delete(VARIANT_FALSE), ILIFolder::kIID);
    if (const wxTreeItemId item = FindItemByIdFromRoot(id); item.IsOk()) RemoveNodeItem(item);
  });
}

// --- lookups among siblings ----------------------------------------------------------

std::vector<std::string> CLIFolderView::GetChildTexts(const wxTreeItemId& parent) const {
  // Reads the captions that the tree shows, not the names in the database. A folder without an
  // item is not in the list.
  std::vector<std::string> texts;
  if (!parent.IsOk()) return texts;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    texts.push_back(GetItemText(child).utf8_string());
  return texts;
}

// Leaves the item itself out, so that ending a rename with the name unchanged does not count as a
// clash.
std::vector<std::string> CLIFolderView::GetSiblingTexts(const wxTreeItemId& item) const {
  std::vector<std::string> texts;
  const wxTreeItemId parent = GetItemParent(item);
  if (!parent.IsOk()) return texts;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    if (child != item) texts.push_back(GetItemText(child).utf8_string());
  return texts;
}

std::optional<std::string> CLIFolderView::MakeNewFolderName(const wxTreeItemId& parent) const {
  // The leading :: is needed: the member of the same name hides the free function, which works on
  // a plain list of names.
  return ::MakeNewFolderName(GetChildTexts(parent));
}

std::optional<std::string> CLIFolderView::MakeCopyName(const wxTreeItemId& parent, const std::string& name) const {
  return ::MakeCopyName(GetChildTexts(parent), name);
}

// Finds the sibling after which a folder of the given order has to stand, that is the child whose
// stored order is one less. With five children, order 3 looks for 2; with four children, order 9
// is cut down to 4. The result is 0 if no child has the wanted order, as normally for order 1,
// which looks for 0.
std::int32_t CLIFolderView::GetChildIdByOrder(const wxTreeItemId& item, std::int32_t order) const {
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return 0;
  const std::vector<CComPtr<ILIFolder>> children = ChildFolders(node->folder.Get());
  const std::int32_t wanted = std::min<std::int32_t>(order - 1, static_cast<std::int32_t>(children.size()));
  for (const auto& child : children)
    if (FolderOrder(child.Get()) == wanted) return IdOf(child.Get());
  return 0;
}

// The item is one of the children counted, hence the minus one; it must already be in the tree.
// Only direct children count, not those further down.
int CLIFolderView::CountOtherSiblings(const wxTreeItemId& item) const {
  const wxTreeItemId parent = GetItemParent(item);
  return parent.IsOk() ? static_cast<int>(GetChildrenCount(parent, false)) - 1 : 0;
}

// The first child with this caption decides. If it is not a folder the result is 0, the same as
// for no match, so callers take 0 as "the name is free".
std::int32_t CLIFolderView::FindChildFolderIdByText(const wxTreeItemId& parent, const std::string& text) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    if (GetItemText(child).utf8_string() == text) {
      const FolderNodeData* node = GetItemNodeData(child);
      return node && node->IsFolder() ? node->id : 0;
    }
  return 0;
}

wxTreeItemId CLIFolderView::FindChildItemByFolderId(const wxTreeItemId& parent, std::int32_t id) const {
  if (!parent.IsOk()) return {};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
    const FolderNodeData* node = GetItemNodeData(child);
    if (!node) return {};
    if (node->id == id && node->IsFolder()) return child;
  }
  return {};
}

// --- putting items back --------------------------------------------------------------

void CLIFolderView::DeleteItemKeepingNodes(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  // The view must not go on remembering an item that is about to disappear.
  if (shownItem_ == item) shownItem_.Unset();
  DeleteChildItems(item);
  // wxTreeCtrl frees an item's data together with the item. It is deleted by hand here and the
  // pointer cleared, so that Delete finds none to free and the item goes without any tie to its
  // node. The FolderNodeData stays in nodes_ and can be given a new item.
  delete GetItemData(item);
  SetItemData(item, nullptr);
  Delete(item);
}

// Makes a new item for a node that already exists and points the node at it; the database's
// sibling orders are left to InsertNodeItem. Position counts from 1, and 0 means last. The result
// is invalid when the parent has no item in the tree.
wxTreeItemId CLIFolderView::PutNodeItemBack(FolderNodeData* node, std::int32_t parentId, std::int32_t position) {
  if (!node || node->kind == kStrategyNode) return {};
  wxTreeItemId parent;
  // The parent may be a special node as well as a folder, but it must be shown: a node without an
  // item offers no place to insert under.
  for (const auto& entry : nodes_.Nodes()) {
    if ((entry->IsSpecial() || entry->IsFolder()) && entry->id == parentId && entry->item) {
      parent = wxTreeItemId(entry->item);
      break;
    }
  }
  if (!parent.IsOk()) return {};
  wxTreeItemId after;
  bool first = false;
  // The item goes after the sibling whose order is one less. Position 3 looks for order 2;
  // position 1 looks for order 0, normally finds none and so becomes the first child. Folders put
  // into the recycle bin are appended whatever the position.
  if (node->IsFolder() && parentId != kRecycleBinFolder && position > 0) {
    after = FindChildItemByFolderId(parent, GetChildIdByOrder(parent, position));
    first = !after.IsOk();
  }
  // The folder has usually just been moved, perhaps through another ILIFolder object, so the
  // node's own object is read again before the caption and image are taken from it.
  if (node->IsFolder()) ThrowIfFailed(node->folder->Reload(), ILIFolder::kIID);
  std::string caption = NodeCaption(*node);
  // Only the caption is made unique among the new siblings; the name in the database is not
  // changed here. If no free name is found the plain caption is used.
  if (node->IsFolder()) caption = MakeUniqueName(caption, GetChildTexts(parent)).value_or(caption);
  if (parentId != 0) node->parentId = parentId;
  const wxString text = wxString::FromUTF8(caption);
  const int image = NodeImage(*node);
  wxTreeItemId item;
  if (first)
    item = InsertItem(parent, 0, text, image, image, new NodeItem(node));
  else if (after.IsOk())
    item = InsertItem(parent, after, text, image, image, new NodeItem(node));
  else
    item = AppendItem(parent, text, image, image, new NodeItem(node));
  // From here the node leads to the new item. An old item of the same node may still stand in the
  // tree, and callers that need to remove it must have kept its id.
  node->item = item.GetID();
  return item;
}

// Puts the item back and then brings the stored orders of the siblings in line with it. Other
// kinds of node, the recycle bin and parents that are not folders keep no such order, so for them
// only the item is made.
wxTreeItemId CLIFolderView::InsertNodeItem(FolderNodeData* node, std::int32_t parentId, std::int32_t position) {
  const wxTreeItemId item = PutNodeItemBack(node, parentId, position);
  if (!item.IsOk() || !node->IsFolder() || parentId == kRecycleBinFolder) return item;
  const FolderNodeData* parentNode = nodes_.FindNodeData(parentId);
  if (!parentNode || !parentNode->IsFolder()) return item;
  const std::int32_t id = node->id;
  // The folder must already belong to this parent in the database, since the orders are worked out
  // over the parent's present children.
  WriteSiblingOrders(parentNode->folder.Get(), [&](const SiblingOrders& orders) {
    if (position > 0) return ReinsertSiblingOrders(orders, position);
    // A folder put back last: one past its siblings.
    SiblingOrders changed = orders;
    // Relies on orders[i] belonging to children[i]. The list includes the folder put back: with
    // three siblings it holds four, and the folder gets 5, which is above each order from 1 to 4.
    const std::vector<CComPtr<ILIFolder>> children = ChildFolders(parentNode->folder.Get());
    for (std::size_t i = 0; i < children.size(); ++i)
      if (IdOf(children[i].Get()) == id) changed[i] = static_cast<std::int32_t>(children.size()) + 1;
    return changed;
  });
  return item;
}

// Rebuilds the items below a node from nodes_, going by parentId and not by the tree, so it works
// after the old items have gone. Only folder nodes are put back, each appended in the sequence of
// nodes_.
void CLIFolderView::InsertChildNodes(const wxTreeItemId& item) {
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node) return;
  std::vector<FolderNodeData*> children;
  // The children are collected first, so that no walk over nodes_ is open while items are inserted
  // and opened. Leaving out the node itself keeps a node that names itself as parent from
  // recursing without end.
  for (const auto& entry : nodes_.Nodes())
    if (entry->parentId == node->id && entry->IsFolder() && entry.get() != node) children.push_back(entry.get());
  for (FolderNodeData* child : children) {
    const wxTreeItemId childItem = PutNodeItemBack(child, node->id, 0);
    if (!childItem.IsOk()) continue;
    InsertChildNodes(childItem);
    if (child->expanded) Expand(childItem);
  }
  // Comes last because an item can be opened only once it has children.
  if (node->expanded) Expand(item);
}

// --- copy and move -------------------------------------------------------------------

int CLIFolderView::CopyFolderToFolder(const wxTreeItemId& source, const wxTreeItemId& target) {
  // Asks first, then copies on one of two ways: into an existing folder of the same name, or into
  // a new folder made through AddFolder. The result is 0 on each path, so it does not tell whether
  // anything was copied.
  const FolderNodeData* from = GetItemNodeData(source);
  const FolderNodeData* into = GetItemNodeData(target);
  if (!from || !from->IsFolder() || !into || !into->IsFolder()) return 0;
  const std::string sourceName = GetItemText(source).utf8_string();
  const std::string targetName = GetItemText(target).utf8_string();
  if (Ask(this, Fill("确实要将目录\"%s\"复制到\"%s\"中吗？", sourceName, targetName), kCaptionQuestion,
          MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  std::string name = sourceName;
  const std::int32_t found = FindChildFolderIdByText(target, sourceName);
  bool merge = false;
  if (found != 0) {
    // Yes merges into the folder found, No copies under a new name from MakeCopyName, and Cancel
    // stops before anything is changed.
    const int answer = Ask(this, Fill("目的目录下有与\"%s\"相同的目录，是否合并该目录？", sourceName),
                           kCaptionQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return 0;
    merge = answer == IDYES;
    if (!merge) {
      const std::optional<std::string> copyName = MakeCopyName(target, sourceName);
      if (!copyName) {
        Ask(this, Fill("目录中已经存在%s,请重新指定名称！", sourceName), kCaptionError, MB_OK | MB_ICONERROR);
        return 0;
      }
      name = *copyName;
    }
  }
  const std::int32_t sourceId = from->id;
  CatchAtSite(CATCH_SITE(this), [&] {
    CWaitBox wait(MainWindow(this), true, 1000);
    wait.SetText("正在复制数据，请稍候……");
    const CComPtr<IUserTable> database = CurrentDatabase();
    if (merge) {
      // Copies the source into the folder that is already there, so no item is added; the branch
      // is then refreshed to show what came in.
      wait.Run([&] { ThrowIfFailed(database->CopyFolder(sourceId, found, 1), IUserTable::kIID); });
      wait.Close();
      if (const FolderNodeData* merged = nodes_.FindNodeData(found); merged && merged->item)
        RefreshFolderItem(wxTreeItemId(merged->item));
      return;
    }
    // The item has to stand under the target before AddFolder runs, which takes the parent from
    // the item's place. If AddFolder fails the item is taken out again.
    const wxTreeItemId item = AppendItem(target, wxString::FromUTF8(name), kImageFolder, kImageFolder);
    if (!AddFolder(item, name, CountOtherSiblings(item))) {
      Delete(item);
      return;
    }
    const std::int32_t newId = GetItemNodeData(item)->id;
    // AddFolder made an empty folder with the chosen name; this call fills it from the source,
    // just as the merge fills the folder it found.
    wait.Run([&] { ThrowIfFailed(database->CopyFolder(sourceId, newId, 1), IUserTable::kIID); });
    wait.Close();
    RefreshFolderItem(item);
  });
  return 0;
}

// Returns the item where the folder ended up: the new item, or the one it was merged into. It is
// invalid after a refusal, a Cancel or an error, which SelectAndShow accepts. Quiet leaves out the
// first question only; a clash of names is still put to the user.
wxTreeItemId CLIFolderView::MoveFolderToFolder(const wxTreeItemId& source, const wxTreeItemId& target, bool quiet) {
  FolderNodeData* from = GetItemNodeData(source);
  const FolderNodeData* into = GetItemNodeData(target);
  if (!from || !from->IsFolder() || !into || !into->IsFolder()) return {};
  const std::string sourceName = GetItemText(source).utf8_string();
  if (!quiet && Ask(this, Fill("确实要将目录\"%s\"移动到\"%s\"中吗？", sourceName, GetItemText(target).utf8_string()),
                    kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return {};
  const std::int32_t found = FindChildFolderIdByText(target, sourceName);
  bool merge = false;
  std::optional<std::string> rename;
  if (found != 0) {
    const int answer = Ask(this, Fill("目的目录下有与\"%s\"相同的目录，是否合并该目录？", sourceName),
                           kCaptionQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return {};
    merge = answer == IDYES;
    if (!merge) {
      rename = MakeCopyName(target, sourceName);
      if (!rename) {
        Ask(this, Fill("目录中已经存在%s,请重新指定名称！", sourceName), kCaptionError, MB_OK | MB_ICONERROR);
        return {};
      }
    }
  }
  return CatchAtSite(
      CATCH_SITE(this),
      [&]() -> wxTreeItemId {
        const CComPtr<IUserTable> database = CurrentDatabase();
        CComPtr<ILIFolder> sourceFolder;
        CComPtr<ILIFolder> targetFolder;
        ThrowIfFailed(database->GetFolder(from->id, &sourceFolder), IUserTable::kIID);
        ThrowIfFailed(database->GetFolder(into->id, &targetFolder), IUserTable::kIID);
        if (!sourceFolder || !targetFolder) ThrowIfFailed(E_POINTER, "the folder is gone");
        // Copied out so that the later steps do not depend on the target's node while items and
        // nodes change.
        const std::int32_t targetId = into->id;
        if (merge) {
          ThrowIfFailed(database->MergeFolder(from->id, found), IUserTable::kIID);
          // The source's node goes with its item, so from must not be used after this. The merged
          // folder is looked up again by its id.
          RemoveNodeItem(source);
          const FolderNodeData* merged = nodes_.FindNodeData(found);
          if (!merged || !merged->item) return {};
          const wxTreeItemId mergedItem(merged->item);
          RefreshFolderItem(mergedItem);
          return mergedItem;
        }
        VARIANT_BOOL can = VARIANT_FALSE;
        ThrowIfFailed(sourceFolder->CanMove(&can), ILIFolder::kIID);
        if (!can) return {};
        // Renaming comes before the move, so the folder never stands in the target beside another
        // of the same name.
        if (rename) ThrowIfFailed(sourceFolder->PutName(*rename), ILIFolder::kIID);
        // Read before the move, after which GetParent would give the new parent.
        CComPtr<ILIFolder> oldParent;
        ThrowIfFailed(sourceFolder->GetParent(&oldParent), ILIFolder::kIID);
        ThrowIfFailed(sourceFolder->MoveTo(targetFolder.Get()), ILIFolder::kIID);
        // Reuses the source's node for a second item. The old item stays until the end of the
        // block, where DeleteItemKeepingNodes removes it without touching the node that the new
        // item now uses.
        const wxTreeItemId item = InsertNodeItem(from, targetId, 0);
        // The moved folder is among the children by now, so their number is the last place: with
        // three folders in the target before, it gets 4.
        ThrowIfFailed(sourceFolder->PutOrder(static_cast<std::int32_t>(ChildFolders(targetFolder.Get()).size())),
                      ILIFolder::kIID);
        InsertChildNodes(item);
        // The former parent's object is read again so that it no longer goes by the state before
        // the move.
        if (oldParent) ThrowIfFailed(oldParent->Reload(), ILIFolder::kIID);
        DeleteItemKeepingNodes(source);
        return item;
      },
      wxTreeItemId());
}

// Moves the folder back under its former parent. Only the parent is known, not the old place, so
// position 0 puts it last. Nothing happens if the folder may not be moved or if either folder has
// no node any more.
void CLIFolderView::UndoMoveFolder(ILIFolder* folder, std::int32_t formerParent) {
  if (!folder) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    VARIANT_BOOL can = VARIANT_FALSE;
    ThrowIfFailed(folder->CanMove(&can), ILIFolder::kIID);
    FolderNodeData* node = nodes_.FindNodeData(IdOf(folder));
    const FolderNodeData* parent = nodes_.FindNodeData(formerParent);
    if (!can || !node || !parent || !parent->IsFolder()) return;
    ThrowIfFailed(folder->MoveTo(parent->folder.Get()), ILIFolder::kIID);
    // The old item goes first here, unlike in MoveFolderToFolder, because it is reached through
    // node->item, which InsertNodeItem overwrites.
    DeleteItemKeepingNodes(wxTreeItemId(node->item));
    InsertChildNodes(InsertNodeItem(node, formerParent, 0));
  });
}

// An invalid item is passed over, so the result of a move can be handed in directly even when the
// user cancelled.
void CLIFolderView::SelectAndShow(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  SelectItem(item);
  ShowNodeRecords(item, 0, false);
}

void CLIFolderView::OnPromoteFolder() {
  const wxTreeItemId item = SelectedItem();
  const wxTreeItemId parent = item.IsOk() ? GetItemParent(item) : wxTreeItemId();
  const wxTreeItemId grandparent = parent.IsOk() ? GetItemParent(parent) : wxTreeItemId();
  // In root > A > B > C, C can move up to A. The grandparent of B is the root itself, which is no
  // folder, so B stays where it is.
  if (!grandparent.IsOk() || grandparent == GetRootItem()) return;
  SelectAndShow(MoveFolderToFolder(item, grandparent, true));
}

// The folder becomes a child of the sibling just above it. The first sibling has none above and
// stays; a sibling that is not a folder is turned down by MoveFolderToFolder.
void CLIFolderView::OnDemoteFolder() {
  const wxTreeItemId item = SelectedItem();
  const wxTreeItemId previous = item.IsOk() ? GetPrevSibling(item) : wxTreeItemId();
  if (!previous.IsOk()) return;
  SelectAndShow(MoveFolderToFolder(item, previous, true));
}

// --- the folder clipboard ----------------------------------------------------------------

void CLIFolderView::CopyFolderToClipboard() {
  const FolderNodeData* node = GetSelectedNodeData();
  if (!node || !node->IsFolder()) return;
  // The block carries the database's identity and the folder's id, not its contents. Pasting
  // therefore works on the folder as it is at that time, and ReadFolderClipboardBlock can check
  // the block against the open database.
  const std::vector<std::uint8_t> block = WriteFolderClipboardBlock(GetDatabaseIdentity(CurrentDatabase().Get()), node->id);
  wxClipboardLocker lock;
  if (!lock) return;
  auto* data = new wxCustomDataObject(wxDataFormat(kFolderDataDragDropFormat));
  data->SetData(block.size(), block.data());
  // The clipboard takes over the data object, so it is not deleted here.
  wxTheClipboard->SetData(data);
  clipboard_.Forget();
}

void CLIFolderView::OnEditCut() {
  CopyFolderToClipboard();
  // Cutting changes nothing in the tree or the database. The block is the same as for a copy; this
  // flag alone makes the later paste a move.
  folderCopy_ = false;
}

void CLIFolderView::OnEditCopy() {
  CopyFolderToClipboard();
  folderCopy_ = true;
}

// Finds the item for a folder block that has been read. A block that is not valid, an id without a
// folder node and a folder without an item all give an invalid item.
wxTreeItemId CLIFolderView::ResolveFolderBlock(const FolderBlockReading& reading) const {
  if (reading.status != FolderBlockStatus::kValid) return {};
  const FolderNodeData* node = nodes_.FindNodeData(reading.folderId);
  return node && node->IsFolder() && node->item ? wxTreeItemId(node->item) : wxTreeItemId();
}

// Records on the clipboard win over a folder block. A folder is pasted only after its block has
// been checked against the open database, its item found, and the target shown to lie outside the
// source.
void CLIFolderView::OnEditPaste() {
  const wxTreeItemId target = SelectedItem();
  const FolderNodeData* into = GetItemNodeData(target);
  if (!into || !into->IsFolder()) return;
  const GUID identity = GetDatabaseIdentity(CurrentDatabase().Get());
  std::vector<std::uint8_t> records;
  std::vector<std::uint8_t> folder;
  {
    // The clipboard is held only while it is read, so it is free again when the list files the
    // records, while message boxes are open and when it is locked once more at the end.
    wxClipboardLocker lock;
    if (!lock) return;
    records = ClipboardBytes(kLiDataDragDropFormat);
    if (records.empty()) folder = ClipboardBytes(kFolderDataDragDropFormat);
  }
  if (!records.empty()) {
    // Records go into the folder selected here, whatever the list shows;
    // the list files them, as its own paste does.
    RecordPasteRequest request{std::move(records), 3, into->id};
    // SendMessage returns only after the list has handled the request, so passing the address of a
    // local variable is sound. PostMessage would leave the list with a dead pointer.
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_PASTE_RECORDS,
                reinterpret_cast<WPARAM>(&request));
    clipboard_.Forget();
    ShowNodeRecords(target, 0, false);
    return;
  }
  if (folder.empty()) return;
  const FolderBlockReading reading = ReadFolderClipboardBlock(folder, identity);
  if (reading.status != FolderBlockStatus::kValid) {
    Ask(this, FolderBlockRefusalText(reading.status), kCaptionMessage, MB_OK | MB_ICONWARNING);
    return;
  }
  const wxTreeItemId source = ResolveFolderBlock(reading);
  if (!source.IsOk()) {
    Ask(this, kStaleFolderBlockText, kCaptionMessage, MB_OK | MB_ICONWARNING);
    return;
  }
  // An error during the check counts as a refusal, hence the fallback true. A folder put below
  // itself would close a loop in the tree: with A > B > C, A can go neither into A nor into B or
  // C.
  const bool refused = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        const CComPtr<ILIFolder> fresh = FreshFolder(target);
        return !fresh || reading.folderId == into->id || IsFolderBelow(fresh.Get(), reading.folderId);
      },
      true);
  if (refused) {
    Ask(this, "不能粘贴：目标文件夹和源文件夹相同，或者是其子文件夹。", kCaptionMessage, MB_OK | MB_ICONWARNING);
    return;
  }
  if (folderCopy_)
    CopyFolderToFolder(source, target);
  else
    MoveFolderToFolder(source, target, false);
  // A folder block serves for one paste: the clipboard is emptied after the copy or move call,
  // whatever the user answered there.
  wxClipboardLocker lock;
  // wxClipboardLocker offers only operator!, so the double negation is what turns it into a plain
  // truth value.
  if (!!lock) wxTheClipboard->Clear();
  clipboard_.Forget();
}

// --- drag and drop ---------------------------------------------------------------------------

const std::vector<std::uint8_t>& CLIFolderView::RunningFolderDrag() { return g_runningFolderDrag; }

// The event is not allowed, so the tree control starts no drag of its own; the wxDropSource below
// runs it instead. Only folders that CanMove accepts can be dragged, and an error in that call
// counts as not movable.
void CLIFolderView::OnBeginDrag(wxTreeEvent& event) {
  const FolderNodeData* node = GetItemNodeData(event.GetItem());
  if (!node || !node->IsFolder()) return;
  const bool movable = CatchAtSite(
      CATCH_SITE_LOG_ONLY(),
      [&] {
        VARIANT_BOOL can = VARIANT_FALSE;
        ThrowIfFailed(node->folder->CanMove(&can), ILIFolder::kIID);
        return can != VARIANT_FALSE;
      },
      false);
  if (!movable) return;
  // Must be set before DoDragDrop, which returns only when the drag is over and calls OnDragOver
  // in the meantime.
  g_runningFolderDrag = WriteFolderDragBlock(GetDatabaseIdentity(CurrentDatabase().Get()), node->id);
  wxCustomDataObject data{wxDataFormat(kFolderDataDragDropFormat)};
  data.SetData(g_runningFolderDrag.size(), g_runningFolderDrag.data());
  wxDropSource drag(data, this);
  drag.DoDragDrop(wxDrag_DefaultMove);
  // Without this a later drag of records would still be judged as a drag of this folder.
  g_runningFolderDrag.clear();
}

// Describes the target only; the callers add what is dragged, and OnDragOver adds the keys too.
// For an item that is not a folder the later fields keep their defaults, with targetIsFolder not
// set.
FolderDropContext CLIFolderView::DropContext(const wxTreeItemId& target) const {
  FolderDropContext c;
  c.onItem = target.IsOk();
  const std::vector<wxTreeItemId> roots = RootLevelItems();
  c.firstRootItem = c.onItem && !roots.empty() && roots.front() == target;
  const FolderNodeData* node = GetItemNodeData(target);
  if (!node || !node->IsFolder()) return c;
  c.targetIsFolder = true;
  c.targetId = node->id;
  c.targetAlert = node->alert;
  // True for the favourites folder itself and for the folders anywhere below it.
  c.targetInFavourites = node->id == kFavouritesFolder || IsFolderBelow(node->folder.Get(), kFavouritesFolder);
  return c;
}

// Runs again and again while the pointer moves, so errors are only logged and give kNone; a
// message box would break into the drag. The keys are passed in and only shape the context, while
// FolderDropEffect makes the choice.
DropEffect CLIFolderView::OnDragOver(const wxPoint& point, bool ctrl, bool shift) {
  int flags = 0;
  const wxTreeItemId target = HitTest(point, flags);
  if (!target.IsOk()) return DropEffect::kNone;
  // One item at a time carries the highlight; dropHighlight_ remembers which, so that it can be
  // cleared when the pointer moves on.
  if (dropHighlight_.IsOk() && dropHighlight_ != target) SetItemDropHighlight(dropHighlight_, false);
  SetItemDropHighlight(target, true);
  dropHighlight_ = target;
  return CatchAtSite(
      CATCH_SITE_LOG_ONLY(),
      [&] {
        FolderDropContext c = DropContext(target);
        c.ctrl = ctrl;
        c.shift = shift;
        const GUID identity = GetDatabaseIdentity(CurrentDatabase().Get());
        if (!g_runningFolderDrag.empty()) {
          const FolderBlockReading reading = ReadFolderDragBlock(g_runningFolderDrag, identity);
          const FolderNodeData* dragged = nodes_.FindNodeData(reading.folderId);
          if (reading.status != FolderBlockStatus::kValid || !dragged) return DropEffect::kNone;
          c.folderDragged = true;
          // On the folder itself or on its present parent a move would change nothing.
          c.targetIsDraggedOrParent = c.targetId == dragged->id || c.targetId == dragged->parentId;
          // A target below the dragged folder would end up inside its own branch.
          if (const FolderNodeData* node = GetItemNodeData(target); node && node->IsFolder())
            c.targetBelowDragged = IsFolderBelow(node->folder.Get(), dragged->id);
          return FolderDropEffect(c);
        }
        // The list puts the block of the records it drags on the clipboard
        // as well: the drag itself hands its data over only at the drop.
        wxClipboardLocker lock;
        if (!lock) return DropEffect::kNone;
        const std::vector<std::uint8_t> bytes = ClipboardBytes(kLiDataDragDropFormat);
        if (bytes.empty()) return DropEffect::kNone;
        const RecordBlockReading reading = ReadRecordBlock(bytes, identity);
        if (reading.status != RecordBlockStatus::kValid) return DropEffect::kNone;
        // The source folder comes from the record block, so that the choice of effect can take
        // into account where the records came from.
        c.recordsDragged = true;
        c.sourceFolder = reading.block.sourceFolder;
        return FolderDropEffect(c);
      },
      DropEffect::kNone);
}

// OnDrop calls this as well, so the highlight is gone before any question appears.
void CLIFolderView::OnDragLeave() {
  if (dropHighlight_.IsOk()) SetItemDropHighlight(dropHighlight_, false);
  dropHighlight_.Unset();
}

// Checks the drop again from the bytes it received instead of relying on the last OnDragOver.
// False makes the drop target report wxDragNone to the source.
bool CLIFolderView::OnDrop(const wxPoint& point, const std::string& format, const std::vector<std::uint8_t>& bytes,
                           DropEffect effect) {
  int flags = 0;
  const wxTreeItemId target = HitTest(point, flags);
  OnDragLeave();
  if (!target.IsOk()) return false;
  const GUID identity = GetDatabaseIdentity(CurrentDatabase().Get());
  if (format == kFolderDataDragDropFormat) {
    const FolderBlockReading reading = ReadFolderDragBlock(bytes, identity);
    const wxTreeItemId source = ResolveFolderBlock(reading);
    if (!source.IsOk()) return false;
    // The same tests as in OnDragOver, without the keys: a folder dropped here is moved, whatever
    // effect was asked for. The dragged node cannot be null, because ResolveFolderBlock gives only
    // items that have a folder node.
    if (FolderDropEffect([&] {
          FolderDropContext c = DropContext(target);
          const FolderNodeData* dragged = GetItemNodeData(source);
          c.folderDragged = true;
          c.targetIsDraggedOrParent = c.targetId == dragged->id || c.targetId == dragged->parentId;
          // If the position cannot be read, the target counts as lying below the dragged folder
          // and the drop is refused.
          if (const FolderNodeData* node = GetItemNodeData(target); node && node->IsFolder())
            c.targetBelowDragged = CatchAtSite(
                CATCH_SITE_LOG_ONLY(), [&] { return IsFolderBelow(node->folder.Get(), dragged->id); }, true);
          return c;
        }()) == DropEffect::kNone)
      return false;
    MoveFolderToFolder(source, target, false);
    return true;
  }
  if (format == kLiDataDragDropFormat) return DropRecords(target, bytes, effect);
  SelectAndShow(target);
  return true;
}

// Turns the drop into an operation number and hands the block to the record list, which does the
// filing. The tree then selects the target and shows its records.
bool CLIFolderView::DropRecords(const wxTreeItemId& target, const std::vector<std::uint8_t>& bytes, DropEffect effect) {
  const FolderNodeData* node = GetItemNodeData(target);
  if (!node || !node->IsFolder()) return false;
  const RecordBlockReading reading = ReadRecordBlock(bytes, GetDatabaseIdentity(CurrentDatabase().Get()));
  if (reading.status != RecordBlockStatus::kValid) {
    Ask(this, RecordBlockRefusalText(reading.status), kCaptionMessage, MB_OK | MB_ICONWARNING);
    return false;
  }
  // Records dropped on their own folder stay where they are.
  if (reading.block.sourceFolder == node->id) return false;
  // If this cannot be found out the folder is treated as an ordinary one, so the user is asked
  // before anything happens.
  const bool intoFavourites = CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return IsLinkFolder(node->id); }, false);
  const std::string name = GetItemText(target).utf8_string();
  // Only ordinary folders ask for confirmation. Without an effect there is no question to ask, and
  // the drop ends as refused.
  if (!intoFavourites) {
    const char* question = effect == DropEffect::kMove   ? "确实要将题录文件移动到\"%s\"中吗？"
                           : effect == DropEffect::kLink ? "确实要将题录文件链接到\"%s\"中吗？"
                           : effect == DropEffect::kCopy ? "确实要将题录文件复制到\"%s\"中吗？"
                                                         : nullptr;
    if (!question || Ask(this, Fill(question, name), kCaptionMessage, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
  }
  int operation = 0;
  switch (effect) {
    case DropEffect::kMove: {
      const std::int32_t source = reading.block.sourceFolder;
      // A move from an ordinary folder into a link folder is sent as 5, the number also used for a
      // link; from one link folder to another it stays 4. If the source cannot be checked it
      // counts as ordinary, so the outcome is 5.
      const bool intoLinks = intoFavourites && !CatchAtSite(
                                                  CATCH_SITE_LOG_ONLY(), [&] { return IsLinkFolder(source); }, false);
      operation = intoLinks ? 5 : 4;
      break;
    }
    case DropEffect::kCopy: operation = 1; break;
    case DropEffect::kLink: operation = 5; break;
    case DropEffect::kNone: break;
  }
  // The operation stays 0 when a link folder was the target and no effect was given; then no
  // request is sent and the target is only shown.
  if (operation != 0) {
    RecordPasteRequest request{bytes, operation, node->id};
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_PASTE_RECORDS,
                reinterpret_cast<WPARAM>(&request));
    clipboard_.Forget();
  }
  SelectAndShow(target);
  return true;
}

// --- deleting and restoring --------------------------------------------------------------

bool CLIFolderView::DeleteGuardRefuses(IUserTable* database, ILIFolder* folder, std::int32_t id) {
  // Returns true once the user has been told that an automatic update files into this folder or
  // into one below it. The first such task ends the search. Errors are passed on to the caller, so
  // a task that cannot be read is not mistaken for one without a target.
  CComPtr<IUnknownCollection> rows;
  ThrowIfFailed(database->GetAutoUpdateRows(&rows), IUserTable::kIID);
  std::string below;
  ThrowIfFailed(folder->GetSubFolderIds(&below), ILIFolder::kIID);
  std::vector<std::int32_t> belowIds;
  // The ids come as text divided by commas, and empty parts are skipped: "12,15,,20" gives 12, 15
  // and 20, and an empty text gives none. A part that is no number makes std::stoi throw.
  std::stringstream split(below);
  for (std::string part; std::getline(split, part, ',');)
    if (!part.empty()) belowIds.push_back(std::stoi(part));
  for (const auto& row : Elements<IAutoUpdateRow>(rows.Get())) {
    Variant policy;
    ThrowIfFailed(row->GetField(kPolicyField, &policy), IAutoUpdateRow::kIID);
    // The target is not a field of the row. The saved bytes are wrapped in a stream, a task is
    // made from it, and the task is asked for its folder.
    const CComPtr<CMemoryStream> stream = CMemoryStream::Create(policy.Bytes());
    CComPtr<IPluginTask> task;
    ThrowIfFailed(ImportManage()->CreateTask(Variant(CComPtr<IUnknown>(stream.Get())), database,
                                                                &task),
                  IImportManage::kIID);
    if (!task) ThrowIfFailed(E_POINTER, "no task for the automatic update");
    CComPtr<ILIFolder> target;
    ThrowIfFailed(task->GetTargetFolder(&target), IPluginTask::kIID);
    if (!target) continue;
    const std::int32_t targetId = IdOf(target.Get());
    if (targetId == id) {
      Ask(this, "有自动更新任务与此文件夹相关联，您必须修改或删除自动更新任务，才能删除文件夹！", "警告",
          MB_OK | MB_ICONWARNING);
      return true;
    }
    if (std::find(belowIds.begin(), belowIds.end(), targetId) != belowIds.end()) {
      Ask(this, "有自动更新任务与此文件夹的子目录相关联，您必须修改或删除自动更新任务，才能删除文件夹！", "警告",
          MB_OK | MB_ICONWARNING);
      return true;
    }
  }
  return false;
}

// Moves the selected folder to the recycle bin, or deletes it for good when it already lies there
// or Shift is held. The checks and the question come first, then the database, and the tree
// follows only after the commit, so a failure leaves the tree as it was.
void CLIFolderView::OnEditDelete(bool shiftHeld) {
  const wxTreeItemId item = SelectedItem();
  FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    const bool inBin = node->id == kRecycleBinFolder || IsFolderBelow(node->folder.Get(), kRecycleBinFolder);
    const bool forGood = inBin || shiftHeld;
    const std::string caption = GetItemText(item).utf8_string();
    const std::string question = inBin       ? Fill("确实要从回收站中删除\"%s\"吗？", caption)
                                 : shiftHeld ? Fill("确实要删除\"%s\"及其所含有的所有题录吗？", caption)
                                             : Fill("确实要将\"%s\"及其所含有的所有题录移入回收站吗？", caption);
    const CComPtr<IUserTable> database = CurrentDatabase();
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(database->GetFolder(node->id, &folder), IUserTable::kIID);
    if (!folder) return;
    VARIANT_BOOL can = VARIANT_FALSE;
    ThrowIfFailed(folder->CanDelete(&can), ILIFolder::kIID);
    if (!can) return;
    // A policy that cannot be read stops the delete with its error.
    if (DeleteGuardRefuses(database.Get(), folder.Get(), node->id)) return;
    if (Ask(this, question, kCaptionMessage, MB_YESNO | MB_ICONQUESTION) != IDYES) return;

    // The siblings close the gap only when the folder has left them: the
    // deletion and the new orders are one transaction.
    CComPtr<ILIFolder> parent;
    ThrowIfFailed(folder->GetParent(&parent), ILIFolder::kIID);
    // Read before the deletion, as the folder's place among its siblings is needed afterwards to
    // find those behind it.
    const std::int32_t order = FolderOrder(folder.Get());
    {
      const SqlConnection db = DatabaseConnection(database.Get());
      SqlTransaction transaction(db);
      ThrowIfFailed(folder->Delete(forGood ? VARIANT_FALSE : VARIANT_TRUE), ILIFolder::kIID);
      if (parent)
        for (const auto& sibling : ChildFolders(parent.Get()))
          if (const std::int32_t o = FolderOrder(sibling.Get()); o > order)
            ThrowIfFailed(sibling->PutOrder(o - 1), ILIFolder::kIID);
      transaction.Commit();
    }
    // Copied because RemoveNodeItem takes the node away with the item, and the message to the list
    // still needs the id.
    const std::int32_t id = node->id;
    if (forGood) {
      RemoveNodeItem(item);
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_FOLDER_REMOVED, static_cast<WPARAM>(id), 0);
      // A folder deleted for good cannot be brought back, so no undo is offered for it and the
      // earlier record goes too.
      ClearUndoRecord();
      return;
    }
    // The record keeps its own reference to the folder; ReplayFolderUndo later passes it to
    // UndoDeleteFolder, which restores it from the bin.
    UndoRecord undo;
    undo.kind = UndoRecord::kFolderDeleted;
    undo.folder = folder;
    SetUndoRecord(std::move(undo));
    if (!nodes_.FindNodeData(kRecycleBinFolder) || !FindItemByIdFromRoot(kRecycleBinFolder).IsOk()) {
      // With the recycle bin hidden its entries would point at no item: they
      // go with the item, and the folder comes back once the bin is shown.
      RemoveNodeItem(item);
      return;
    }
    // The same node gets a new item in the bin, its children follow from nodes_, and the old item
    // goes last. RemoveNodeItem would be wrong at this point, as the node is in use again.
    const wxTreeItemId moved = InsertNodeItem(node, kRecycleBinFolder, 0);
    InsertChildNodes(moved);
    DeleteItemKeepingNodes(item);
  });
}

// Brings a folder back from the recycle bin, first in the database and then in the tree. Undoing a
// deletion and restoring everything both pass through here, so each restored folder returns to its
// stored order in the same way.
void CLIFolderView::ResumeItem(const wxTreeItemId& item) {
  FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(CurrentDatabase()->GetFolder(node->id, &folder), IUserTable::kIID);
    if (!folder) return;
    VARIANT_BOOL can = VARIANT_FALSE;
    ThrowIfFailed(folder->CanRestore(&can), ILIFolder::kIID);
    if (!can) return;
    ThrowIfFailed(folder->Restore(), ILIFolder::kIID);
    CComPtr<ILIFolder> parent;
    // Asked after Restore, because the parent wanted is the one the folder has returned to, not
    // the bin.
    ThrowIfFailed(folder->GetParent(&parent), ILIFolder::kIID);
    // The item in the bin goes first; the nodes of the folder and its children stay and are used
    // again below.
    DeleteItemKeepingNodes(item);
    if (!parent) return;
    // The old place is read before -1 overwrites it. With -1 the folder stands outside the
    // numbering, which counts from 1, while InsertNodeItem works the siblings' orders out again. A
    // folder that had order 3 is put after the sibling with order 2.
    const std::int32_t order = FolderOrder(folder.Get());
    ThrowIfFailed(folder->PutOrder(-1), ILIFolder::kIID);
    InsertChildNodes(InsertNodeItem(node, IdOf(parent.Get()), order));
  });
}

void CLIFolderView::OnRestoreCurrent() { ResumeItem(SelectedItem()); }

LRESULT CLIFolderView::OnRestoreAll() {
  // The ids are collected first, because each restore changes nodes and items. Only folders
  // directly in the bin are listed; those below them come back with their parents through
  // InsertChildNodes.
  std::vector<std::int32_t> ids;
  CatchAtSite(CATCH_SITE(this), [&] {
    for (const auto& entry : nodes_.Nodes()) {
      if (!entry->IsFolder() || entry->parentId != kRecycleBinFolder) continue;
      VARIANT_BOOL can = VARIANT_FALSE;
      ThrowIfFailed(entry->folder->CanRestore(&can), ILIFolder::kIID);
      if (can) ids.push_back(entry->id);
    }
  });
  for (const std::int32_t id : ids)
    if (const wxTreeItemId item = FindItemByIdFromRoot(id); item.IsOk()) ResumeItem(item);
  // The record list restores its own records after the folders, and its answer becomes the result.
  return SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_RESTORE_ALL_RECORDS, 0, 0);
}

void CLIFolderView::UndoDeleteFolder(ILIFolder* folder) {
  if (!folder) return;
  const std::int32_t id = CatchAtSite(CATCH_SITE(this), [&] { return IdOf(folder); }, std::int32_t{0});
  const FolderNodeData* node = nodes_.FindNodeData(id);
  // The folder is restored through its item, so nothing happens while it has none, as when the
  // recycle bin is hidden.
  if (node && node->item) ResumeItem(wxTreeItemId(node->item));
}

// True means that the record was one of the folder kinds handled here, not that the undo
// succeeded; false leaves the record to the caller. For a moved folder, folderA is the id of the
// former parent.
bool CLIFolderView::ReplayFolderUndo(const UndoRecord& record) {
  switch (record.kind) {
    case UndoRecord::kFolderAdded:
      UndoAddFolder(record.folder.Get());
      return true;
    case UndoRecord::kFolderMoved:
      UndoMoveFolder(record.folder.Get(), record.folderA);
      return true;
    case UndoRecord::kFolderDeleted:
      UndoDeleteFolder(record.folder.Get());
      return true;
    default:
      return false;
  }
}
