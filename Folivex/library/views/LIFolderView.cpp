/*
 * Shows folders, virtual nodes and strategies as a tree and keeps the record list in step with the
 * chosen node. The node data lives in nodes_ and the tree items point into it, so both have to be
 * removed together. Clicks, activation and the delayed selection change meet in ShowNodeRecords,
 * which asks the list and notes an accepted node in shownItem_; after a refusal the selection goes
 * back there. OnOpenUserTable builds the tree anew, while ApplyFolderDisplay and RefreshFolderItem
 * change parts of it.
 */
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LibraryToolHooks.h"

#include "Folivex/library/folders/FolderChildren.h"
#include "Folivex/library/views/LIFolderView_p.h"

#include "FolIO/ICollections.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderTreeRequests.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/library/views/LibraryImages.h"
#include "Folivex/ui/CommandRouting.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

#include <wx/dcclient.h>
#include <wx/imaglist.h>

#include <vector>

using namespace LibraryMessages;
using namespace FolderChildren;
using namespace FolderView;

namespace {

// A selection change waits this long before the list is asked, so that only
// the node where a keyboard walk stops is loaded.
constexpr int kSelectionDelayMs = 500;
constexpr std::int32_t kFolder2 = 2;
constexpr const char* kSelectionSection = "SelFolder";
constexpr const char* kSelectionEntry = "ID";
// The folder commands the keys stand for: "重命名(&R)\tF2" and "删除(&D)" (Delete).
constexpr int kRenameCommand = 32998;
constexpr int kDeleteCommand = 3046;

std::int32_t CodeOf(ILISpecialFolder* node) {
  std::int32_t code = 0;
  ThrowIfFailed(node->GetCode(&code), ILISpecialFolder::kIID);
  return code;
}

// Pointers to different interfaces of one COM object may differ, but asking it for IUnknown gives
// the same pointer each time, so those are compared. Two nulls count as the same; a null and an
// object do not.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  CComPtr<IUnknown> identityA;
  CComPtr<IUnknown> identityB;
  a->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&identityA));
  b->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&identityB));
  return identityA && identityA.Get() == identityB.Get();
}

}  // namespace

CLIFolderView::CLIFolderView(wxWindow* parent, wxWindowID id, Platform::Profile profile)
    : CLabelEditTree(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE),
      profile_(std::move(profile)),
      selectionTimer_(this),
      messages_(this, WindowNumbers::LIFolderView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  // This root is hidden and carries no node data. The database's root folder is an item below it,
  // which is why the code speaks of root-level items.
  AddRoot(wxString());
  images_ = MakeFolderTreeImages();
  SetImageList(images_.get());
  CSysManager* manager = GetSysManager();
  // The token and the listener handle below are kept because both registrations refer to this
  // object and the destructor has to withdraw them.
  databaseToken_ = ListenerToken(
      manager, manager->AddListener(kDatabaseOpened, this, &CLIFolderView::OnOpenUserTable), kDatabaseOpened);
  displayListener_ =
      GetOperateConfig().AddListener(kConfigFolderDisplay, this, &CLIFolderView::ApplyFolderDisplay);

  Bind(wxEVT_TREE_SEL_CHANGED, &CLIFolderView::OnSelChanged, this);
  Bind(wxEVT_TIMER, &CLIFolderView::OnSelectionTimer, this, selectionTimer_.GetId());
  Bind(wxEVT_LEFT_UP, &CLIFolderView::OnLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &CLIFolderView::OnDoubleClick, this);
  Bind(wxEVT_KEY_DOWN, &CLIFolderView::OnKeyDown, this);
  Bind(wxEVT_SHOW, &CLIFolderView::OnShow, this);
  Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CLIFolderView::OnToolTip, this);
  Bind(wxEVT_PAINT, &CLIFolderView::OnPaintWithCounts, this);
  BindCommands();
  SetDropTarget(MakeFolderDropTarget(this));
}

CLIFolderView::~CLIFolderView() {
  // The toolkit still reports on its items while it takes them down: no
  // handler of this object may run then.
  Unbind(wxEVT_TREE_SEL_CHANGED, &CLIFolderView::OnSelChanged, this);
  Unbind(wxEVT_SHOW, &CLIFolderView::OnShow, this);
  Unbind(wxEVT_PAINT, &CLIFolderView::OnPaintWithCounts, this);
  Unbind(wxEVT_TREE_ITEM_GETTOOLTIP, &CLIFolderView::OnToolTip, this);
  selectionTimer_.Stop();
  SetFolderUndoHandler({});
  // A view that is gone is nobody's active view.
  if (CommandRouting::ActiveView() == WindowNumbers::LIFolderView) CommandRouting::NoteActiveView(0);
  // Has to run while the selected item and its node still exist, since it reads both.
  SaveSelection();
  strategyRunner_.reset();
  if (displayListener_) GetOperateConfig().RemoveListener(kConfigFolderDisplay, displayListener_);
  databaseToken_.Remove();
  // The items point into the nodes: they go first.
  DeleteAllItems();
  nodes_.Clear();
}

// --- messages ----------------------------------------------------------------

