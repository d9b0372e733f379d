// The folder tree's commands that act on one node or on the database:
// routing and enabling, the context menu, renaming, emptying the recycle
// bin, import and export, properties, strategies, sibling order and the
// database commands.

#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIFolderView_p.h"
#include "Folivex/library/views/LibraryToolHooks.h"

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IdList.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/ClipboardFormats.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/RecordsetProvider.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/folders/FolderChildren.h"
#include "Folivex/library/folders/FolderTreeMenus.h"
#include "Folivex/library/folders/ImportRun.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/ui/AttribPage.h"
#include "Folivex/ui/CheckDBPasswordDlg.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/LiFolderSheet.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ModifyDBPasswordDlg.h"
#include "Folivex/ui/SetDBPasswordDlg.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/WaitBoxRunner.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "SRC/CatchSite.h"

#include <wx/clipbrd.h>

#include <filesystem>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/menu.h>

using namespace FolderChildren;
using namespace FolderView;
using namespace LibraryMessages;

namespace {

constexpr const char* kStrategyMarker = "{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}";
constexpr const char* kPasswordKey = "PWD";
constexpr const char* kSetPasswordCaption = "设置密码";
constexpr const char* kChangePasswordCaption = "更改密码";
// The main frame's literature analysis.
constexpr int kLiteratureAnalysisCommand = 1258;
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
// The engine's import filter for files dropped on the list.
constexpr const char* kDroppedFilesFilter = "{4BDE1F7D-C946-45a4-B374-BB576A93545D}";

std::int32_t OrderOf(ILIFolder* folder) {
  std::int32_t order = 0;
  ThrowIfFailed(folder->GetOrder(&order), ILIFolder::kIID);
  return order;
}

std::string NameOf(ILIFolder* folder) {
  std::string name;
  ThrowIfFailed(folder->GetName(&name), ILIFolder::kIID);
  return name;
}

int CountOf(IUnknownCollection* collection) {
  std::int32_t count = 0;
  if (collection) ThrowIfFailed(collection->get_Count(&count), IUnknownCollection::kIID);
  return count;
}

int CountOf(ILIRecordCollection* records) {
  std::int32_t count = 0;
  if (records) ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
  return count;
}

SqlConnection Connection(IUserTable* database) {
  if (!database) ThrowIfFailed(E_POINTER, "no database");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  return SqlConnection(connection.Get());
}

LRESULT RoutingAnswer(CommandState state) {
  // No decision leaves the command as the framework has it: available, as
  // the tree carries it out.
  return state == CommandState::kDisabled ? kCommandDisabled : kCommandEnabled;
}

bool Handles(int id) {
  const auto& all = FolderCommand::All();
  return std::find(all.begin(), all.end(), id) != all.end();
}

std::function<void()>& CompactHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

namespace FolderView {

CComPtr<IUserTable> CurrentDatabase() { return GetSysManager()->GetDatabase(); }

CComPtr<IImportManage> ImportManage() {
  CComPtr<IImportManage> manage = GetSysManager()->m_pImportManage;
  if (!manage) ThrowIfFailed(E_POINTER, "no import manager");
  return manage;
}

wxWindow* MainWindow(wxWindow* fallback) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return top ? top : fallback;
}

int Ask(wxWindow* owner, const std::string& text, const std::string& caption, std::uint32_t flags) {
  return ShowMessageBox("", text, "", owner, caption, flags);
}

std::string Fill(const std::string& pattern, const std::string& value) {
  std::string text = pattern;
  if (const auto at = text.find('%'); at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, value);
  return text;
}

std::string Fill(const std::string& pattern, const std::string& first, const std::string& second) {
  return Fill(Fill(pattern, first), second);
}

}  // namespace FolderView

// --- routing and enabling -----------------------------------------------------

void CLIFolderView::BindCommands() {
  for (const int id : FolderCommand::All()) {
    Bind(wxEVT_MENU, &CLIFolderView::OnMenuCommand, this, id);
    Bind(wxEVT_UPDATE_UI, &CLIFolderView::OnUpdateCommand, this, id);
  }
  // The context menu's items stand for the commands.
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& event) {
        if (const int command = FolderMenuItemCommand(event.GetId()); command == 0 || !DoCommand(command)) event.Skip();
      },
      FirstFolderMenuItemId(), LastFolderMenuItemId());
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        const int command = FolderMenuItemCommand(event.GetId());
        if (command == 0) return;
        const CommandState state = UpdateCommand(command);
        if (state != CommandState::kNoDecision) event.Enable(state == CommandState::kEnabled);
      },
      FirstFolderMenuItemId(), LastFolderMenuItemId());
  // The main frame offers its commands to the view the user works in.
  Bind(wxEVT_SET_FOCUS, [](wxFocusEvent& event) {
    event.Skip();
    CommandRouting::NoteActiveView(WindowNumbers::LIFolderView);
  });
  Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CLIFolderView::OnBeginLabelEditEvent, this);
  Bind(wxEVT_TREE_END_LABEL_EDIT, &CLIFolderView::OnEndLabelEditEvent, this);
  Bind(wxEVT_TREE_ITEM_EXPANDED, &CLIFolderView::OnItemExpanded, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &CLIFolderView::OnItemExpanded, this);
  Bind(wxEVT_TREE_BEGIN_DRAG, &CLIFolderView::OnBeginDrag, this);
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& event) { OnRClick(event.GetPoint()); });
  SetFolderUndoHandler([this](const UndoRecord& record) { return ReplayFolderUndo(record); });
}

