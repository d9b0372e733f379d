#include "Folivex/onlinesearch/autoupdate/AutoUpdateTasks.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/autoupdate/AtUpdHistoryList.h"
#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"
#include "Folivex/onlinesearch/autoupdate/TaskNamePathDlg.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"
#include "Platform/FileNames.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "SRC/CatchSite.h"

using namespace AutoUpdateTables;

namespace {

constexpr const char* kNameValue = "__UP_UpdateName__";
constexpr const char* kIdValue = "__UP_UpdateID__";
constexpr std::int32_t kUpdateTaskMode = 2;
constexpr std::int32_t kNewTaskFolder = 2;
constexpr int kOnlineNode = 2;
// The toolkit's menu ids stay below 0x7FFF: the popup's entries carry the
// commands less this.
constexpr int kMenuIdOffset = 30000;
constexpr const char* kGoneText = "更新任务已经不存在！";
// The server's state at the end of every run, stopped and failed included.
constexpr std::int32_t kRunEndedState = 3;

CAutoUpdateTasks::AutoStartWriter& AutoStartWriterSlot() {
  static CAutoUpdateTasks::AutoStartWriter writer;
  return writer;
}

void ShowError(wxWindow* owner, const std::string& text) {
  ShowMessageBox("", text, "", owner, kCaptionError, MB_OK | MB_ICONERROR);
}

CComPtr<ISqlDatabase> SqlOf(IUserTable* database) {
  if (!database) ThrowIfFailed(E_POINTER, IUserTable::kIID);
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  CComPtr<ISqlDatabase> sql;
  const HRESULT hr = connection ? connection->QueryInterface(&sql) : E_POINTER;
  if (FAILED(hr) && hr != E_NOINTERFACE) ThrowIfFailed(hr, ISqlDatabase::kIID);
  if (!sql) ThrowIfFailed(E_POINTER, ISqlDatabase::kIID);
  return sql;
}

std::string TextValue(IPluginTask* task, const char* name) {
  Variant value;
  ThrowIfFailed(task->GetValue(name, &value));
  return value.Type() == VT_BSTR ? value.StringValue() : std::string();
}

CComPtr<IUpdateDB> ServedDatabase(IUpdateManager* server, const std::string& fileName) {
  CComPtr<IUpdateDB> served;
  ThrowIfFailed(server->FindDB(fileName, &served));
  if (!served) ThrowIfFailed(server->AddDB(fileName, &served));
  if (!served) ThrowIfFailed(E_POINTER, IUpdateDB::kIID);
  return served;
}

// The server object obtained before, without starting the server.
CComPtr<IUpdateManager> RunningServer() {
  return CComQIPtr<IUpdateManager>(GetSysManager()->GetUpdateManager(false));
}

std::int32_t TaskRunStateOf(IUpdateTask* task) {
  TaskRunState state = emTRSStopped;
  ThrowIfFailed(task->get_RunState(&state));
  return state;
}

}  // namespace

// The tree's listener on the update server's events, which the server's
// proxy hands to this thread.
class CAutoUpdateTasks::Sink final : public CComObjectRoot<IUpdateManagerEvents> {
 public:
  explicit Sink(CAutoUpdateTasks* tasks) : tasks_(tasks) {}
  void Forget() { tasks_ = nullptr; }
  HRESULT OnAddDB(const std::string&, IUpdateDB*) override { return S_OK; }
  HRESULT OnRemoveDB(IUpdateDB*) override { return S_OK; }
  HRESULT TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count) override {
    if (tasks_) tasks_->OnTaskFinish(database, task, count);
    return S_OK;
  }
  HRESULT TaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state) override {
    if (tasks_) tasks_->OnTaskChangeState(database, task, state);
    return S_OK;
  }
  HRESULT OnUpdateStart() override { return S_OK; }
  HRESULT OnUpdateStop() override { return S_OK; }
  HRESULT OnError(const std::string& text) override {
    if (tasks_) tasks_->OnRunError(text);
    return S_OK;
  }

 private:
  CAutoUpdateTasks* tasks_;
};

void CAutoUpdateTasks::SetAutoStartWriter(AutoStartWriter writer) { AutoStartWriterSlot() = std::move(writer); }

CAutoUpdateTasks* CAutoUpdateTasks::Attach(CLISearchFolderView* tree) {
  auto* tasks = new CAutoUpdateTasks(tree);
  tree->SetClientObject(tasks);
  return tasks;
}

CAutoUpdateTasks* CAutoUpdateTasks::Of(CLISearchFolderView* tree) {
  return tree ? dynamic_cast<CAutoUpdateTasks*>(tree->GetClientObject()) : nullptr;
}