LRESULT CLIFolderView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Arguments arrive as pointers cast to integers, and answers are mostly written through them.
  // The return value is 0 unless a branch has something of its own to report.
  switch (message) {
    case WM_ACTIVATE_PAGE:
      return OnActivatePage(wParam);
    case WM_REFRESH_FOLDER:
      return OnRefreshFolder(wParam, lParam);
    case WM_SELECT_FOLDER:
      OnSelectFolder(reinterpret_cast<const FolderSelectRequest*>(wParam), lParam);
      return 0;
    case WM_GET_SELECTED_NODE:
      // The pointer leads into nodes_ and holds only until the node is removed or the tree is
      // rebuilt, so the receiver must not keep it.
      return reinterpret_cast<LRESULT>(GetSelectedNodeData());
    case WM_GET_SELECTED_FOLDER_ID:
      // The id is set to 0 first, so a missing selection, or a node that is neither a folder nor
      // virtual, reads as 0.
      if (auto* id = reinterpret_cast<std::int32_t*>(wParam)) {
        *id = 0;
        if (const FolderNodeData* node = GetSelectedNodeData(); node && (node->IsFolder() || node->IsSpecial()))
          *id = node->id;
      }
      return 0;
    case WM_GET_SELECTED_FOLDER_NAME:
      if (auto* name = reinterpret_cast<std::string*>(wParam)) {
        // CatchAtSite returns the lambda's result, or the false passed last when it throws, so a
        // failure becomes kFolderPathRefused. Without a selected folder the string stays untouched
        // and the answer is 0.
        const FolderNodeData* node = GetSelectedNodeData();
        // The path form \Name of an export's folder description, which the
        // RAL import reads back as the folder to file the records in.
        if (node && node->IsFolder() &&
            !CatchAtSite(CATCH_SITE(this), [&] {
              *name = "\\" + RalPathName(node->folder.Get());
              return true;
            }, false))
          return kFolderPathRefused;
      }
      return 0;
    case WM_GET_SELECTED_FOLDER_INFO:
      return GetFolderRecordsAndPath(GetSelectedNodeData(), reinterpret_cast<ILIRecordCollection**>(wParam),
                                     reinterpret_cast<std::string*>(lParam));
    case WM_GET_ALL_FOLDERS_INFO:
      return GetFolderRecordsAndPath(GetItemNodeData(FindRootFolderItem()),
                                     reinterpret_cast<ILIRecordCollection**>(wParam),
                                     reinterpret_cast<std::string*>(lParam));
    case WM_GET_FOLDER_INFO:
      // Only the text is wanted, so no place for records is passed.
      return GetFolderRecordsAndPath(nodes_.FindNodeData(static_cast<std::int32_t>(wParam)), nullptr,
                                     reinterpret_cast<std::string*>(lParam));
    case WM_GET_EXPORT_RECORDSET:
      if (auto* request = reinterpret_cast<RecordsetRequest*>(wParam))
        AnswerRecordsetRequest(*request, CurrentDatabase().Get(), GetItemNodeData(FindRootFolderItem()),
                               GetSelectedNodeData());
      return 0;
    case WM_FOLDER_TREE_REPAINT:
      // Painting reads the cached counts and asks the engine nothing, so they are renewed before
      // the repaint.
      RefreshNewCounts();
      Refresh();
      return 0;
    case WM_COMMAND:
    case WM_UPDATE_COMMAND_UI:
      return OnRoutedCommand(message, wParam);
    case WM_EXPORT_RECORDS:
      return OnMsgExport(wParam);
    case WM_IMPORT_DROPPED_FILES:
      return OnImportDropDoc(reinterpret_cast<const std::string*>(wParam));
    case WM_RUN_STRATEGY_NODE:
      return OnMsgRunStrategy(wParam, lParam);
    default:
      return 0;
  }
}

LRESULT CLIFolderView::OnActivatePage(WPARAM wParam) {
  // Once the tree is built, a plain activation with wParam 0 changes nothing. Another value brings
  // the selection back to the shown node and offers it to the list again; the first activation
  // builds the tree and restores the saved node.
  if (built_ && wParam == 0) return 0;
  if (!firstActivation_) {
    if (shownItem_.IsOk() && SelectedItem() != shownItem_) SelectShownItemQuietly();
    ShowNodeRecords(shownItem_, rememberedRecord_, false);
    NoteNodeUse(shownItem_);
    return 0;
  }
  OnOpenUserTable(CurrentDatabase().Get());
  // Zero means nothing was saved: the root is only scrolled to, and the selection the build made
  // stands. A saved id that is no longer in the tree selects the root instead.
  const int remembered = profile_.GetProfileInt(kSelectionSection, kSelectionEntry, 0);
  firstActivation_ = false;
  const wxTreeItemId root = FindRootFolderItem();
  if (remembered != 0) {
    const wxTreeItemId item = root.IsOk() ? FindItemById(remembered, root) : wxTreeItemId();
    if (item.IsOk()) {
      // Selecting also starts the delay timer. The list is asked at once below, and when the timer
      // fires it finds this item already shown and does nothing more.
      SelectItem(item);
      ShowNodeRecords(item, 0, true);
      NoteNodeUse(item);
    } else if (root.IsOk()) {
      SelectItem(root);
    }
  } else if (root.IsOk()) {
    ScrollTo(root);
  }
  return 0;
}

// Time in the network-information folder (4, or below it) counts as its
// use, once; coming to any other folder ends the use being timed.
void CLIFolderView::NoteNodeUse(const wxTreeItemId& item) {
  for (wxTreeItemId at = item; at.IsOk(); at = GetItemParent(at)) {
    if (const FolderNodeData* node = GetItemNodeData(at); node && node->id == 4) {
      CUseHabit::Instance().RecordNetInfo();
      return;
    }
  }
  CUseHabit::Instance().StopTiming();
}

