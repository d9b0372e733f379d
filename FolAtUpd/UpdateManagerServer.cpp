/*
 * Puts the update manager and the application object on the user's session bus: a client's call
 * becomes a call on the manager, and the manager's events become bus signals. Method calls come in
 * on the bus thread, where Adaptor turns paths and task ids into objects, calls them and throws a
 * failed result as a bus error through Check. Events take the other way: SignalSink copies what a
 * signal needs on the thread that fired it and queues the sending for BusThread.
 * CUpdateManagerServer builds the connection, adaptor, thread and sink in that order, and stops
 * the events and the thread before it frees what they use.
 */
#include "FolAtUpd/UpdateManagerServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "FolAtUpd/UpdateManagerBus.h"
#include "FolAtUpd/UpdateManager_adaptor.h"
#include "Platform/DBusConnection.h"
#include "Platform/DBusError.h"
#include "Platform/MemoryStream.h"
#include "SRC/TraceLog.h"

namespace {

namespace Bus = org::folivex::FolAtUpd;
using TaskFields = sdbus::Struct<std::int32_t, std::string, std::string, std::string, bool, double, std::int32_t, bool,
                                 std::int32_t>;
using TaskKey = sdbus::Struct<std::string, std::uint32_t>;

// Puts the result code into the error's name and the text into its message, so a client can tell
// failures apart by code without reading the sentence.
sdbus::Error Refusal(HRESULT hr, const std::string& text) {
  return Platform::BusError(UpdateManagerBus::kErrorPrefix, hr, text);
}

// Throws the failure of a call on the manager as the bus error, with the
// text the object left; a bare result (an argument the object refused
// before it began) is told with `cause`, else with its code: the main
// program shows the text to the user.
void Check(HRESULT hr, const std::string& cause = {}) {
  // S_FALSE counts as success here, so callers for whom it means "nothing found" or "nothing done"
  // keep the result and compare it with S_OK themselves.
  if (SUCCEEDED(hr)) return;
  // Text left by the object wins over `cause`, since it was made where the failure happened.
  // Taking it before anything else is called keeps it from being mixed up with a later failure.
  if (const auto info = TakeErrorInfo()) throw Refusal(hr, info->description);
  if (!cause.empty()) throw Refusal(hr, cause);
  // Eight hex digits and the terminating zero need nine bytes. E_INVALIDARG, for example, is shown
  // as 0x80070057.
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  throw Refusal(hr, std::string("自动更新服务程序未能完成这项操作（错误代码 0x") + code + "）");
}

// Id 0 is kept out of the lookups because SubmitTask uses it for "make a new task"; elsewhere on
// this interface it names no task.
void RefuseTaskId(std::uint32_t id) {
  if (id == 0) throw Refusal(E_INVALIDARG, "0 不是自动更新任务的编号");
}

std::string PolicyTooLarge() {
  return "检索策略超过 " + std::to_string(UpdateManagerBus::kMaxPolicyBytes) + " 字节";
}

// The bytes of a stream from its start.
std::vector<std::uint8_t> StreamBytes(IStream* stream) {
  std::vector<std::uint8_t> bytes;
  if (!stream) return bytes;
  // The stream may have been read before and stand anywhere, so it is rewound first; otherwise
  // only its tail would be copied.
  Check(stream->Seek(0, STREAM_SEEK_SET, nullptr));
  std::uint8_t chunk[4096];
  for (;;) {
    ULONG read = 0;
    Check(stream->Read(chunk, sizeof chunk, &read));
    // The end is told by a read of zero bytes, not by a short one, so a stream that hands out less
    // than a full chunk at a time is still copied whole.
    if (read == 0) break;
    // Tested before the chunk is added, so the buffer stays within the limit. A strategy of
    // exactly 1048576 bytes (256 chunks of 4096) passes, and one byte more is refused, the same
    // bound SubmitTask sets for incoming ones.
    if (bytes.size() + read > UpdateManagerBus::kMaxPolicyBytes)
      throw Refusal(E_FAIL, "任务的" + PolicyTooLarge() + "，无法传送");
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  return bytes;
}

// Reads a task into the bus structure. The values must stand in the order TaskFields declares
// them: several neighbours share a type or convert silently, so a swap would compile and reach the
// client wrong.
TaskFields FieldsOf(IUpdateTask& task) {
  TaskFields fields;
  std::int32_t id = 0;
  Check(task.get_ID(&id));
  std::string type, title, description;
  Check(task.get_Type(&type));
  Check(task.get_Title(&title));
  Check(task.get_Description(&description));
  Variant last;
  Check(task.get_LastTime(&last));
  std::int32_t state = 0;
  Check(task.get_State(&state));
  VARIANT_BOOL finished = VARIANT_FALSE;
  Check(task.get_IsFinish(&finished));
  TaskRunState runState = emTRSStopped;
  Check(task.get_RunState(&runState));
  // D-Bus has no null value, so a task without a last time is sent as false with 0.0. Clients have
  // to look at the flag first, since 0.0 is itself a valid date.
  const bool hasLast = last.Type() == VT_DATE;
  return TaskFields(id, type, title, description, hasLast, hasLast ? last.DoubleValue() : 0.0, state,
                    finished != VARIANT_FALSE, static_cast<std::int32_t>(runState));
}

// The thread that owns the connection: it serves the bus and runs the work
// other threads queue for it. A bus that goes away (the session ended) ends
// the thread, which then calls `lost`.
class BusThread {
 public:
  BusThread(sdbus::IConnection& connection, std::function<void()> lost)
      : connection_(connection), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), lost_(std::move(lost)) {}
  ~BusThread() {
    // The thread must be joined before the descriptor is closed, because it polls `wake_` until it
    // ends.
    Stop();
    if (wake_ >= 0) close(wake_);
  }

  void Start() { thread_ = std::thread([this] { Run(); }); }
  void Stop() {
    // Makes a second Stop, or one on a thread that was not started, do nothing: after join() the
    // thread is no longer joinable.
    if (!thread_.joinable()) return;
    // Set before Wake, so the woken loop sees it. The other way round the thread could wake, find
    // the flag still false and go back into a poll that may have no timeout.
    stopping_ = true;
    Wake();
    thread_.join();
  }
  // From any thread; dropped once the thread stopped.
  void Post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      work_.push_back(std::move(work));
    }
    // Outside the mutex, so the woken thread does not run straight into a lock the poster still
    // holds.
    Wake();
  }

 private:
  void Wake() {
    const std::uint64_t one = 1;
    // The result can be ignored: a write to the non-blocking eventfd fails with EAGAIN only when
    // its counter is full, and then it is readable and wakes the poll anyway.
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
  }

  void RunQueued() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      // The queue is emptied in one swap and run without the mutex, so threads that fire events do
      // not wait while signals are sent, and an item may itself call Post without a deadlock.
      work.swap(work_);
    }
    for (auto& item : work) {
      // Inside the loop, so that one signal that fails does not take the rest of the batch with
      // it.
      try {
        item();
      } catch (const sdbus::Error&) {
        // A signal nobody can hear any more is no failure of the server.
      }
    }
  }

  // Milliseconds until the connection's absolute deadline; -1 for none.
  static int PollTimeout(std::uint64_t deadlineUsec) {
    // sd-bus gives UINT64_MAX for "no deadline", and poll takes a negative timeout as "wait until
    // something happens".
    if (deadlineUsec == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUsec = std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
    if (deadlineUsec <= nowUsec) return 0;
    // Rounded up to whole milliseconds: 1500 microseconds left become 2. Rounded down, the last
    // 500 would give 0 and the loop would spin until the deadline. The cap of one minute keeps a
    // far deadline within an int; the loop then simply computes the rest again.
    return static_cast<int>(std::min<std::uint64_t>((deadlineUsec - nowUsec + 999) / 1000, 60000));
  }

  void Run() {
    Serve();
    // Tells a bus that went away from a Stop that was asked for: only when nobody set `stopping_`
    // is the loss reported. The callback runs on this thread, after serving has ended.
    if (!stopping_ && lost_) lost_();
  }

  void Serve() {
    while (!stopping_) {
      try {
        // Requests are drained before the queue is run and before the thread sleeps. Messages
        // already read into the connection's own buffer do not make its descriptor readable, so
        // polling with some left could leave them lying there.
        while (connection_.processPendingRequest()) {
        }
        // Work posted by a handler during the drain above runs here, after that handler has
        // returned. Work posted between this line and the poll is not lost, because its write
        // leaves `wake_` readable and the poll returns at once.
        RunQueued();
        // Asked anew on each round, since the events to wait for and the deadline change with what
        // the connection has pending.
        const auto data = connection_.getEventLoopPollData();
        pollfd ready[2] = {{data.fd, data.events, 0}, {wake_, POLLIN, 0}};
        // A signal to the process (EINTR) just starts another round; `revents` was set to zero
        // above, so nothing is taken for ready. Another poll error ends serving and is handled
        // like a lost bus.
        if (poll(ready, 2, PollTimeout(data.timeout_usec)) < 0 && errno != EINTR) return;
        if (ready[1].revents & POLLIN) {
          // One read sets the counter back to zero however many Wake calls added to it. Without it
          // the descriptor would stay readable and the loop would not sleep again.
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t got = read(wake_, &count, sizeof count);
        }
      } catch (const sdbus::Error&) {
        // The bus went away: nothing more can be served.
        return;
      }
    }
  }

  sdbus::IConnection& connection_;
  int wake_;
  std::function<void()> lost_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::deque<std::function<void()>> work_;
};

