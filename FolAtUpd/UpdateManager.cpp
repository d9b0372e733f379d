#include "FolAtUpd/UpdateManager.h"

#include <algorithm>

#include "FolAtUpd/UpdateCollections.h"
#include "FolAtUpd/UpdateConfigFiles.h"
#include "Platform/ClassRegistry.h"
#include "Platform/FileBytes.h"
#include "Platform/FileNames.h"
#include "Platform/OleDate.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "FolIO/ITaskRunner.h"
#include "SRC/ComErrorInfo.h"
#include "SRC/TraceLog.h"

#define MANAGER_SITE TRACE_LOCATION(TraceLevel::Exception)

namespace {

VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The scheduled runner's task source: forwards to the manager until the
// manager cuts it, after its runners were stopped.
class CTaskSourceLink final : public CComObjectRoot<ITaskManager> {
 public:
  explicit CTaskSourceLink(CUpdateManager* manager) : manager_(manager) {}
  void Cut() { manager_ = nullptr; }

  HRESULT GetNextTask(ITask** task) override {
    if (!task) return E_POINTER;
    *task = nullptr;
    CUpdateManager* manager = manager_;
    return manager ? manager->GetNextTask(task) : S_FALSE;
  }
  HRESULT HasTask(VARIANT_BOOL* has) override {
    if (!has) return E_POINTER;
    *has = VARIANT_FALSE;
    CUpdateManager* manager = manager_;
    return manager ? manager->HasTask(has) : S_OK;
  }

 private:
  std::atomic<CUpdateManager*> manager_;
};

// The newest "AuCfg.xml.<yyyymmdd-hhmmss>[-n].damaged" beside the list (by
// its time text); empty when there is none.
std::filesystem::path NewestDamagedList(const std::filesystem::path& auCfg) {
  const std::string prefix = auCfg.filename().string() + ".";
  std::filesystem::path newest;
  std::error_code error;
  for (const auto& file : std::filesystem::directory_iterator(auCfg.parent_path(), error)) {
    const std::string name = file.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".damaged") || !file.is_regular_file(error)) continue;
    if (newest.empty() || name > newest.filename().string()) newest = file.path();
  }
  return newest;
}

template <class Interface>
CComPtr<Interface> QueryOrThrow(IUnknown* object) {
  CComPtr<Interface> result;
  ThrowIfFailed(object->QueryInterface(Interface::kIID, reinterpret_cast<void**>(&result)), Interface::kIID);
  return result;
}

}  // namespace

HRESULT CUpdateManager::Create(CComPtr<CUpdateManager>& manager) {
  manager = nullptr;
  CComPtr<CUpdateManager> made = MakeComObject<CUpdateManager>();
  const HRESULT hr = made->Init();
  if (FAILED(hr)) return hr;
  manager = std::move(made);
  return hr;
}

CUpdateManager::~CUpdateManager() {
  if (timer_) timer_->Stop();
  StopRunners();
  if (sourceLink_) static_cast<CTaskSourceLink*>(sourceLink_.Get())->Cut();
  for (const CComPtr<CUpdateDB>& entry : databases_) entry->Close();
}

HRESULT CUpdateManager::Init() {
  programFolder_ = Platform::GetProgramFolder();
  const HRESULT hr = RunComMethod(MANAGER_SITE, [&] {
    CComPtr<IImportManage> importManage;
    ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage), IImportManage::kIID);
    ThrowIfFailed(importManage->SetProgramFolder(programFolder_.string()), IImportManage::kIID);
    importManage_ = std::move(importManage);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  timer_ = std::make_unique<CWaitTimeThread>(static_cast<CWaitTimeThread::IRunObject*>(this), clock_);
  const HRESULT loaded = Load();
  if (useAutoUpdate_) ScheduleFrom(FromLocalOleDate(lastUpdateTime_));
  return loaded;
}

UpdateClockTime CUpdateManager::Now() { return clock_ ? clock_->Now() : std::chrono::system_clock::now(); }