LRESULT CLIFolderView::OnRefreshFolder(WPARAM wParam, LPARAM lParam) {
  // wParam has three meanings: the strategy group's code lists the strategies again, 0 reports
  // imported records and passes lParam on, and another value is the id of the folder to refresh.
  // An id that is not in the tree is ignored.
  if (wParam == static_cast<WPARAM>(kStrategyGroupNode)) {
    // A failure ends the listing quietly; what was listed stays.
    CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { FillStrategyNodes(); });
    return 0;
  }
  if (wParam == 0) {
    OnRecordsImported(static_cast<std::int32_t>(lParam));
    return 0;
  }
  const wxTreeItemId root = FindRootFolderItem();
  const wxTreeItemId item = root.IsOk() ? FindItemById(static_cast<std::int32_t>(wParam), root) : wxTreeItemId();
  if (item.IsOk()) CatchAtSite(CATCH_SITE(this), [&] { RefreshFolderItem(item); });
  return 0;
}

void CLIFolderView::OnSelectFolder(const FolderSelectRequest* request, LPARAM lParam) {
  if (!request) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    if (FolderNodeData* node = nodes_.FindNodeData(request->folderId)) {
      const wxTreeItemId item(node->item);
      if (node->IsSpecial())
        if (CLIReportWnd* list = CLIReportWnd::GetRegistered()) list->SetSourceNodeCode(node->id);
      // Only a forced request with lParam other than -1 loads records here. Otherwise just the
      // highlight moves.
      if (lParam != -1 && request->force) {
        SelectItem(item);
        ShowNodeRecords(item, request->recordId, true);
      } else {
        // shownItem_ has to be set first, because SelectShownItemQuietly selects whatever it
        // holds. The list is not asked.
        shownItem_ = item;
        SelectShownItemQuietly();
      }
      return;
    }
    // The node is not in the tree, as happens when the display settings hide it. If the database
    // knows the id as a virtual folder, the list is asked for it by its code.
    const CComPtr<IUserTable> database = CurrentDatabase();
    VARIANT_BOOL special = VARIANT_FALSE;
    if (!database || FAILED(database->IsSpecialFolder(request->folderId, &special)) || !special) return;
    ListShowRequest show;
    show.kind = ListShowRequest::kNode;
    show.force = request->force;
    show.selectRecord = request->recordId;
    show.nodeCode = request->folderId;
    if (!SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS,
                     reinterpret_cast<WPARAM>(&show)))
      return;
    const std::vector<wxTreeItemId> roots = RootLevelItems();
    if (roots.empty()) return;
    // Noting the item as shown before selecting it keeps the delay timer from loading the root's
    // records over those just requested, unless a reload is pending.
    shownItem_ = roots.front();
    SelectItem(shownItem_);
  });
}

// Either pointer may be null when the caller does not want that part, and a null node answers 0.
// Records are handed over before the text is made, so the caller may hold records although the
// answer is kFolderPathRefused.
LRESULT CLIFolderView::GetFolderRecordsAndPath(const FolderNodeData* node, ILIRecordCollection** records,
                                               std::string* info) {
  if (!node) return 0;
  return CatchAtSite(CATCH_SITE(this), [&] {
    if (records) {
      if (const CComPtr<ILIRecordCollection> found = NodeRecords(*node)) found.CopyTo(records);
    }
    if (info) {
      if (const auto text = NodeInfoText(*node)) *info = *text;
    }
    return LRESULT{0};
  }, kFolderPathRefused);
}

// --- nodes -------------------------------------------------------------------

wxTreeItemId CLIFolderView::InsertFolderItem(CComPtr<ILIFolder> folder, const wxTreeItemId& insertAfter,
                                             const wxTreeItemId& knownParent) {
  // The parent is found in one of three ways: the caller knows it, as while a whole tree is
  // inserted; a parentId of 0 means the top level; or the item is looked up by id, which needs the
  // parent to be in the tree already.
  std::unique_ptr<FolderNodeData> made = MakeFolderNode(std::move(folder), &nodes_);
  wxTreeItemId parent = GetRootItem();
  if (knownParent.IsOk()) {
    parent = knownParent;
  } else if (made->parentId != 0) {
    CComPtr<IUserTable> database;
    ThrowIfFailed(made->folder->GetDatabase(&database), ILIFolder::kIID);
    parent = ParentItem(database.Get(), made->parentId);
  }
  const wxTreeItemId item = AddNodeItem(std::move(made), parent, Place{insertAfter});
  // A folder arriving at the top level becomes the one bold item there, and the others lose their
  // bold face.
  if (GetItemParent(item) == GetRootItem())
    for (const wxTreeItemId& rootLevel : RootLevelItems()) SetItemBold(rootLevel, rootLevel == item);
  return item;
}

wxTreeItemId CLIFolderView::InsertSpecialItem(CComPtr<ILISpecialFolder> special, const wxTreeItemId& insertAfter) {
  return InsertSpecialAt(std::move(special), Place{insertAfter});
}

