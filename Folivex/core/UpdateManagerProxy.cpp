#include "Folivex/core/UpdateManagerProxy.h"

#include "FolAtUpd/UpdateCollections.h"
#include "FolAtUpd/UpdateEvents.h"
#include "FolAtUpd/UpdateManagerBus.h"
#include "FolAtUpd/UpdateManager_proxy.h"
#include "FolIO/ICollections.h"
#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/DBusConnection.h"
#include "Platform/DBusError.h"
#include "Platform/FileNames.h"
#include "Platform/MemoryStream.h"
#include "Platform/ResponsiveWait.h"
#include "Platform/WindowMessages.h"
#include "SRC/TraceLog.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace {

namespace UpdateBus = org::folivex::FolAtUpd;
using TaskFields = sdbus::Struct<std::int32_t, std::string, std::string, std::string, bool, double, std::int32_t, bool,
                                 std::int32_t>;

// Private to the event queue's own target: wakes the user-interface thread.
constexpr UINT kRunEvents = WM_USER + 1;

// The server's signals, in the order they came, for the user-interface
// thread.
class EventQueue final : public Platform::MessageTarget {
 public:
  void Push(std::function<void()> event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    PostMessage(GetSafeHwnd(), kRunEvents, 0, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    if (message != kRunEvents) return 0;
    std::deque<std::function<void()>> events;
    {
      std::lock_guard lock(mutex_);
      events.swap(events_);
    }
    for (auto& event : events) event();
    return 0;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> events_;
};

}  // namespace

// The connection to the server and what its signals reach; shared by the
// manager proxy and the database and task proxies it hands out.
class UpdateServerClient final
    : public sdbus::ProxyInterfaces<UpdateBus::IUpdateManager_proxy, UpdateBus::_IUpdateManagerEvents_proxy, UpdateBus::IAppManager_proxy> {
 public:
  UpdateServerClient(std::unique_ptr<Platform::DBusConnection> connection)
      : ProxyInterfaces(connection->Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath),
        connection_(std::move(connection)) {
    registerProxy();
    connection_->StartEventLoop();
  }
  ~UpdateServerClient() {
    unregisterProxy();
    connection_->StopEventLoop();
  }

  CProxy_IUpdateManagerEvents events;
  // Filled in once the client is shared: signals make database and task
  // proxies that share it.
  std::weak_ptr<UpdateServerClient> self;

 private:
  void onOnAddDB(const std::string& path) override {
    Deliver([this, path] { events.Fire_OnAddDB(path, Database(path).Get()); });
  }
  void onOnRemoveDB(const std::string& path) override {
    Deliver([this, path] { events.Fire_OnRemoveDB(Database(path).Get()); });
  }
  void onTaskFinish(const std::string& path, const std::uint32_t& id, const std::int32_t& count) override {
    Deliver([this, path, id, count] { events.Fire_TaskFinish(Database(path).Get(), Task(path, id).Get(), count); });
  }
  void onTaskChangeState(const std::string& path, const std::uint32_t& id, const std::int32_t& state) override {
    Deliver([this, path, id, state] {
      events.Fire_TaskChangeState(Database(path).Get(), Task(path, id).Get(), static_cast<DownState>(state));
    });
  }
  void onOnUpdateStart() override {
    Deliver([this] { events.Fire_OnUpdateStart(); });
  }
  void onOnUpdateStop() override {
    Deliver([this] { events.Fire_OnUpdateStop(); });
  }
  void onOnError(const std::string& text) override {
    Deliver([this, text] { events.Fire_OnError(text); });
  }

  // The event runs on the user-interface thread while the client lives.
  void Deliver(std::function<void()> event) {
    queue_.Push([weak = self, event = std::move(event)] {
      if (const auto alive = weak.lock()) event();
    });
  }
  CComPtr<IUpdateDB> Database(const std::string& path);
  CComPtr<IUpdateTask> Task(const std::string& path, std::uint32_t id);

  std::unique_ptr<Platform::DBusConnection> connection_;
  EventQueue queue_;
};

namespace {

// The user's words for a failure of the bus itself (no answer, no server);
// the server's own failures carry its text.
std::string BusFailureText(const sdbus::Error& error) {
  const std::string& name = error.getName();
  if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout" ||
      name == "org.freedesktop.DBus.Error.TimedOut")
    return "自动更新服务程序没有响应（等待超时）";
  if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
      name == "org.freedesktop.DBus.Error.Disconnected")
    return "自动更新服务程序没有运行";
  if (name.starts_with("org.freedesktop.DBus.Error.") || name.starts_with("System.Error."))
    return "无法与自动更新服务程序通信";
  return error.getMessage();
}