CAutoUpdateTasks::CAutoUpdateTasks(CLISearchFolderView* tree) : tree_(tree), sink_(MakeComObject<Sink>(this)) {
  CLISearchFolderView::AutoUpdateHooks hooks;
  hooks.selected = [this](const wxTreeItemId& item, int) { OnSelected(item); };
  hooks.rightClick = [this](const wxTreeItemId& item, const wxPoint& at) { ShowContextMenu(item, at); };
  hooks.expanding = [this](const wxTreeItemId& item) { OnTvnItemexpanding(item); };
  hooks.databaseOpened = [this](IUserTable* database) { OnDatabaseOpened(database); };
  // A store the server refuses or does not answer is told in the tree's
  // window, as the other task commands tell theirs.
  hooks.doFinish = [this](std::int32_t code, IUnknown* task) {
    try {
      OnDoFinish(code, task);
    } catch (const CComError& error) {
      ReportCaughtFailure(CATCH_SITE_LOG_ONLY(), FormatComErrorText(error), kComErrorClause);
      ShowError(tree_, "保存自动更新任务失败！" + error.Text());
    }
  };
  hooks.command = [this](int command) { return OnCommand(command); };
  hooks.commandState = [this](int command) { return OnCommandState(command); };
  tree_->SetAutoUpdateHooks(std::move(hooks));
  tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
    CatchAtSite(CATCH_SITE(tree_), [&] { OnNMDBclk(); });
  });
  tree_->Bind(
      wxEVT_MENU, [this](wxCommandEvent& event) { OnCommand(event.GetId() + kMenuIdOffset); },
      kDeleteAllTasks - kMenuIdOffset, kNewTask - kMenuIdOffset);
  tree_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == tree_) OnTreeDestroy();
  });
}

CAutoUpdateTasks::~CAutoUpdateTasks() { sink_->Forget(); }

void CAutoUpdateTasks::OnTreeDestroy() {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (cookie_ && GetSysManager()->IsUpdateServerRunning()) {
      IUnknown* server = GetSysManager()->GetUpdateManager(false);
      if (server && server == advised_.Get())
        if (const CComQIPtr<IUpdateManagerEventSource> events(server); events) events->Unadvise(cookie_);
    }
  });
  cookie_ = 0;
  advised_ = nullptr;
  tree_->SetAutoUpdateHooks({});
}

CLISearchMainWnd* CAutoUpdateTasks::SearchWindow() const { return tree_->GetSearchWindow(); }

std::pair<int, std::int32_t> CAutoUpdateTasks::EntryOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return {0, 0};
  const auto& nodes = tree_->GetTaskNodeMap();
  const auto found = nodes.find(item.GetID());
  return found == nodes.end() ? std::pair<int, std::int32_t>{0, 0}
                              : std::pair<int, std::int32_t>{found->second.code, found->second.taskId};
}

void CAutoUpdateTasks::RemoveTaskNode(const wxTreeItemId& item) {
  // Only task nodes go: the fixed nodes stay whatever a stale id says.
  if (!item.IsOk() || !IsTaskCode(EntryOf(item).first)) return;
  tree_->GetTaskNodeMap().erase(item.GetID());
  tree_->Delete(item);
}

CAtUpdHistoryList* CAutoUpdateTasks::HistoryList(int site) const {
  CLISearchMainWnd* window = SearchWindow();
  CLISearchTabsView* page = window ? window->GetUpdatePage(site) : nullptr;
  if (!page) return nullptr;
  for (int index = 0; index < page->GetTabCount(); ++index)
    if (auto* view = dynamic_cast<CAtUpdHistoryListView*>(page->GetView(index))) return view->GetList();
  return nullptr;
}

// --- the server ------------------------------------------------------------

CComPtr<IUpdateManager> CAutoUpdateTasks::GetUpdateManager(std::string* failure) {
  IUnknown* server = GetSysManager()->GetUpdateManager(false);
  if (!server) {
    cookie_ = 0;
    advised_ = nullptr;
    server = GetSysManager()->GetUpdateManager(true, failure);
    if (!server) return nullptr;
  }
  // Also a server another part of the program started first gets the sink.
  if (server != advised_.Get()) {
    cookie_ = 0;
    advised_ = nullptr;
    if (const CComQIPtr<IUpdateManagerEventSource> events(server); events) {
      DWORD cookie = 0;
      if (SUCCEEDED(events->Advise(sink_.Get(), &cookie))) {
        cookie_ = cookie;
        advised_ = server;
      }
    }
  }
  return CComQIPtr<IUpdateManager>(server);
}