wxTreeItemId CLIFolderView::InsertSpecialAt(CComPtr<ILISpecialFolder> special, const Place& place) {
  std::unique_ptr<FolderNodeData> made = MakeSpecialNode(std::move(special));
  CComPtr<IUserTable> database;
  ThrowIfFailed(made->special->GetDatabase(&database), ILISpecialFolder::kIID);
  const wxTreeItemId parent = ParentItem(database.Get(), made->parentId);
  return AddNodeItem(std::move(made), parent, place);
}

// Throws when the parent has no item, so nodes have to be inserted from the top down.
wxTreeItemId CLIFolderView::ParentItem(IUserTable* database, std::int32_t parentId) const {
  const wxTreeItemId databaseRoot = FindDatabaseRootItem(database);
  const wxTreeItemId parent = databaseRoot.IsOk() ? FindItemById(parentId, databaseRoot) : wxTreeItemId();
  if (!parent.IsOk()) ThrowIfFailed(E_UNEXPECTED, "the node's parent is not in the tree");
  return parent;
}

wxTreeItemId CLIFolderView::AddNodeItem(std::unique_ptr<FolderNodeData> made, const wxTreeItemId& parent,
                                        const Place& place) {
  // Caption and image are read before the node is moved into nodes_, after which made is empty.
  const wxString caption = wxString::FromUTF8(NodeCaption(*made));
  const int image = NodeImage(*made);
  FolderNodeData* node = nodes_.Add(std::move(made));
  // The tree owns this data object, but the object only points to the node, which belongs to
  // nodes_.
  auto* data = new NodeItem(node);
  wxTreeItemId item;
  // The first flag wins over a given neighbour; with neither, the item goes to the end.
  if (place.first)
    item = InsertItem(parent, 0, caption, image, image, data);
  else if (place.after.IsOk())
    item = InsertItem(parent, place.after, caption, image, image, data);
  else
    item = AppendItem(parent, caption, image, image, data);
  // The way back from node to item: painting the counts and selecting by folder id both depend on
  // it.
  node->item = item.GetID();
  return item;
}

void CLIFolderView::RemoveNodeItem(const wxTreeItemId& item) {
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || node->kind == kStrategyNode) return;
  if (shownItem_ == item) shownItem_.Unset();
  // The node must not be used after this line. The items still point to removed nodes until their
  // data is taken off below.
  nodes_.RemoveNodeAndBelow(node);
  DeleteChildItems(item);
  // The data goes before the item does. Deleting an item can move the selection and raise a change
  // event, whose handler would otherwise reach a removed node through it.
  delete GetItemData(item);
  SetItemData(item, nullptr);
  Delete(item);
}

// Strips the data from everything below the item and then deletes those items in one call. The
// item itself keeps its data. A list of pending items replaces recursion, so deep trees cost no
// stack.
void CLIFolderView::DeleteChildItems(const wxTreeItemId& item) {
  std::vector<wxTreeItemId> pending{item};
  while (!pending.empty()) {
    const wxTreeItemId parent = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
      // A shownItem_ left on a deleted item would later be compared with, or selected, as if it
      // still existed.
      if (shownItem_ == child) shownItem_.Unset();
      delete GetItemData(child);
      SetItemData(child, nullptr);
      pending.push_back(child);
    }
  }
  DeleteChildren(item);
}

// Gives the first child, else the next sibling, else the next sibling of the nearest ancestor that
// has one. With A holding A1, and B after A, the steps are A, A1, B and then an invalid item.
// Collapsed branches are visited too.
wxTreeItemId CLIFolderView::NextInDisplayOrder(const wxTreeItemId& item) const {
  wxTreeItemIdValue cookie;
  if (const wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk()) return child;
  for (wxTreeItemId at = item; at.IsOk() && at != GetRootItem(); at = GetItemParent(at))
    if (const wxTreeItemId next = GetNextSibling(at); next.IsOk()) return next;
  return {};
}

// The walk begins at start but does not stop at the end of its subtree: it runs on to the last
// item of the tree. Strategies are passed over, so they cannot be found by id here.
wxTreeItemId CLIFolderView::FindItemById(std::int32_t id, const wxTreeItemId& start) const {
  for (wxTreeItemId item = start; item.IsOk(); item = NextInDisplayOrder(item)) {
    const FolderNodeData* node = GetItemNodeData(item);
    if (node && (node->IsFolder() || node->IsSpecial()) && node->id == id) return item;
  }
  return {};
}

wxTreeItemId CLIFolderView::FindItemByIdFromRoot(std::int32_t id) const {
  const std::vector<wxTreeItemId> roots = RootLevelItems();
  return roots.empty() ? wxTreeItemId() : FindItemById(id, roots.front());
}

// A folder that cannot name its database is passed over without an error, and the search goes on
// with the next root-level item.
wxTreeItemId CLIFolderView::FindDatabaseRootItem(IUserTable* database) const {
  for (const wxTreeItemId& item : RootLevelItems()) {
    const FolderNodeData* node = GetItemNodeData(item);
    if (!node || !node->IsFolder()) continue;
    CComPtr<IUserTable> owner;
    if (SUCCEEDED(node->folder->GetDatabase(&owner)) && SameObject(owner.Get(), database)) return item;
  }
  return {};
}

// Null covers an invalid item as well as one without data, such as the hidden root or an item
// being taken down.
FolderNodeData* CLIFolderView::GetItemNodeData(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  const auto* data = static_cast<const NodeItem*>(GetItemData(item));
  return data ? data->Node() : nullptr;
}