void CLIFolderView::OnMenuCommand(wxCommandEvent& event) {
  if (!DoCommand(event.GetId())) event.Skip();
}

void CLIFolderView::OnUpdateCommand(wxUpdateUIEvent& event) {
  const CommandState state = UpdateCommand(event.GetId());
  if (state != CommandState::kNoDecision) event.Enable(state == CommandState::kEnabled);
  if (event.GetId() == FolderCommand::kDatabasePassword)
    CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { event.SetText(wxString::FromUTF8(PasswordCommandCaption())); });
}

LRESULT CLIFolderView::OnRoutedCommand(UINT message, WPARAM wParam) {
  const int id = static_cast<int>(wParam);
  if (!Handles(id)) return 0;
  if (message == WM_UPDATE_COMMAND_UI) {
    if (id == FolderCommand::kDatabasePassword) {
      // The ribbon's button says what the command will do.
      CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
        if (IMainFrameServices* frame = GetMainFrameServices()) frame->SetCommandText(id, PasswordCommandCaption());
      });
    }
    return RoutingAnswer(UpdateCommand(id));
  }
  return DoCommand(id) ? 1 : 0;
}

FolderNodeSnapshot CLIFolderView::Snapshot(const wxTreeItemId& item, int command) const {
  using namespace FolderCommand;
  FolderNodeSnapshot n;
  n.busy = busy_;
  n.localSearchAvailable = CurrentDatabase() != nullptr;
  if (const IMainFrameServices* frame = GetMainFrameServices()) {
    n.page = frame->GetCurRibbonTabId();
    if (command == 0 || command == FolderCommand::kAnalysis)
      n.analysisAvailable = frame->IsCommandEnabled(kLiteratureAnalysisCommand);
  }
  const bool all = command == 0;
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (all || command == kPrint || command == kRestoreAll)
      if (CLIReportWnd* list = CLIReportWnd::GetRegistered()) n.listRows = list->GetItemCount();
    if (all || command == kRecycleClear || command == kRestoreAll) {
      const FolderNodeData* bin = nodes_.FindNodeData(kRecycleBinFolder);
      n.recycleBinListed = bin != nullptr;
      if (bin && command != kRestoreAll) {
        VARIANT_BOOL has = VARIANT_FALSE;
        if (const CComPtr<IUserTable> db = CurrentDatabase())
          ThrowIfFailed(db->FolderHasRecords(kRecycleBinFolder, &has), IUserTable::kIID);
        n.recycleBinHasContent = has || (bin->item && ItemHasChildren(wxTreeItemId(bin->item)));
      }
      if (command != kRecycleClear)
        for (const auto& entry : nodes_.Nodes())
          if (entry->IsFolder() && entry->parentId == kRecycleBinFolder) {
            VARIANT_BOOL can = VARIANT_FALSE;
            ThrowIfFailed(entry->folder->CanRestore(&can), ILIFolder::kIID);
            if (can) {
              n.restorableInRecycleBin = true;
              break;
            }
          }
    }
    if (all || command == kPaste || command == kPasteStandard) {
      n.clipboardHasFolder = clipboard_.Offers(wxDataFormat(kFolderDataDragDropFormat));
      n.clipboardHasRecords = clipboard_.Offers(wxDataFormat(kLiDataDragDropFormat));
    }
  });
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node) return n;
  n.selected = true;
  n.kind = node->kind;
  n.hasObject = node->IsFolder() || node->IsSpecial();
  n.id = node->id;
  n.parentId = node->parentId;
  n.alert = node->alert;
  const std::vector<wxTreeItemId> roots = RootLevelItems();
  n.firstRootItem = !roots.empty() && roots.front() == item;
  const wxTreeItemId parent = GetItemParent(item);
  n.hasParentItem = parent.IsOk() && parent != GetRootItem();
  if (!node->IsFolder()) return n;
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    n.below5 = ItemIsBelowFolder(item, kFavouritesFolder);
    n.below99 = ItemIsBelowFolder(item, kRecycleBinFolder);
    n.order = OrderOf(node->folder.Get());
    if (const FolderNodeData* parentNode = GetItemNodeData(parent); parentNode && parentNode->IsFolder())
      n.parentChildCount = static_cast<std::int32_t>(ChildFolders(parentNode->folder.Get()).size());
    if (all || command == kDelete || command == kDeleteMenu || command == kDeleteFolder)
      n.canDelete = FolderMayBeDeleted(item);
    if (all || command == kRestoreCurrent) {
      VARIANT_BOOL can = VARIANT_FALSE;
      ThrowIfFailed(node->folder->CanRestore(&can), ILIFolder::kIID);
      n.canRestore = can != VARIANT_FALSE;
    }
  });
  return n;
}

