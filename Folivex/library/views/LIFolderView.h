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
#include "Folivex/library/folders/FolderCommandStates.h"
#include "Folivex/library/folders/FolderOrders.h"
#include "Folivex/library/folders/FolderTransfer.h"
#include "Folivex/library/views/ClipboardOffers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/ui/controls/LabelEditTree.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"

#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Acf {
class DelegateImplBase;
}
class IStrategyRunner;
class wxImageList;
class wxDataObject;
class wxDropTarget;
struct UndoRecord;

class CLIFolderView : public CLabelEditTree {
 public:
  // The profile keeps the selected node ("SelFolder", "ID").
  CLIFolderView(wxWindow* parent, wxWindowID id, Platform::Profile profile);
  ~CLIFolderView() override;

  // --- nodes -----------------------------------------------------------------

  // Inserts the item of one folder (not its children) or one virtual node
  // after `insertAfter`, or last when that is not set; below `parent` when
  // the caller knows the parent folder's item, else below the item found.
  wxTreeItemId InsertFolderItem(CComPtr<ILIFolder> folder, const wxTreeItemId& insertAfter,
                                const wxTreeItemId& parent = {});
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
  // A folder's item and its subtree's, each below its parent's item as it
  // is made: the tree is never searched for a parent on the way.
  void InsertFolderTree(CComPtr<ILIFolder> folder, const wxTreeItemId& insertAfter, const wxTreeItemId& parent = {});
  void InsertSpecialTree(CComPtr<ILISpecialFolder> node, const wxTreeItemId& insertAfter);
  // The subtrees of a folder's children below its item (found when not given).
  void InsertChildFolders(ILIFolder* folder, const wxTreeItemId& item = {});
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

  // --- commands ------------------------------------------------------------------
  // The menus, the toolbar, the keys and the main frame's routing all come
  // here: whether a command is enabled (the table of FolderCommandStates
  // over the selected node) and carrying it out (false: not the tree's).

  // What the enabling rules read about an item; `command` (0 for every
  // field) spares the engine the questions only other commands need.
  FolderNodeSnapshot Snapshot(const wxTreeItemId& item, int command = 0) const;
  // The state of a command over the selected node. The frame asks for every
  // command at idle time: a state, which asks the engine, is kept for the
  // state generation it was worked out in (CommandRouting::StateGeneration).
  CommandState UpdateCommand(int id);
  // Whether the item lies below the folder `folderId`, read from the tree's
  // own items.
  bool ItemIsBelowFolder(const wxTreeItemId& item, std::int32_t folderId) const;
  bool DoCommand(int id);
  // The context menu of the node at a point of the tree, shown there.
  void OnRClick(const wxPoint& point);

  // Renaming and new folders by label editing.
  void OnRename();
  void OnNewSiblingFolder();
  void OnNewChildFolder();
  wxTreeItemId BeginNewFolder(const wxTreeItemId& parent);
  // The end of a label edit, the text as typed; `cancelled` after Esc.
  void OnEndLabelEdit(const wxTreeItemId& item, const std::string& typed, bool cancelled);
  bool RenameItem(const wxTreeItemId& item, const std::string& name);
  bool AddFolder(const wxTreeItemId& item, const std::string& name, std::int32_t order);
  void UndoAddFolder(ILIFolder* folder);
  bool CanDeleteDir();
  std::vector<std::string> GetSiblingTexts(const wxTreeItemId& item) const;
  std::vector<std::string> GetChildTexts(const wxTreeItemId& parent) const;
  std::optional<std::string> MakeNewFolderName(const wxTreeItemId& parent) const;
  std::optional<std::string> MakeCopyName(const wxTreeItemId& parent, const std::string& name) const;
  std::int32_t GetChildIdByOrder(const wxTreeItemId& item, std::int32_t order) const;
  int CountOtherSiblings(const wxTreeItemId& item) const;
  std::int32_t FindChildFolderIdByText(const wxTreeItemId& parent, const std::string& text) const;
  wxTreeItemId FindChildItemByFolderId(const wxTreeItemId& parent, std::int32_t id) const;