void CUpdateManager::ScheduleFrom(UpdateClockTime base) {
  // Before Init there is no timer to arm.
  if (!timer_) return;
  const UpdateStarts starts = ScheduleStarts(cycle_, week_, time_, base, Now());
  timer_->SetDueTime(CWaitTimeThread::ToFileTime(starts.due));
  timer_->SetNextDueTime(starts.nextDue ? CWaitTimeThread::ToFileTime(*starts.nextDue) : 0);
  timer_->SetPeriod(starts.periodMilliseconds);
  timer_->Rearm();
}

void CUpdateManager::ApplyUseAutoUpdate() {
  if (!timer_) return;
  if (useAutoUpdate_)
    ScheduleFrom(FromLocalOleDate(lastUpdateTime_));
  else
    timer_->Stop();
}

void CUpdateManager::Run() {
  const UpdateClockTime fired = Now();
  {
    std::lock_guard guard(lock_);
    for (const CComPtr<CUpdateDB>& entry : databases_)
      for (const CComPtr<CUpdateTask>& task : entry->Tasks()) task->ResetForPass();
    Start();
  }
  // The next start counts from this firing or the pass it started, never
  // from an older one: a pass still running when the timer fires does not
  // make the schedule overdue. The thread takes the next due time after
  // this callback.
  const UpdateStarts starts =
      ScheduleStarts(cycle_, week_, time_, std::max(fired, FromLocalOleDate(lastUpdateTime_)), fired);
  timer_->SetNextDueTime(CWaitTimeThread::ToFileTime(starts.nextDue.value_or(starts.due)));
  timer_->SetPeriod(starts.periodMilliseconds);
}

void CUpdateManager::LoadConfig() {
  const std::optional<UpdateSchedule> schedule = ReadUpdateConfig(Platform::SettingsPath("Config.xml"));
  if (!schedule) return;
  useAutoUpdate_ = schedule->use;
  cycle_ = schedule->cycle;
  week_ = schedule->week;
  time_ = schedule->time;
  oneCount_ = schedule->oneCount;
  showUpdateTip_ = schedule->showTip;
}

HRESULT CUpdateManager::Load() {
  LoadConfig();
  std::lock_guard guard(lock_);
  const std::filesystem::path defaultDatabase = Platform::DataPath("DB/Reference.fvd");
  const std::filesystem::path auCfg = Platform::SettingsPath("AuCfg.xml");
  bool defaultListed = false;
  const std::size_t servedBefore = databases_.size();
  loading_ = true;
  std::optional<AuCfgContent> listed = ReadAuCfg(auCfg);
  std::error_code error;
  // A damaged list is written anew from what it gives once it is safe
  // aside, so that a server killed from then on finds it.
  bool salvaged = false;
  if (!listed && std::filesystem::exists(auCfg, error)) {
    const std::optional<std::string> bytes = Platform::ReadFileBytes(auCfg);
    damagedAside_ = SetAuCfgAside(auCfg, FormatOleDate(LocalOleDate(Now()), "%Y%m%d-%H%M%S").value_or("0"));
    holdList_ = damagedAside_.empty();
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "\"AuCfg.xml\" 无法读取，%s%s；能读出的数据库照常更新",
                   damagedAside_.empty() ? "未能改名，保持原样：" : "已改名保留为 ",
                   (damagedAside_.empty() ? auCfg : damagedAside_).c_str());
    if (bytes) listed = SalvageAuCfg(*bytes);
    salvaged = !holdList_;
  } else if (!listed) {
    // No list, but a damaged one kept aside: the last server stopped
    // before it wrote the new list.
    damagedAside_ = NewestDamagedList(auCfg);
    if (!damagedAside_.empty()) {
      TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning),
                     "\"AuCfg.xml\" 不存在，从改名保留的 %s 中读出数据库列表；能读出的数据库照常更新",
                     damagedAside_.c_str());
      if (const std::optional<std::string> bytes = Platform::ReadFileBytes(damagedAside_))
        listed = SalvageAuCfg(*bytes);
      salvaged = true;
    }
  }
  if (listed) {
    version_ = listed->version;
    lastUpdateTime_ = listed->lastUpdate;
    endedPassStart_ = listed->lastUpdate;
    // A pass that started after the last one that ended never ended: the
    // schedule counts from it, and ResumeUnfinishedPass finishes it.
    if (listed->passStart > listed->lastUpdate) {
      passStart_ = listed->passStart;
      lastUpdateTime_ = listed->passStart;
    }
    for (const std::string& path : listed->databases) {
      defaultListed = defaultListed || Platform::SameFileName(path, defaultDatabase.string());
      // Only full paths: a relative one would name a file wherever the
      // server happens to run. It stays in the file all the same.
      if (!std::filesystem::path(path).is_absolute()) continue;
      AddDB(path, nullptr);
    }
  }
  if (!defaultListed && std::filesystem::is_regular_file(defaultDatabase, error))
    AddDB(defaultDatabase.string(), nullptr);
  loading_ = false;
  // A failed write is logged and the server serves on: the list is read
  // from the same file at the next start.
  if (databases_.size() != servedBefore || salvaged) WriteOwnChanges();
  return S_OK;
}