bool CAutoUpdateTasks::IsCurrentDatabase(IUpdateDB* database) {
  if (!database) ThrowIfFailed(E_POINTER, IUpdateDB::kIID);
  // Told by the file's name alone: the served database's object would open
  // the file in this process, on the window thread, for every event.
  std::string servedFile;
  ThrowIfFailed(database->get_FileName(&servedFile));
  return Platform::SameFileName(servedFile, GetSysManager()->GetDatabaseFileName());
}

void CAutoUpdateTasks::LoadTasks(IUserTable* database) {
  tree_->SelectItem(tree_->FindItemByData(kOnlineNode));
  auto& nodes = tree_->GetTaskNodeMap();
  for (int branch : {kPubMedBranch, kCnkiBranch, kWanfangBranch})
    if (const wxTreeItemId item = tree_->FindItemByData(branch); item.IsOk()) tree_->DeleteChildren(item);
  std::erase_if(nodes, [](const auto& entry) {
    const int code = entry.second.code;
    return code != kAutoUpdateRoot && !IsBranchCode(code);
  });
  // Task nodes a store put at the top level (of another plug-in's type) go too.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree_->GetFirstChild(tree_->GetRootItem(), cookie); child.IsOk();) {
    const wxTreeItemId next = tree_->GetNextSibling(child);
    if (IsTaskCode(tree_->CodeOf(child))) tree_->Delete(child);
    child = next;
  }
  const CComPtr<IUpdateManager> server = GetUpdateManager();
  if (!server) return;
  const CComPtr<ISqlDatabase> sql = SqlOf(database);
  std::string fileName;
  ThrowIfFailed(sql->GetFileName(&fileName), ISqlDatabase::kIID);
  CComPtr<IUpdateDB> served;
  ThrowIfFailed(server->FindDB(fileName, &served));
  if (!served) {
    std::string count;
    ThrowIfFailed(sql->ExecuteScalar("SELECT COUNT(*) FROM AutoUpdate", &count), ISqlDatabase::kIID);
    if (std::strtol(count.c_str(), nullptr, 10) == 0) return;
    ThrowIfFailed(server->AddDB(fileName, &served));
    if (!served) return;
  }
  CComPtr<IUpdateTaskCollection> tasks;
  ThrowIfFailed(served->get_UpdateTasks(&tasks));
  std::int32_t count = 0;
  if (tasks) ThrowIfFailed(tasks->get_Count(&count));
  for (std::int32_t at = 0; at < count; ++at) {
    CComPtr<IUpdateTask> task;
    ThrowIfFailed(tasks->get_Item(at, &task));
    if (!task) continue;
    std::string title, type;
    std::int32_t id = 0;
    ThrowIfFailed(task->get_Title(&title));
    const std::int32_t state = TaskRunStateOf(task.Get());
    ThrowIfFailed(task->get_ID(&id));
    ThrowIfFailed(task->get_Type(&type));
    const int code = TaskCodeOfType(type);
    if (!code) continue;
    const wxTreeItemId item = tree_->AppendCodedItem(tree_->FindItemByData(BranchOfTaskCode(code)),
                                                     wxString::FromUTF8(title), TaskImageOfRunState(state), code);
    nodes[item.GetID()] = {code, id};
  }
}

wxTreeItemId CAutoUpdateTasks::FindTaskItem(std::int32_t id) const {
  for (const auto& [item, entry] : tree_->GetTaskNodeMap())
    if (entry.taskId == id) return wxTreeItemId(item);
  return {};
}

void CAutoUpdateTasks::DeleteTaskItem(const wxTreeItemId& item) {
  const CComPtr<IUpdateManager> server = RunningServer();
  if (!server) return;
  const auto [code, id] = EntryOf(item);
  ThrowIfFailed(server->RemoveTask(GetSysManager()->GetDatabaseFileName(), static_cast<std::uint32_t>(id)));
  RemoveTaskNode(item);
}

void CAutoUpdateTasks::StartStopTask(const wxTreeItemId& item, bool start) {
  const auto [code, id] = EntryOf(item);
  if (!IsTaskCode(code)) return;
  const CComPtr<IUpdateManager> server = RunningServer();
  if (!server) return;
  CComPtr<IUpdateTask> task;
  ThrowIfFailed(server->FindTask(GetSysManager()->GetDatabaseFileName(), static_cast<std::uint32_t>(id), &task));
  if (!task) ThrowIfFailed(E_POINTER, IUpdateTask::kIID);
  const bool stopped = TaskRunStateOf(task.Get()) == emTRSStopped;
  if (start && stopped) {
    ThrowIfFailed(task->Start());
    if (std::find(userRuns_.begin(), userRuns_.end(), id) == userRuns_.end()) userRuns_.push_back(id);
  }
  if (!start && !stopped) ThrowIfFailed(task->Stop());
}