// Runs a call; a failure answers its code with its text as the thread's
// error info.
template <class Call>
HRESULT Answer(Call call) {
  try {
    call();
    return S_OK;
  } catch (const sdbus::Error& error) {
    TRACE_LOG(TraceLevel::Warning, "自动更新服务程序调用失败：%s（%s）", error.getMessage().c_str(),
              error.getName().c_str());
    SetErrorInfo(BusFailureText(error), error.getName());
    return Platform::ResultOfBusError(UpdateManagerBus::kErrorPrefix, error);
  } catch (const CComError& error) {
    SetErrorInfo(error.Text());
    return error.Error();
  }
}

// Runs a call on the server. Made on the user-interface thread, it leaves
// the windows painting and the program's events flowing while the server
// takes its time (up to the call's time-out when it never answers).
template <class Call>
HRESULT Serve(Call call) {
  return Answer([&] { Platform::RunKeepingWindowsResponsive(call); });
}

UpdateServerClient& Connected(const std::shared_ptr<UpdateServerClient>& client) {
  if (!client) throw CComError(E_FAIL, "无法连接自动更新服务程序：没有会话总线");
  return *client;
}

template <class T>
HRESULT Out(T* out, const std::function<T()>& get) {
  if (!out) return E_POINTER;
  return Serve([&] { *out = get(); });
}

// A task of a served database as the server last told its fields.
class CUpdateTaskProxy final : public CComObjectRoot<IUpdateTask, ISupportErrorInfo> {
 public:
  CUpdateTaskProxy(std::shared_ptr<UpdateServerClient> client, std::string path, const TaskFields& fields)
      : client_(std::move(client)), path_(std::move(path)) {
    id_ = fields.get<0>();
    type_ = fields.get<1>();
    title_ = fields.get<2>();
    description_ = fields.get<3>();
    if (fields.get<4>()) lastTime_ = Variant::Date(fields.get<5>());
    state_ = fields.get<6>();
    finished_ = fields.get<7>();
    runState_ = fields.get<8>();
  }

  const std::string& Path() const { return path_; }
  std::uint32_t Id() const { return static_cast<std::uint32_t>(id_); }