std::string CUpdateManager::TakeListNote() {
  std::lock_guard guard(lock_);
  if (damagedAside_.empty() || listNoted_) return {};
  listNoted_ = true;
  return "数据库列表文件“AuCfg.xml”无法读取，已改名保留为：" + damagedAside_.string();
}

void CUpdateManager::WriteOwnChanges(bool passEnded) {
  if (holdList_) return;
  RunComMethod(MANAGER_SITE, [&] {
    WriteList(passEnded);
    return S_OK;
  });
}

void CUpdateManager::WriteList(bool passEnded) {
  const std::filesystem::path auCfg = Platform::SettingsPath("AuCfg.xml");
  // The damaged file could not be moved at Load: it is not written over.
  if (holdList_ && damagedAside_.empty()) {
    damagedAside_ = SetAuCfgAside(auCfg, FormatOleDate(LocalOleDate(Now()), "%Y%m%d-%H%M%S").value_or("0"));
    if (damagedAside_.empty()) throw CComError(E_FAIL, "数据库列表“" + auCfg.string() + "”无法读取，也无法改名保留，未写入");
  }
  holdList_ = false;
  // A fresh home has no settings folder yet, and the list's lock file is
  // made in it.
  if (const std::string failed = Platform::MakeFolderFor(auCfg); !failed.empty())
    throw CComError(E_FAIL, "数据库列表“AuCfg.xml”未保存。" + failed);
  AuCfgContent content;
  content.version = version_;
  content.lastUpdate = endedPassStart_;
  content.passStart = passStart_;
  std::set<std::string> served;
  std::vector<Platform::FileIdentity> servedFiles;
  for (const CComPtr<CUpdateDB>& entry : databases_) {
    content.databases.push_back(entry->FileName());
    served.insert(Platform::NormalFileName(entry->FileName()));
    servedFiles.push_back(entry->Served().identity);
  }
  // Another name of a served file is that file: the list names it once.
  const auto keep = [&](const std::string& path) {
    const std::string key = Platform::NormalFileName(path);
    if (served.contains(key) || removed_.contains(key)) return false;
    const std::optional<Platform::FileIdentity> identity = Platform::IdentityOf(path);
    return !identity || std::find(servedFiles.begin(), servedFiles.end(), *identity) == servedFiles.end();
  };
  bool dueMarked = false;
  switch (WriteAuCfg(auCfg, content, keep, passEnded ? nullptr : &dueMarked)) {
    case AuCfgWrite::Written:
      // The main program marked an update due in the file since the
      // server's last write (it asks the server, but writes itself when it
      // found none running): the mark stands until a pass ends and stamps
      // the file.
      if (dueMarked) {
        endedPassStart_ = 0;
        if (passStart_ == 0) lastUpdateTime_ = 0;
      }
      return;
    case AuCfgWrite::LockBusy:
      throw CComError(E_FAIL, "数据库列表“AuCfg.xml”未保存：另一个程序一直占用着“" + auCfg.string() + ".lock”");
    case AuCfgWrite::WriteFailed:
      throw CComError(E_FAIL, "数据库列表“" + auCfg.string() + "”无法写入，原来的文件保持不变");
  }
}

HRESULT CUpdateManager::Save() {
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    WriteList();
    return S_OK;
  });
}