bool CAutoUpdateTasks::HoldsTask(const wxTreeItemId& item) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree_->GetFirstChild(item, cookie); child.IsOk(); child = tree_->GetNextChild(item, cookie))
    if (IsTaskCode(EntryOf(child).first) || HoldsTask(child)) return true;
  return false;
}

void CAutoUpdateTasks::StartStopTaskTree(const wxTreeItemId& first, bool start) {
  for (wxTreeItemId item = first; item.IsOk(); item = tree_->GetNextSibling(item)) {
    StartStopTask(item, start);
    wxTreeItemIdValue cookie;
    if (tree_->ItemHasChildren(item)) StartStopTaskTree(tree_->GetFirstChild(item, cookie), start);
  }
}

// --- the server's events ---------------------------------------------------------

void CAutoUpdateTasks::OnTaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t) {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (!IsCurrentDatabase(database)) return;
    if (!task) ThrowIfFailed(E_POINTER, IUpdateTask::kIID);
    std::int32_t id = 0;
    ThrowIfFailed(task->get_ID(&id));
    const wxTreeItemId item = FindTaskItem(id);
    if (!item.IsOk()) return;
    tree_->SetItemImage(item, kIdleImage, wxTreeItemIcon_Normal);
    tree_->SetItemImage(item, kIdleImage, wxTreeItemIcon_Selected);
    if (id != currentTaskId_) return;
    if (CAtUpdHistoryList* history = HistoryList(SiteOfTaskCode(EntryOf(item).first)))
      SendMessage(Platform::MessageWindow::FromWindow(history), WM_LOAD_UPDATE_HISTORY, static_cast<WPARAM>(id), 0);
  });
}

void CAutoUpdateTasks::OnTaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state) {
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    if (!IsCurrentDatabase(database)) return;
    if (!task) ThrowIfFailed(E_POINTER, IUpdateTask::kIID);
    std::int32_t id = 0;
    ThrowIfFailed(task->get_ID(&id));
    if (state == kRunEndedState) std::erase(userRuns_, id);
    const wxTreeItemId item = FindTaskItem(id);
    if (!item.IsOk()) return;
    const int image = TaskImageOfChangeState(state, tree_->GetItemImage(item));
    tree_->SetItemImage(item, image, wxTreeItemIcon_Normal);
    tree_->SetItemImage(item, image, wxTreeItemIcon_Selected);
  });
}

void CAutoUpdateTasks::OnRunError(const std::string& text) {
  TRACE_LOG(TraceLevel::Warning, "自动更新任务运行失败：%s", text.c_str());
  // A scheduled run's failure goes to the log only: boxes would come at
  // any time, for every pass the cause lasts.
  if (userRuns_.empty()) return;
  std::string name;
  if (userRuns_.size() == 1)
    if (const wxTreeItemId item = FindTaskItem(userRuns_.front()); item.IsOk())
      name = "“" + tree_->GetItemText(item).utf8_string() + "”";
  const std::string cause = ExceptionBoxText(text);
  const std::string shown = "自动更新任务" + name + "运行失败" + (cause.empty() ? "。" : "：" + cause);
  wxWeakRef<wxWindow> owner(tree_);
  // Not inside the server's event: the box waits for the user.
  wxTheApp->CallAfter([owner, shown] {
    if (owner) ShowError(owner.get(), shown);
  });
}

// --- commands ------------------------------------------------------------

void CAutoUpdateTasks::OnTaskUpdate() {
  const wxTreeItemId item = tree_->GetSelection();
  if (!item.IsOk()) return;
  StartStopTask(item, true);
  wxTreeItemIdValue cookie;
  if (tree_->ItemHasChildren(item)) StartStopTaskTree(tree_->GetFirstChild(item, cookie), true);
}

void CAutoUpdateTasks::OnTaskStopUpdate() {
  const wxTreeItemId item = tree_->GetSelection();
  if (!item.IsOk()) return;
  StartStopTask(item, false);
  wxTreeItemIdValue cookie;
  if (tree_->ItemHasChildren(item)) StartStopTaskTree(tree_->GetFirstChild(item, cookie), false);
}

