#pragma once
// CUpdateManager: the one object of the auto-update server. It serves the
// literature databases listed in "AuCfg.xml" (the program folder's), reads
// the schedule settings from "Config.xml", and is the entry through which
// the main program adds and removes databases, finds tasks and, with the
// task runners, starts and stops update passes. Its events reach any number
// of sinks (IUpdateManagerEventSource).
//
// Threads: client calls arrive on any thread, the schedule and the runners
// call in from their own. The manager lock (re-entrant: an event sink may
// call back) guards the database list, the file writes and the walks over
// the tasks; an entry's lock is taken only after it. The plain settings
// are atomics, read and written without it.
//
// "AuCfg.xml" stays in step with the main program, which adds databases to
// it while the server runs: every write reads the file under its lock and
// keeps the paths it lists that the server neither serves nor removed since
// it loaded, among them the databases that could not be opened at the
// start (a removable disk not plugged in), which are tried again at the
// next start.
//
// A file that exists but does not load is never written over: it is moved
// aside under a name with the time, the server serves what can still be
// read from it and the default database, and writes that list as the new
// file at once and every change after it as usual. A start that finds no
// file but such a copy (the last server stopped between the two) says so
// and serves what the newest copy gives. A file that cannot be moved aside
// is held in memory and written over only when the user changes the list
// (AddDB, RemoveDB, Save).
//
// A file is served once: AddDB of a served file, by any of its names (a
// hard or symbolic link, another spelling), answers that entry, and a list
// that names one file twice serves it once. Files are told apart by their
// identity (device and inode), names only where no file is there.
//
// A served file another program replaced under its name (moved another
// file over it, or copied another database's bytes over it) is noticed at
// the next call that names it: the connection to the old file is closed,
// the entry is opened again from the new file and its tasks are read from
// there. Where the name leads to no file any more, or to one served
// already, the call is refused with the reason (CUpdateDB, ServedFile).
//
// A pass is stamped in the file when it starts (PASS_START) and again when
// its last task ended (LAST_UPDATE). A server that finds a pass that never
// ended runs, at ResumeUnfinishedPass, the tasks of that pass that had not
// run since it started, each once. LAST_UPDATE is the server's alone: the
// main program asks MarkUpdateDue for a pass due at once.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "FolAtUpd/MainProgramLink.h"
#include "FolAtUpd/UpdateDB.h"
#include "FolAtUpd/UpdateEvents.h"
#include "FolAtUpd/UpdateNotice.h"
#include "FolAtUpd/UpdateSchedule.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ITaskRunner.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"
#include "rss/WaitTimeThread.h"

#include <memory>

// The server's class: one object per server process.
constexpr CLSID CLSID_UpdateManager = GuidLiteral("{B8793AB1-2BB9-4302-8540-5CCA097010AD}");