CommandState CLIFolderView::UpdateCommand(int id) {
  const wxTreeItemId item = SelectedItem();
  const std::uint64_t generation = CommandRouting::StateGeneration();
  if (keptStates_.generation != generation || keptStates_.item != item) keptStates_ = {generation, item, {}};
  if (const auto kept = keptStates_.states.find(id); kept != keptStates_.states.end()) return kept->second;
  // Each command's snapshot asks only what that command needs: the analysis
  // command's asks the frame, whose chain asks this tree again.
  const CommandState state = FolderCommandState(id, Snapshot(item, id));
  keptStates_.states[id] = state;
  return state;
}

bool CLIFolderView::ItemIsBelowFolder(const wxTreeItemId& item, std::int32_t folderId) const {
  for (wxTreeItemId parent = GetItemParent(item); parent.IsOk() && parent != GetRootItem();
       parent = GetItemParent(parent))
    if (const FolderNodeData* node = GetItemNodeData(parent); node && node->IsFolder() && node->id == folderId)
      return true;
  return false;
}

bool CLIFolderView::DoCommand(int id) {
  using namespace FolderCommand;
  switch (id) {
    case kNewSibling: OnNewSiblingFolder(); return true;
    case kNewChild: OnNewChildFolder(); return true;
    case kCopy:
    case kCopyStandard: OnEditCopy(); return true;
    case kCut:
    case kCutStandard: OnEditCut(); return true;
    case kPaste:
    case kPasteStandard: OnEditPaste(); return true;
    case kDelete:
    case kDeleteMenu:
    case kDeleteFolder: OnEditDelete(wxGetKeyState(WXK_SHIFT)); return true;
    case kRename: OnRename(); return true;
    case kRefresh: OnRefresh(); return true;
    case kImport: OnFolderImportRecord(); return true;
    case kExport: OnExport(); return true;
    case kNewDatabase: OnNewDatabase(); return true;
    case kOpenDatabase: OnOpenDatabase(); return true;
    case kCompactDatabase: OnFileCompactDb(); return true;
    case kDatabasePassword: OnDatabasePassword(); return true;
    case kMoveFirst: MoveSelected(SiblingMove::kFirst); return true;
    case kMoveUp: MoveSelected(SiblingMove::kUp); return true;
    case kMoveDown: MoveSelected(SiblingMove::kDown); return true;
    case kMoveLast: MoveSelected(SiblingMove::kLast); return true;
    case kSortAscending: SortSiblings(true); return true;
    case kSortDescending: SortSiblings(false); return true;
    case kProperties: OnFolderProperties(); return true;
    case kRecycleClear: OnRecycleClear(); return true;
    case kRestoreCurrent: OnRestoreCurrent(); return true;
    case kRestoreAll: OnRestoreAll(); return true;
    case kPromote: OnPromoteFolder(); return true;
    case kDemote: OnDemoteFolder(); return true;
    case kAddStrategy: OnAddStrategy(); return true;
    case kEditStrategy: OnEditStrategy(); return true;
    case kDeleteStrategy: OnDeleteStrategy(); return true;
    case kRunStrategy: OnRunStrategy(); return true;
    case kAnalysis:
      if (IMainFrameServices* frame = GetMainFrameServices()) return frame->ExecuteCommand(kLiteratureAnalysisCommand);
      return false;
    case kPrint:
      // The list prints its rows.
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND, static_cast<WPARAM>(kPrint));
      return true;
    default:
      return false;
  }
}

void CLIFolderView::OnRClick(const wxPoint& point) {
  int flags = 0;
  const wxTreeItemId item = HitTest(point, flags);
  if (!item.IsOk()) return;
  SelectItem(item);
  const FolderNodeData* node = GetItemNodeData(item);
  menuStrategy_ = node && node->kind == kStrategyNode ? GetItemText(item).utf8_string() : std::string();
  const FolderMenuChoice choice = ChooseFolderMenu(Snapshot(item, -1));
  std::unique_ptr<wxMenu> menu = MakeFolderTreeMenu(choice);
  if (!menu) return;
  PopupMenu(menu.get(), point);
}

// --- rename, properties, recycle bin ----------------------------------------------

void CLIFolderView::OnRename() {
  const wxTreeItemId item = SelectedItem();
  if (FolderCommandState(FolderCommand::kRename, Snapshot(item, FolderCommand::kRename)) != CommandState::kEnabled)
    return;
  newFolderEdit_ = false;
  if (!HasFlag(wxTR_EDIT_LABELS)) ToggleWindowStyle(wxTR_EDIT_LABELS);
  EditLabel(item);
}