void CAutoUpdateTasks::OnTaskDelete() {
  if (ShowMessageBox("", "是否删除所选的自动更新任务？", "", tree_, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  const wxTreeItemId item = tree_->GetSelection();
  if (!IsTaskCode(EntryOf(item).first)) return;
  if (std::string failure; !GetUpdateManager(&failure)) {
    ShowError(tree_, failure);
    return;
  }
  DeleteTaskItem(item);
}

void CAutoUpdateTasks::OnAllTaskDelete() {
  const wxTreeItemId selected = tree_->GetSelection();
  if (!selected.IsOk()) return;
  if (ShowMessageBox("", "是否删除所选目录下的全部自动更新任务？", "", tree_, kCaptionQuestion,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (std::string failure; !GetUpdateManager(&failure)) {
    ShowError(tree_, failure);
    return;
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree_->GetFirstChild(selected, cookie); child.IsOk();) {
    const wxTreeItemId next = tree_->GetNextSibling(child);
    if (IsTaskCode(tree_->CodeOf(child))) DeleteTaskItem(child);
    child = next;
  }
}

void CAutoUpdateTasks::AddAutoStartEntry() {
  const AutoStartWriter& writer = AutoStartWriterSlot();
  const std::string error = writer ? writer() : std::string("没有可写的自动启动目录");
  if (!error.empty()) {
    ShowError(tree_, "添加自动启动项失败！" + error);
    return;
  }
  ShowMessageBox("", "成功添加自动启动项！", "", tree_, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
}

void CAutoUpdateTasks::OnTvnItemexpanding(const wxTreeItemId& item) {
  if (tree_->CodeOf(item) != kAutoUpdateRoot || loaded_) return;
  if (std::string failure; !GetUpdateManager(&failure)) {
    ShowError(tree_, failure);
    return;
  }
  LoadTasks(GetSysManager()->GetDatabase().Get());
  loaded_ = true;
  // The branches unfold once the root's own expansion is done.
  tree_->CallAfter([tree = tree_] {
    for (int branch : {kPubMedBranch, kCnkiBranch, kWanfangBranch})
      if (const wxTreeItemId node = tree->FindItemByData(branch); node.IsOk()) tree->Expand(node);
  });
}

void CAutoUpdateTasks::OnNMDBclk() {
  const wxTreeItemId item = tree_->GetSelection();
  if (!item.IsOk() || tree_->CodeOf(item) < kAutoUpdateRoot || !IsTaskCode(EntryOf(item).first)) return;
  const CComPtr<IUpdateManager> server = RunningServer();
  if (!server) return;
  CComPtr<IUpdateTask> task;
  ThrowIfFailed(server->FindTask(GetSysManager()->GetDatabaseFileName(),
                                 static_cast<std::uint32_t>(EntryOf(item).second), &task));
  if (!task) ThrowIfFailed(E_POINTER, IUpdateTask::kIID);
  if (TaskRunStateOf(task.Get()) == emTRSStopped)
    OnTaskUpdate();
  else
    OnTaskStopUpdate();
}

bool CAutoUpdateTasks::IsCommandEnabled(int command) {
  NodeFacts facts;
  const wxTreeItemId item = tree_->GetSelection();
  facts.selected = item.IsOk();
  if (facts.selected) {
    facts.code = tree_->CodeOf(item);
    facts.image = tree_->GetItemImage(item);
    const auto [code, id] = EntryOf(item);
    facts.mapCode = code;
    facts.withoutTasks = !IsTaskCode(code) && !HoldsTask(item);
    if ((command == kUpdateAll || command == kStopAll) && IsTaskCode(code)) {
      const CComPtr<IUpdateManager> server = RunningServer();
      facts.serverPresent = static_cast<bool>(server);
      if (server) {
        CComPtr<IUpdateTask> task;
        if (server->FindTask(GetSysManager()->GetDatabaseFileName(), static_cast<std::uint32_t>(id), &task) == S_OK &&
            task)
          facts.runState = TaskRunStateOf(task.Get());
      }
    }
  }
  return CommandEnabled(command, facts);
}

LRESULT CAutoUpdateTasks::OnCommand(int command) {
  // The ribbon's 1233 belongs to the frame, which opens its settings.
  switch (command) {
    case 1228:
    case kNewTask:
      CatchAtSite(CATCH_SITE(tree_), [&] { OnNewTask(); });
      return 1;
    case 1229:
    case kEditTask:
      CatchAtSite(CATCH_SITE(tree_), [&] { OnTaskEdit(); });
      return 1;
    case 1230:
    case kDeleteTask:
      CatchAtSite(CATCH_SITE(tree_), [&] { OnTaskDelete(); });
      return 1;
    case 1231:
    case kUpdateAll:
      CatchAtSite(CATCH_SITE(tree_), [&] { OnTaskUpdate(); });
      return 1;
    case 1232:
    case kStopAll:
      CatchAtSite(CATCH_SITE(tree_), [&] { OnTaskStopUpdate(); });
      return 1;
    case kDeleteAllTasks:
      CatchAtSite(CATCH_SITE(tree_), [&] { OnAllTaskDelete(); });
      return 1;
    case kAutoStart:
      CatchAtSite(CATCH_SITE(tree_), [&] { AddAutoStartEntry(); });
      return 1;
    default:
      return 0;
  }
}

LRESULT CAutoUpdateTasks::OnCommandState(int command) {
  if (!(command >= 1228 && command <= 1232) && command != kUpdateAll && command != kStopAll) return 0;
  const bool enabled = CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return IsCommandEnabled(command); }, false);
  return enabled ? kCommandEnabled : kCommandDisabled;
}

void CAutoUpdateTasks::ShowContextMenu(const wxTreeItemId& item, const wxPoint& at) {
  struct Entry {
    int id;
    const char* text;
  };
  static constexpr Entry kRoot[] = {
      {kUpdateAll, "立即更新所有任务"}, {kStopAll, "停止更新所有任务"}, {kAutoStart, "开机启动更新服务"}};
  static constexpr Entry kBranch[] = {{kNewTask, "新建自动更新任务"},
                                      {kDeleteAllTasks, "删除当前所有任务"},
                                      {kUpdateAll, "立即更新当前任务"},
                                      {kStopAll, "停止更新当前任务"}};
  static constexpr Entry kTask[] = {{kNewTask, "新建自动更新任务"},
                                    {kEditTask, "编辑自动更新任务"},
                                    {kDeleteTask, "删除自动更新任务"},
                                    {kUpdateAll, "立即更新该任务"},
                                    {kStopAll, "停止更新该任务"}};
  const int code = EntryOf(item).first;
  const std::span<const Entry> entries = code == kAutoUpdateRoot ? std::span<const Entry>(kRoot)
                                         : IsBranchCode(code)    ? std::span<const Entry>(kBranch)
                                                                 : std::span<const Entry>(kTask);
  wxMenu menu;
  for (const Entry& entry : entries) {
    menu.Append(entry.id - kMenuIdOffset, wxString::FromUTF8(entry.text));
    if (entry.id == kUpdateAll || entry.id == kStopAll)
      menu.Enable(entry.id - kMenuIdOffset, CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return IsCommandEnabled(entry.id); }, false));
  }
  tree_->PopupMenu(&menu, at);
}

// --- selection, database switch -------------------------------------------------

void CAutoUpdateTasks::OnSelected(const wxTreeItemId& item) {
  const auto [code, id] = EntryOf(item);
  if (id != currentTaskId_) {
    currentTaskId_ = id;
    if (IsTaskCode(code)) {
      editBySelection_ = true;
      struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
      } reset{editBySelection_};
      OnTaskEdit();
    }
  }
  if (IsBranchCode(code)) OnNewTask();
}