  HRESULT get_ID(std::int32_t* id) override { return Copy(id, id_); }
  HRESULT put_ID(std::int32_t id) override { return Put(id_, id); }
  HRESULT get_Type(std::string* type) override { return Copy(type, type_); }
  HRESULT put_Type(const std::string& type) override { return Put(type_, type); }
  HRESULT get_Title(std::string* title) override { return Copy(title, title_); }
  HRESULT put_Title(const std::string& title) override { return Put(title_, title); }
  HRESULT get_Description(std::string* description) override { return Copy(description, description_); }
  HRESULT put_Description(const std::string& description) override { return Put(description_, description); }
  HRESULT get_LastTime(Variant* time) override { return Copy(time, lastTime_); }
  HRESULT put_LastTime(const Variant& time) override {
    if (time.Type() != VT_DATE) return E_INVALIDARG;
    return Put(lastTime_, time);
  }
  HRESULT get_State(std::int32_t* state) override { return Copy(state, state_); }
  HRESULT put_State(std::int32_t state) override { return Put(state_, state); }
  HRESULT get_Policy(IStream** policy) override {
    if (!policy) return E_POINTER;
    *policy = nullptr;
    return Serve([&] {
      const std::vector<std::uint8_t> bytes = PolicyBytes();
      *policy = CMemoryStream::Create(bytes).Detach();
    });
  }
  HRESULT put_Policy(IStream* policy) override {
    if (!policy) return E_INVALIDARG;
    return Answer([&] {
      std::vector<std::uint8_t> bytes;
      ThrowIfFailed(policy->Seek(0, STREAM_SEEK_SET, nullptr), IStream::kIID);
      std::uint8_t chunk[4096];
      for (;;) {
        ULONG read = 0;
        ThrowIfFailed(policy->Read(chunk, sizeof chunk, &read), IStream::kIID);
        if (read == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + read);
      }
      std::lock_guard lock(mutex_);
      policy_ = std::move(bytes);
    });
  }
  HRESULT get_IsFinish(VARIANT_BOOL* finished) override {
    if (!finished) return E_POINTER;
    std::lock_guard lock(mutex_);
    *finished = ToVariantBool(finished_);
    return S_OK;
  }
  // The server's row object lives in its process: this is the same row of
  // the database as this process has it open.
  HRESULT get_Record(IDispatch** record) override;
  HRESULT Start() override {
    return Serve([&] { Connected(client_).StartTask(path_, Id()); });
  }
  HRESULT Stop() override {
    return Serve([&] { Connected(client_).StopTask(path_, Id()); });
  }
  HRESULT Submit() override {
    return Serve([&] {
      const std::vector<std::uint8_t> policy = PolicyBytes();
      std::lock_guard lock(mutex_);
      const bool hasLast = lastTime_.Type() == VT_DATE;
      const std::uint32_t id =
          Connected(client_).SubmitTask(path_, static_cast<std::uint32_t>(id_), type_, title_, description_, hasLast,
                                        hasLast ? lastTime_.DoubleValue() : 0.0, state_, policy);
      id_ = static_cast<std::int32_t>(id);
    });
  }
  // The schedule's choice, as the server makes it.
  HRESULT CanUpdate(VARIANT_BOOL* update) override {
    if (!update) return E_POINTER;
    *update = VARIANT_FALSE;
    return Serve([&] { *update = ToVariantBool(Connected(client_).CanUpdateTask(path_, Id())); });
  }
  HRESULT get_RunState(TaskRunState* state) override {
    if (!state) return E_POINTER;
    std::lock_guard lock(mutex_);
    *state = static_cast<TaskRunState>(runState_);
    return S_OK;
  }
  HRESULT get_UpdateDB(IUpdateDB** database) override;
  HRESULT Delete() override {
    return Serve([&] { Connected(client_).DeleteTask(path_, Id()); });
  }
  HRESULT get_Initiative(VARIANT_BOOL* initiative) override { return Copy(initiative, initiative_); }
  HRESULT put_Initiative(VARIANT_BOOL initiative) override { return Put(initiative_, initiative); }

  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override {
    return iid == IUpdateTask::kIID ? S_OK : S_FALSE;
  }

 private:
  template <class T>
  HRESULT Copy(T* out, const T& value) {
    if (!out) return E_POINTER;
    std::lock_guard lock(mutex_);
    *out = value;
    return S_OK;
  }
  template <class T>
  HRESULT Put(T& field, const T& value) {
    std::lock_guard lock(mutex_);
    field = value;
    return S_OK;
  }
  // The strategy as set here, else as the server stores it (none yet for
  // a task not submitted).
  std::vector<std::uint8_t> PolicyBytes() {
    {
      std::lock_guard lock(mutex_);
      if (policy_) return *policy_;
      if (id_ == 0) return {};
    }
    std::vector<std::uint8_t> bytes = Connected(client_).GetPolicy(path_, Id());
    std::lock_guard lock(mutex_);
    if (!policy_) policy_ = bytes;
    return *policy_;
  }