bool CLIFolderView::RenameItem(const wxTreeItemId& item, const std::string& name) {
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return false;
  // A refused or failed rename keeps the old caption: the caption shows
  // what the database holds.
  return CatchAtSite(
      CATCH_SITE(this),
      [&] {
        const CComPtr<ILIFolder> folder = FreshFolder(item);
        if (!folder) ThrowIfFailed(E_POINTER, "the folder is gone");
        if (node->id == kRootFolder) {
          ThrowIfFailed(CurrentDatabase()->PutName(name), IUserTable::kIID);
        } else {
          VARIANT_BOOL can = VARIANT_FALSE;
          ThrowIfFailed(folder->CanRename(&can), ILIFolder::kIID);
          if (!can) return false;
          ThrowIfFailed(folder->PutName(name), ILIFolder::kIID);
          ThrowIfFailed(node->folder->Reload(), ILIFolder::kIID);
        }
        SetItemText(item, wxString::FromUTF8(name));
        return true;
      },
      false);
}

CComPtr<ILIFolder> CLIFolderView::FreshFolder(const wxTreeItemId& item) const {
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return {};
  CComPtr<ILIFolder> folder;
  ThrowIfFailed(CurrentDatabase()->GetFolder(node->id, &folder), IUserTable::kIID);
  return folder;
}

bool CLIFolderView::FolderMayBeDeleted(const wxTreeItemId& item) const {
  const CComPtr<ILIFolder> folder = FreshFolder(item);
  if (!folder) return false;
  for (std::int32_t alert = kFirstAlertFolder; alert <= kLastAlertFolder; ++alert)
    if (IsFolderBelow(folder.Get(), alert)) return false;
  VARIANT_BOOL can = VARIANT_FALSE;
  ThrowIfFailed(folder->CanDelete(&can), ILIFolder::kIID);
  return can != VARIANT_FALSE;
}

bool CLIFolderView::CanDeleteDir() {
  return CatchAtSite(CATCH_SITE(this), [&] { return FolderMayBeDeleted(SelectedItem()); }, false);
}

void CLIFolderView::OnRecycleClear() {
  if (Ask(this, "确实要清空回收站中的内容吗？", "确认", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const bool emptied = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        CWaitBox wait(MainWindow(this), true, 0);
        wait.SetText("正在清空回收站，请稍候……");
        const CComPtr<IUserTable> database = CurrentDatabase();
        wait.Run([&] { ThrowIfFailed(database->ClearRecycleBin(), IUserTable::kIID); });
        wait.Close();
        return true;
      },
      false);
  // The engine empties the bin in one transaction: after a failure it holds
  // what it held, and so does the tree.
  if (!emptied) return;
  if (const wxTreeItemId bin = FindItemByIdFromRoot(kRecycleBinFolder); bin.IsOk()) {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(bin, cookie); child.IsOk(); child = GetNextChild(bin, cookie))
      children.push_back(child);
    for (const wxTreeItemId& child : children) RemoveNodeItem(child);
  }
  ClearUndoRecord();
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_FOLDER_REMOVED, kRecycleBinFolder, 0);
}

void CLIFolderView::OnFolderProperties() {
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !(node->IsFolder() || node->IsSpecial())) return;
  CLiFolderSheet sheet(this);
  CAttribPage& page = sheet.GetPage();
  const bool filled = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        int children = 0;
        int records = 0;
        std::string name;
        if (node->IsFolder()) {
          CComPtr<IUnknownCollection> childFolders;
          ThrowIfFailed(node->folder->GetChildFolders(&childFolders), ILIFolder::kIID);
          children = CountOf(childFolders.Get());
          CComPtr<ILIRecordCollection> own;
          ThrowIfFailed(node->folder->GetRecords("", 0, &own), ILIFolder::kIID);
          records = CountOf(own.Get());
          name = NodeCaption(*node);
          double created = 0;
          double modified = 0;
          ThrowIfFailed(node->folder->GetCreateTime(&created), ILIFolder::kIID);
          ThrowIfFailed(node->folder->GetModifyTime(&modified), ILIFolder::kIID);
          // A folder of the database's template has no times: the zero
          // date would read as 1899-12-30.
          const auto when = [](double date) {
            return date > 0 ? FormatOleDate(date, kTimeFormat).value_or("") : std::string("无");
          };
          page.m_strCreated = "创建日期：  " + when(created);
          page.m_strModified = "修改日期：  " + when(modified);
          ThrowIfFailed(node->folder->GetRemark(&page.m_strRemark), ILIFolder::kIID);
        } else {
          CComPtr<IUnknownCollection> childNodes;
          ThrowIfFailed(node->special->GetChildren(&childNodes), ILISpecialFolder::kIID);
          children = CountOf(childNodes.Get());
          CComPtr<ILIRecordCollection> own;
          ThrowIfFailed(node->special->GetRecords(&own), ILISpecialFolder::kIID);
          records = CountOf(own.Get());
          ThrowIfFailed(node->special->GetName(&name), ILISpecialFolder::kIID);
          // A virtual node has no times of its own.
          page.m_strCreated = "创建日期：  ";
          page.m_strModified = "修改日期：  ";
        }
        page.m_strName = "目录名称：  " + name;
        page.m_strFolders = "目录数目：  " + std::to_string(children);
        page.m_strRecords = "题录数目：  " + std::to_string(records);
        const std::vector<wxTreeItemId> roots = RootLevelItems();
        page.m_bRoot = !roots.empty() && roots.front() == item;
        if (page.m_bRoot) page.m_strTarget = GetSysManager()->GetDatabaseFileName();
        return true;
      },
      false);
  if (!filled || sheet.ShowModal() != wxID_OK || !node->IsFolder()) return;
  CatchAtSite(CATCH_SITE(this), [&] { ThrowIfFailed(node->folder->PutRemark(page.m_strRemark), ILIFolder::kIID); });
}