FolderNodeData* CLIFolderView::GetSelectedNodeData() const { return GetItemNodeData(SelectedItem()); }

wxTreeItemId CLIFolderView::SelectedItem() const {
  // The tree's current item may be its hidden root, which it marks selected
  // when it is made.
  const wxTreeItemId item = GetSelection();
  return item.IsOk() && item != GetRootItem() && IsSelected(item) ? item : wxTreeItemId();
}

std::vector<wxTreeItemId> CLIFolderView::RootLevelItems() const {
  std::vector<wxTreeItemId> items;
  if (!GetRootItem().IsOk()) return items;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = GetFirstChild(GetRootItem(), cookie); item.IsOk(); item = GetNextChild(GetRootItem(), cookie))
    items.push_back(item);
  return items;
}

wxTreeItemId CLIFolderView::FindRootFolderItem() const {
  for (const wxTreeItemId& item : RootLevelItems())
    if (const FolderNodeData* node = GetItemNodeData(item); node && node->IsFolder() && node->parentId == 0)
      return item;
  return {};
}

// Zero means there is nothing to show: no folder, no alert set, or a count that was not read.
int CLIFolderView::GetNewCount(const wxTreeItemId& item) const {
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder() || !node->alert) return 0;
  const auto found = newCounts_.find(node->id);
  return found == newCounts_.end() ? 0 : found->second;
}

// The old counts go first, so after a failure the folders not reached read as 0 instead of showing
// outdated numbers.
void CLIFolderView::RefreshNewCounts() {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    newCounts_.clear();
    for (const auto& node : nodes_.Nodes()) {
      if (!node->IsFolder() || !node->alert) continue;
      std::int32_t count = 0;
      ThrowIfFailed(node->folder->GetNewCount(&count), ILIFolder::kIID);
      newCounts_[node->id] = count;
    }
  });
}

tagFolderDisplay CLIFolderView::FolderDisplay() const {
  tagFolderDisplay display;
  GetOperateConfig().GetFolderDisplay(display);
  return display;
}

// --- building ----------------------------------------------------------------------

void CLIFolderView::OnOpenUserTable(IUserTable* database) {
  // The flag is cleared after CatchAtSite has returned, so a failed build does not leave it set.
  busy_ = true;
  // The runner searches the database it was made with: another one gets a
  // runner of its own.
  if (strategyRunner_) {
    strategyRunner_->Close();
    strategyRunner_.reset();
  }
  CatchAtSite(CATCH_SITE(this), [&] {
    // The items point into the nodes: they go first.
    DeleteChildItems(GetRootItem());
    nodes_.Clear();
    newCounts_.clear();
    // The next ShowNodeRecords has to ask the list even without force, because what the list shows
    // belongs to the earlier tree.
    reloadNext_ = true;
    shownItem_.Unset();
    if (!database) return;
    CComPtr<ILIFolder> root;
    ThrowIfFailed(database->GetRootFolder(&root), IUserTable::kIID);
    InsertFolderTree(root, wxTreeItemId());
    InsertTopSpecialNodes(database);
    const wxTreeItemId rootItem = FindRootFolderItem();
    if (rootItem.IsOk()) {
      Expand(rootItem);
      ScrollTo(rootItem);
      // With nothing selected, folder 2 is chosen, and its records follow through the delay timer.
      if (!SelectedItem().IsOk())
        if (const wxTreeItemId folder2 = FindItemById(kFolder2, rootItem); folder2.IsOk()) SelectItem(folder2);
    }
    built_ = true;
  });
  busy_ = false;
  RefreshNewCounts();
  Refresh();
}

void CLIFolderView::InsertFolderTree(CComPtr<ILIFolder> folder, const wxTreeItemId& insertAfter,
                                     const wxTreeItemId& parent) {
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  // Leaves out the recycle bin together with its subfolders when its display switch is off.
  if (id == kRecycleBinFolder && !FolderDisplay().Recycle) return;
  const wxTreeItemId item = InsertFolderItem(folder, insertAfter, parent);
  InsertChildFolders(folder.Get(), item);
}

void CLIFolderView::InsertChildFolders(ILIFolder* folder, const wxTreeItemId& item) {
  CComPtr<IUnknownCollection> children;
  ThrowIfFailed(folder->GetChildFolders(&children), ILIFolder::kIID);
  // Folders made at the top after it would follow the recycle bin in the
  // engine's order; it stays the last of them.
  CComPtr<ILIFolder> recycleBin;
  for (const auto& child : Elements<ILIFolder>(children.Get())) {
    std::int32_t id = 0;
    ThrowIfFailed(child->GetId(&id), ILIFolder::kIID);
    if (id == kRecycleBinFolder)
      recycleBin = child;
    else
      InsertFolderTree(child, wxTreeItemId(), item);
  }
  // Goes through InsertFolderTree like the others, so the display switch still decides whether it
  // appears.
  if (recycleBin) InsertFolderTree(recycleBin, wxTreeItemId(), item);
}

// The display switches are tested for the children only; the caller has decided about the node
// itself. It is inserted first because its children look up their parent in the tree.
void CLIFolderView::InsertSpecialTree(CComPtr<ILISpecialFolder> node, const wxTreeItemId& insertAfter) {
  InsertSpecialItem(node, insertAfter);
  const tagFolderDisplay display = FolderDisplay();
  for (const auto& child : ChildNodes(node.Get()))
    if (ShowsSpecialNode(CodeOf(child.Get()), display)) InsertSpecialTree(child, wxTreeItemId());
}

