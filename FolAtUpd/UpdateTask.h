#pragma once
// CUpdateTask: one automatic-update task of a served database, a row of its
// AutoUpdate table (0 UPID, 1 TYPE, 2 Title, 3 Description, 4 LastTime,
// 5 State, 6 Policy), handed to clients as IUpdateTask and to the task
// runners as ITask.
//
// The task keeps its entry alive through a counted link that the entry cuts
// when it drops the task (Reload, DeleteTask) or leaves the manager
// (RemoveDB): from then on the methods that need the entry answer E_FAIL,
// however long a client keeps the task. Row fields are read and written
// under the task's own lock, since client calls and runs use one task at
// once; the run flags are atomics that readers may see a moment late.
//
// A run stores only what it made (the last time and the strategy the
// plug-in saved back) and only when neither the last time nor the strategy
// has another value than when it started, in the task and in the database:
// a user's edit of either made during a run is never overwritten, and a
// save of the other fields during a run takes nothing from it.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "FolAtUpd/ServedFile.h"
#include "FolIO/IRows.h"
#include "FolIO/ITaskRunner.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/ISearchSetting.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"

class CUpdateDB;
class CUpdateManager;

// IUpdateTask and ITask both have a Start and a Stop, which mean different
// things (run now through the manager; one run on a runner's thread): these
// give each pair names of its own.
struct IUpdateTaskCalls : IUpdateTask {
  HRESULT Start() final { return StartTask(); }
  HRESULT Stop() final { return StopTask(); }

 protected:
  virtual HRESULT StartTask() = 0;
  virtual HRESULT StopTask() = 0;
};

struct ITaskCalls : ITask {
  HRESULT Start() final { return RunTask(); }
  HRESULT Stop() final { return StopRun(); }

 protected:
  virtual HRESULT RunTask() = 0;
  virtual HRESULT StopRun() = 0;
};

class CUpdateTask final : public CComObjectRoot<IUpdateTaskCalls, ITaskCalls, ITaskRunEnd, ISupportErrorInfo> {
 public:
  CUpdateTask() = default;

  void Attach(CUpdateManager* owner, CUpdateDB* entry, IAutoUpdateRow* row);
  // Cuts the link to the entry and the manager.
  void Detach();
  // Throws CComError with the reason unless the task was read from the
  // file `held` and the server may write it (ServedFile).
  void ThrowUnlessWritable(const ServedFile& held);

  // The task counts as run in this pass.
  void MarkTaken() { taken_ = true; }
  // The scheduled runner took the task; InScheduledRun until that run ends.
  void MarkScheduled() {
    taken_ = true;
    scheduledRun_ = true;
  }
  bool InScheduledRun() const { return scheduledRun_; }
  // A runner's stop let the task's run go on without it: whatever that run
  // still makes is dropped. False when the task does not run.
  bool AbandonIfRunning();
  // A new scheduled pass: a task that neither runs nor waits may be chosen
  // again and counts as started by the schedule.
  void ResetForPass();
  // Whether the task has a run stored at or after `since` (a local date):
  // its history row, also when its last time was kept because its strategy
  // changed while it ran. False when the history cannot be read.
  bool RanSince(CUpdateDB& entry, double since);

  // A local time of this computer as the search site's local time (the
  // site is in America/New_York); dates that do not convert stay as they
  // are.
  static double ConvertToSearchSiteTime(double date);

  // IUpdateTask
  HRESULT get_ID(std::int32_t* id) override;
  HRESULT put_ID(std::int32_t id) override;
  HRESULT get_Type(std::string* type) override;
  HRESULT put_Type(const std::string& type) override;
  HRESULT get_Title(std::string* title) override;
  HRESULT put_Title(const std::string& title) override;
  HRESULT get_Description(std::string* description) override;
  HRESULT put_Description(const std::string& description) override;
  HRESULT get_LastTime(Variant* time) override;
  HRESULT put_LastTime(const Variant& time) override;
  HRESULT get_State(std::int32_t* state) override;
  HRESULT put_State(std::int32_t state) override;
  HRESULT get_Policy(IStream** policy) override;
  HRESULT put_Policy(IStream* policy) override;
  HRESULT get_IsFinish(VARIANT_BOOL* finished) override;
  HRESULT get_Record(IDispatch** record) override;
  HRESULT Submit() override;
  HRESULT CanUpdate(VARIANT_BOOL* update) override;
  HRESULT get_RunState(TaskRunState* state) override;
  HRESULT get_UpdateDB(IUpdateDB** database) override;
  HRESULT Delete() override;
  HRESULT get_Initiative(VARIANT_BOOL* initiative) override;
  HRESULT put_Initiative(VARIANT_BOOL initiative) override;