// The handlers run on the bus thread one after another, so a manager call that takes long holds up
// the other calls and the queued signals. A handler reports failure by throwing sdbus::Error,
// which the library sends as the reply.
class Adaptor final : public sdbus::AdaptorInterfaces<Bus::IUpdateManager_adaptor, Bus::_IUpdateManagerEvents_adaptor,
                                                      Bus::IAppManager_adaptor> {
 public:
  Adaptor(sdbus::IConnection& connection, CUpdateManager& manager, IAppManager& app)
      : AdaptorInterfaces(connection, UpdateManagerBus::kPath), manager_(manager), app_(app) {
    registerAdaptor();
  }
  // Unregistered here, while the overrides and the references they use still exist; left to the
  // base class, a call could meet a half-destroyed object.
  ~Adaptor() { unregisterAdaptor(); }

 private:
  // --- IUpdateManager
  void AddDB(const std::string& path) override {
    // Another program of the user names the file: only an existing file by
    // its full path is served, so nothing depends on the server's folder.
    std::error_code error;
    const std::filesystem::path file(path);
    if (path.empty() || !file.is_absolute() || !std::filesystem::is_regular_file(file, error))
      throw Refusal(E_INVALIDARG, "“" + path + "”不是一个已有数据库文件的完整路径，未加入自动更新");
    Check(manager_.AddDB(path, nullptr));
  }
  void RemoveDBAt(const std::int32_t& index) override {
    // The number goes in as an integer Variant and the path below as a string one; that type is
    // how RemoveDB tells a position in the list from a name.
    Check(manager_.RemoveDB(Variant(index)), "自动更新列表中没有第 " + std::to_string(index) + " 项（从 0 数起）");
  }
  void RemoveDBByName(const std::string& path) override {
    Check(manager_.RemoveDB(Variant(path)), NotServed(path));
  }
  bool FindDB(const std::string& path) override {
    CComPtr<IUpdateDB> database;
    const HRESULT hr = manager_.FindDB(path, &database);
    Check(hr, "没有给出数据库文件的路径");
    // A file that is not served is an answer here, not an error: the call succeeds and the client
    // gets false. Entry treats the same outcome as a failure.
    return hr == S_OK && database;
  }
  std::vector<std::string> GetUpdateDBs() override {
    CComPtr<IUpdateDBCollection> databases;
    Check(manager_.get_UpdateDBs(&databases));
    std::int32_t count = 0;
    Check(databases->get_Count(&count));
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUpdateDB> database;
      Check(databases->get_Item(i, &database));
      std::string path;
      Check(database->get_FileName(&path));
      paths.push_back(std::move(path));
    }
    return paths;
  }
  std::int32_t GetCycle() override { return Get(&CUpdateManager::get_Cycle); }
  std::int32_t GetWeek() override { return Get(&CUpdateManager::get_Week); }
  std::int32_t GetTime() override { return Get(&CUpdateManager::get_Time); }
  void Start() override { Check(manager_.Start()); }
  void Stop() override { Check(manager_.Stop()); }
  bool GetUseAutoUpdate() override {
    VARIANT_BOOL use = VARIANT_FALSE;
    Check(manager_.get_UseAutoUpdate(&use));
    return use != VARIANT_FALSE;
  }
  void SetUseAutoUpdate(const bool& use) override {
    Check(manager_.put_UseAutoUpdate(use ? VARIANT_TRUE : VARIANT_FALSE));
  }
  void SetPolicyTimer(const std::int32_t& cycle, const std::int32_t& week, const std::int32_t& time) override {
    Check(manager_.SetPolicyTimer(cycle, week, time),
          "自动更新的周期（0 到 3）、星期（0 到 6）或时间（0 到 1439 分钟）超出范围，设置未改变");
  }
  double GetLastUpdateTime() override {
    double time = 0;
    Check(manager_.get_LastUpdateTime(&time));
    return time;
  }
  std::int32_t GetOneCount() override { return Get(&CUpdateManager::get_OneCount); }
  void SetOneCount(const std::int32_t& count) override { Check(manager_.put_OneCount(count)); }
  std::int32_t GetThreadCount() override {
    std::int32_t count = 0;
    Check(manager_.get_ThreadCount(&count), kNoPassYet);
    return count;
  }
  void SetThreadCount(const std::int32_t& count) override { Check(manager_.put_ThreadCount(count), kNoPassYet); }
  void Save() override { Check(manager_.Save()); }
  void UpdateTasks(const std::vector<TaskKey>& keys) override {
    // Every key is looked up before a task is started, so one unknown key refuses the whole batch
    // with nothing begun. `tasks` also holds the references that keep the raw pointers below valid
    // during the call.
    const auto tasks = Tasks(keys);
    std::vector<IUpdateTask*> pointers;
    for (const auto& task : tasks) pointers.push_back(task.Get());
    Check(manager_.UpdateTasks(pointers.data(), static_cast<std::int32_t>(pointers.size())));
  }
  void StopTasks(const std::vector<TaskKey>& keys) override {
    const auto tasks = Tasks(keys);
    std::vector<IUpdateTask*> pointers;
    for (const auto& task : tasks) pointers.push_back(task.Get());
    Check(manager_.StopTasks(pointers.data(), static_cast<std::int32_t>(pointers.size())));
  }
  std::tuple<bool, TaskFields> FindTask(const std::string& path, const std::uint32_t& id) override {
    RefuseTaskId(id);
    CComPtr<IUpdateTask> task;
    Check(manager_.FindTask(path, id, &task));
    // The reply has a fixed shape, so a missing task is sent as false with blank fields. A client
    // must not read them, because id 0 names no task.
    if (!task) return {false, TaskFields(0, "", "", "", false, 0.0, 0, false, 0)};
    return {true, FieldsOf(*task)};
  }
  bool RemoveTask(const std::string& path, const std::uint32_t& id) override {
    RefuseTaskId(id);
    const HRESULT hr = manager_.RemoveTask(path, id);
    Check(hr);
    // Both S_OK and S_FALSE pass Check; the client learns which it was from the true or false.
    return hr == S_OK;
  }
  bool UpdateTask(const std::string& path, const std::uint32_t& id) override {
    RefuseTaskId(id);
    const HRESULT hr = manager_.UpdateTask(path, id);
    Check(hr);
    return hr == S_OK;
  }
  bool GetShowUpdateTip() override {
    VARIANT_BOOL show = VARIANT_FALSE;
    Check(manager_.get_ShowUpdateTip(&show));
    return show != VARIANT_FALSE;
  }
  void SetShowUpdateTip(const bool& show) override {
    Check(manager_.put_ShowUpdateTip(show ? VARIANT_TRUE : VARIANT_FALSE));
  }
  void MarkUpdateDue() override { Check(manager_.MarkUpdateDue()); }

  // --- the served databases and their tasks
  std::vector<TaskFields> GetTasks(const std::string& path) override {
    CComPtr<IUpdateTaskCollection> tasks;
    Check(Entry(path)->get_UpdateTasks(&tasks));
    std::int32_t count = 0;
    Check(tasks->get_Count(&count));
    std::vector<TaskFields> fields;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUpdateTask> task;
      Check(tasks->get_Item(i, &task));
      fields.push_back(FieldsOf(*task));
    }
    return fields;
  }
  void Reload(const std::string& path) override { Check(Entry(path)->Reload()); }
  void DeleteTask(const std::string& path, const std::uint32_t& id) override { Check(Task(path, id)->Delete()); }
  std::vector<std::uint8_t> GetPolicy(const std::string& path, const std::uint32_t& id) override {
    CComPtr<IStream> policy;
    Check(Task(path, id)->get_Policy(&policy));
    return StreamBytes(policy.Get());
  }
  std::uint32_t SubmitTask(const std::string& path, const std::uint32_t& id, const std::string& type,
                           const std::string& title, const std::string& description, const bool& hasLastTime,
                           const double& lastTime, const std::int32_t& state,
                           const std::vector<std::uint8_t>& policy) override {
    // Refused before the database is looked up or a task is added, so an oversized strategy
    // changes nothing.
    if (policy.size() > UpdateManagerBus::kMaxPolicyBytes)
      throw Refusal(E_INVALIDARG, PolicyTooLarge() + "，任务未保存");
    CComPtr<IUpdateTask> task;
    if (id == 0)
      Check(Entry(path)->AddTask(type, title, &task));
    else
      task = Task(path, id);
    Check(task->put_Type(type));
    Check(task->put_Title(title));
    Check(task->put_Description(description));
    // Without the flag the stored last time is left untouched, so a client can edit an existing
    // task without resetting when it last ran.
    if (hasLastTime) Check(task->put_LastTime(Variant::Date(lastTime)));
    Check(task->put_State(state));
    const CComPtr<CMemoryStream> stream = CMemoryStream::Create(policy);
    Check(task->put_Policy(stream.Get()));
    Check(task->Submit());
    // Read back after Submit, so a client that sent 0 learns the id under which to address the new
    // task; for an existing task it is the id of the one saved.
    std::int32_t newId = 0;
    Check(task->get_ID(&newId));
    return static_cast<std::uint32_t>(newId);
  }
  void StartTask(const std::string& path, const std::uint32_t& id) override { Check(Task(path, id)->Start()); }
  void StopTask(const std::string& path, const std::uint32_t& id) override { Check(Task(path, id)->Stop()); }
  bool CanUpdateTask(const std::string& path, const std::uint32_t& id) override {
    VARIANT_BOOL update = VARIANT_FALSE;
    Check(Task(path, id)->CanUpdate(&update));
    return update != VARIANT_FALSE;
  }

  // --- IAppManager
  std::int32_t GetProcessId() override {
    std::int32_t id = 0;
    Check(app_.GetProcessId(&id));
    return id;
  }
  std::int32_t GetMainWnd() override {
    std::int32_t window = 0;
    Check(app_.GetMainWnd(&window));
    return window;
  }
  std::string GetAppPath() override {
    std::string path;
    Check(app_.GetAppPath(&path));
    return path;
  }
  std::string GetAppName() override {
    std::string name;
    Check(app_.GetAppName(&name));
    return name;
  }
  void Quit(const std::int32_t& code, const std::string& reason) override { Check(app_.Quit(code, reason)); }

  // Shared by the getters that yield a plain 32-bit number; the member pointer names which one to
  // ask. GetThreadCount stays apart because it needs its own sentence for the refusal.
  std::int32_t Get(HRESULT (CUpdateManager::*get)(std::int32_t*)) {
    std::int32_t value = 0;
    Check((manager_.*get)(&value));
    return value;
  }
  // The entry is looked up again for each call instead of being kept, so a database removed in
  // between is refused by name, and a file replaced under its name is noticed by FindDB.
  CComPtr<IUpdateDB> Entry(const std::string& path) {
    CComPtr<IUpdateDB> database;
    Check(manager_.FindDB(path, &database), "没有给出数据库文件的路径");
    if (!database) throw Refusal(E_INVALIDARG, NotServed(path));
    return database;
  }
  static std::string NotServed(const std::string& path) { return "数据库“" + path + "”不在自动更新列表中"; }
  // The threads belong to the runner of the scheduled passes.
  static constexpr const char* kNoPassYet = "自动更新还没有开始过，还没有更新线程";
  // A task is addressed by path and id together, the id being looked up within that one database.
  // Unlike the FindTask handler, this throws when there is none, so callers can use the result
  // without a null test.
  CComPtr<IUpdateTask> Task(const std::string& path, std::uint32_t id) {
    RefuseTaskId(id);
    CComPtr<IUpdateTask> task;
    Check(Entry(path)->FindTask(id, &task));
    if (!task) throw Refusal(E_INVALIDARG, "数据库“" + path + "”中没有编号为 " + std::to_string(id) + " 的自动更新任务");
    return task;
  }
  std::vector<CComPtr<IUpdateTask>> Tasks(const std::vector<TaskKey>& keys) {
    std::vector<CComPtr<IUpdateTask>> tasks;
    for (const auto& key : keys) tasks.push_back(Task(key.get<0>(), key.get<1>()));
    return tasks;
  }

  CUpdateManager& manager_;
  IAppManager& app_;
};