void CLIFolderView::InsertTopSpecialNodes(IUserTable* database) {
  const tagFolderDisplay display = FolderDisplay();
  for (const auto& node : TopSpecialNodes(database)) {
    const std::int32_t code = CodeOf(node.Get());
    // Of the top-level virtual nodes only these two groups are taken; other codes are skipped.
    if ((code == kSpecialGroupNode || code == kStrategyGroupNode) && ShowsSpecialNode(code, display)) {
      InsertSpecialTree(node, wxTreeItemId());
      if (code == kStrategyGroupNode) FillStrategyNodes();
    }
  }
}

// Brings the tree in line with the switches without rebuilding it: wanted nodes that are missing
// are inserted, unwanted ones are removed, and the rest stay as they are.
void CLIFolderView::ApplyFolderDisplay(const tagFolderDisplay& display) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = CurrentDatabase();
    const wxTreeItemId root = FindRootFolderItem();
    if (!database || !root.IsOk()) return;
    auto item = [&](std::int32_t id) { return FindItemById(id, root); };
    auto remove = [&](std::int32_t id) {
      if (const wxTreeItemId found = item(id); found.IsOk()) RemoveNodeItem(found);
    };
    // A node shown again goes where a new start would put it: the folders
    // first, the recycle bin last among them, the virtual nodes after them.
    auto lastFolder = [&] {
      // Looks only at the root's direct children. Without a folder among them the result is
      // invalid, and the insertion then appends.
      wxTreeItemId last;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = GetFirstChild(root, cookie); child.IsOk(); child = GetNextChild(root, cookie))
        if (const FolderNodeData* node = GetItemNodeData(child); node && node->IsFolder()) last = child;
      return last;
    };

    CComPtr<ILISpecialFolder> group;
    CComPtr<ILISpecialFolder> strategies;
    std::map<std::int32_t, CComPtr<ILISpecialFolder>> children;
    // The engine is asked for the virtual nodes before the tree is touched, so a failure in this
    // loop leaves the tree as it was.
    for (const auto& node : TopSpecialNodes(database.Get())) {
      const std::int32_t code = CodeOf(node.Get());
      if (code == kSpecialGroupNode && display.Root) {
        group = node;
        for (const auto& child : ChildNodes(node.Get()))
          if (const std::int32_t childCode = CodeOf(child.Get()); ShowsSpecialNode(childCode, display))
            children[childCode] = child;
      } else if (code == kStrategyGroupNode && display.Search) {
        strategies = node;
      }
    }

    if (display.Root && group) {
      if (!item(kSpecialGroupNode).IsOk()) InsertSpecialItem(group, lastFolder());
      // Each child in its place: 51 first, 52 after 51, 53 after 52 or 51,
      // 54 last.
      auto place = [&](std::int32_t code, std::initializer_list<std::int32_t> afterCodes, bool last) {
        // A code is missing from the map when its switch is off or the engine does not offer it.
        // In both cases its item goes.
        if (!children.count(code)) {
          remove(code);
          return;
        }
        if (item(code).IsOk()) return;
        wxTreeItemId after;
        for (const std::int32_t candidate : afterCodes)
          if (after = item(candidate); after.IsOk()) break;
        // With 51 hidden, 52 finds no neighbour and goes first; 53 then follows 52. For 54 neither
        // a neighbour nor the first flag is set, so it is appended.
        InsertSpecialAt(children[code], Place{after, !after.IsOk() && !last});
      };
      // The order of these calls matters, since each node looks for neighbours that the earlier
      // calls have placed.
      place(kLastImportNode, {}, false);
      place(kModifiedNode, {kLastImportNode}, false);
      place(kReadNode, {kModifiedNode, kLastImportNode}, false);
      place(kAutoUpdatedNode, {}, true);
    } else {
      remove(kSpecialGroupNode);
    }

    if (display.Search && strategies) {
      if (!item(kStrategyGroupNode).IsOk()) InsertSpecialItem(strategies, wxTreeItemId());
    } else {
      remove(kStrategyGroupNode);
    }

    if (display.Recycle) {
      if (!item(kRecycleBinFolder).IsOk()) {
        CComPtr<ILIFolder> recycleBin;
        ThrowIfFailed(database->GetFolder(kRecycleBinFolder, &recycleBin), IUserTable::kIID);
        if (recycleBin) {
          // The bin is inserted after the last folder and therefore before the virtual nodes: A,
          // B, group becomes A, B, bin, group. Its item is made first, as the argument, and its
          // subfolders go below it.
          InsertChildFolders(recycleBin.Get(), InsertFolderItem(recycleBin, lastFolder()));
        }
      }
    } else {
      remove(kRecycleBinFolder);
    }
  });
}

