#include "FolAtUpd/UpdateTask.h"

#include <strings.h>

#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/timezone.h>

#include "FolAtUpd/UpdateDB.h"
#include "FolAtUpd/UpdateManager.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/FileNames.h"
#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"
#include "SRC/ComErrorInfo.h"
#include "SRC/TraceLog.h"
#include "SRC/VariantToString.h"

namespace {

enum RowField : std::int32_t {
  kId = 0,
  kType = 1,
  kTitle = 2,
  kDescription = 3,
  kLastTime = 4,
  kState = 5,
  kPolicy = 6,
};

#define TASK_SITE TRACE_LOCATION(TraceLevel::Exception)

// The manager made none at its start (its failure is in the trace log).
constexpr const char* kNoImportManage = "自动更新服务程序没有数据引擎的导入管理器，任务不能运行";

// The main program lists a database's folders and records from its own
// reading: when it has this file open, it reads the folder that received
// records again, or its list stays as it was before the run.
void TellMainProgram(IMainProgramLink* program, const std::string& file, IPluginTask& plugin) {
  if (!program || !program->IsRunning()) return;
  CComPtr<ILIFolder> folder;
  ThrowIfFailed(plugin.GetTargetFolder(&folder), IPluginTask::kIID);
  std::int32_t folderId = 0;
  if (folder) ThrowIfFailed(folder->GetId(&folderId), ILIFolder::kIID);
  if (folderId <= 0) return;
  const std::string open = program->OpenDatabaseFile();
  if (!open.empty() && Platform::SameFileName(open, file)) program->RefreshFolder(static_cast<std::uint32_t>(folderId));
}

// The served database's engine object, and the connection it writes through.
CComPtr<IUserTable> UserTableOf(CUpdateDB& entry) {
  CComPtr<IUnknown> database;
  ThrowIfFailed(entry.get_Database(&database), IUpdateDB::kIID);
  if (!database)
    throw CComError(E_FAIL, "数据库文件“" + entry.FileName() + "”没有打开（文件已被替换或删除，或已移出自动更新列表），任务不能运行");
  CComPtr<IUserTable> userTable;
  ThrowIfFailed(database->QueryInterface(IUserTable::kIID, reinterpret_cast<void**>(&userTable)), IUserTable::kIID);
  return userTable;
}

SqlConnection ConnectionOf(CUpdateDB& entry) {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(UserTableOf(entry)->GetConnection(&connection), IUserTable::kIID);
  return SqlConnection(connection.Get());
}

}  // namespace

void CUpdateTask::Attach(CUpdateManager* owner, CUpdateDB* entry, IAutoUpdateRow* row) {
  ServedFile served = entry ? entry->Served() : ServedFile{};
  std::lock_guard guard(lock_);
  owner_ = owner;
  entry_ = entry;
  row_ = row;
  served_ = std::move(served);
  RememberStored();
}

void CUpdateTask::RememberStored() {
  stored_.clear();
  Variant id;
  if (!row_ || FAILED(row_->GetField(kId, &id)) || IntegerOfVariant(id).value_or(0) == 0) return;
  for (std::int32_t field = kType; field <= kPolicy; ++field) {
    Variant value;
    row_->GetField(field, &value);
    stored_.push_back(std::move(value));
  }
}

void CUpdateTask::RestoreStored() {
  if (!row_ || stored_.empty()) return;
  for (std::int32_t field = kType; field <= kPolicy; ++field)
    row_->PutField(field, stored_[static_cast<std::size_t>(field - kType)]);
}

void CUpdateTask::ThrowUnlessWritable(const ServedFile& held) {
  std::lock_guard guard(lock_);
  served_.ThrowUnlessWritable(held);
}

void CUpdateTask::Detach() {
  CComPtr<CUpdateDB> leaving;
  {
    std::lock_guard guard(lock_);
    owner_ = nullptr;
    leaving = std::move(entry_);
    entry_ = nullptr;
  }
}

CComPtr<CUpdateDB> CUpdateTask::Entry() {
  std::lock_guard guard(lock_);
  return entry_;
}