  std::shared_ptr<UpdateServerClient> client_;
  const std::string path_;
  std::mutex mutex_;
  std::int32_t id_ = 0;
  std::string type_;
  std::string title_;
  std::string description_;
  Variant lastTime_;
  std::int32_t state_ = 0;
  bool finished_ = false;
  std::int32_t runState_ = emTRSStopped;
  std::optional<std::vector<std::uint8_t>> policy_;
  VARIANT_BOOL initiative_ = VARIANT_FALSE;
};

// A database the server serves, by its file.
class CUpdateDBProxy final : public CComObjectRoot<IUpdateDB, ISupportErrorInfo> {
 public:
  CUpdateDBProxy(std::shared_ptr<UpdateServerClient> client, std::string path)
      : client_(std::move(client)), path_(std::move(path)) {}

  HRESULT get_FileName(std::string* path) override {
    if (!path) return E_POINTER;
    *path = path_;
    return S_OK;
  }
  HRESULT get_UpdateTasks(IUpdateTaskCollection** tasks) override {
    if (!tasks) return E_POINTER;
    *tasks = nullptr;
    return Serve([&] {
      std::vector<CComPtr<IUpdateTask>> items;
      for (const TaskFields& fields : Connected(client_).GetTasks(path_))
        items.push_back(MakeComObject<CUpdateTaskProxy>(client_, path_, fields));
      *tasks = MakeComObject<CUpdateTaskCollection>(std::move(items)).Detach();
    });
  }
  // The main program's own database when it is this file, else the file
  // opened anew through the data engine.
  HRESULT get_Database(IUnknown** database) override {
    if (!database) return E_POINTER;
    *database = nullptr;
    return Serve([&] {
      CSysManager* manager = GetSysManager();
      if (Platform::SameFileName(manager->GetDatabaseFileName(), path_)) {
        if (const CComPtr<IUserTable> open = manager->GetDatabase()) {
          ThrowIfFailed(open->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(database)));
          return;
        }
      }
      CComPtr<IUserTable> table;
      ThrowIfFailed(CreateInstance(CLSID_UserTable, &table), IUserTable::kIID);
      if (!table) throw CComError(E_POINTER);
      ThrowIfFailed(table->Open(path_, ""), IUserTable::kIID);
      *database = table.Detach();
    });
  }
  HRESULT AddTask(const std::string& type, const std::string& title, IUpdateTask** task) override {
    if (!task) return E_POINTER;
    *task = MakeComObject<CUpdateTaskProxy>(client_, path_,
                                            TaskFields(0, type, title, "", false, 0.0, 1, false, emTRSStopped))
                .Detach();
    return S_OK;
  }
  HRESULT Reload() override {
    return Serve([&] { Connected(client_).Reload(path_); });
  }
  HRESULT DeleteTask(IUpdateTask* task) override {
    const auto* proxy = dynamic_cast<CUpdateTaskProxy*>(task);
    if (!proxy) return E_INVALIDARG;
    return Serve([&] { Connected(client_).DeleteTask(path_, proxy->Id()); });
  }
  HRESULT FindTask(std::uint32_t id, IUpdateTask** task) override {
    if (!task) return E_POINTER;
    *task = nullptr;
    return Serve([&] {
      const auto [found, fields] = Connected(client_).FindTask(path_, id);
      if (found) *task = MakeComObject<CUpdateTaskProxy>(client_, path_, fields).Detach();
    });
  }

  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override { return iid == IUpdateDB::kIID ? S_OK : S_FALSE; }

 private:
  std::shared_ptr<UpdateServerClient> client_;
  const std::string path_;
};