void CLIFolderView::RefreshFolderItem(const wxTreeItemId& item) {
  FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return;
  const CComPtr<ILIFolder> folder = node->folder;
  // Reloading comes before any change to the tree, so a folder that cannot be reloaded keeps its
  // items.
  ThrowIfFailed(folder->Reload(), ILIFolder::kIID);
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  const bool root = node->parentId == 0;
  // Every other node hangs below the root: for the root the virtual nodes go
  // with the folders, or their entries would outlive their items.
  if (root)
    nodes_.RemoveAllBut(node);
  else
    nodes_.RemoveFoldersBelow(id);
  // The items below still point to the nodes just removed, so they have to go before anything
  // reads their data.
  DeleteChildItems(item);
  // The root keeps the caption it got when it was inserted.
  if (!root) {
    std::string name;
    ThrowIfFailed(folder->GetName(&name), ILIFolder::kIID);
    SetItemText(item, wxString::FromUTF8(name));
  }
  InsertChildFolders(folder.Get(), item);
  if (root) InsertTopSpecialNodes(CurrentDatabase().Get());
  RefreshNewCounts();
}

void CLIFolderView::OnRefresh() {
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return;
  CatchAtSite(CATCH_SITE(this), [&] { RefreshFolderItem(item); });
  // Refreshing replaces what is below the item but not the item, so the same one can be shown
  // again. The list is asked even if the refresh failed.
  ShowNodeRecords(item, 0, true);
}

// --- selection -----------------------------------------------------------------

void CLIFolderView::OnSelChanged(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!GetItemNodeData(item)) return;
  SwapImages(item, event.GetOldItem());
  // This change was made by SelectShownItemQuietly, so the list is not asked. The flag serves for
  // one event; should that event be for a different item, the shown one is selected once more.
  if (reselecting_) {
    reselecting_ = false;
    if (shownItem_.IsOk() && item != shownItem_) SelectItem(shownItem_);
    return;
  }
  // Each change starts the delay over: three folders passed 200 ms apart load only the last, 500
  // ms after it was reached.
  selectionTimer_.StartOnce(kSelectionDelayMs);
}

// Gives the new item its selected image and the old one its plain image, in both icon states.
// Nodes without such a pair keep theirs, and an old item that is gone or has no data is skipped.
void CLIFolderView::SwapImages(const wxTreeItemId& selected, const wxTreeItemId& old) {
  if (const FolderNodeData* node = GetItemNodeData(selected))
    if (const auto images = NodeSelectionImages(*node)) {
      SetItemImage(selected, images->selected, wxTreeItemIcon_Normal);
      SetItemImage(selected, images->selected, wxTreeItemIcon_Selected);
    }
  if (const FolderNodeData* node = GetItemNodeData(old))
    if (const auto images = NodeSelectionImages(*node)) {
      SetItemImage(old, images->plain, wxTreeItemIcon_Normal);
      SetItemImage(old, images->plain, wxTreeItemIcon_Selected);
    }
}

void CLIFolderView::SelectShownItemQuietly() {
  // Selecting the item that is already selected would raise no event. The flag would then stay set
  // and swallow the user's next selection.
  if (!shownItem_.IsOk() || SelectedItem() == shownItem_) return;
  reselecting_ = true;
  SelectItem(shownItem_);
}

void CLIFolderView::OnSelectionTimer(wxTimerEvent&) {
  // The selection is read when the timer fires, so it is the node where the user stopped.
  ShowNodeRecords(SelectedItem(), 0, false); }

void CLIFolderView::ShowNodeRecords(const wxTreeItemId& item, std::int32_t record, bool force) {
  // A pending reload acts like force, once: the flag is cleared below. Without either, asking for
  // the node already shown ends at the next line.
  const bool reload = force || reloadNext_;
  if (item == shownItem_ && item.IsOk() && !reload) return;
  reloadNext_ = false;
  ListShowRequest request;
  // An invalid item sends the request with its default values. Strategies are not shown this way;
  // they end here without a request.
  if (item.IsOk()) {
    const FolderNodeData* node = GetItemNodeData(item);
    if (!node || node->kind == kStrategyNode) return;
    request = MakeNodeShowRequest(*node, record, reload);
  }
  // SendMessage returns only after the list has answered, so the address of the local request
  // stays valid. Nothing is noted as shown before the list has accepted it.
  const LRESULT accepted =
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request));
  if (accepted) {
    shownItem_ = item;
    return;
  }
  // The list keeps what it shows: so does the tree.
  SelectShownItemQuietly();
}

std::string CLIFolderView::GetQuerySql(std::int32_t code) {
  // The leading :: names the free function, which this method of the same name hides. A failure
  // gives an empty string.
  return CatchAtSite(
      CATCH_SITE(this), [&] { return ::GetQuerySql(CurrentDatabase().Get(), code); }, std::string());
}

void CLIFolderView::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  // Clicks beside the icon and the caption, such as on the expand button, load nothing.
  if (!item.IsOk() || !(flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL))) return;
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node) return;
  // A click on a folder the user may rename lets a second click edit its
  // caption; the tree's own click handling, which runs next, reads the
  // switch.
  const bool editable = CanEditLabel(*node);
  // The call flips the style, so it is made only when the present state is the wrong one.
  if (HasFlag(wxTR_EDIT_LABELS) != editable) ToggleWindowStyle(wxTR_EDIT_LABELS);
  if (node->kind == kStrategyNode) {
    // A click runs the strategy, once the tree's own click handling is
    // done.
    const std::string name = GetItemText(item).utf8_string();
    // The strategy's name is carried instead of its item, which may be gone when the call runs;
    // FindItemById would not find it either.
    CallAfter([this, name] {
      if (const wxTreeItemId clicked = FindStrategyItem(name); clicked.IsOk()) RunStrategyItem(clicked, "");
    });
    return;
  }
  // A click always shows the node afresh, also the one already shown. The
  // item is looked up again: the tree may have been rebuilt meanwhile.
  const std::int32_t id = node->id;
  CallAfter([this, id] {
    if (const wxTreeItemId clicked = FindItemByIdFromRoot(id); clicked.IsOk()) ShowNodeRecords(clicked, 0, true);
  });
}