  // Copy, move, the folder clipboard and drops.
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnPromoteFolder();
  void OnDemoteFolder();
  void CopyFolderToClipboard();
  int CopyFolderToFolder(const wxTreeItemId& source, const wxTreeItemId& target);
  wxTreeItemId MoveFolderToFolder(const wxTreeItemId& source, const wxTreeItemId& target, bool quiet);
  void UndoMoveFolder(ILIFolder* folder, std::int32_t formerParent);
  wxTreeItemId InsertNodeItem(FolderNodeData* node, std::int32_t parentId, std::int32_t position);
  void InsertChildNodes(const wxTreeItemId& item);
  // The record block of the clipboard: the ids as "%d,%d" and the folder
  // they come from; empty ids when there is none (or it is not this
  // database's). Reading empties the clipboard.
  // What the drag over a point of the tree gives, from the folder block of
  // the running drag or the record block of the clipboard.
  DropEffect OnDragOver(const wxPoint& point, bool ctrl, bool shift);
  void OnDragLeave();
  // A drop of a folder block or a record block (the bytes as dropped).
  bool OnDrop(const wxPoint& point, const std::string& format, const std::vector<std::uint8_t>& bytes,
              DropEffect effect);
  // The folder block of the drag this tree runs, for the drag-over decision:
  // the toolkit hands the dragged data over only at the drop.
  static const std::vector<std::uint8_t>& RunningFolderDrag();

  // Deleting and restoring.
  void OnEditDelete(bool shiftHeld);
  void OnRestoreCurrent();
  LRESULT OnRestoreAll();
  void ResumeItem(const wxTreeItemId& item);
  void UndoDeleteFolder(ILIFolder* folder);
  void OnRecycleClear();

  // Saved search strategies below node 55. Adding, editing and running go
  // through the local search; editing and running act on the strategy whose
  // context menu was opened last, the message on the shown strategy.
  void FillStrategyNodes();
  void OnAddStrategy();
  void OnEditStrategy();
  void OnDeleteStrategy();
  void OnRunStrategy();
  LRESULT OnMsgRunStrategy(WPARAM wParam, LPARAM lParam);
  // The strategy item captioned `name` below node 55, or an invalid one.
  wxTreeItemId FindStrategyItem(const std::string& name) const;

  // Order among siblings.
  void MoveSelected(SiblingMove move);
  void SortSiblings(bool ascending);

  // Export, import and properties.
  void OnExport();
  LRESULT OnMsgExport(WPARAM from);
  LRESULT OnImportDropDoc(const std::string* files);
  void OnFolderImportRecord();
  void ShowImportedRecords(const wxTreeItemId& item, IUserTable* database);
  // Records were stored into the folder (0: not known) from elsewhere: its
  // node is read again, and a shown node that lists them is shown again.
  void OnRecordsImported(std::int32_t folderId);
  // The node's records with the last import selected and the first of it in
  // the record view.
  void ShowLastImportIn(const wxTreeItemId& item, IUserTable* database);
  void OnFolderProperties();

  // The database commands.
  void OnNewDatabase();
  void OnOpenDatabase();
  void OpenDatabaseFile(const std::string& path);
  void OnFileCompactDb();
  // Runs on the compaction's worker before it compacts (the wait box's delay
  // counts from before): a test's compaction waits as long as its hook.
  static void SetCompactHook(std::function<void()> hook);
  void OnDatabasePassword();
  // "设置密码" while the database has no password, else "更改密码".
  std::string PasswordCommandCaption() const;