HRESULT CUpdateManager::AddDB(const std::string& path, IUpdateDB** database) {
  if (database) *database = nullptr;
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    // A file served already, by whichever name, is that entry.
    if (const CComPtr<CUpdateDB> served = CurrentEntry(path)) {
      if (database) *database = CComPtr<IUpdateDB>(served.Get()).Detach();
      return S_OK;
    }
    const CComPtr<CUpdateDB> entry = MakeComObject<CUpdateDB>();
    HRESULT hr;
    try {
      hr = entry->Open(this, path);
    } catch (...) {
      entry->Close();
      throw;
    }
    if (FAILED(hr)) {
      entry->Close();
      PublishComErrorInfo();
      return hr;
    }
    databases_.push_back(entry);
    const std::string key = Platform::NormalFileName(path);
    const bool wasRemoved = removed_.erase(key) > 0;
    events_.Fire_OnAddDB(path, entry.Get());
    // The database is served once the list says so: a list that cannot be
    // written takes it off again (its listeners hear that too), and the
    // call says why instead of answering done.
    if (!loading_) {
      const HRESULT saved = Save();
      if (FAILED(saved)) {
        databases_.pop_back();
        if (wasRemoved) removed_.insert(key);
        events_.Fire_OnRemoveDB(entry.Get());
        entry->Close();
        return saved;
      }
    }
    if (database) *database = CComPtr<IUpdateDB>(entry.Get()).Detach();
    return S_OK;
  });
}

std::ptrdiff_t CUpdateManager::ChooseEntry(const Variant& database) {
  const auto count = static_cast<std::int64_t>(databases_.size());
  if (const std::optional<std::int64_t> index = IntegerOfVariant(database))
    return *index >= 0 && *index < count ? static_cast<std::ptrdiff_t>(*index) : -1;
  if (database.Type() == VT_BSTR) {
    const CComPtr<CUpdateDB> entry = FindEntry(database.StringValue());
    const auto found = std::find(databases_.begin(), databases_.end(), entry);
    return entry && found != databases_.end() ? found - databases_.begin() : -1;
  }
  if (database.Type() == VT_UNKNOWN || database.Type() == VT_DISPATCH) {
    const CComPtr<IUnknown>& object = database.ObjectValue();
    if (!object) return -1;
    CComPtr<IUnknown> identity;
    if (FAILED(object->QueryInterface(&identity))) return -1;
    for (std::int64_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> candidate;
      databases_[static_cast<std::size_t>(i)]->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&candidate));
      if (candidate.Get() == identity.Get()) return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

HRESULT CUpdateManager::RemoveDB(const Variant& database) {
  std::lock_guard guard(lock_);
  const std::ptrdiff_t index = ChooseEntry(database);
  if (index < 0) return E_INVALIDARG;
  return RunComMethod(MANAGER_SITE, [&] {
    const CComPtr<CUpdateDB> entry = databases_[static_cast<std::size_t>(index)];
    const std::string key = Platform::NormalFileName(entry->FileName());
    databases_.erase(databases_.begin() + index);
    const bool newlyRemoved = removed_.insert(key).second;
    events_.Fire_OnRemoveDB(entry.Get());
    // The database leaves once the list says so: a list that cannot be
    // written keeps it served (its listeners hear it come back), and the
    // call says why instead of answering done: it would be served again at
    // the next start.
    if (!loading_) {
      const HRESULT saved = Save();
      if (FAILED(saved)) {
        databases_.insert(databases_.begin() + index, entry);
        if (newlyRemoved) removed_.erase(key);
        events_.Fire_OnAddDB(entry->FileName(), entry.Get());
        return saved;
      }
    }
    for (const CComPtr<CUpdateTask>& task : entry->Tasks()) static_cast<IUpdateTask*>(task.Get())->Stop();
    entry->Close();
    return S_OK;
  });
}

CComPtr<CUpdateDB> CUpdateManager::FindEntry(const std::string& path) {
  if (const std::optional<Platform::FileIdentity> identity = Platform::IdentityOf(path))
    for (const CComPtr<CUpdateDB>& entry : databases_)
      if (entry->Served().identity == *identity) return entry;
  for (const CComPtr<CUpdateDB>& entry : databases_)
    if (Platform::SameFileName(entry->FileName(), path)) return entry;
  return nullptr;
}

CComPtr<CUpdateDB> CUpdateManager::CurrentEntry(const std::string& path) {
  const CComPtr<CUpdateDB> entry = FindEntry(path);
  if (!entry) return nullptr;
  const CUpdateDB::Held held = entry->Look();
  if (held == CUpdateDB::Held::kHeld) return entry;
  const std::string& name = entry->FileName();
  // Nothing more of the old file is written: its runs stop, and its
  // connection closes (at the end of the last run still going).
  if (held != CUpdateDB::Held::kClosed)
    for (const CComPtr<CUpdateTask>& task : entry->Tasks()) static_cast<IUpdateTask*>(task.Get())->Stop();
  const std::optional<Platform::FileIdentity> now = Platform::IdentityOf(name);
  if (!now) {
    entry->CloseFile();
    throw CComError(E_FAIL, "数据库文件“" + name + "”已被删除或移走，不能再更新；请把它移出自动更新列表");
  }
  for (const CComPtr<CUpdateDB>& other : databases_)
    if (other != entry && other->Served().identity == *now)
      throw CComError(E_FAIL, "数据库文件“" + name + "”已被替换为自动更新列表中的另一个数据库“" +
                                  other->FileName() + "”；请把其中一项移出列表");
  if (!entry->CloseFile())
    throw CComError(E_FAIL, "数据库文件“" + name + "”已被另一个文件替换；用旧文件运行的自动更新任务正在停止，请稍后再试");
  if (held != CUpdateDB::Held::kClosed)
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "数据库文件“%s”已被另一个文件替换，重新打开并读出其中的任务",
                   name.c_str());
  const HRESULT reread = entry->Reopen();
  if (FAILED(reread))
    throw CComError(reread, "数据库文件“" + name + "”已被另一个文件替换，新文件中的任务无法读出");
  return entry;
}