// --- import and export -----------------------------------------------------------

void CLIFolderView::OnFolderImportRecord() {
  CUseHabit::Instance().RecordUse("MORE_IMPORT");
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || !node->IsFolder()) return;
  CComPtr<IUserTable> database;
  CComPtr<IPluginTask> task;
  const bool created = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        ThrowIfFailed(node->folder->GetDatabase(&database), ILIFolder::kIID);
        ThrowIfFailed(ImportManage()->CreateTask(Variant(), database.Get(), &task), IImportManage::kIID);
        if (!task) ThrowIfFailed(E_POINTER, "no import task");
        ThrowIfFailed(task->SetMode(1), IPluginTask::kIID);
        ThrowIfFailed(task->SetTargetFolder(node->folder.Get()), IPluginTask::kIID);
        return true;
      },
      false);
  if (!created) return;
  const ImportRun run = RunImportTask(task.Get(), this, MainWindow(this));
  if (run.imported > 0) ShowImportedRecords(item, database.Get());
  TellImport(run, this);
}

void CLIFolderView::ShowImportedRecords(const wxTreeItemId& item, IUserTable* database) {
  // The folder's node again (its subfolders and the new-record counts), then
  // its records.
  CatchAtSite(CATCH_SITE(this), [&] { RefreshFolderItem(item); });
  SelectItem(item);
  ShowLastImportIn(item, database);
}

void CLIFolderView::ShowLastImportIn(const wxTreeItemId& item, IUserTable* database) {
  // The engine keeps the ids of what it just stored as "LastImportIDs".
  std::string stored;
  if (database) database->GetNamedValue("LastImportIDs", &stored);
  const std::vector<std::int32_t> ids = FolIO::ParseIdList(stored);
  if (CLIReportWnd* list = CLIReportWnd::GetRegistered(); list && !ids.empty()) list->SelectWhenLoaded(ids);
  ShowNodeRecords(item, ids.empty() ? 0 : ids.front(), true);
}

void CLIFolderView::OnRecordsImported(std::int32_t folderId) {
  // The user stays where he is: only a node whose list takes the new records
  // in is shown again. Read before the folder's node is built again, which
  // may take the shown item with it.
  const FolderNodeData* shown = GetItemNodeData(shownItem_);
  const std::int32_t shownId = shown ? shown->id : 0;
  const wxTreeItemId root = FindRootFolderItem();
  const wxTreeItemId item = folderId != 0 && root.IsOk() ? FindItemById(folderId, root) : wxTreeItemId();
  // A record's own folder path stores it in a subfolder of the folder
  // named, made on the way or there already.
  bool belowNamed = false;
  if (item.IsOk() && shown && shown->IsFolder())
    for (wxTreeItemId at = GetItemParent(shownItem_); at.IsOk() && !belowNamed; at = GetItemParent(at))
      belowNamed = at == item;
  const bool listsThem = shown && (belowNamed || ListsRecordsImportedInto(*shown, folderId));
  if (item.IsOk()) {
    CatchAtSite(CATCH_SITE(this), [&] { RefreshFolderItem(item); });
  } else {
    RefreshNewCounts();
    Refresh();
  }
  if (!listsThem) return;
  if (!shownItem_.IsOk() && root.IsOk()) {
    shownItem_ = FindItemById(shownId, root);
    SelectShownItemQuietly();
  }
  if (shownItem_.IsOk()) ShowLastImportIn(shownItem_, CurrentDatabase().Get());
}

void CLIFolderView::OnExport() {
  CUseHabit::Instance().RecordUse("EXPORT");
  // The record editor may keep a changed record; without an editor nothing
  // is in the way of the export.
  if (const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView))
    if (!SendMessage(editor, WM_CAN_LEAVE_RECORD, 0, 0)) return;
  OnMsgExport(WindowNumbers::LIFolderView);
}