HRESULT CUpdateTaskProxy::get_UpdateDB(IUpdateDB** database) {
  if (!database) return E_POINTER;
  *database = MakeComObject<CUpdateDBProxy>(client_, path_).Detach();
  return S_OK;
}

HRESULT CUpdateTaskProxy::get_Record(IDispatch** record) {
  if (!record) return E_POINTER;
  *record = nullptr;
  return Serve([&] {
    CComPtr<IUnknown> object;
    ThrowIfFailed(MakeComObject<CUpdateDBProxy>(client_, path_)->get_Database(&object), IUpdateDB::kIID);
    const CComQIPtr<IUserTable> database(object.Get());
    if (!database) ThrowIfFailed(E_POINTER, IUserTable::kIID);
    CComPtr<IUnknownCollection> rows;
    ThrowIfFailed(database->GetAutoUpdateRows(&rows), IUserTable::kIID);
    std::int32_t count = 0;
    if (rows) ThrowIfFailed(rows->get_Count(&count));
    for (std::int32_t at = 0; at < count; ++at) {
      CComPtr<IUnknown> item;
      ThrowIfFailed(rows->get_Item(at, &item));
      const CComQIPtr<IAutoUpdateRow> row(item.Get());
      Variant id;
      if (!row || FAILED(row->GetField(0, &id)) || id.IntValue() != id_) continue;
      *record = CComPtr<IDispatch>(row.Get()).Detach();
      return;
    }
    // The row went with its task.
    ThrowIfFailed(E_FAIL, "更新任务已经不存在！");
  });
}

// The (file, id) pairs of the client's task proxies.
std::vector<sdbus::Struct<std::string, std::uint32_t>> TaskKeys(IUpdateTask* const* tasks, std::int32_t count) {
  if (count < 0 || (count > 0 && !tasks)) throw CComError(E_INVALIDARG);
  std::vector<sdbus::Struct<std::string, std::uint32_t>> keys;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto* proxy = dynamic_cast<CUpdateTaskProxy*>(tasks[i]);
    if (!proxy) continue;
    keys.emplace_back(proxy->Path(), proxy->Id());
  }
  return keys;
}

}  // namespace

CComPtr<IUpdateDB> UpdateServerClient::Database(const std::string& path) {
  if (path.empty()) return nullptr;
  return MakeComObject<CUpdateDBProxy>(self.lock(), path);
}

CComPtr<IUpdateTask> UpdateServerClient::Task(const std::string& path, std::uint32_t id) {
  if (id == 0) return nullptr;
  return MakeComObject<CUpdateTaskProxy>(self.lock(), path,
                                         TaskFields(static_cast<std::int32_t>(id), "", "", "", false, 0.0, 0, false,
                                                    emTRSStopped));
}

CUpdateManagerProxy::CUpdateManagerProxy(std::chrono::milliseconds callTimeout) {
  try {
    auto connection = std::make_unique<Platform::DBusConnection>();
    // The calls come from the user-interface thread: a server that does not
    // answer (stopped, hanging) fails them within seconds instead of the
    // bus's default of 25.
    connection->Get().setMethodCallTimeout(callTimeout);
    client_ = std::make_shared<UpdateServerClient>(std::move(connection));
    client_->self = client_;
  } catch (const sdbus::Error&) {
    // No bus: every call says so.
  }
}

CUpdateManagerProxy::~CUpdateManagerProxy() = default;

HRESULT CUpdateManagerProxy::AddDB(const std::string& path, IUpdateDB** database) {
  if (database) *database = nullptr;
  return Serve([&] {
    Connected(client_).AddDB(path);
    if (database) *database = MakeComObject<CUpdateDBProxy>(client_, path).Detach();
  });
}