HRESULT CUpdateManager::FindDB(const std::string& path, IUpdateDB** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  if (path.empty()) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  CComPtr<CUpdateDB> entry;
  const HRESULT hr = RunComMethod(MANAGER_SITE, [&] {
    entry = CurrentEntry(path);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (!entry) return S_FALSE;
  *database = CComPtr<IUpdateDB>(entry.Get()).Detach();
  return S_OK;
}

HRESULT CUpdateManager::get_UpdateDBs(IUpdateDBCollection** databases) {
  if (!databases) return E_POINTER;
  std::lock_guard guard(lock_);
  std::vector<CComPtr<IUpdateDB>> items(databases_.begin(), databases_.end());
  *databases = MakeComObject<CUpdateDBCollection>(std::move(items)).Detach();
  return S_OK;
}

HRESULT CUpdateManager::get_Cycle(std::int32_t* cycle) {
  if (!cycle) return E_POINTER;
  *cycle = cycle_;
  return S_OK;
}

HRESULT CUpdateManager::get_Week(std::int32_t* week) {
  if (!week) return E_POINTER;
  *week = week_;
  return S_OK;
}

HRESULT CUpdateManager::get_Time(std::int32_t* time) {
  if (!time) return E_POINTER;
  *time = time_;
  return S_OK;
}

HRESULT CUpdateManager::Start() {
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    StartRunner(true);
    return S_OK;
  });
}

HRESULT CUpdateManager::ResumeUnfinishedPass() {
  std::lock_guard guard(lock_);
  if (passStart_ <= 0) return S_FALSE;
  return RunComMethod(MANAGER_SITE, [&] {
    // A millisecond's slack for the stamp's trip through its text.
    const double since = passStart_ - 1.0 / 86400000;
    for (const CComPtr<CUpdateDB>& entry : databases_) {
      for (const CComPtr<CUpdateTask>& task : entry->Tasks()) {
        task->ResetForPass();
        Variant last;
        // A run whose strategy was edited meanwhile keeps the edit's last
        // time, not its own: its history row tells that it ran.
        if ((SUCCEEDED(task->get_LastTime(&last)) && last.Type() == VT_DATE && last.DoubleValue() >= since) ||
            task->RanSince(*entry, since))
          task->MarkTaken();
      }
    }
    StartRunner(false);
    return S_OK;
  });
}