Variant CUpdateTask::Field(std::int32_t field) {
  std::lock_guard guard(lock_);
  if (!row_) throw CComError(E_POINTER);
  Variant value;
  ThrowIfFailed(row_->GetField(field, &value), IAutoUpdateRow::kIID);
  return value;
}

void CUpdateTask::PutField(std::int32_t field, const Variant& value) {
  std::lock_guard guard(lock_);
  if (!row_) throw CComError(E_POINTER);
  ThrowIfFailed(row_->PutField(field, value), IAutoUpdateRow::kIID);
}

std::string CUpdateTask::TextField(std::int32_t field) { return VariantToString(Field(field)); }

std::int32_t CUpdateTask::IntegerField(std::int32_t field) {
  return static_cast<std::int32_t>(IntegerOfVariant(Field(field)).value_or(0));
}

HRESULT CUpdateTask::get_ID(std::int32_t* id) {
  if (!id) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *id = IntegerField(kId);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_ID(std::int32_t id) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kId, Variant(id));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Type(std::string* type) {
  if (!type) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *type = TextField(kType);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Type(const std::string& type) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kType, Variant(type));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Title(std::string* title) {
  if (!title) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *title = TextField(kTitle);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Title(const std::string& title) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kTitle, Variant(title));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Description(std::string* description) {
  if (!description) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *description = TextField(kDescription);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Description(const std::string& description) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kDescription, Variant(description));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_LastTime(Variant* time) {
  if (!time) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *time = Field(kLastTime);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_LastTime(const Variant& time) {
  if (time.Type() != VT_DATE) return E_INVALIDARG;
  return RunComMethod(TASK_SITE, [&] {
    PutField(kLastTime, time);
    return S_OK;
  });
}

HRESULT CUpdateTask::get_State(std::int32_t* state) {
  if (!state) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *state = IntegerField(kState);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_State(std::int32_t state) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kState, Variant(state));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Policy(IStream** policy) {
  if (!policy) return E_POINTER;
  *policy = nullptr;
  return RunComMethod(TASK_SITE, [&] {
    const Variant value = Field(kPolicy);
    std::vector<std::uint8_t> bytes;
    if (value.Type() == (VT_ARRAY | VT_UI1)) bytes = value.Bytes();
    *policy = CMemoryStream::Create(std::move(bytes)).Detach();
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Policy(IStream* policy) {
  if (!policy) return E_INVALIDARG;
  return RunComMethod(TASK_SITE, [&] {
    STATSTG stat;
    ThrowIfFailed(policy->Stat(&stat, STATFLAG_NONAME), IStream::kIID);
    ThrowIfFailed(policy->Seek(0, STREAM_SEEK_SET, nullptr), IStream::kIID);
    std::vector<std::uint8_t> bytes(stat.cbSize);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ULONG read = 0;
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      ThrowIfFailed(policy->Read(bytes.data() + done, chunk, &read), IStream::kIID);
      if (read == 0) throw CComError(E_FAIL, "检索策略的数据在其长度之前就结束了，未读完");
      done += read;
    }
    PutField(kPolicy, Variant(std::move(bytes)));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_IsFinish(VARIANT_BOOL* finished) {
  if (!finished) return E_POINTER;
  *finished = finished_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CUpdateTask::get_Record(IDispatch** record) {
  if (!record) return E_POINTER;
  std::lock_guard guard(lock_);
  *record = nullptr;
  if (!row_) return E_POINTER;
  *record = CComPtr<IDispatch>(row_.Get()).Detach();
  return S_OK;
}

HRESULT CUpdateTask::Submit() {
  CComPtr<CUpdateDB> joins;
  const CComPtr<CUpdateDB> entry = Entry();
  const HRESULT hr = RunComMethod(TASK_SITE, [&] {
    if (!entry) throw CComError(E_FAIL, "这个自动更新任务所在的数据库已不在自动更新列表中，任务未保存");
    // Before the task's lock: the entry's lock is never taken after it.
    CUpdateDB::Work work(*entry);
    const ServedFile held = entry->Served();
    std::lock_guard guard(lock_);
    if (!row_) return S_OK;
    served_.ThrowUnlessWritable(held);
    work.Wrote();
    const HRESULT saved = row_->Save();
    if (FAILED(saved)) {
      // The error info first: putting the stored values back is another call.
      try {
        ThrowIfFailed(saved, IAutoUpdateRow::kIID);
      } catch (...) {
        RestoreStored();
        throw;
      }
    }
    if (stored_.empty()) joins = entry_;
    RememberStored();
    return S_OK;
  });
  if (joins) joins->List(this);
  return hr;
}

HRESULT CUpdateTask::CanUpdate(VARIANT_BOOL* update) {
  if (!update) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    bool can = !finished_ && !waiting_ && !stopRequested_ && !taken_;
    can = can && IntegerField(kState) != 0;
    can = can && strcasecmp(TextField(kType).c_str(), kUsageStatisticsTaskType) != 0;
    *update = can ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CUpdateTask::get_RunState(TaskRunState* state) {
  if (!state) return E_POINTER;
  *state = waiting_ ? emTRSWaiting : running_ ? emTRSRunning : emTRSStopped;
  return S_OK;
}

HRESULT CUpdateTask::get_UpdateDB(IUpdateDB** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  const CComPtr<CUpdateDB> entry = Entry();
  if (!entry) return E_FAIL;
  *database = CComPtr<IUpdateDB>(entry.Get()).Detach();
  return S_OK;
}

HRESULT CUpdateTask::Delete() {
  const CComPtr<CUpdateDB> entry = Entry();
  if (!entry) return E_FAIL;
  StopTask();
  return entry->DeleteTask(this);
}

HRESULT CUpdateTask::get_Initiative(VARIANT_BOOL* initiative) {
  if (!initiative) return E_POINTER;
  *initiative = initiative_;
  return S_OK;
}

HRESULT CUpdateTask::put_Initiative(VARIANT_BOOL initiative) {
  initiative_ = initiative;
  return S_OK;
}

HRESULT CUpdateTask::QueryFinished(VARIANT_BOOL* finished) { return get_IsFinish(finished); }

HRESULT CUpdateTask::QueryEndTold(VARIANT_BOOL* told) {
  if (!told) return E_POINTER;
  *told = endTold_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CUpdateTask::MarkWaiting() {
  waiting_ = true;
  CUpdateManager* owner;
  CComPtr<CUpdateDB> entry;
  {
    std::lock_guard guard(lock_);
    owner = owner_;
    entry = entry_;
  }
  if (owner) owner->Events().Fire_TaskChangeState(entry.Get(), this, emWaiting);
  return S_OK;
}

HRESULT CUpdateTask::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IUpdateTask::kIID ? S_OK : S_FALSE;
}

void CUpdateTask::ResetForPass() {
  if (running_ || waiting_) return;
  finished_ = false;
  taken_ = false;
  stopRequested_ = false;
  initiative_ = VARIANT_FALSE;
}

bool CUpdateTask::AbandonIfRunning() {
  if (!running_) return false;
  abandoned_ = true;
  stopRequested_ = true;
  return true;
}

CUpdateManager* CUpdateTask::Owner() {
  std::lock_guard guard(lock_);
  return owner_;
}

HRESULT CUpdateTask::StartTask() {
  CUpdateManager* owner = Owner();
  if (!owner || !Entry()) return E_FAIL;
  // Queued, a task that cannot run would end at its start, after the call
  // had answered that it runs: the reason goes back to the caller instead.
  const HRESULT runnable = RunComMethod(TASK_SITE, [&] {
    ThrowIfCannotRun(*owner);
    return S_OK;
  });
  if (FAILED(runnable)) return runnable;
  IUpdateTask* const tasks[] = {this};
  return owner->UpdateTasks(tasks, 1);
}

void CUpdateTask::ThrowIfCannotRun(CUpdateManager& owner) {
  if (IntegerField(kState) == 0) throw CComError(E_FAIL, "自动更新任务“" + TextField(kTitle) + "”已停用，未运行");
  if (!owner.ImportManage()) throw CComError(E_FAIL, kNoImportManage);
  // The strategy made into its plug-in's task, without a database, as the
  // run makes it: a strategy that is damaged or whose plug-in is not
  // installed fails here with the engine's reason.
  const RunStart start = ReadRunStart();
  std::vector<std::uint8_t> bytes;
  if (start.policy.Type() == (VT_ARRAY | VT_UI1)) bytes = start.policy.Bytes();
  const CComPtr<CMemoryStream> policy = CMemoryStream::Create(std::move(bytes));
  CComPtr<IPluginTask> plugin;
  ThrowIfFailed(owner.ImportManage()->CreateTask(Variant(CComPtr<IUnknown>(policy.Get())), nullptr, &plugin),
                IImportManage::kIID);
}

HRESULT CUpdateTask::StopTask() {
  CUpdateManager* owner = Owner();
  if (!owner || !Entry()) return E_FAIL;
  IUpdateTask* const tasks[] = {this};
  return owner->StopTasks(tasks, 1);
}

HRESULT CUpdateTask::StopRun() {
  stopRequested_ = true;
  waiting_ = false;
  CComPtr<IPluginTask> plugin;
  {
    std::lock_guard guard(lock_);
    plugin = plugin_;
  }
  return RunComMethod(TASK_SITE, [&] {
    if (plugin) {
      ThrowIfFailed(plugin->Cancel(), IPluginTask::kIID);
    } else if (CUpdateManager* owner = Owner()) {
      owner->Events().Fire_TaskChangeState(Entry().Get(), this, emFinish);
    }
    return S_OK;
  });
}

HRESULT CUpdateTask::RunTask() {
  // However the run ends, the scheduled runner's hold on the task ends too.
  struct EndScheduledRun {
    std::atomic<bool>& flag;
    ~EndScheduledRun() { flag = false; }
  } endScheduledRun{scheduledRun_};
  CUpdateManager* owner = Owner();
  const CComPtr<CUpdateDB> entry = Entry();
  if (!owner || !entry) return E_FAIL;
  const double runTime = LocalOleDate(owner->Now());
  HRESULT result = S_OK;
  std::string errorText;
  int clause = 0;
  bool started = false;
  // A run that was abandoned and still goes keeps the task.
  if (running_) return E_FAIL;
  // The run's piece of work on the file: the connection stays open for it.
  std::optional<CUpdateDB::Work> work;
  try {
    if (IntegerField(kState) == 0) return S_OK;
    const RunStart start = ReadRunStart();
    endTold_ = false;
    running_ = true;
    abandoned_ = false;
    taken_ = true;
    finished_ = false;
    stopRequested_ = false;
    waiting_ = false;
    started = true;
    owner->Events().Fire_TaskChangeState(entry.Get(), this, emDowning);
    work.emplace(*entry);
    work->Wrote();
    if (const std::optional<std::int32_t> count = RunStrategy(*owner, *entry, start, runTime, result)) {
      finished_ = true;
      owner->Events().Fire_TaskFinish(entry.Get(), this, *count);
    }
  } catch (const CComError& error) {
    errorText = FormatComErrorText(error);
    clause = kComErrorClause;
  } catch (const std::exception& error) {
    errorText = FormatStdExceptionMessage(error);
    clause = kStdExceptionClause;
  }
  if (stopRequested_) {
    // Stopped: the task may be chosen again in this pass, and a failure the
    // stop caused is none.
    taken_ = false;
    clause = 0;
  } else if (clause != 0) {
    owner->Events().Fire_OnError(errorText);
  }
  if (started) {
    running_ = false;
    waiting_ = false;
    {
      std::lock_guard guard(lock_);
      plugin_ = nullptr;
    }
    work.reset();
    // A client may ask for the next run on hearing this, before the runner
    // has let go of this one.
    endTold_ = true;
    owner->Events().Fire_TaskChangeState(entry.Get(), this, emFinish);
  }
  return clause != 0 ? ReportComMethodFailure(TASK_SITE, errorText, clause) : result;
}

CUpdateTask::RunStart CUpdateTask::ReadRunStart() {
  std::lock_guard guard(lock_);
  if (!row_) throw CComError(E_POINTER);
  RunStart start;
  ThrowIfFailed(row_->GetField(kPolicy, &start.policy), IAutoUpdateRow::kIID);
  ThrowIfFailed(row_->GetField(kLastTime, &start.lastTime), IAutoUpdateRow::kIID);
  return start;
}

void CUpdateTask::StoreRunResult(CUpdateDB& entry, const RunStart& start, double runTime, const Variant& policy,
                                 IUpdateHistoryRow* history) {
  // Checked against the name again: the file may have been replaced while
  // the run searched.
  const CUpdateDB::Work work(entry);
  const ServedFile held = entry.Served();
  const SqlConnection sql = ConnectionOf(entry);

  std::lock_guard guard(lock_);
  if (!row_) return;
  served_.ThrowUnlessWritable(held);
  Variant id;
  ThrowIfFailed(row_->GetField(kId, &id), IAutoUpdateRow::kIID);
  const Variant lastTime = Variant::Date(runTime);
  // What the user changed since the run started, by value: a save of the
  // title, the state or the same strategy and last time takes nothing from
  // the run. A new last time, or a new strategy (the run's time says
  // nothing of the span the new one has to search), is the user's.
  Variant nowPolicy;
  Variant nowLastTime;
  ThrowIfFailed(row_->GetField(kPolicy, &nowPolicy), IAutoUpdateRow::kIID);
  ThrowIfFailed(row_->GetField(kLastTime, &nowLastTime), IAutoUpdateRow::kIID);
  const char* kept = nullptr;
  {
    // The last time and the history row are one step: a run that fails or
    // is killed between them leaves neither, and the task runs again for
    // the same span instead of losing or doubling its history.
    SqlTransaction transaction(sql);
    if (!(nowPolicy == start.policy)) {
      kept = "the task's strategy was changed while it ran";
    } else if (!(nowLastTime == start.lastTime)) {
      kept = "the task's last time was changed while it ran";
    } else {
      // One statement: the stored values are compared and the row written
      // at once, whoever else writes the file.
      const std::string written = sql.Scalar(
          "UPDATE AutoUpdate SET LastTime=?,Policy=? WHERE UPID=? AND Policy IS ? AND LastTime IS ? RETURNING UPID",
          {lastTime, policy, id, start.policy, start.lastTime});
      if (written.empty()) kept = "the task's stored strategy or last time was changed or deleted while it ran";
    }
    if (history) ThrowIfFailed(history->Save(), IUpdateHistoryRow::kIID);
    transaction.Commit();
  }
  if (kept) {
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "自动更新任务 %s 的运行结果未写回：%s",
                   VariantToString(id).c_str(), kept);
    return;
  }
  // Only the run's two fields change: the others the user may have changed
  // meanwhile stay as they are, saved or not.
  ThrowIfFailed(row_->PutField(kLastTime, lastTime), IAutoUpdateRow::kIID);
  ThrowIfFailed(row_->PutField(kPolicy, policy), IAutoUpdateRow::kIID);
  if (!stored_.empty()) {
    stored_[static_cast<std::size_t>(kLastTime - kType)] = lastTime;
    stored_[static_cast<std::size_t>(kPolicy - kType)] = policy;
  }
}

bool CUpdateTask::RanSince(CUpdateDB& entry, double since) try {
  const CUpdateDB::Work work(entry);
  const SqlConnection sql = ConnectionOf(entry);
  return sql.Scalar("SELECT count(*) FROM AtUpdHistory WHERE UPID=? AND UpdateTime>=?",
                    {Field(kId), Variant(since)}) != "0";
} catch (const CComError&) {
  // Unreadable: the last time alone decides, as before there was a history.
  return false;
}

std::optional<std::int32_t> CUpdateTask::RunStrategy(CUpdateManager& owner, CUpdateDB& entry, const RunStart& start,
                                                     double runTime, HRESULT& result) {
  std::vector<std::uint8_t> bytes;
  if (start.policy.Type() == (VT_ARRAY | VT_UI1)) bytes = start.policy.Bytes();
  const CComPtr<CMemoryStream> policy = CMemoryStream::Create(std::move(bytes));
  // The run files its records into the database: not into a file that was
  // replaced under its name, nor one it cannot write.
  {
    const ServedFile held = entry.Served();
    std::lock_guard guard(lock_);
    served_.ThrowUnlessWritable(held);
  }
  const CComPtr<IUserTable> userTable = UserTableOf(entry);
  if (!owner.ImportManage()) throw CComError(E_FAIL, kNoImportManage);
  CComPtr<IPluginTask> plugin;
  ThrowIfFailed(owner.ImportManage()->CreateTask(Variant(CComPtr<IUnknown>(policy.Get())), userTable.Get(), &plugin),
                IImportManage::kIID);
  {
    std::lock_guard guard(lock_);
    plugin_ = plugin;
  }
  // A stop that came before the plug-in task was there.
  if (stopRequested_) return 0;

  CComPtr<ILIFolder> folder;
  plugin->GetTargetFolder(&folder);
  if (!folder) return std::nullopt;

  ThrowIfFailed(plugin->SetMode(kTaskModeAutoUpdate), IPluginTask::kIID);
  const Variant id = Field(kId);
  ThrowIfFailed(plugin->PutValue("__UP_UpdateID__", id), IPluginTask::kIID);
  ThrowIfFailed(plugin->PutValue("__UP_UpdateName__", Field(kTitle)), IPluginTask::kIID);

  CComPtr<ISearchSetting> setting;
  CComPtr<IUnknown> settingObject;
  if (plugin->GetSearchSetting(&settingObject) == S_OK && settingObject)
    settingObject->QueryInterface(ISearchSetting::kIID, reinterpret_cast<void**>(&setting));
  if (setting) {
    const Variant& lastTime = start.lastTime;
    if (lastTime.Type() == VT_DATE && lastTime.DoubleValue() > 0) {
      const Variant begin = Variant::Date(ConvertToSearchSiteTime(lastTime.DoubleValue()));
      const Variant end = Variant::Date(ConvertToSearchSiteTime(runTime));
      ThrowIfFailed(setting->SetValue("BeginUpdate", &begin), ISearchSetting::kIID);
      ThrowIfFailed(setting->SetValue("EndUpdate", &end), ISearchSetting::kIID);
    }
    if (IntegerOfVariant(id)) ThrowIfFailed(setting->SetValue("UpdateID", &id), ISearchSetting::kIID);
    const Variant self = Variant::Dispatch(CComPtr<IUnknown>(static_cast<IUpdateTask*>(this)));
    ThrowIfFailed(setting->SetValue("Policy", &self), ISearchSetting::kIID);
  }

  result = plugin->Run(owner.OneCount());
  if (abandoned_) {
    result = S_OK;
    return std::nullopt;
  }
  // A cancelled search is a stop, whoever asked for it.
  if (result == E_ABORT) stopRequested_ = true;
  if (stopRequested_) {
    result = S_OK;
    return 0;
  }
  ThrowIfFailed(result, IPluginTask::kIID);

  std::string resultText;
  ThrowIfFailed(plugin->GetResultText(&resultText), IPluginTask::kIID);
  Variant ranPolicy = start.policy;
  if (!resultText.empty()) {
    const CComPtr<CMemoryStream> saved = CMemoryStream::Create();
    ThrowIfFailed(plugin->SavePolicy(saved.Get()), IPluginTask::kIID);
    ranPolicy = Variant(saved->Bytes());
  }
  const std::string type = TextField(kType);
  const bool statistics = strcasecmp(type.c_str(), kUsageStatisticsTaskType) == 0;
  const bool literatureAlert = strcasecmp(type.c_str(), kLiteratureAlertTaskType) == 0;
  std::int32_t count = 0;
  if (!statistics) ThrowIfFailed(plugin->GetImportedCount(&count), IPluginTask::kIID);
  CComPtr<IUpdateHistoryRow> history;
  if (!statistics && !literatureAlert && count > 0)
    history = NewHistoryRow(entry, *plugin, setting.Get(), runTime, count, resultText);
  StoreRunResult(entry, start, runTime, ranPolicy, history.Get());
  if (statistics) return 0;

  const bool initiative = initiative_ != VARIANT_FALSE;
  IUpdateNoticeSink* const sink = owner.NoticeSink();
  UpdateNotice notice{TextField(kTitle), count, resultText, entry.FileName(), {}};
  if (literatureAlert) {
    if (sink && (initiative || count > 0)) {
      SwiftleafNotice alert{notice, {}};
      Variant importResult;
      if (SUCCEEDED(plugin->GetValue("__Swiftleaf_ImportResult__", &importResult)) && importResult.Type() == VT_BSTR)
        alert.importResult = importResult.StringValue();
      sink->ShowSwiftleafNotice(alert);
    }
    return count;
  }
  if (count > 0) TellMainProgram(owner.MainProgram(), entry.FileName(), *plugin);
  if (sink && (initiative || (count > 0 && owner.ShowUpdateTip()))) {
    notice.listNote = owner.TakeListNote();
    sink->ShowUpdateNotice(notice);
  }
  return count;
}

CComPtr<IUpdateHistoryRow> CUpdateTask::NewHistoryRow(CUpdateDB& entry, IPluginTask& plugin, ISearchSetting* setting,
                                                      double runTime, std::int32_t count,
                                                      const std::string& resultText) {
  const CComPtr<IUserTable> userTable = UserTableOf(entry);
  CComPtr<IUpdateHistoryRow> row;
  ThrowIfFailed(userTable->NewUpdateHistoryRow(&row), IUserTable::kIID);
  ThrowIfFailed(row->PutField(1, Field(kId)), IUpdateHistoryRow::kIID);
  ThrowIfFailed(row->PutField(2, Variant::Date(runTime)), IUpdateHistoryRow::kIID);
  if (setting) {
    Variant strategy;
    if (SUCCEEDED(setting->GetColumnValue("检索策略", &strategy)) && !strategy.IsEmpty())
      ThrowIfFailed(row->PutField(3, Variant(VariantToString(strategy))), IUpdateHistoryRow::kIID);
  }
  ThrowIfFailed(row->PutField(4, Variant(count)), IUpdateHistoryRow::kIID);
  CComPtr<ILIFolder> folder;
  ThrowIfFailed(plugin.GetTargetFolder(&folder), IPluginTask::kIID);
  std::int32_t folderId = 0;
  if (folder) ThrowIfFailed(folder->GetId(&folderId), ILIFolder::kIID);
  ThrowIfFailed(row->PutField(5, Variant(folderId)), IUpdateHistoryRow::kIID);
  ThrowIfFailed(row->PutField(6, Variant(resultText)), IUpdateHistoryRow::kIID);
  return row;
}

double CUpdateTask::ConvertToSearchSiteTime(double date) {
  const std::optional<SystemTime> local = OleDateToSystemTime(date);
  if (!local) return date;
  const UpdateClockTime instant = FromLocalOleDate(date);
  const std::int64_t utcMilliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::TimeZone> site(icu::TimeZone::createTimeZone("America/New_York"));
  std::int32_t rawOffset = 0;
  std::int32_t dstOffset = 0;
  site->getOffset(static_cast<UDate>(utcMilliseconds), false, rawOffset, dstOffset, status);
  if (U_FAILURE(status)) return date;
  // The site's wall clock, read as if it were UTC.
  const std::time_t wall = static_cast<std::time_t>((utcMilliseconds + rawOffset + dstOffset) / 1000);
  std::tm fields{};
  gmtime_r(&wall, &fields);
  SystemTime t{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
  return SystemTimeToOleDate(t).value_or(date);
}