 private:
  // Where a new item goes among its siblings: after an item, first, or last
  // when neither is asked.
  struct Place {
    wxTreeItemId after;
    bool first = false;
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void BindCommands();
  // WM_COMMAND and WM_UPDATE_COMMAND_UI of the main frame's routing.
  LRESULT OnRoutedCommand(UINT message, WPARAM wParam);
  // CanDeleteDir's question, throwing the engine's failures.
  bool FolderMayBeDeleted(const wxTreeItemId& item) const;
  void OnMenuCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  void OnBeginLabelEditEvent(wxTreeEvent& event);
  void OnEndLabelEditEvent(wxTreeEvent& event);
  void OnItemExpanded(wxTreeEvent& event);
  void OnBeginDrag(wxTreeEvent& event);
  void OnContextMenu(wxMouseEvent& event);
  bool ReplayFolderUndo(const UndoRecord& record);
  void ReopenLabelEditor(const wxTreeItemId& item, const std::string& text);
  void SelectAndShow(const wxTreeItemId& item);
  // The folder of the item, fetched fresh from the database by id.
  CComPtr<ILIFolder> FreshFolder(const wxTreeItemId& item) const;
  FolderDropContext DropContext(const wxTreeItemId& target) const;
  wxTreeItemId ResolveFolderBlock(const FolderBlockReading& reading) const;
  bool DropRecords(const wxTreeItemId& target, const std::vector<std::uint8_t>& bytes, DropEffect effect);
  // Takes an item and its subtree away but keeps their nodes, which get
  // items elsewhere.
  void DeleteItemKeepingNodes(const wxTreeItemId& item);
  // The item of a node under the item of `parentId` at `position` (0:
  // last), without touching sibling orders.
  wxTreeItemId PutNodeItemBack(FolderNodeData* node, std::int32_t parentId, std::int32_t position);
  bool DeleteGuardRefuses(IUserTable* database, ILIFolder* folder, std::int32_t id);
  void WriteSiblingOrders(ILIFolder* parent, const std::function<SiblingOrders(const SiblingOrders&)>& change);
  wxTreeItemId InsertSpecialAt(CComPtr<ILISpecialFolder> node, const Place& place);
  wxTreeItemId AddNodeItem(std::unique_ptr<FolderNodeData> node, const wxTreeItemId& parent, const Place& place);
  // The item of the parent folder or node below the database's root item.
  wxTreeItemId ParentItem(IUserTable* database, std::int32_t parentId) const;
  LRESULT OnActivatePage(WPARAM wParam);
  void NoteNodeUse(const wxTreeItemId& item);
  LRESULT OnRefreshFolder(WPARAM wParam, LPARAM lParam);
  void OnSelectFolder(const FolderSelectRequest* request, LPARAM lParam);
  // 0, or kFolderPathRefused when it failed (the user was shown why).
  LRESULT GetFolderRecordsAndPath(const FolderNodeData* node, ILIRecordCollection** records, std::string* info);
  void RefreshNewCounts();
  void SaveSelection();
  void SwapImages(const wxTreeItemId& selected, const wxTreeItemId& old);
  // Selects the item the list shows again without asking the list.
  void SelectShownItemQuietly();
  wxTreeItemId FindRootFolderItem() const;
  // Runs the strategy of the item through the hidden runner, narrowed by
  // `filter`; the item becomes the one the list shows.
  void RunStrategyItem(const wxTreeItemId& item, const std::string& filter);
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

  // The label edit under way belongs to a new folder (else a rename).
  bool newFolderEdit_ = false;
  // The caption an item had when its label edit began.
  std::string captionBeforeEdit_;
  // The last cut (false) or copy (true) of a folder.
  bool folderCopy_ = false;
  wxTreeItemId dropHighlight_;
  // The paste state's view of the clipboard, the list's too.
  ClipboardOffers& clipboard_ = ClipboardOffers::Shared();
  // The states worked out for the selected item in one state generation.
  struct KeptStates {
    std::uint64_t generation = 0;
    wxTreeItemId item;
    std::map<int, CommandState> states;
  };
  KeptStates keptStates_;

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

  // The strategy whose context menu was opened last, by name: the items
  // below node 55 are made anew on every refill.
  std::string menuStrategy_;
  // The hidden local search that runs strategies, made on the first run,
  // and the record it reads while it runs.
  std::unique_ptr<IStrategyRunner> strategyRunner_;

  wxTimer selectionTimer_;
  ListenerToken databaseToken_;
  Acf::DelegateImplBase* displayListener_ = nullptr;
  Platform::MessageWindow messages_;
};