HRESULT CUpdateManagerProxy::RemoveDB(const Variant& database) {
  return Serve([&] {
    if (database.Type() == VT_BSTR) return Connected(client_).RemoveDBByName(database.StringValue());
    if (const auto index = IntegerOfVariant(database)) {
      // An index past the bus's range names no entry, as -1 does not.
      const bool fits = *index >= 0 && *index <= INT32_MAX;
      return Connected(client_).RemoveDBAt(fits ? static_cast<std::int32_t>(*index) : -1);
    }
    if (database.Type() == VT_UNKNOWN || database.Type() == VT_DISPATCH) {
      if (const CComQIPtr<IUpdateDB> entry(database.ObjectValue().Get()); entry) {
        std::string path;
        ThrowIfFailed(entry->get_FileName(&path), IUpdateDB::kIID);
        return Connected(client_).RemoveDBByName(path);
      }
    }
    throw CComError(E_INVALIDARG, "no served database is named by that value");
  });
}

HRESULT CUpdateManagerProxy::FindDB(const std::string& path, IUpdateDB** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  bool found = false;
  const HRESULT hr = Serve([&] {
    found = Connected(client_).FindDB(path);
    if (found) *database = MakeComObject<CUpdateDBProxy>(client_, path).Detach();
  });
  return FAILED(hr) ? hr : found ? S_OK : S_FALSE;
}

HRESULT CUpdateManagerProxy::get_UpdateDBs(IUpdateDBCollection** databases) {
  if (!databases) return E_POINTER;
  *databases = nullptr;
  return Serve([&] {
    std::vector<CComPtr<IUpdateDB>> items;
    for (const std::string& path : Connected(client_).GetUpdateDBs())
      items.push_back(MakeComObject<CUpdateDBProxy>(client_, path));
    *databases = MakeComObject<CUpdateDBCollection>(std::move(items)).Detach();
  });
}