void CUpdateManager::EndPass() {
  if (passStart_ <= 0) return;
  endedPassStart_ = passStart_;
  passStart_ = 0;
  handed_.clear();
  WriteOwnChanges(true);
}

void CUpdateManager::StartRunner(bool fresh) {
    if (!scheduled_) {
      CComPtr<ITaskRunner> runner;
      ThrowIfFailed(CreateInstance(CLSID_TaskPool, &runner), ITaskRunner::kIID);
      if (!sourceLink_) sourceLink_ = MakeComObject<CTaskSourceLink>(this).Get();
      ThrowIfFailed(QueryOrThrow<ITaskPool>(runner.Get())->SetTaskSource(sourceLink_.Get()), ITaskPool::kIID);
      ThrowIfFailed(runner->put_ThreadCount(threadCount_), ITaskRunner::kIID);
      scheduled_ = std::move(runner);
    }
    std::int32_t state = 0;
    ThrowIfFailed(scheduled_->get_State(&state), ITaskRunner::kIID);
    if (state == 1) {
      ThrowIfFailed(QueryOrThrow<ITaskPool>(scheduled_.Get())->Wake(threadCount_), ITaskPool::kIID);
      return;
    }
    events_.Fire_OnUpdateStart();
    handed_.clear();
    // Stamped before the workers ask for tasks: they wait for lock_, and a
    // pass without tasks ends at their first question.
    // The file keeps whole seconds: the stamp is the second the pass began
    // in, never one after, so that no run of the pass reads older than it.
    if (fresh) {
      lastUpdateTime_ = LocalOleDate(std::chrono::floor<std::chrono::seconds>(Now()));
      passStart_ = lastUpdateTime_;
    }
    ThrowIfFailed(scheduled_->Start(), ITaskRunner::kIID);
    WriteOwnChanges();
}

HRESULT CUpdateManager::StopRunners() {
  CComPtr<ITaskRunner> scheduled;
  CComPtr<ITaskRunner> onDemand;
  {
    std::lock_guard guard(lock_);
    scheduled = std::move(scheduled_);
    onDemand = std::move(onDemand_);
    scheduled_ = nullptr;
    onDemand_ = nullptr;
  }
  const HRESULT hr = RunComMethod(MANAGER_SITE, [&] {
    if (scheduled) ThrowIfFailed(scheduled->Stop(), ITaskRunner::kIID);
    if (onDemand) ThrowIfFailed(onDemand->Stop(), ITaskRunner::kIID);
    return S_OK;
  });
  // The runners waited for every run but those they gave up on.
  std::lock_guard guard(lock_);
  for (const CComPtr<CUpdateDB>& entry : databases_) {
    for (const CComPtr<CUpdateTask>& task : entry->Tasks()) {
      if (!task->AbandonIfRunning()) continue;
      std::int32_t id = 0;
      std::string title;
      task->get_ID(&id);
      task->get_Title(&title);
      TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "自动更新任务 %d（%s，%s）停止时未结束，已放弃其运行结果", id,
                     title.c_str(), entry->FileName().c_str());
    }
  }
  return hr;
}

HRESULT CUpdateManager::Stop() {
  const HRESULT hr = StopRunners();
  if (FAILED(hr)) return hr;
  events_.Fire_OnUpdateStop();
  return S_OK;
}

HRESULT CUpdateManager::get_UseAutoUpdate(VARIANT_BOOL* use) {
  if (!use) return E_POINTER;
  *use = AsVariantBool(useAutoUpdate_);
  return S_OK;
}

HRESULT CUpdateManager::put_UseAutoUpdate(VARIANT_BOOL use) {
  const bool on = use != VARIANT_FALSE;
  if (useAutoUpdate_.exchange(on) != on) ApplyUseAutoUpdate();
  return S_OK;
}

