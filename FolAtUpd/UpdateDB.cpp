#include "FolAtUpd/UpdateDB.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "FolAtUpd/UpdateCollections.h"
#include "FolIO/ICollections.h"
#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "SRC/ComErrorInfo.h"
#include "SRC/TraceLog.h"

#define ENTRY_SITE TRACE_LOCATION(TraceLevel::Exception)

namespace {

// The engine's reason for a file it does not open, said of the file.
CComError OpenFailure(const std::string& file, const CComError& error) {
  if (error.Error() == SQL_E_NOTADB) return CComError(E_FAIL, "“" + file + "”不是文献数据库，自动更新不能打开它");
  // The server opens without a password; a file it may not read was
  // refused before.
  if (error.Error() == E_ACCESSDENIED)
    return CComError(E_FAIL, "数据库文件“" + file + "”设有密码，自动更新服务程序不能打开它");
  return CComError(E_FAIL, "数据库文件“" + file + "”无法打开：" + error.Text());
}

}  // namespace

void CUpdateDB::OpenFile() {
  // Never the new file while a log of the old one is beside its name: its
  // frames and size would be read into the new file, and closing the new
  // file would remove the log the old file's connection still uses.
  if (left_ != ServedLog::Left::kNone) left_ = log_.RemoveIfLeft();
  if (left_ == ServedLog::Left::kUnfolded)
    throw CComError(E_FAIL, "数据库文件“" + fileName_ + "”已被另一个文件替换，旧文件的日志“" + log_.WalName() +
                                "”中还有未写回旧文件的修改；为免把它们读进新文件，新文件不打开。这些修改只属于旧文件，"
                                "确认不需要后请删除它和同名的“-shm”文件");
  if (LogUsedForAnotherFile(fileName_))
    throw CComError(E_FAIL, "另一个程序仍在使用数据库文件“" + fileName_ +
                                "”旁边的日志，它属于此前在这个位置的文件；为免把那个文件的内容读进现在的文件，"
                                "暂不打开，请关闭那个程序后再试");
  left_ = ServedLog::Left::kNone;
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName_, error))
    throw CComError(E_FAIL, "数据库文件“" + fileName_ + "”不存在，自动更新不能打开它");
  if (access(fileName_.c_str(), R_OK) != 0 && errno == EACCES)
    throw CComError(E_ACCESSDENIED, "数据库文件“" + fileName_ + "”不允许读取，自动更新不能打开它");
  if (const std::optional<std::string> reason = ReadOnlyReason(fileName_)) throw CComError(E_ACCESSDENIED, *reason);
  const std::optional<Platform::FileIdentity> before = Platform::IdentityOf(fileName_);
  CComPtr<IUserTable> database;
  if (FAILED(CreateInstance(CLSID_UserTable, &database)) || !database) throw CComError(E_POINTER);
  try {
    ThrowIfFailed(database->Open(fileName_, ""), IUserTable::kIID);
  } catch (const CComError& error) {
    throw OpenFailure(fileName_, error);
  }
  CComPtr<IUnknown> unknown;
  ThrowIfFailed(database->GetConnection(&unknown), IUserTable::kIID);
  CComPtr<ISqlDatabase> connection;
  ThrowIfFailed(unknown->QueryInterface(&connection), ISqlDatabase::kIID);
  // The name is read before and after the open: a file put in place
  // meanwhile leaves no entry whose identity is not the file it opened.
  const std::optional<Platform::FileIdentity> after = Platform::IdentityOf(fileName_);
  if (!after || before != after) {
    connection->Close();
    throw CComError(E_FAIL, "数据库文件“" + fileName_ + "”在打开时被替换，未能打开");
  }
  database_ = std::move(database);
  connection_ = std::move(connection);
  work_ = 1;
  identity_ = *after;
  tid_ = ReadDatabaseTid(SqlConnection(connection_)).value_or("");
  log_.Note(fileName_);
}

SqlConnection CUpdateDB::Sql() const {
  if (!connection_ || work_ == 0)
    throw CComError(E_FAIL, "数据库文件“" + fileName_ + "”没有打开（文件已被替换或删除，或已移出自动更新列表），其中的任务不能读写");
  return SqlConnection(connection_);
}

CUpdateDB::Held CUpdateDB::BeginWork() {
  if (!database_) return Held::kClosed;
  if (work_ > 0) {
    // Open for another piece of work: its pages may be stale, the TID is
    // read from the file.
    switch (Served().Look(Sql())) {
      case ServedFile::Now::kHeld:
        ++work_;
        return Held::kHeld;
      case ServedFile::Now::kReplaced:
        return Held::kReplaced;
      case ServedFile::Now::kGone:
        return Held::kGone;
    }
  }
  const std::optional<Platform::FileIdentity> before = Platform::IdentityOf(fileName_);
  if (!before) return Held::kGone;
  if (*before != identity_) return Held::kReplaced;
  try {
    ThrowIfFailed(connection_->Open(fileName_, ""), ISqlDatabase::kIID);
  } catch (const CComError& error) {
    throw OpenFailure(fileName_, error);
  }
  work_ = 1;
  // Bytes copied over the file in place keep its identity and bring their
  // own TID.
  if (Platform::IdentityOf(fileName_) != before || ReadDatabaseTid(Sql()) != tid_) {
    EndWork(false);
    return Held::kReplaced;
  }
  log_.Note(fileName_);
  return Held::kHeld;
}