class CUpdateManager final
    : public CComObjectRoot<IUpdateManager, ITaskManager, IUpdateManagerEventSource, ISupportErrorInfo>,
      private CWaitTimeThread::IRunObject {
 public:
  // A manager made and initialised (Init); null with the failure's result.
  static HRESULT Create(CComPtr<CUpdateManager>& manager);

  CUpdateManager() = default;
  ~CUpdateManager() override;

  // The clock of the schedule (null: the system's); before Init.
  void SetClock(CWaitTimeThread::IClock* clock) { clock_ = clock; }
  // The program folder, the data engine's import manager, then Load; the
  // schedule is armed from LastUpdateTime when it is on.
  HRESULT Init();
  // The schedule settings of "Config.xml"; a file that does not load
  // leaves them as they are.
  void LoadConfig();
  // LoadConfig, then the databases of "AuCfg.xml" and the default database
  // "DB/Reference.fvd" when it is there and not listed. The file is written
  // once at the end when a database was added.
  HRESULT Load();
  // Runs the rest of a pass the last server left unfinished (the tasks
  // whose last time is before the pass's start); S_FALSE when there is
  // none. Called once the notices and events have their sinks.
  HRESULT ResumeUnfinishedPass();
  // Where a damaged "AuCfg.xml" was moved at Load, or the kept copy Load
  // read for want of a list; empty when none was.
  const std::filesystem::path& DamagedListAside() const { return damagedAside_; }
  // The first time after such a move: the sentence for the next notice
  // that says where the file was kept; empty otherwise.
  std::string TakeListNote();

  CProxy_IUpdateManagerEvents& Events() { return events_; }
  // Where runs send their notices (null: none); the sink outlives the
  // manager's runs.
  void SetNoticeSink(IUpdateNoticeSink* sink) { noticeSink_ = sink; }
  IUpdateNoticeSink* NoticeSink() const { return noticeSink_; }
  // The main program, told when a run filed records into the database it
  // has open (null: nobody is told); it outlives the manager's runs.
  void SetMainProgram(IMainProgramLink* program) { mainProgram_ = program; }
  IMainProgramLink* MainProgram() const { return mainProgram_; }
  std::int32_t OneCount() const { return oneCount_; }
  bool ShowUpdateTip() const { return showUpdateTip_; }
  IImportManage* ImportManage() const { return importManage_.Get(); }
  // The schedule's timer, whose times ScheduleFrom sets.
  CWaitTimeThread& ScheduleTimer() { return *timer_; }
  UpdateClockTime Now();

  // Arms the schedule for the pass after one at `base` (ScheduleStarts).
  void ScheduleFrom(UpdateClockTime base);
  // Arms from LastUpdateTime when the schedule is on, else stops the timer.
  void ApplyUseAutoUpdate();
  // The first task of the first entry, in list order, that CanUpdate; S_OK
  // with it as ITask, S_FALSE and null without.
  HRESULT DistillTask(ITask** task);

  // IUpdateManager
  HRESULT AddDB(const std::string& path, IUpdateDB** database) override;
  HRESULT RemoveDB(const Variant& database) override;
  HRESULT FindDB(const std::string& path, IUpdateDB** database) override;
  HRESULT get_UpdateDBs(IUpdateDBCollection** databases) override;
  HRESULT get_Cycle(std::int32_t* cycle) override;
  HRESULT get_Week(std::int32_t* week) override;
  HRESULT get_Time(std::int32_t* time) override;
  HRESULT Start() override;
  HRESULT Stop() override;
  HRESULT get_UseAutoUpdate(VARIANT_BOOL* use) override;
  HRESULT put_UseAutoUpdate(VARIANT_BOOL use) override;
  HRESULT SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) override;
  HRESULT get_LastUpdateTime(double* time) override;
  HRESULT get_OneCount(std::int32_t* count) override;
  HRESULT put_OneCount(std::int32_t count) override;
  HRESULT get_ThreadCount(std::int32_t* count) override;
  HRESULT put_ThreadCount(std::int32_t count) override;
  HRESULT Save() override;
  HRESULT UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) override;
  HRESULT StopTasks(IUpdateTask* const* tasks, std::int32_t count) override;
  HRESULT FindTask(const std::string& path, std::uint32_t id, IUpdateTask** task) override;
  HRESULT RemoveTask(const std::string& path, std::uint32_t id) override;
  HRESULT UpdateTask(const std::string& path, std::uint32_t id) override;
  HRESULT get_ShowUpdateTip(VARIANT_BOOL* show) override;
  HRESULT put_ShowUpdateTip(VARIANT_BOOL show) override;
  HRESULT MarkUpdateDue() override;

  // ITaskManager
  HRESULT GetNextTask(ITask** task) override;
  HRESULT HasTask(VARIANT_BOOL* has) override;

  // IUpdateManagerEventSource
  HRESULT Advise(IUpdateManagerEvents* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  // ISupportErrorInfo: S_OK for IUpdateManager.
  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

 private:
  // The timer's firing: every task that is not busy may be chosen again,
  // the pass starts and the timer is set for the next one.
  void Run() override;
  // Under lock_: the first task, in list order, that CanUpdate.
  CComPtr<CUpdateTask> FindRunnable();
  // The runners, taken out under lock_ and stopped without it, since their
  // workers ask the manager for tasks.
  HRESULT StopRunners();

  // Under lock_: the entry of the file `path` leads to, else the first
  // entry served under that name (whose file may have been replaced).
  CComPtr<CUpdateDB> FindEntry(const std::string& path);
  // Under lock_: FindEntry, with an entry whose file was replaced under its
  // name (or whose connection was released) opened again from the file
  // under the name; throws CComError with the reason when that cannot be
  // done. Null when the file is not served.
  CComPtr<CUpdateDB> CurrentEntry(const std::string& path);
  // Under lock_: the index RemoveDB means; -1 for none.
  std::ptrdiff_t ChooseEntry(const Variant& database);
  // Under lock_: writes "AuCfg.xml"; throws CComError when it cannot. The
  // main program's mark of an update due stays, but for the stamp of a
  // pass that ended.
  void WriteList(bool passEnded = false);
  // Under lock_: the server's own writes (the pass stamps, the databases
  // Load added); none while a damaged file that could not be moved aside
  // is held in memory. A failure is logged.
  void WriteOwnChanges(bool passEnded = false);
  // Under lock_: starts the scheduled runner for a pass; `fresh` stamps a
  // new pass, else the unfinished one goes on.
  void StartRunner(bool fresh);
  // Under lock_: the pass ran out of tasks; its stamp is written.
  void EndPass();

  std::recursive_mutex lock_;
  std::vector<CComPtr<CUpdateDB>> databases_;
  CComPtr<IImportManage> importManage_;
  std::filesystem::path programFolder_;
  int version_ = 1;
  // The files (lower case) RemoveDB took out since the start: a write no
  // longer keeps them from the file.
  std::set<std::string> removed_;
  // While Load adds the listed databases, AddDB does not write the file.
  bool loading_ = false;

  std::atomic<std::int32_t> cycle_{0};
  std::atomic<std::int32_t> week_{1};
  std::atomic<std::int32_t> time_{540};
  std::atomic<std::int32_t> oneCount_{50};
  // The start of the last pass, the one running included (the schedule
  // counts from it).
  std::atomic<double> lastUpdateTime_{0};
  // Under lock_: LAST_UPDATE, the start of the last pass that ended, and
  // the start of the pass under way (0: none).
  double endedPassStart_ = 0;
  double passStart_ = 0;
  // Under lock_: the tasks GetNextTask handed out in this pass.
  std::vector<CComPtr<CUpdateTask>> handed_;
  // Under lock_: set at Load when "AuCfg.xml" did not load and could not be
  // moved aside.
  bool holdList_ = false;
  std::filesystem::path damagedAside_;
  bool listNoted_ = false;
  std::atomic<bool> useAutoUpdate_{true};
  std::atomic<bool> showUpdateTip_{true};
  std::atomic<std::int32_t> threadCount_{1};

  CWaitTimeThread::IClock* clock_ = nullptr;
  std::atomic<IUpdateNoticeSink*> noticeSink_{nullptr};
  std::atomic<IMainProgramLink*> mainProgram_{nullptr};
  std::unique_ptr<CWaitTimeThread> timer_;
  // The scheduled runner reaches the manager through a link the manager
  // cuts when it goes, so the runner does not keep it alive.
  CComPtr<ITaskManager> sourceLink_;
  CComPtr<ITaskRunner> scheduled_;
  CComPtr<ITaskRunner> onDemand_;

  CProxy_IUpdateManagerEvents events_;
};