void CLIFolderView::OnDoubleClick(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  // A double click on a strategy ends in ShowNodeRecords without a request.
  if (item.IsOk()) ShowNodeRecords(item, 0, true);
}

void CLIFolderView::OnKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_F5:
      OnRefresh();
      return;
    case WXK_F2:
      RunCommand(kRenameCommand);
      return;
    case WXK_DELETE:
      // While a caption is being edited, Delete must not remove the folder. The command's own
      // enabling rule is asked first, since a key, unlike a menu entry, is not greyed out.
      if (!GetEditControl() && CommandEnabled(kDeleteCommand)) RunCommand(kDeleteCommand);
      return;
    default:
      event.Skip();
  }
}

// Sends the update event a menu would send and reads the answer. A command that no handler has
// spoken for counts as disabled.
bool CLIFolderView::CommandEnabled(int id) {
  wxUpdateUIEvent update(id);
  update.SetEventObject(this);
  // Only the tree decides: the frame above it would ask the list.
  update.StopPropagation();
  GetEventHandler()->ProcessEvent(update);
  return update.GetSetEnabled() && update.GetEnabled();
}

void CLIFolderView::RunCommand(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(this);
  // The frame above would take the command for the list's selection.
  command.StopPropagation();
  GetEventHandler()->ProcessEvent(command);
}

wxRect CLIFolderView::GetStrategyNodeScreenRect() const {
  const std::vector<wxTreeItemId> roots = RootLevelItems();
  const wxTreeItemId item = roots.empty() ? wxTreeItemId() : FindItemById(kStrategyGroupNode, roots.front());
  wxRect caption;
  // When the group is not in the tree or not visible, the answer is an empty rectangle at the
  // window's top left corner, so the caller still has a screen position.
  if (!item.IsOk() || !GetBoundingRect(item, caption, true)) return wxRect(ClientToScreen(wxPoint(0, 0)), wxSize());
  return wxRect(ClientToScreen(caption.GetTopLeft()), caption.GetSize());
}

void CLIFolderView::OnShow(wxShowEvent& event) {
  event.Skip();
  if (event.IsShown()) return;
  // Notes the first selected record when the tree is hidden, for OnActivatePage to offer again.
  // Clearing it first keeps an older record from surviving when the list has no selection.
  rememberedRecord_ = 0;
  if (const CLIReportWnd* list = CLIReportWnd::GetRegistered()) {
    if (const int row = list->NextSelectedRow(-1); row >= 0) rememberedRecord_ = list->GetRecordId(row);
  }
}

void CLIFolderView::OnToolTip(wxTreeEvent& event) {
  const FolderNodeData* node = GetItemNodeData(event.GetItem());
  if (!node || !node->IsSpecial()) return;
  // Only codes in the search-slot range need their query text, so the database is not asked for
  // the others.
  const bool slot = node->id >= kFirstSearchSlotNode && node->id <= kLastSpecialNode;
  const auto tip = SpecialNodeTip(node->id, slot ? GetQuerySql(node->id) : std::string());
  if (tip) event.SetToolTip(wxString::FromUTF8(FitTipText(*tip)));
}

void CLIFolderView::OnPaintWithCounts(wxPaintEvent& event) {
  // The tree has to paint itself first, or it would cover the counts drawn afterwards.
  CLabelEditTree::OnPaint(event);
  if (newCounts_.empty()) return;
  wxPaintDC dc(this);
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxColour(255, 0, 0));
  dc.SetTextBackground(GetBackgroundColour());
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  for (const auto& node : nodes_.Nodes()) {
    if (!node->IsFolder() || !node->alert || !node->item) continue;
    const auto count = newCounts_.find(node->id);
    if (count == newCounts_.end() || count->second == 0) continue;
    const wxTreeItemId item(node->item);
    wxRect caption;
    // Items scrolled out of view or inside a collapsed branch have no caption to write beside.
    if (!IsVisible(item) || !GetBoundingRect(item, caption, true)) continue;
    const wxString text = wxString::Format("(%d)", count->second);
    const wxSize extent = dc.GetTextExtent(text);
    // The count begins 2 pixels right of the caption and is centred on its height: a caption at y
    // 40, 20 high, with text 14 high puts it at 43.
    dc.DrawText(text, caption.GetRight() + 2, caption.y + (caption.height - extent.y) / 2);
  }
}

void CLIFolderView::SaveSelection() {
  const FolderNodeData* node = GetSelectedNodeData();
  if (!node) return;
  // A failure to store the list's sort order in the folder is only logged, so the selection below
  // is still saved. The destructor calls this method, and an exception must not leave it.
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (node->IsFolder())
      if (const CLIReportWnd* list = CLIReportWnd::GetRegistered())
        if (const std::string sort = list->GetSortText(); !sort.empty())
          ThrowIfFailed(node->folder->PutSortText(sort), ILIFolder::kIID);
  });
  // OnActivatePage reads this value back at the first activation.
  profile_.WriteProfileInt(kSelectionSection, kSelectionEntry, SelectionValue(*node));
}