void CUpdateDB::EndWork(bool wrote) {
  if (work_ == 0) return;
  if (wrote) {
    // A connection of another program keeps the log open, and would keep
    // the server's frames in it.
    std::string why;
    if (!FoldLog(Sql(), why))
      TraceLogPrintf(TRACE_LOCATION(TraceLevel::Info), "数据库文件“%s”的日志暂未并入文件：%s", fileName_.c_str(),
                     why.c_str());
  }
  if (--work_ > 0) return;
  CloseConnection();
  if (closing_) {
    closing_ = false;
    database_ = nullptr;
    connection_ = nullptr;
  }
}

void CUpdateDB::CloseConnection() {
  const bool left = Platform::IdentityOf(fileName_) != identity_;
  // What is still in the log belongs to the old file, wherever it lies now,
  // unless a connection uses the file now under the name: that one shares
  // the log with it, and folding it would take its frames away.
  std::string why;
  if (left && !UsedByAnotherConnection(fileName_) && !FoldLog(SqlConnection(connection_), why))
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "已不在原处的数据库文件“%s”的日志未能并入该文件：%s",
                   fileName_.c_str(), why.c_str());
  connection_->Close();
  // SQLite keeps the log of a file that left its name when it closes it.
  if (left) RemoveLeftLog();
}

void CUpdateDB::RemoveLeftLog() {
  left_ = log_.RemoveIfLeft();
  if (left_ != ServedLog::Left::kNone)
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "数据库文件“%s”已不在原处，旁边的日志“%s”%s，未删除",
                   fileName_.c_str(), log_.WalName().c_str(),
                   left_ == ServedLog::Left::kInUse ? "仍被其他程序使用" : "中还有未写回的修改");
}

CUpdateDB::Held CUpdateDB::Look() {
  std::lock_guard guard(lock_);
  const Held held = BeginWork();
  if (held == Held::kHeld) EndWork(false);
  return held;
}

bool CUpdateDB::CloseFile() {
  std::lock_guard guard(lock_);
  if (!database_) return true;
  if (work_ > 0) {
    closing_ = true;
    return false;
  }
  database_ = nullptr;
  connection_ = nullptr;
  // A log another program kept open is left beside a name whose file left
  // it, whoever closed last.
  if (Platform::IdentityOf(fileName_) != identity_) RemoveLeftLog();
  return true;
}

CUpdateDB::Work::Work(CUpdateDB& entry) : entry_(&entry) {
  std::lock_guard guard(entry.lock_);
  switch (entry.BeginWork()) {
    case Held::kHeld:
      return;
    case Held::kReplaced:
      throw CComError(E_FAIL, "数据库文件“" + entry.fileName_ + "”已被另一个文件替换，本次操作未进行；请重新读取任务后再试");
    case Held::kGone:
      throw CComError(E_FAIL, "数据库文件“" + entry.fileName_ + "”已被删除或移走，本次操作未进行");
    case Held::kClosed:
      break;
  }
  throw CComError(E_FAIL, "数据库文件“" + entry.fileName_ + "”没有打开（文件已被替换或删除，或已移出自动更新列表），本次操作未进行");
}

CUpdateDB::Work::~Work() {
  std::lock_guard guard(entry_->lock_);
  try {
    entry_->EndWork(wrote_);
  } catch (const CComError& error) {
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Warning), "数据库文件“%s”未能关闭：%s", entry_->fileName_.c_str(),
                   error.Text().c_str());
  }
}

HRESULT CUpdateDB::Open(CUpdateManager* owner, const std::string& path) {
  {
    std::lock_guard guard(lock_);
    owner_ = owner;
    fileName_ = path;
  }
  return Reopen();
}

HRESULT CUpdateDB::Reopen() {
  {
    std::lock_guard guard(lock_);
    OpenFile();
  }
  const HRESULT hr = Reload();
  std::lock_guard guard(lock_);
  EndWork(false);
  return hr;
}

ServedFile CUpdateDB::Served() {
  std::lock_guard guard(lock_);
  return {fileName_, identity_, tid_};
}

void CUpdateDB::Close() {
  std::vector<CComPtr<CUpdateTask>> tasks;
  {
    std::lock_guard guard(lock_);
    owner_ = nullptr;
    tasks = tasks_;
    CloseFile();
  }
  DetachAll(tasks);
}

void CUpdateDB::DetachAll(const std::vector<CComPtr<CUpdateTask>>& tasks) {
  for (const CComPtr<CUpdateTask>& task : tasks) task->Detach();
}

std::vector<CComPtr<CUpdateTask>> CUpdateDB::Tasks() {
  std::lock_guard guard(lock_);
  return tasks_;
}