LRESULT CLIFolderView::OnMsgExport(WPARAM from) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IExportManage> manage = GetSysManager()->m_pExportManage;
    if (!manage) ThrowIfFailed(E_POINTER, "no export manager");
    const FolderNodeData* node = GetSelectedNodeData();
    const ExportKinds kinds = ChooseExportKinds(node && node->kind == kStrategyNode, static_cast<int>(from));
    RecordsetProvider provider;
    provider.m_nExportType = kinds.exportType;
    provider.m_nSourceKind = kinds.sourceKind;
    // The file is written on a worker behind the wait box: a large library
    // takes its time, and the window keeps drawing meanwhile.
    const HRESULT exported = manage->ExportWith(&provider, CurrentDatabase().Get(),
                                                ExportWaitBox(MainWindow(this)));
    // 取消 in the wait box before the file was whole: nothing saved, and
    // the user is told so.
    if (exported == E_ABORT) {
      ShowMessageBox("", kExportCancelledText, "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
      return;
    }
    ThrowIfFailed(exported, IExportManage::kIID);
    if (exported == S_OK)
      ShowMessageBox("", ExportDoneText(manage.Get()), "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  });
  return 0;
}

LRESULT CLIFolderView::OnImportDropDoc(const std::string* files) {
  if (!files || files->empty()) return 0;
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node) return 0;
  // Held apart from the node: each import's notice may build the tree's
  // nodes again.
  const CComPtr<ILIFolder> target = IsImportTargetFolder(Snapshot(item, -1)) ? node->folder : nullptr;
  // The engine's task reads one file: each dropped file gets a task of its
  // own. A name that is no regular file (any more) is left out and named.
  std::vector<std::string> paths;
  std::string refused;
  std::size_t start = 0;
  while (start < files->size()) {
    std::size_t end = files->find("\r\n", start);
    if (end == std::string::npos) end = files->size();
    const std::string path = files->substr(start, end - start);
    start = end + 2;
    if (path.empty()) continue;
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(path), error))
      paths.push_back(path);
    else
      refused += (refused.empty() ? "" : "\n") + path;
  }
  LRESULT ran = 0;
  // The user's 取消 in a file's wait box ends the files still to come too.
  bool cancelled = false;
  for (auto path = paths.begin(); path != paths.end() && !cancelled; ++path)
    ran |= CatchAtSite(
        CATCH_SITE(this),
        [&]() -> LRESULT {
          CComPtr<IPluginTask> task;
          ThrowIfFailed(ImportManage()->CreateTask(Variant(std::string(kDroppedFilesFilter)), CurrentDatabase().Get(),
                                                   &task),
                        IImportManage::kIID);
          if (!task) ThrowIfFailed(E_POINTER, "no import task");
          ThrowIfFailed(task->PutValue("__FS_FileName", Variant(*path)), IPluginTask::kIID);
          ThrowIfFailed(task->SetMode(1), IPluginTask::kIID);
          if (target) ThrowIfFailed(task->SetTargetFolder(target.Get()), IPluginTask::kIID);
          const HRESULT ran = task->RunWithWindowWith(-1, Platform::MessageWindow::FromWindow(this), 0,
                                                      ImportWaitBox(MainWindow(this)));
          NotifyRecordsImported(task.Get());
          cancelled = ran == E_ABORT;
          if (cancelled) return 0;
          ThrowIfFailed(ran, IPluginTask::kIID);
          return 1;
        },
        LRESULT{0});
  if (!refused.empty())
    CatchAtSite(CATCH_SITE(this), [&] { throw CComError(E_INVALIDARG, "这些文件不存在或不是普通文件，没有导入：\n" + refused); });
  return ran;
}

// --- strategies -------------------------------------------------------------------------

void CLIFolderView::FillStrategyNodes() {
  const wxTreeItemId group = FindItemByIdFromRoot(kStrategyGroupNode);
  if (!group.IsOk()) return;
  // The last-search nodes share the group with the strategies: only the
  // strategies' items go.
  std::vector<wxTreeItemId> strategies;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(group, cookie); child.IsOk(); child = GetNextChild(group, cookie))
    if (const FolderNodeData* node = GetItemNodeData(child); node && node->kind == kStrategyNode)
      strategies.push_back(child);
  for (const wxTreeItemId& item : strategies) {
    if (shownItem_ == item) shownItem_.Unset();
    delete GetItemData(item);
    SetItemData(item, nullptr);
    Delete(item);
  }
  nodes_.RemoveStrategies();
  Connection(CurrentDatabase().Get())
      .ForEach("SELECT Content2 FROM Sysinfo WHERE Content1=? ORDER BY Content2", {Variant(kStrategyMarker)},
               [&](int, const char* const* values, const int*) {
                 auto made = std::make_unique<FolderNodeData>();
                 made->kind = kStrategyNode;
                 made->parentId = kStrategyGroupNode;
                 FolderNodeData* node = nodes_.Add(std::move(made));
                 const wxTreeItemId item = AppendItem(group, wxString::FromUTF8(values[0] ? values[0] : ""),
                                                      kImageStrategy, kImageStrategy, new NodeItem(node));
                 node->item = item.GetID();
                 return 1;
               });
}

void CLIFolderView::OnAddStrategy() {
  MarkTipClicked("CustomLocalSearch");
  // The dialog saves the strategy and has node 55 listed again.
  std::string name;
  if (const auto& edit = GetLibraryToolHooks().editStrategy) edit(this, name);
}