HRESULT CUpdateManagerProxy::get_Cycle(std::int32_t* cycle) {
  return Out<std::int32_t>(cycle, [&] { return Connected(client_).GetCycle(); });
}
HRESULT CUpdateManagerProxy::get_Week(std::int32_t* week) {
  return Out<std::int32_t>(week, [&] { return Connected(client_).GetWeek(); });
}
HRESULT CUpdateManagerProxy::get_Time(std::int32_t* time) {
  return Out<std::int32_t>(time, [&] { return Connected(client_).GetTime(); });
}
HRESULT CUpdateManagerProxy::Start() {
  return Serve([&] { Connected(client_).Start(); });
}
HRESULT CUpdateManagerProxy::Stop() {
  return Serve([&] { Connected(client_).Stop(); });
}
HRESULT CUpdateManagerProxy::get_UseAutoUpdate(VARIANT_BOOL* use) {
  return Out<VARIANT_BOOL>(use, [&] { return ToVariantBool(Connected(client_).GetUseAutoUpdate()); });
}
HRESULT CUpdateManagerProxy::put_UseAutoUpdate(VARIANT_BOOL use) {
  return Serve([&] { Connected(client_).SetUseAutoUpdate(use != VARIANT_FALSE); });
}
HRESULT CUpdateManagerProxy::SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) {
  return Serve([&] { Connected(client_).SetPolicyTimer(cycle, week, time); });
}
HRESULT CUpdateManagerProxy::get_LastUpdateTime(double* time) {
  return Out<double>(time, [&] { return Connected(client_).GetLastUpdateTime(); });
}
HRESULT CUpdateManagerProxy::get_OneCount(std::int32_t* count) {
  return Out<std::int32_t>(count, [&] { return Connected(client_).GetOneCount(); });
}
HRESULT CUpdateManagerProxy::put_OneCount(std::int32_t count) {
  return Serve([&] { Connected(client_).SetOneCount(count); });
}
HRESULT CUpdateManagerProxy::get_ThreadCount(std::int32_t* count) {
  return Out<std::int32_t>(count, [&] { return Connected(client_).GetThreadCount(); });
}
HRESULT CUpdateManagerProxy::put_ThreadCount(std::int32_t count) {
  return Serve([&] { Connected(client_).SetThreadCount(count); });
}
HRESULT CUpdateManagerProxy::Save() {
  return Serve([&] { Connected(client_).Save(); });
}
HRESULT CUpdateManagerProxy::UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) {
  return Serve([&] { Connected(client_).UpdateTasks(TaskKeys(tasks, count)); });
}
HRESULT CUpdateManagerProxy::StopTasks(IUpdateTask* const* tasks, std::int32_t count) {
  return Serve([&] { Connected(client_).StopTasks(TaskKeys(tasks, count)); });
}
HRESULT CUpdateManagerProxy::FindTask(const std::string& path, std::uint32_t id, IUpdateTask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  bool found = false;
  const HRESULT hr = Serve([&] {
    const auto [served, fields] = Connected(client_).FindTask(path, id);
    found = served;
    if (found) *task = MakeComObject<CUpdateTaskProxy>(client_, path, fields).Detach();
  });
  return FAILED(hr) ? hr : found ? S_OK : S_FALSE;
}
HRESULT CUpdateManagerProxy::RemoveTask(const std::string& path, std::uint32_t id) {
  bool done = false;
  const HRESULT hr = Serve([&] { done = Connected(client_).RemoveTask(path, id); });
  return FAILED(hr) ? hr : done ? S_OK : S_FALSE;
}
HRESULT CUpdateManagerProxy::UpdateTask(const std::string& path, std::uint32_t id) {
  bool done = false;
  const HRESULT hr = Serve([&] { done = Connected(client_).UpdateTask(path, id); });
  return FAILED(hr) ? hr : done ? S_OK : S_FALSE;
}
HRESULT CUpdateManagerProxy::get_ShowUpdateTip(VARIANT_BOOL* show) {
  return Out<VARIANT_BOOL>(show, [&] { return ToVariantBool(Connected(client_).GetShowUpdateTip()); });
}
HRESULT CUpdateManagerProxy::put_ShowUpdateTip(VARIANT_BOOL show) {
  return Serve([&] { Connected(client_).SetShowUpdateTip(show != VARIANT_FALSE); });
}
HRESULT CUpdateManagerProxy::MarkUpdateDue() {
  return Serve([&] { Connected(client_).MarkUpdateDue(); });
}

HRESULT CUpdateManagerProxy::GetProcessId(std::int32_t* id) {
  return Out<std::int32_t>(id, [&] { return Connected(client_).GetProcessId(); });
}
HRESULT CUpdateManagerProxy::GetMainWnd(std::int32_t* window) {
  return Out<std::int32_t>(window, [&] { return Connected(client_).GetMainWnd(); });
}
HRESULT CUpdateManagerProxy::GetAppPath(std::string* path) {
  return Out<std::string>(path, [&] { return Connected(client_).GetAppPath(); });
}
HRESULT CUpdateManagerProxy::GetAppName(std::string* name) {
  return Out<std::string>(name, [&] { return Connected(client_).GetAppName(); });
}
HRESULT CUpdateManagerProxy::Quit(std::int32_t code, const std::string& reason) {
  return Serve([&] { Connected(client_).Quit(code, reason); });
}

HRESULT CUpdateManagerProxy::Advise(IUpdateManagerEvents* sink, DWORD* cookie) {
  if (!client_) return E_FAIL;
  return client_->events.Advise(sink, cookie);
}
HRESULT CUpdateManagerProxy::Unadvise(DWORD cookie) {
  if (!client_) return E_INVALIDARG;
  return client_->events.Unadvise(cookie);
}

HRESULT CUpdateManagerProxy::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IUpdateManager::kIID ? S_OK : S_FALSE;
}

void RegisterUpdateManagerProxyClass() {
  CClassRegistry::Instance().RegisterCreatableClass<CUpdateManagerProxy>(SysManagerClasses::UpdateManager);
}
