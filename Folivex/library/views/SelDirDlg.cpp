/*
 * Lets the user pick one folder from the tree that starts at the favourites folder. The
 * constructor walks that tree depth first and adds each folder before its children, because
 * InsertFolderItem places a folder by searching the items already there for its parent's id. Each
 * visible item points to a node kept in nodes_, so the nodes must outlive the items. OnSelect
 * takes the folder from the selected item's node into result_ and ends the dialog with wxID_OK.
 */
#include "Folivex/library/views/SelDirDlg.h"

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/library/views/LibraryImages.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace {

constexpr std::int32_t kFavourites = 5;

// The tree control deletes this object together with its item; the node it points to belongs to
// nodes_ and is only borrowed.
class NodeItemData : public wxTreeItemData {
 public:
  explicit NodeItemData(CSelDirDlg::SelDirNodeData* node) : node(node) {}
  CSelDirDlg::SelDirNodeData* node;
};

std::int32_t FolderId(ILIFolder* folder) {
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  return id;
}

}  // namespace

CSelDirDlg::CSelDirDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选择目录"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  // The folder tree's pictures of the favourites folder and of a folder.
  images_ = MakeFolderTreeImages();
  tree_ = new wxTreeCtrl(this, kTreeId, wxDefaultPosition, wxSize(260, 300),
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
  // SetImageList does not take ownership, so images_ must live as long as the tree draws from it.
  tree_->SetImageList(images_.get());
  auto* select = new wxButton(this, kSelectId, wxString::FromUTF8("确定"));
  auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
  select->SetDefault();
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(select, 0, wxRIGHT, 8);
  buttons->Add(cancel);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tree_, 1, wxEXPAND | wxALL, 10);
  sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(sizer);
  // Enter takes the selected folder like 确定, never an OK without one.
  SetAffirmativeId(kSelectId);
  Bind(wxEVT_BUTTON, &CSelDirDlg::OnSelect, this, kSelectId);
  // A double click or Enter on an item takes the same path as the button; the event made here only
  // fills the handler's parameter.
  tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
    wxCommandEvent event(wxEVT_BUTTON, kSelectId);
    OnSelect(event);
  });
  OnInitDialog();
}

CSelDirDlg::~CSelDirDlg() {
  // The tree is a child window, which the base class destroys after this class's members are gone.
  // Emptying it and taking its images away here keeps it from holding pointers to freed nodes and
  // pictures.
  tree_->DeleteAllItems();
  tree_->SetImageList(nullptr);
}

void CSelDirDlg::OnInitDialog() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) ThrowIfFailed(E_POINTER, "no database is open");
    CComPtr<ILIFolder> favourites;
    ThrowIfFailed(database->GetBuiltInFolder(kFavourites, &favourites), IUserTable::kIID);
    if (!favourites) ThrowIfFailed(E_POINTER, "no favourites folder");
    AddFolderTree(favourites);
  });
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree_->GetFirstChild(tree_->GetRootItem(), cookie);
  // The first item under the hidden root is the favourites folder; expanding it shows its direct
  // subfolders at once.
  if (first.IsOk()) tree_->Expand(first);
}

void CSelDirDlg::AddFolderTree(ILIFolder* folder) {
  if (!folder) return;
  // Has to run before the children are visited, or their search for a parent item would find
  // nothing and put them at the top level.
  InsertFolderItem(folder);
  CComPtr<IUnknownCollection> children;
  ThrowIfFailed(folder->GetChildFolders(&children), ILIFolder::kIID);
  if (!children) return;
  std::int32_t count = 0;
  ThrowIfFailed(children->get_Count(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(children->get_Item(i, &item));
    CComPtr<ILIFolder> child;
    // An item that is no ILIFolder leaves child null, and the recursive call then returns at once.
    if (item) item->QueryInterface(ILIFolder::kIID, reinterpret_cast<void**>(&child));
    AddFolderTree(child);
  }
}

void CSelDirDlg::InsertFolderItem(ILIFolder* folder) {
  auto node = std::make_unique<SelDirNodeData>();
  node->folder = folder;
  CComPtr<ILIFolder> parent;
  // A folder without a parent is no error here, unlike a failing GetId or GetName, which throws.
  if (SUCCEEDED(folder->GetParent(&parent)) && parent) node->parentId = FolderId(parent);
  // The tree has a hidden root so that the favourites folder shows as a
  // root item.
  if (!tree_->GetRootItem().IsOk()) tree_->AddRoot("", -1, -1);
  wxTreeItemId parentItem;
  if (node->parentId != 0) {
    wxTreeItemIdValue cookie;
    parentItem = FindItemByFolderId(node->parentId, tree_->GetFirstChild(tree_->GetRootItem(), cookie));
  }
  // This is the case of the favourites folder: it is inserted first, so no item for a parent can
  // exist yet, and it goes right under the hidden root.
  if (!parentItem.IsOk()) parentItem = tree_->GetRootItem();
  std::string name;
  ThrowIfFailed(folder->GetName(&name), ILIFolder::kIID);
  const int image = FolderId(folder) == kFavourites ? kImageFavourites : kImageFolder;
  tree_->AppendItem(parentItem, wxString::FromUTF8(name), image, image, new NodeItemData(node.get()));
  // Moving the unique_ptr does not move the node itself, so the pointer given to the tree item
  // stays valid.
  nodes_.push_back(std::move(node));
}

// Checks the item, then its descendants depth first, and returns an invalid id when nothing
// matches. If folder 5 holds 12 and 12 holds 30, inserting a child of 30 starts at the item of 5,
// goes down through 12 and returns the item of 30.
wxTreeItemId CSelDirDlg::FindItemByFolderId(std::int32_t id, const wxTreeItemId& item) const {
  if (!item.IsOk()) return {};
  const auto* data = static_cast<NodeItemData*>(tree_->GetItemData(item));
  if (data && FolderId(data->node->folder) == id) return item;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree_->GetFirstChild(item, cookie); child.IsOk(); child = tree_->GetNextChild(item, cookie))
    if (const wxTreeItemId found = FindItemByFolderId(id, child); found.IsOk()) return found;
  // The siblings follow in the caller's walk of the level above, except at
  // the top, where the search starts at the first root item.
  if (tree_->GetItemParent(item) == tree_->GetRootItem())
    for (wxTreeItemId next = tree_->GetNextSibling(item); next.IsOk(); next = tree_->GetNextSibling(next))
      if (const wxTreeItemId found = FindItemByFolderId(id, next); found.IsOk()) return found;
  return {};
}

void CSelDirDlg::OnSelect(wxCommandEvent&) {
  const wxTreeItemId selected = tree_->GetSelection();
  // Without a chosen folder the dialog stays open and result_ is left as it was.
  if (!selected.IsOk() || selected == tree_->GetRootItem()) return;
  const auto* data = static_cast<NodeItemData*>(tree_->GetItemData(selected));
  if (!data) return;
  result_ = data->node->folder;
  EndModal(wxID_OK);
}