void CLIFolderView::OnEditStrategy() {
  const wxTreeItemId item = FindStrategyItem(menuStrategy_);
  if (!item.IsOk()) return;
  const auto& edit = GetLibraryToolHooks().editStrategy;
  if (!edit) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    std::string name = menuStrategy_;
    if (!edit(this, name)) return;
    SetItemText(item, wxString::FromUTF8(name));
    menuStrategy_ = name;
  });
}

void CLIFolderView::OnRunStrategy() {
  if (const wxTreeItemId item = FindStrategyItem(menuStrategy_); item.IsOk()) RunStrategyItem(item, "");
}

LRESULT CLIFolderView::OnMsgRunStrategy(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0) return 0;
  const FolderNodeData* node = GetItemNodeData(shownItem_);
  if (!node || node->kind != kStrategyNode) return 0;
  const auto* filter = reinterpret_cast<const std::string*>(lParam);
  RunStrategyItem(shownItem_, filter ? *filter : std::string());
  return 0;
}

wxTreeItemId CLIFolderView::FindStrategyItem(const std::string& name) const {
  const wxTreeItemId group = name.empty() ? wxTreeItemId() : FindItemByIdFromRoot(kStrategyGroupNode);
  if (!group.IsOk()) return {};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(group, cookie); child.IsOk(); child = GetNextChild(group, cookie))
    if (const FolderNodeData* node = GetItemNodeData(child);
        node && node->kind == kStrategyNode && GetItemText(child).utf8_string() == name)
      return child;
  return {};
}

void CLIFolderView::RunStrategyItem(const wxTreeItemId& item, const std::string& filter) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::string name = GetItemText(item).utf8_string();
    const CComPtr<IUserTable> database = CurrentDatabase();
    if (!database) return;
    if (!strategyRunner_) {
      const auto& make = GetLibraryToolHooks().makeStrategyRunner;
      if (!make) return;
      strategyRunner_ = make(this, database.Get());
    }
    shownItem_ = item;
    strategyRunner_->Run(name, filter);
  });
}

void CLIFolderView::OnDeleteStrategy() {
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  if (!node || node->kind != kStrategyNode) return;
  if (Ask(this, "确实要删除此检索策略吗？", "提醒", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const std::string name = GetItemText(item).utf8_string();
  try {
    // The name is bound, not written into the statement: a name with an
    // apostrophe deletes its own row and nothing else.
    Connection(CurrentDatabase().Get())
        .Execute("DELETE FROM Sysinfo WHERE Content1=? AND Content2=?", {Variant(kStrategyMarker), Variant(name)});
  } catch (const std::exception&) {
    Ask(this, "对不起，删除失败！", "失败", MB_OK | MB_ICONWARNING);
    return;
  }
  if (shownItem_ == item) shownItem_.Unset();
  delete GetItemData(item);
  SetItemData(item, nullptr);
  Delete(item);
}

// --- order among siblings ---------------------------------------------------------------

void CLIFolderView::WriteSiblingOrders(ILIFolder* parent,
                                       const std::function<SiblingOrders(const SiblingOrders&)>& change) {
  const std::vector<CComPtr<ILIFolder>> children = ChildFolders(parent);
  SiblingOrders orders;
  for (const auto& child : children) orders.push_back(OrderOf(child.Get()));
  const SiblingOrders changed = change(orders);
  // All orders or none: a half-written order would show two folders at one
  // place.
  CComPtr<IUserTable> database;
  ThrowIfFailed(parent->GetDatabase(&database), ILIFolder::kIID);
  const SqlConnection db = Connection(database.Get());
  SqlTransaction transaction(db);
  for (std::size_t i = 0; i < children.size(); ++i)
    if (changed[i] != orders[i]) ThrowIfFailed(children[i]->PutOrder(changed[i]), ILIFolder::kIID);
  transaction.Commit();
}

void CLIFolderView::MoveSelected(SiblingMove move) {
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  const wxTreeItemId parent = item.IsOk() ? GetItemParent(item) : wxTreeItemId();
  const FolderNodeData* parentNode = GetItemNodeData(parent);
  if (!node || !node->IsFolder() || !parentNode || !parentNode->IsFolder()) return;
  const std::int32_t id = node->id;
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<CComPtr<ILIFolder>> children = ChildFolders(parentNode->folder.Get());
    std::size_t selected = children.size();
    for (std::size_t i = 0; i < children.size(); ++i) {
      std::int32_t childId = 0;
      ThrowIfFailed(children[i]->GetId(&childId), ILIFolder::kIID);
      if (childId == id) selected = i;
    }
    WriteSiblingOrders(parentNode->folder.Get(),
                       [&](const SiblingOrders& orders) { return MoveSiblingOrders(move, orders, selected); });
    RefreshFolderItem(parent);
    if (const wxTreeItemId moved = FindChildItemByFolderId(parent, id); moved.IsOk()) SelectItem(moved);
  });
}

