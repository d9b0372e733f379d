#include "FolAtUpd/UpdateDB.h"

#include "FolAtUpd/UpdateCollections.h"
#include "FolIO/ICollections.h"
#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "SRC/ComErrorInfo.h"

#define ENTRY_SITE TRACE_LOCATION(TraceLevel::Exception)

void ServedFile::ThrowIfReplaced() const {
  const std::optional<Platform::FileIdentity> now = Platform::IdentityOf(name);
  if (now == identity) return;
  throw CComError(E_FAIL, now ? "数据库文件“" + name + "”已被另一个文件替换，本次修改未保存；请重新读取任务后再试"
                              : "数据库文件“" + name + "”已被删除或移走，本次修改未保存");
}

void CUpdateDB::OpenFile() {
  const std::optional<Platform::FileIdentity> before = Platform::IdentityOf(fileName_);
  CComPtr<IUserTable> database;
  if (FAILED(CreateInstance(CLSID_UserTable, &database)) || !database) throw CComError(E_POINTER);
  ThrowIfFailed(database->Open(fileName_, ""), IUserTable::kIID);
  // The name is read before and after the open: a file put in place
  // meanwhile leaves no entry whose identity is not the file it opened.
  const std::optional<Platform::FileIdentity> after = Platform::IdentityOf(fileName_);
  if (!after || before != after) throw CComError(E_FAIL, "数据库文件“" + fileName_ + "”在打开时被替换，未能打开");
  database_ = std::move(database);
  identity_ = *after;
}

HRESULT CUpdateDB::Open(CUpdateManager* owner, const std::string& path) {
  {
    std::lock_guard guard(lock_);
    owner_ = owner;
    fileName_ = path;
    OpenFile();
  }
  return Reload();
}

HRESULT CUpdateDB::Reopen() {
  {
    std::lock_guard guard(lock_);
    OpenFile();
  }
  return Reload();
}

ServedFile CUpdateDB::Served() {
  std::lock_guard guard(lock_);
  return {fileName_, identity_};
}

void CUpdateDB::Close() {
  std::vector<CComPtr<CUpdateTask>> tasks;
  {
    std::lock_guard guard(lock_);
    owner_ = nullptr;
    tasks = tasks_;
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
    std::lock_guard guard(lock_);
    if (!database_) throw CComError(E_POINTER, "No database is open");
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
    std::lock_guard guard(lock_);
    dropped.swap(tasks_);
    if (!database_) throw CComError(E_POINTER, "No database is open");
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
      std::lock_guard guard(lock_);
      for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (static_cast<IUpdateTask*>(it->Get()) != task) continue;
        ServedFile{fileName_, identity_}.ThrowIfReplaced();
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
        if (database_ && !id.IsEmpty()) {
          CComPtr<IUnknown> connection;
          ThrowIfFailed(database_->GetConnection(&connection), IUserTable::kIID);
          SqlConnection(connection.Get()).Execute("DELETE FROM AtUpdHistory WHERE UPID=?", {id});
        }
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