void CAutoUpdateTasks::OnDatabaseOpened(IUserTable* database) {
  if (!loaded_) return;
  // The shown task belongs to the other database: a store now makes a new
  // task rather than writing over one with the same id.
  currentTaskId_ = 0;
  LoadTasks(database);
}

// --- new, edit, store ---------------------------------------------------------

void CAutoUpdateTasks::OnNewTask() {
  const wxTreeItemId item = tree_->GetSelection();
  const int code = tree_->CodeOf(item);
  SendMessage(GetRegisteredWindow(WindowNumbers::LISearchMainWnd), WM_ACTIVATE_PAGE, static_cast<WPARAM>(code), 0);
  const int taskCode = TaskCodeOfNode(code);
  if (!taskCode) {
    currentTaskId_ = 0;
    return;
  }
  const int site = SiteOfTaskCode(taskCode);
  // As the site's page says: the engine's own text would name the plug-in
  // by its number only.
  if (!SitePluginInstalled(site)) {
    currentTaskId_ = 0;
    ShowMessageBox("", MissingPluginText(site), "", tree_, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  CSysManager* manager = GetSysManager();
  const CComPtr<IUserTable> database = manager->GetDatabase();
  if (!manager->m_pImportManage || !database) ThrowIfFailed(E_POINTER, IImportManage::kIID);
  CComPtr<IPluginTask> task;
  ThrowIfFailed(manager->m_pImportManage->CreateTask(Variant(PluginIdOfTaskCode(taskCode)), database.Get(), &task),
                IImportManage::kIID);
  if (!task) ThrowIfFailed(E_POINTER, IPluginTask::kIID);
  ThrowIfFailed(task->SetMode(kUpdateTaskMode));
  CComPtr<ILIFolder> folder;
  ThrowIfFailed(database->GetFolder(kNewTaskFolder, &folder));
  ThrowIfFailed(task->SetTargetFolder(folder.Get()));
  ThrowIfFailed(task->PutValue(kNameValue, Variant("新任务")));

  CLISearchMainWnd* window = SearchWindow();
  CPluginContainView* view = window ? window->GetUpdateView(site) : nullptr;
  if (view && view->GetSearch()) ThrowIfFailed(view->GetSearch()->putref_Setting(task.Get()));
  if (CAtUpdHistoryList* history = HistoryList(site)) history->Clear();
  if (CLISearchTabsView* page = window ? window->GetUpdatePage(site) : nullptr) {
    page->SetSelection(0);
    wxWindow* first = page->GetView(0);
    if (page->GetPageCount() > 2) page->DeleteView(1, true);
    page->SetPageText(0, wxString::FromUTF8("新建自动更新"));
    page->HideTab(1);
    if (auto* strategy = dynamic_cast<CPluginContainView*>(first))
      if (wxWindow* plugin = strategy->GetPluginWindow())
        SendMessage(Platform::MessageWindow::FromWindow(plugin), WM_PLUGIN_NEW_TASK, 0, 0);
  }
  currentSiteCode_ = taskCode;
  currentTaskId_ = 0;
}

void CAutoUpdateTasks::OnTaskEdit() {
  const wxTreeItemId item = tree_->GetSelection();
  const auto [code, id] = EntryOf(item);
  if (!IsTaskCode(code)) return;
  std::string failure;
  const CComPtr<IUpdateManager> server = GetUpdateManager(&failure);
  if (!server) {
    ShowError(tree_, failure);
    return;
  }
  const CComPtr<IUpdateDB> served = ServedDatabase(server.Get(), GetSysManager()->GetDatabaseFileName());
  CComPtr<IUnknown> object;
  ThrowIfFailed(served->get_Database(&object));
  const CComQIPtr<IUserTable> database(object.Get());
  CComPtr<IUpdateTask> task;
  ThrowIfFailed(served->FindTask(static_cast<std::uint32_t>(id), &task));
  if (!task) {
    ShowError(tree_, kGoneText);
    RemoveTaskNode(item);
    return;
  }
  CComPtr<IStream> policy;
  ThrowIfFailed(task->get_Policy(&policy));
  CComPtr<IPluginTask> pluginTask;
  ThrowIfFailed(GetSysManager()->m_pImportManage
                    ? GetSysManager()->m_pImportManage->CreateTask(Variant(CComPtr<IUnknown>(policy.Get())),
                                                                    database.Get(), &pluginTask)
                    : E_POINTER,
                IImportManage::kIID);
  if (!pluginTask) ThrowIfFailed(E_POINTER, IPluginTask::kIID);
  std::string title;
  ThrowIfFailed(task->get_Title(&title));
  ThrowIfFailed(pluginTask->SetMode(kUpdateTaskMode));
  ThrowIfFailed(pluginTask->PutValue(kIdValue, Variant(static_cast<std::uint32_t>(id))));
  ThrowIfFailed(pluginTask->PutValue(kNameValue, Variant(title)));
  // The page shows this task from now on: a store writes it.
  currentTaskId_ = id;

  const int site = SiteOfTaskCode(code);
  CLISearchMainWnd* window = SearchWindow();
  CPluginContainView* view = window ? window->GetUpdateView(site) : nullptr;
  if (view && view->GetSearch()) ThrowIfFailed(view->GetSearch()->putref_Setting(pluginTask.Get()));
  CAtUpdHistoryList* history = HistoryList(site);
  if (history)
    SendMessage(Platform::MessageWindow::FromWindow(history), WM_LOAD_UPDATE_HISTORY,
                static_cast<WPARAM>(currentTaskId_), 0);
  if (CLISearchTabsView* page = window ? window->GetUpdatePage(site) : nullptr) {
    wxWindow* historyView = history ? history->GetParent() : nullptr;
    const bool historyHidden = historyView && page->GetPageIndex(historyView) == wxNOT_FOUND;
    const size_t pages = page->GetPageCount();
    if (pages > 2 || (historyHidden && pages > 1)) {
      page->DeleteView(1, true);
      page->Refresh();
    }
    page->SetPageText(0, wxString::FromUTF8("更新策略"));
    page->ShowTab(1);
    if (!editBySelection_) page->SetSelection(0);
  }
  currentSiteCode_ = code;
}

void CAutoUpdateTasks::OnDoFinish(std::int32_t code, IUnknown* object) {
  const int site = code & 0xFFFF;
  const int from = (code >> 16) & 0xFFFF;
  if (const int taskCode = TaskCodeOfSite(site)) currentSiteCode_ = taskCode;
  const CComQIPtr<IPluginTask> task(object);
  if (!task) ThrowIfFailed(E_POINTER, IPluginTask::kIID);

  // From a search page: the search page's own task gets its name and folder
  // back however the store ends.
  bool asked = false;
  Variant keptName;
  CComPtr<ILIFolder> keptFolder;
  struct Restore {
    IPluginTask* task;
    bool& asked;
    Variant& name;
    CComPtr<ILIFolder>& folder;
    void Now() {
      if (!asked) return;
      asked = false;
      task->PutValue(kNameValue, name);
      task->SetTargetFolder(folder.Get());
    }
    ~Restore() { Now(); }
  } restore{task.Get(), asked, keptName, keptFolder};
  if (from == 1) {
    CTaskNamePathDlg dialog(tree_);
    CComPtr<IUserTable> database;
    task->GetDatabase(&database);
    dialog.m_pDatabase = database;
    task->GetTargetFolder(&keptFolder);
    dialog.m_pFolder = keptFolder;
    dialog.m_nSite = site;
    if (dialog.ShowModal() != wxID_OK) return;
    ThrowIfFailed(task->GetValue(kNameValue, &keptName));
    asked = true;
    ThrowIfFailed(task->PutValue(kNameValue, Variant(dialog.m_strName)));
    ThrowIfFailed(task->SetTargetFolder(dialog.m_pFolder.Get()));
    currentTaskId_ = 0;
  }

  const std::string fileName = GetSysManager()->GetDatabaseFileName();
  std::string failure;
  const CComPtr<IUpdateManager> server = GetUpdateManager(&failure);
  if (!server) {
    ShowError(tree_, failure);
    return;
  }
  const CComPtr<IUpdateDB> served = ServedDatabase(server.Get(), fileName);
  if (!loaded_) {
    LoadTasks(GetSysManager()->GetDatabase().Get());
    loaded_ = true;
  }

  const std::string name = TextValue(task.Get(), kNameValue);
  const CComPtr<CMemoryStream> policy = CMemoryStream::Create();
  wxTreeItemId item = tree_->GetSelection();
  if (currentTaskId_ != 0 && !IsTaskCode(EntryOf(item).first)) item = FindTaskItem(currentTaskId_);
  if (currentTaskId_ != 0 && item.IsOk()) {
    CComPtr<IUpdateTask> stored;
    ThrowIfFailed(served->FindTask(static_cast<std::uint32_t>(EntryOf(item).second), &stored));
    if (!stored) {
      ShowError(tree_, kGoneText);
      RemoveTaskNode(item);
      return;
    }
    ThrowIfFailed(task->SavePolicy(policy.Get()));
    ThrowIfFailed(stored->put_Title(name));
    ThrowIfFailed(stored->put_Policy(policy.Get()));
    ThrowIfFailed(stored->put_LastTime(Variant::Date(0.0)));
    ThrowIfFailed(stored->Submit());
    tree_->SetItemText(item, wxString::FromUTF8(name));
    return;
  }

  CComPtr<IPlugin> plugin;
  ThrowIfFailed(task->GetPlugin(&plugin));
  if (!plugin) ThrowIfFailed(E_POINTER, IPlugin::kIID);
  GUID pluginId{};
  ThrowIfFailed(plugin->get_ID(&pluginId));
  const std::string type = FormatGuid(pluginId).substr(0, 128);
  CComPtr<IUpdateTask> added;
  ThrowIfFailed(served->AddTask(type, name, &added));
  if (!added) ThrowIfFailed(E_POINTER, IUpdateTask::kIID);
  ThrowIfFailed(task->SavePolicy(policy.Get()));
  ThrowIfFailed(added->put_State(1));
  ThrowIfFailed(added->put_Policy(policy.Get()));
  ThrowIfFailed(added->Submit());
  std::int32_t id = 0;
  ThrowIfFailed(added->get_ID(&id));
  const int taskCode = TaskCodeOfType(type);
  const wxTreeItemId branch = taskCode ? tree_->FindItemByData(BranchOfTaskCode(taskCode)) : tree_->GetRootItem();
  const wxTreeItemId node = tree_->AppendCodedItem(branch, wxString::FromUTF8(name), kIdleImage, currentSiteCode_);
  tree_->GetTaskNodeMap()[node.GetID()] = {currentSiteCode_, id};
  if (asked) {
    restore.Now();
    ShowMessageBox("", "已经添加到自动更新！", "", tree_, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    return;
  }
  tree_->SelectItem(node);
  tree_->Update();
}