HRESULT CUpdateManager::SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) {
  if (cycle < 0 || cycle > 3 || week < 0 || week > 6 || time < 0 || time > 1439) return E_INVALIDARG;
  if (cycle == cycle_ && week == week_ && time == time_) return S_OK;
  cycle_ = cycle;
  week_ = week;
  time_ = time;
  // From the last pass, as at the start: a change does not move a start
  // that is due already to a day later.
  if (useAutoUpdate_) ScheduleFrom(FromLocalOleDate(lastUpdateTime_));
  return S_OK;
}

HRESULT CUpdateManager::get_LastUpdateTime(double* time) {
  if (!time) return E_POINTER;
  *time = lastUpdateTime_;
  return S_OK;
}

HRESULT CUpdateManager::get_OneCount(std::int32_t* count) {
  if (!count) return E_POINTER;
  *count = oneCount_;
  return S_OK;
}

HRESULT CUpdateManager::put_OneCount(std::int32_t count) {
  oneCount_ = count;
  return S_OK;
}

// The count belongs to the scheduled runner, which the first Start makes.
HRESULT CUpdateManager::get_ThreadCount(std::int32_t* count) {
  std::lock_guard guard(lock_);
  if (!scheduled_) return E_POINTER;
  return scheduled_->get_ThreadCount(count);
}

HRESULT CUpdateManager::put_ThreadCount(std::int32_t count) {
  std::lock_guard guard(lock_);
  if (!scheduled_) return E_POINTER;
  const HRESULT hr = scheduled_->put_ThreadCount(count);
  if (SUCCEEDED(hr)) threadCount_ = count;
  return hr;
}

HRESULT CUpdateManager::UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) {
  if (count < 0) return E_INVALIDARG;
  if (!tasks && count > 0) return E_POINTER;
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    std::vector<CComPtr<ITask>> chosen;
    for (std::int32_t i = 0; i < count; ++i) {
      if (!tasks[i]) continue;
      std::int32_t state = 0;
      ThrowIfFailed(tasks[i]->get_State(&state), IUpdateTask::kIID);
      if (state == 0) continue;
      ThrowIfFailed(tasks[i]->put_Initiative(VARIANT_TRUE), IUpdateTask::kIID);
      chosen.push_back(QueryOrThrow<ITask>(tasks[i]));
    }
    if (chosen.empty()) return S_OK;
    if (!onDemand_) {
      CComPtr<ITaskRunner> runner;
      ThrowIfFailed(CreateInstance(CLSID_TaskQueue, &runner), ITaskRunner::kIID);
      ThrowIfFailed(runner->put_ThreadCount(1), ITaskRunner::kIID);
      ThrowIfFailed(runner->Start(), ITaskRunner::kIID);
      onDemand_ = std::move(runner);
    }
    std::vector<ITask*> raw;
    for (const CComPtr<ITask>& task : chosen) raw.push_back(task.Get());
    ThrowIfFailed(QueryOrThrow<ITaskQueue>(onDemand_.Get())->Add(raw.data(), static_cast<std::int32_t>(raw.size())),
                  ITaskQueue::kIID);
    return S_OK;
  });
}

HRESULT CUpdateManager::StopTasks(IUpdateTask* const* tasks, std::int32_t count) {
  if (count < 0) return E_INVALIDARG;
  if (!tasks && count > 0) return E_POINTER;
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    std::vector<CComPtr<ITask>> given;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<ITask> task;
      if (tasks[i] && SUCCEEDED(tasks[i]->QueryInterface(ITask::kIID, reinterpret_cast<void**>(&task))))
        given.push_back(std::move(task));
    }
    std::vector<ITask*> raw;
    for (const CComPtr<ITask>& task : given) raw.push_back(task.Get());
    CComPtr<ITaskQueue> queue;
    if (onDemand_) {
      queue = QueryOrThrow<ITaskQueue>(onDemand_.Get());
      ThrowIfFailed(onDemand_->Suspend(), ITaskRunner::kIID);
      queue->Remove(raw.data(), static_cast<std::int32_t>(raw.size()));
    }
    for (ITask* task : raw) task->Stop();
    if (onDemand_) ThrowIfFailed(onDemand_->Resume(), ITaskRunner::kIID);
    return S_OK;
  });
}