// The manager's events, handed to the bus thread as signals.
class SignalSink final : public CComObjectRoot<IUpdateManagerEvents> {
 public:
  SignalSink(Adaptor& adaptor, std::shared_ptr<BusThread> thread) : adaptor_(adaptor), thread_(std::move(thread)) {}

  HRESULT OnAddDB(const std::string& path, IUpdateDB*) override {
    // `path` is captured by value because the caller's string may be gone when the bus thread
    // sends the signal. The adaptor is captured as a bare pointer, which holds because Impl::Stop
    // joins that thread before it frees the adaptor.
    return Emit([adaptor = &adaptor_, path] { adaptor->emitOnAddDB(path); });
  }
  HRESULT OnRemoveDB(IUpdateDB* database) override {
    // The file name is read while the capture is built, on the thread that fires the event. The
    // queued work thus carries plain values and does not touch the database object later, when it
    // may have been closed.
    return Emit([adaptor = &adaptor_, path = FileOf(database)] { adaptor->emitOnRemoveDB(path); });
  }
  HRESULT TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count) override {
    return Emit([adaptor = &adaptor_, path = FileOf(database), id = IdOf(task), count] { adaptor->emitTaskFinish(path, id, count); });
  }
  HRESULT TaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state) override {
    return Emit(
        [adaptor = &adaptor_, path = FileOf(database), id = IdOf(task), state] { adaptor->emitTaskChangeState(path, id, state); });
  }
  HRESULT OnUpdateStart() override {
    return Emit([adaptor = &adaptor_] { adaptor->emitOnUpdateStart(); });
  }
  HRESULT OnUpdateStop() override {
    return Emit([adaptor = &adaptor_] { adaptor->emitOnUpdateStop(); });
  }
  HRESULT OnError(const std::string& text) override {
    return Emit([adaptor = &adaptor_, text] { adaptor->emitOnError(text); });
  }

 private:
  static std::string FileOf(IUpdateDB* database) {
    std::string path;
    if (database) database->get_FileName(&path);
    return path;
  }
  // Without a task the id is 0, which the methods of this interface refuse as a task number, so a
  // client cannot take it for a real one.
  static std::uint32_t IdOf(IUpdateTask* task) {
    std::int32_t id = 0;
    if (task) task->get_ID(&id);
    return static_cast<std::uint32_t>(id);
  }
  HRESULT Emit(std::function<void()> emit) {
    // Queues and returns at once, so the manager, which may fire while holding its lock, does not
    // wait for the bus. S_OK says the event was taken, not that a signal was sent.
    thread_->Post(std::move(emit));
    return S_OK;
  }

  Adaptor& adaptor_;
  // Shared: a worker may still be firing while the server stops.
  std::shared_ptr<BusThread> thread_;
};

}  // namespace