  // ITask
  HRESULT QueryFinished(VARIANT_BOOL* finished) override;
  HRESULT MarkWaiting() override;

  // ITaskRunEnd
  HRESULT QueryEndTold(VARIANT_BOOL* told) override;

  // ISupportErrorInfo: S_OK for IUpdateTask.
  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

 protected:
  // IUpdateTask::Start and Stop, through the manager (E_FAIL for a task
  // whose entry is gone).
  HRESULT StartTask() override;
  HRESULT StopTask() override;
  // ITask::Start: one run of the strategy on the calling worker.
  HRESULT RunTask() override;
  // ITask::Stop: cancels a running plug-in task, else reports the task
  // finished at once.
  HRESULT StopRun() override;

 private:
  // What a run reads as it starts: the strategy and the last time.
  struct RunStart {
    Variant policy;
    Variant lastTime;
  };
  RunStart ReadRunStart();
  // Throws CComError with the reason, in the user's words, when a run of the
  // task would end at its start: switched off, or a strategy no plug-in of
  // this machine can run.
  void ThrowIfCannotRun(CUpdateManager& owner);
  // Stores the run's last time and strategy when neither has another value
  // than at `start`, in the task and in the database (traces and keeps them
  // otherwise), and saves the run's history row (null: none), all in one
  // transaction. The task's other fields are left as they are.
  void StoreRunResult(CUpdateDB& entry, const RunStart& start, double runTime, const Variant& policy,
                      IUpdateHistoryRow* history);
  // Under lock_: the row's values as stored, remembered and put back.
  void RememberStored();
  void RestoreStored();

  // The row's field; throws CComError (E_POINTER without a row).
  Variant Field(std::int32_t field);
  void PutField(std::int32_t field, const Variant& value);
  std::string TextField(std::int32_t field);
  std::int32_t IntegerField(std::int32_t field);
  // The entry, or null once the link was cut.
  CComPtr<CUpdateDB> Entry();
  CUpdateManager* Owner();
  // The run's steps from the plug-in task on; answers the imported count
  // (0 when stopped), or nullopt when the strategy has no target folder.
  std::optional<std::int32_t> RunStrategy(CUpdateManager& owner, CUpdateDB& entry, const RunStart& start,
                                          double runTime, HRESULT& result);
  // The run's history row, filled in and not yet saved.
  CComPtr<IUpdateHistoryRow> NewHistoryRow(CUpdateDB& entry, IPluginTask& plugin, ISearchSetting* setting,
                                           double runTime, std::int32_t count, const std::string& resultText);

  std::mutex lock_;
  CUpdateManager* owner_ = nullptr;
  CComPtr<CUpdateDB> entry_;
  CComPtr<IAutoUpdateRow> row_;
  // Under lock_: the file the row was read from; nothing is written once
  // its entry holds another.
  ServedFile served_;
  // Under lock_: fields 1..6 as the database holds them, for a Submit that
  // fails; empty for a row never stored.
  std::vector<Variant> stored_;

  std::atomic<bool> running_{false};
  std::atomic<bool> finished_{false};
  // From just before a run fires its end until the next run starts.
  std::atomic<bool> endTold_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> taken_{false};
  std::atomic<bool> scheduledRun_{false};
  std::atomic<bool> abandoned_{false};
  std::atomic<VARIANT_BOOL> initiative_{VARIANT_FALSE};
  // The running plug-in task, under lock_, for StopRun's cancel.
  CComPtr<IPluginTask> plugin_;
};
