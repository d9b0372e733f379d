#pragma once
// CLIFolderView: the literature folder tree on the left of the literature
// page, registered as window 17. It shows the folders of the open database
// (the root captioned with the database's name), the virtual nodes and the
// recycle bin, and asks the literature list for the records of the node the
// user stops on: a selection change restarts a 500 ms timer, and only when
// it fires is the list asked, so walking through the tree with the keyboard
// loads only the last node. When the list refuses (the user kept an edited
// record), the selection goes back to the node the list still shows.
//
// It builds itself on its first activation and whenever a database is
// opened, restores the node remembered under "SelFolder" and remembers the
// selected node there when it is destroyed. Other windows ask it for the
// selected node, its records and folder texts, and to select or refresh a
// node, by the messages of PrivateMessages.h and LibraryMessages.h.

#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/ListenerToken.h"
#include "Folivex/library/FolderNodes.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"

#include <wx/timer.h>
#include <wx/treectrl.h>

#include <map>
#include <memory>

namespace Acf {
class DelegateImplBase;
}
class wxImageList;

class CLIFolderView : public wxTreeCtrl {
 public:
  // The profile keeps the selected node ("SelFolder", "ID").
  CLIFolderView(wxWindow* parent, wxWindowID id, Platform::Profile profile);
  ~CLIFolderView() override;

  // --- nodes -----------------------------------------------------------------

  // Inserts the item of one folder (not its children) or one virtual node
  // after `insertAfter`, or last when that is not set.
  wxTreeItemId InsertFolderItem(CComPtr<ILIFolder> folder, const wxTreeItemId& insertAfter);
  wxTreeItemId InsertSpecialItem(CComPtr<ILISpecialFolder> node, const wxTreeItemId& insertAfter);
  // An item with its subtree and the nodes of all of them.
  void RemoveNodeItem(const wxTreeItemId& item);
  // The children of an item; their nodes are the caller's business.
  void DeleteChildItems(const wxTreeItemId& item);
  FolderNodeData* FindNodeData(std::int32_t id) const { return nodes_.FindNodeData(id); }
  // The first item from `start` on in display order (collapsed branches
  // too) whose folder id or node code is `id`.
  wxTreeItemId FindItemById(std::int32_t id, const wxTreeItemId& start) const;
  wxTreeItemId FindItemByIdFromRoot(std::int32_t id) const;
  // The root-level item of the database's root folder.
  wxTreeItemId FindDatabaseRootItem(IUserTable* database) const;
  FolderNodeData* GetItemNodeData(const wxTreeItemId& item) const;
  FolderNodeData* GetSelectedNodeData() const;
  // The selected item, or an invalid one.
  wxTreeItemId SelectedItem() const;

  // --- building ----------------------------------------------------------------

  void OnOpenUserTable(IUserTable* database);
  void InsertFolderTree(CComPtr<ILIFolder> folder, const wxTreeItemId& insertAfter);
  void InsertSpecialTree(CComPtr<ILISpecialFolder> node, const wxTreeItemId& insertAfter);
  void InsertChildFolders(ILIFolder* folder);
  void InsertTopSpecialNodes(IUserTable* database);
  void ApplyFolderDisplay(const tagFolderDisplay& display);
  // Reads a folder again and rebuilds its item's subtree.
  void RefreshFolderItem(const wxTreeItemId& item);
  void OnRefresh();

  // --- selection ---------------------------------------------------------------

  // Asks the list to show the node's records, making `record` current (0 the
  // first row); the list reloads only when forced or after a rebuild.
  void ShowNodeRecords(const wxTreeItemId& item, std::int32_t record, bool force);
  // The text the last-search node keeps (codes 56 to 60); empty otherwise or
  // when it cannot be read.
  std::string GetQuerySql(std::int32_t code);
  // The caption of the strategy node 55 on the screen, where the main frame
  // places its first-use tip; an empty rectangle at the tree's client origin
  // when the node is not shown.
  wxRect GetStrategyNodeScreenRect() const;
  // The count of new records shown in red after an alert folder's caption;
  // 0 for other items. Asked from the database when the tree is built,
  // refreshed or told to repaint, never while painting.
  int GetNewCount(const wxTreeItemId& item) const;

  const wxTreeItemId& GetShownItem() const { return shownItem_; }
  // A selection change waits for the selection timer before the list is
  // asked.
  bool IsSelectionPending() const { return selectionTimer_.IsRunning(); }
  bool IsBuilt() const { return built_; }
  bool IsBusy() const { return busy_; }

 private:
  // Where a new item goes among its siblings: after an item, first, or last
  // when neither is asked.
  struct Place {
    wxTreeItemId after;
    bool first = false;
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  wxTreeItemId InsertSpecialAt(CComPtr<ILISpecialFolder> node, const Place& place);
  wxTreeItemId AddNodeItem(std::unique_ptr<FolderNodeData> node, const wxTreeItemId& parent, const Place& place);
  // The item of the parent folder or node below the database's root item.
  wxTreeItemId ParentItem(IUserTable* database, std::int32_t parentId) const;
  LRESULT OnActivatePage(WPARAM wParam);
  LRESULT OnRefreshFolder(WPARAM wParam, LPARAM lParam);
  void OnSelectFolder(const FolderSelectRequest* request, LPARAM lParam);
  void GetFolderRecordsAndPath(const FolderNodeData* node, ILIRecordCollection** records, std::string* info);
  void RefreshNewCounts();
  void SaveSelection();
  void SwapImages(const wxTreeItemId& selected, const wxTreeItemId& old);
  // Selects the item the list shows again without asking the list.
  void SelectShownItemQuietly();
  wxTreeItemId FindRootFolderItem() const;
  wxTreeItemId NextInDisplayOrder(const wxTreeItemId& item) const;
  std::vector<wxTreeItemId> RootLevelItems() const;
  tagFolderDisplay FolderDisplay() const;

  void OnSelChanged(wxTreeEvent& event);
  void OnSelectionTimer(wxTimerEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  // Runs one of the folder commands (rename, delete) the keys stand for on
  // this tree alone; false when no handler enables it.
  bool CommandEnabled(int id);
  void RunCommand(int id);
  void OnShow(wxShowEvent& event);
  void OnToolTip(wxTreeEvent& event);
  void OnPaintWithCounts(wxPaintEvent& event);

  Platform::Profile profile_;
  CFolderNodeList nodes_;
  std::unique_ptr<wxImageList> images_;
  std::map<std::int32_t, int> newCounts_;

  // The first activation builds the tree and restores the remembered node.
  bool firstActivation_ = true;
  // The next request asks the list to load even the node it shows.
  bool reloadNext_ = true;
  // The next selection change only puts the shown item back.
  bool reselecting_ = false;
  bool busy_ = false;
  bool built_ = false;
  wxTreeItemId shownItem_;
  // The list's current record, noted when the tree was hidden.
  std::int32_t rememberedRecord_ = 0;

  wxTimer selectionTimer_;
  ListenerToken databaseToken_;
  Acf::DelegateImplBase* displayListener_ = nullptr;
  Platform::MessageWindow messages_;
};