struct CUpdateManagerServer::Impl {
  CComPtr<CUpdateManager> manager;
  CComPtr<IAppManager> app;
  std::unique_ptr<Platform::DBusConnection> connection;
  std::unique_ptr<Adaptor> adaptor;
  std::shared_ptr<BusThread> thread;
  CComPtr<SignalSink> sink;
  DWORD cookie = 0;

  void Stop() {
    // The sink is set only once Start got the bus name, so this also serves a Start that failed
    // halfway and a Stop that ran before. Unadvising first stops new events from being queued for
    // a thread about to end.
    if (sink) {
      manager->Unadvise(cookie);
      sink = nullptr;
    }
    // The thread goes first: it is the only one that touches the adaptor.
    if (thread) thread->Stop();
    // This drops the server's share alone. A worker still inside an event may hold the sink and
    // through it the BusThread, whose Post then finds `stopping_` set and discards the work, so
    // the freed adaptor is not reached.
    thread.reset();
    // Before the connection, since the adaptor holds a reference to it and unregisters from it in
    // its destructor.
    adaptor.reset();
    connection.reset();
  }
};

CUpdateManagerServer::CUpdateManagerServer(CComPtr<CUpdateManager> manager, CComPtr<IAppManager> app)
    : impl_(std::make_unique<Impl>()) {
  impl_->manager = std::move(manager);
  impl_->app = std::move(app);
}

