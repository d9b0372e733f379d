/*
 * Plays the auto-update service inside the test process, so a test can run the program's update
 * code and then compare what was asked. A Server hands out its one Database, whose task list the
 * test fills beforehand. Asking that database for its tasks gives a Tasks collection, from which
 * the caller takes Task objects by index and reads their id and run state. Accepted setting
 * changes, database lookups and update requests leave one text line each in the server's log, in
 * call order; reading the switch leaves none. Methods outside this path answer E_NOTIMPL.
 */
#pragma once
// An auto-update server in the test's own process: one served database
// with tasks whose ids and run states the test sets, and a log of what the
// program asked of it.

#include <string>
#include <utility>
#include <vector>

#include "Folivex/core/IUpdateManager.h"
#include "Platform/ComObject.h"

namespace FakeUpdate {

// Id and run state are fixed at construction and cannot be changed through the interface. A test
// that needs another state puts a new Task into the database's list.
class Task final : public CComObjectRoot<IUpdateTask> {
 public:
  Task(std::int32_t id, TaskRunState state) : id_(id), state_(state) {}
  HRESULT get_ID(std::int32_t* id) override {
    *id = id_;
    return S_OK;
  }
  HRESULT get_RunState(TaskRunState* state) override {
    *state = state_;
    return S_OK;
  }
  // The program asks only the id and the run state.
  HRESULT put_ID(std::int32_t) override { return E_NOTIMPL; }
  HRESULT get_Type(std::string*) override { return E_NOTIMPL; }
  HRESULT put_Type(const std::string&) override { return E_NOTIMPL; }
  HRESULT get_Title(std::string*) override { return E_NOTIMPL; }
  HRESULT put_Title(const std::string&) override { return E_NOTIMPL; }
  HRESULT get_Description(std::string*) override { return E_NOTIMPL; }
  HRESULT put_Description(const std::string&) override { return E_NOTIMPL; }
  HRESULT get_LastTime(Variant*) override { return E_NOTIMPL; }
  HRESULT put_LastTime(const Variant&) override { return E_NOTIMPL; }
  HRESULT get_State(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT put_State(std::int32_t) override { return E_NOTIMPL; }
  HRESULT get_Policy(IStream**) override { return E_NOTIMPL; }
  HRESULT put_Policy(IStream*) override { return E_NOTIMPL; }
  HRESULT get_IsFinish(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_Record(IDispatch**) override { return E_NOTIMPL; }
  HRESULT Start() override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT Submit() override { return E_NOTIMPL; }
  HRESULT CanUpdate(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_UpdateDB(IUpdateDB**) override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT get_Initiative(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Initiative(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  std::int32_t id_;
  TaskRunState state_;
};

class Tasks final : public CComObjectRoot<IUpdateTaskCollection> {
 public:
  // The collection owns its own vector, so it is a snapshot: tasks added to the database later do
  // not show in a collection already handed out. The Task objects themselves are shared by
  // reference count.
  explicit Tasks(std::vector<CComPtr<IUpdateTask>> tasks) : tasks_(std::move(tasks)) {}
  HRESULT get_Count(std::int32_t* count) override {
    *count = static_cast<std::int32_t>(tasks_.size());
    return S_OK;
  }
  HRESULT get_Item(std::int32_t index, IUpdateTask** task) override {
    // Indexes start at 0: with two tasks, 0 and 1 are answered, while -1 and 2 give E_INVALIDARG
    // and leave the out pointer as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= tasks_.size()) return E_INVALIDARG;
    // CopyTo adds a reference for the caller, who has to release it; the collection keeps its own.
    return tasks_[static_cast<std::size_t>(index)].CopyTo(task);
  }

 private:
  std::vector<CComPtr<IUpdateTask>> tasks_;
};

class Database final : public CComObjectRoot<IUpdateDB> {
 public:
  // Filled directly by the test and read at each get_UpdateTasks call.
  std::vector<CComPtr<IUpdateTask>> tasks;
  // Makes a new collection per call from the current list. Detach passes the only reference to the
  // caller.
  HRESULT get_UpdateTasks(IUpdateTaskCollection** out) override {
    *out = MakeComObject<Tasks>(tasks).Detach();
    return S_OK;
  }
  HRESULT get_FileName(std::string*) override { return E_NOTIMPL; }
  HRESULT get_Database(IUnknown**) override { return E_NOTIMPL; }
  HRESULT AddTask(const std::string&, const std::string&, IUpdateTask**) override { return E_NOTIMPL; }
  HRESULT Reload() override { return E_NOTIMPL; }
  HRESULT DeleteTask(IUpdateTask*) override { return E_NOTIMPL; }
  HRESULT FindTask(std::uint32_t, IUpdateTask**) override { return E_NOTIMPL; }
};

class Server final : public CComObjectRoot<IUpdateManager> {
 public:
  // What was asked, in order ("FindDB <path>", "UpdateTasks 7", ...).
  std::vector<std::string> log;
  // The database the server serves, and its path; empty: none yet.
  std::string servedPath;
  // One object for the server's whole life, so a test can add tasks through this pointer before or
  // after the program has fetched the database.
  CComPtr<Database> database = MakeComObject<Database>();
  VARIANT_BOOL use = VARIANT_FALSE;

  HRESULT put_OneCount(std::int32_t count) override { return Note("OneCount " + std::to_string(count)); }
  // The flag goes into the log as its numeric value, not as a word.
  HRESULT put_ShowUpdateTip(VARIANT_BOOL show) override { return Note("ShowUpdateTip " + std::to_string(show)); }
  HRESULT get_UseAutoUpdate(VARIANT_BOOL* value) override {
    *value = use;
    return S_OK;
  }
  // The value is stored as well as logged, so a later get_UseAutoUpdate returns what the program
  // set.
  HRESULT put_UseAutoUpdate(VARIANT_BOOL value) override {
    use = value;
    return Note("UseAutoUpdate " + std::to_string(value));
  }
  HRESULT SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) override {
    // A refused cycle returns before Note, so it leaves no line in the log. A cycle of 3 still
    // passes: (3, 1, 8) is logged as "SetPolicyTimer 3 1 8", while (4, 1, 8) gives only
    // E_INVALIDARG.
    if (cycle > 3) return E_INVALIDARG;
    return Note("SetPolicyTimer " + std::to_string(cycle) + " " + std::to_string(week) + " " + std::to_string(time));
  }
  HRESULT FindDB(const std::string& path, IUpdateDB** out) override {
    // Noted before the path is compared, so lookups that find nothing are in the log too.
    Note("FindDB " + path);
    *out = nullptr;
    // S_FALSE counts as success for SUCCEEDED, so a caller has to test for S_OK or for the null
    // pointer to notice the miss.
    if (path != servedPath) return S_FALSE;
    *out = CComPtr<IUpdateDB>(database.Get()).Detach();
    return S_OK;
  }
  // Only one path is served at a time. After AddDB of "a" and then "b", FindDB of "a" answers
  // S_FALSE, and "b" gives the same database object with the same tasks.
  HRESULT AddDB(const std::string& path, IUpdateDB** out) override {
    Note("AddDB " + path);
    servedPath = path;
    *out = CComPtr<IUpdateDB>(database.Get()).Detach();
    return S_OK;
  }
  // The task pointers are only borrowed for the call; no reference is kept. Tasks 7 and 9 become
  // "UpdateTasks 7 9", and a count of 0 leaves just "UpdateTasks".
  HRESULT UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) override {
    std::string line = "UpdateTasks";
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t id = 0;
      tasks[i]->get_ID(&id);
      line += " " + std::to_string(id);
    }
    return Note(line);
  }
  // What the program does not ask of the server.
  HRESULT RemoveDB(const Variant&) override { return E_NOTIMPL; }
  HRESULT get_UpdateDBs(IUpdateDBCollection**) override { return E_NOTIMPL; }
  HRESULT get_Cycle(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT get_Week(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT get_Time(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT Start() override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT get_LastUpdateTime(double*) override { return E_NOTIMPL; }
  HRESULT get_OneCount(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT get_ThreadCount(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT put_ThreadCount(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Save() override { return E_NOTIMPL; }
  HRESULT StopTasks(IUpdateTask* const*, std::int32_t) override { return E_NOTIMPL; }
  HRESULT FindTask(const std::string&, std::uint32_t, IUpdateTask**) override { return E_NOTIMPL; }
  HRESULT RemoveTask(const std::string&, std::uint32_t) override { return E_NOTIMPL; }
  HRESULT UpdateTask(const std::string&, std::uint32_t) override { return E_NOTIMPL; }
  HRESULT get_ShowUpdateTip(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT MarkUpdateDue() override { return E_NOTIMPL; }

 private:
  // Returns S_OK so that a method can log and answer in one return statement.
  HRESULT Note(std::string line) {
    log.push_back(std::move(line));
    return S_OK;
  }
};

}  // namespace FakeUpdate