HRESULT CUpdateManager::FindTask(const std::string& path, std::uint32_t id, IUpdateTask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  CComPtr<IUpdateDB> entry;
  const HRESULT found = FindDB(path, &entry);
  if (found != S_OK) return found;
  return entry->FindTask(id, task);
}

HRESULT CUpdateManager::RemoveTask(const std::string& path, std::uint32_t id) {
  CComPtr<IUpdateTask> task;
  const HRESULT found = FindTask(path, id, &task);
  if (FAILED(found)) return found;
  if (!task) return S_FALSE;
  return task->Delete();
}

HRESULT CUpdateManager::UpdateTask(const std::string& path, std::uint32_t id) {
  CComPtr<IUpdateTask> task;
  const HRESULT found = FindTask(path, id, &task);
  if (FAILED(found)) return found;
  if (!task) return S_FALSE;
  IUpdateTask* const tasks[] = {task.Get()};
  return UpdateTasks(tasks, 1);
}

HRESULT CUpdateManager::get_ShowUpdateTip(VARIANT_BOOL* show) {
  if (!show) return E_POINTER;
  *show = AsVariantBool(showUpdateTip_);
  return S_OK;
}

HRESULT CUpdateManager::put_ShowUpdateTip(VARIANT_BOOL show) {
  showUpdateTip_ = show != VARIANT_FALSE;
  return S_OK;
}

HRESULT CUpdateManager::MarkUpdateDue() {
  std::lock_guard guard(lock_);
  endedPassStart_ = 0;
  // A pass under way does what the mark asks for: it stays the schedule's
  // base, and its end stamps the file again.
  if (passStart_ == 0) {
    lastUpdateTime_ = 0;
    if (useAutoUpdate_) ScheduleFrom(FromLocalOleDate(lastUpdateTime_));
  }
  // A damaged list held in memory is not written for the mark: the file
  // was moved aside, and a server that starts without one finds a pass due.
  if (holdList_) return S_OK;
  return RunComMethod(MANAGER_SITE, [&] {
    WriteList();
    return S_OK;
  });
}

CComPtr<CUpdateTask> CUpdateManager::FindRunnable() {
  for (const CComPtr<CUpdateDB>& entry : databases_) {
    for (const CComPtr<CUpdateTask>& candidate : entry->Tasks()) {
      VARIANT_BOOL can = VARIANT_FALSE;
      // A task whose row cannot be read is not run; the others are.
      if (candidate->CanUpdate(&can) == S_OK && can != VARIANT_FALSE) return candidate;
    }
  }
  return nullptr;
}

HRESULT CUpdateManager::DistillTask(ITask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  std::lock_guard guard(lock_);
  const CComPtr<CUpdateTask> found = FindRunnable();
  if (!found) return S_FALSE;
  return found->QueryInterface(ITask::kIID, reinterpret_cast<void**>(task));
}

// The task is taken as it is handed out, so that two workers never get the
// same task before its run marks it.
HRESULT CUpdateManager::GetNextTask(ITask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  std::lock_guard guard(lock_);
  const CComPtr<CUpdateTask> found = FindRunnable();
  if (!found) {
    // The pass ends with its last run: a worker asks again after each.
    if (std::none_of(handed_.begin(), handed_.end(), [](const auto& run) { return run->InScheduledRun(); })) EndPass();
    return S_FALSE;
  }
  found->MarkScheduled();
  handed_.push_back(found);
  return found->QueryInterface(ITask::kIID, reinterpret_cast<void**>(task));
}

HRESULT CUpdateManager::HasTask(VARIANT_BOOL* has) {
  if (!has) return E_POINTER;
  CComPtr<ITask> task;
  DistillTask(&task);
  *has = AsVariantBool(static_cast<bool>(task));
  return S_OK;
}

HRESULT CUpdateManager::Advise(IUpdateManagerEvents* sink, DWORD* cookie) { return events_.Advise(sink, cookie); }

HRESULT CUpdateManager::Unadvise(DWORD cookie) { return events_.Unadvise(cookie); }

HRESULT CUpdateManager::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IUpdateManager::kIID ? S_OK : S_FALSE;
}