CComPtr<CUpdateTask> CUpdateDB::NewTask(IAutoUpdateRow* row) {
  CComPtr<CUpdateTask> task = MakeComObject<CUpdateTask>();
  task->Attach(owner_, this, row);
  return task;
}

void CUpdateDB::List(CUpdateTask* task) {
  std::lock_guard guard(lock_);
  if (!owner_) return;
  for (const CComPtr<CUpdateTask>& listed : tasks_)
    if (listed.Get() == task) return;
  tasks_.push_back(CComPtr<CUpdateTask>(task));
}

HRESULT CUpdateDB::get_FileName(std::string* path) {
  if (!path) return E_POINTER;
  *path = fileName_;
  return S_OK;
}

HRESULT CUpdateDB::get_UpdateTasks(IUpdateTaskCollection** tasks) {
  if (!tasks) return E_POINTER;
  std::lock_guard guard(lock_);
  std::vector<CComPtr<IUpdateTask>> items(tasks_.begin(), tasks_.end());
  *tasks = MakeComObject<CUpdateTaskCollection>(std::move(items)).Detach();
  return S_OK;
}

HRESULT CUpdateDB::get_Database(IUnknown** database) {
  if (!database) return E_POINTER;
  std::lock_guard guard(lock_);
  *database = database_ ? CComPtr<IUnknown>(database_.Get()).Detach() : nullptr;
  return S_OK;
}

HRESULT CUpdateDB::AddTask(const std::string& type, const std::string& title, IUpdateTask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  return RunComMethod(ENTRY_SITE, [&] {
    const Work work(*this);
    std::lock_guard guard(lock_);
    CComPtr<IAutoUpdateRow> row;
    ThrowIfFailed(database_->NewAutoUpdateRow(&row), IUserTable::kIID);
    ThrowIfFailed(row->PutField(1, Variant(type)), IAutoUpdateRow::kIID);
    ThrowIfFailed(row->PutField(2, Variant(title)), IAutoUpdateRow::kIID);
    *task = CComPtr<IUpdateTask>(NewTask(row.Get()).Get()).Detach();
    return S_OK;
  });
}

HRESULT CUpdateDB::Reload() {
  std::vector<CComPtr<CUpdateTask>> dropped;
  const HRESULT hr = RunComMethod(ENTRY_SITE, [&] {
    const Work work(*this);
    std::lock_guard guard(lock_);
    dropped.swap(tasks_);
    CComPtr<IUnknownCollection> rows;
    ThrowIfFailed(database_->GetAutoUpdateRows(&rows), IUserTable::kIID);
    std::int32_t count = 0;
    ThrowIfFailed(rows->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      ThrowIfFailed(rows->get_Item(i, &item), IUnknownCollection::kIID);
      CComPtr<IAutoUpdateRow> row;
      ThrowIfFailed(item->QueryInterface(&row), IAutoUpdateRow::kIID);
      tasks_.push_back(NewTask(row.Get()));
    }
    return S_OK;
  });
  DetachAll(dropped);
  return hr;
}

HRESULT CUpdateDB::DeleteTask(IUpdateTask* task) {
  return RunComMethod(ENTRY_SITE, [&] {
    CComPtr<CUpdateTask> removed;
    {
      Work work(*this);
      std::lock_guard guard(lock_);
      for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (static_cast<IUpdateTask*>(it->Get()) != task) continue;
        const SqlConnection sql = Sql();
        (*it)->ThrowUnlessWritable(Served());
        CComPtr<IDispatch> row;
        ThrowIfFailed((*it)->get_Record(&row), IUpdateTask::kIID);
        CComPtr<IAutoUpdateRow> autoUpdateRow;
        ThrowIfFailed(row->QueryInterface(&autoUpdateRow), IAutoUpdateRow::kIID);
        Variant id;
        ThrowIfFailed(autoUpdateRow->GetField(0, &id), IAutoUpdateRow::kIID);
        ThrowIfFailed(autoUpdateRow->Delete(), IAutoUpdateRow::kIID);
        // The task's history goes with it: nothing shows the runs of a task
        // that is gone. After the task's row, so a failure here leaves the
        // history of a deleted task, never a task without its history.
        if (!id.IsEmpty()) sql.Execute("DELETE FROM AtUpdHistory WHERE UPID=?", {id});
        work.Wrote();
        removed = *it;
        tasks_.erase(it);
        break;
      }
    }
    if (removed) removed->Detach();
    return S_OK;
  });
}

HRESULT CUpdateDB::FindTask(std::uint32_t id, IUpdateTask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  return RunComMethod(ENTRY_SITE, [&] {
    std::lock_guard guard(lock_);
    for (const CComPtr<CUpdateTask>& candidate : tasks_) {
      std::int32_t candidateId = 0;
      if (FAILED(candidate->get_ID(&candidateId))) continue;
      if (static_cast<std::uint32_t>(candidateId) != id) continue;
      *task = CComPtr<IUpdateTask>(candidate.Get()).Detach();
      break;
    }
    return S_OK;
  });
}

HRESULT CUpdateDB::InterfaceSupportsErrorInfo(const IID& iid) { return iid == IUpdateDB::kIID ? S_OK : S_FALSE; }