void CLIFolderView::SortSiblings(bool ascending) {
  const wxTreeItemId item = SelectedItem();
  const FolderNodeData* node = GetItemNodeData(item);
  const wxTreeItemId parent = item.IsOk() ? GetItemParent(item) : wxTreeItemId();
  const FolderNodeData* parentNode = GetItemNodeData(parent);
  if (!node || !parentNode || !parentNode->IsFolder()) return;
  const std::int32_t id = node->id;
  CatchAtSite(CATCH_SITE(this), [&] {
    std::vector<std::string> names;
    for (const auto& child : ChildFolders(parentNode->folder.Get())) names.push_back(NameOf(child.Get()));
    WriteSiblingOrders(parentNode->folder.Get(),
                       [&](const SiblingOrders&) { return SortSiblingOrders(names, ascending); });
    RefreshFolderItem(parent);
    if (const wxTreeItemId sorted = FindChildItemByFolderId(parent, id); sorted.IsOk()) SelectItem(sorted);
  });
}

// --- the database commands ------------------------------------------------------------

void CLIFolderView::OnNewDatabase() {
  if (IMainFrameServices* frame = GetMainFrameServices()) frame->NewDatabase();
  CUseHabit::Instance().RecordUse("CREATE_DATABASE");
}

void CLIFolderView::OnOpenDatabase() {
  wxFileDialog dialog(this, wxString::FromUTF8("打开数据库"), wxString(), "*.fvd",
                      wxString::FromUTF8("数据库文件(*.fvd;*.FVD)|*.fvd;*.FVD"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() == wxID_OK) {
    OpenDatabaseFile(dialog.GetPath().utf8_string());
    CUseHabit::Instance().RecordUse("OPEN_DATABASE");
  }
  MarkTipClicked("OpenDB");
}

void CLIFolderView::OpenDatabaseFile(const std::string& path) {
  // The opener reports a file that is not a database itself and leaves the
  // current one open; the tree rebuilds itself when another one opens.
  if (IMainFrameServices* frame = GetMainFrameServices()) frame->OpenDatabaseFile(path);
}

void CLIFolderView::SetCompactHook(std::function<void()> hook) { CompactHook() = std::move(hook); }

void CLIFolderView::OnFileCompactDb() {
  CWaitBox wait(MainWindow(this), true, 1000);
  wait.SetText("正在压缩数据库，请稍候……");
  const bool compacted = CatchAtSite(
      CATCH_SITE(this),
      [&] {
        const SqlConnection db = Connection(CurrentDatabase().Get());
        // The compaction holds the connection to its end: the wait runs no
        // idle pass meanwhile (the command states, the tools' states read
        // from the database), which would stop the window under it, and the
        // box would never come. A failure ends the wait before it is told.
        wait.Run([&] {
          if (const auto& hook = CompactHook()) hook();
          db.Execute("VACUUM");
          // The compacted copy went through the write-ahead log: put it
          // into the database file and give the log's room back, or the
          // compaction leaves twice the database on disk.
          if (db.Scalar("PRAGMA wal_checkpoint(TRUNCATE)") == "1")
            throw CComError(E_FAIL, "数据库正在被其他操作读取，压缩后的数据没有全部写回数据库文件，请稍后再压缩");
        });
        return true;
      },
      false);
  wait.Close();
  if (compacted) Ask(this, "压缩数据库完成！", kCaptionMessage, MB_OK);
}

std::string CLIFolderView::PasswordCommandCaption() const {
  const CComPtr<IUserTable> database = CurrentDatabase();
  if (!database) return kSetPasswordCaption;
  std::string stored;
  ThrowIfFailed(database->GetNamedValue(kPasswordKey, &stored), IUserTable::kIID);
  return stored.empty() ? kSetPasswordCaption : kChangePasswordCaption;
}

void CLIFolderView::OnDatabasePassword() {
  const CComPtr<IUserTable> database = CurrentDatabase();
  if (!database) return;
  std::string stored;
  if (!CatchAtSite(
          CATCH_SITE(this),
          [&] {
            ThrowIfFailed(database->GetNamedValue(kPasswordKey, &stored), IUserTable::kIID);
            return true;
          },
          false))
    return;
  if (stored.empty()) {
    CSetDBPasswordDlg dialog(MainWindow(this));
    if (dialog.ShowModal() == wxID_OK) Ask(this, "成功设置密码！", kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  } else {
    CModifyDBPasswordDlg dialog(MainWindow(this));
    if (dialog.ShowModal() == wxID_OK) Ask(this, "成功修改密码！", kCaptionMessage, MB_OK | MB_ICONINFORMATION);
  }
}

void CLIFolderView::OnItemExpanded(wxTreeEvent& event) {
  event.Skip();
  FolderNodeData* node = GetItemNodeData(event.GetItem());
  if (!node) return;
  const bool expanded = event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED;
  node->expanded = expanded ? 1 : 0;
  if (expanded && GetItemText(event.GetItem()).utf8_string() == "自定义本地检索") MarkTipClicked("CustomLocalSearch");
}