CUpdateManagerServer::~CUpdateManagerServer() { impl_->Stop(); }

bool CUpdateManagerServer::Start() {
  Impl& impl = *impl_;
  // Lets Start be called again: whatever an earlier one set up is taken down first, and its
  // connection is closed before a new one asks for the same name.
  impl.Stop();
  impl.connection = std::make_unique<Platform::DBusConnection>();
  // Registered before the name is requested, so a client that sees the name appear finds the
  // object already there.
  impl.adaptor = std::make_unique<Adaptor>(impl.connection->Get(), *impl.manager, *impl.app);
  if (!impl.connection->RequestName(UpdateManagerBus::kName)) {
    impl.Stop();
    return false;
  }
  // A server without its session bus serves nobody any more: it ends with
  // the session, whoever started it.
  impl.thread = std::make_shared<BusThread>(impl.connection->Get(), [app = impl.app] {
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "%s", "会话总线已断开，自动更新服务程序退出");
    app->Quit(0, "the session bus ended");
  });
  impl.sink = MakeComObject<SignalSink>(*impl.adaptor, impl.thread);
  // Before the thread starts, so no event is missed in between: Post already queues, and the first
  // round of the loop sends what has gathered.
  impl.manager->Advise(impl.sink.Get(), &impl.cookie);
  impl.thread->Start();
  return true;
}
