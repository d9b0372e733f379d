#pragma once
// CUpdateDB: one served literature database, opened through the data
// engine, and its automatic-update tasks in the order the engine lists
// them. The entry's lock guards the task list; it is taken after the
// manager's lock whenever both are needed, never before it.
//
// The entry keeps the file it opened (ServedFile): nothing is written
// through it or its tasks once its name leads to another file, and the
// manager opens it again from that file when a call names it.

#include <mutex>
#include <string>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "FolAtUpd/ServedFile.h"
#include "FolAtUpd/UpdateTask.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"

class CUpdateManager;

class CUpdateDB final : public CComObjectRoot<IUpdateDB, ISupportErrorInfo> {
 public:
  CUpdateDB() = default;

  // Opens the file through the data engine with an empty password (a
  // database with a password cannot be served) and reads its tasks. Throws
  // CComError when the file cannot be opened; a failed read of the tasks is
  // returned.
  HRESULT Open(CUpdateManager* owner, const std::string& path);
  // Opens the entry again from the file its name leads to now and reads
  // that file's tasks; the old tasks are cut off. Throws CComError when the
  // file cannot be opened; a failed read of the tasks is returned.
  HRESULT Reopen();
  // Leaves the manager: every task's link to the entry is cut, so that a
  // client holding one gets E_FAIL instead of an entry nobody serves. The
  // tasks hold the entry, so an entry that is not served must be closed or
  // it is never freed.
  void Close();

  // The tasks now, in list order.
  std::vector<CComPtr<CUpdateTask>> Tasks();
  // A task of AddTask whose row was stored for the first time joins the
  // list (nothing once the entry left the manager).
  void List(CUpdateTask* task);
  const std::string& FileName() const { return fileName_; }
  // The file the entry has open now.
  ServedFile Served();

  // IUpdateDB
  HRESULT get_FileName(std::string* path) override;
  HRESULT get_UpdateTasks(IUpdateTaskCollection** tasks) override;
  HRESULT get_Database(IUnknown** database) override;
  HRESULT AddTask(const std::string& type, const std::string& title, IUpdateTask** task) override;
  HRESULT Reload() override;
  HRESULT DeleteTask(IUpdateTask* task) override;
  HRESULT FindTask(std::uint32_t id, IUpdateTask** task) override;

  // ISupportErrorInfo: S_OK for IUpdateDB.
  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

 private:
  // Under lock_: a task on the row, not yet listed.
  CComPtr<CUpdateTask> NewTask(IAutoUpdateRow* row);
  // Cuts the links of tasks the list no longer holds.
  static void DetachAll(const std::vector<CComPtr<CUpdateTask>>& tasks);
  // Under lock_: opens fileName_ as database_ and notes its identity.
  void OpenFile();

  std::recursive_mutex lock_;
  CUpdateManager* owner_ = nullptr;
  CComPtr<IUserTable> database_;
  std::vector<CComPtr<CUpdateTask>> tasks_;
  // Set by Open, read without the lock afterwards.
  std::string fileName_;
  // Under lock_: the identity of the file database_ has open.
  Platform::FileIdentity identity_;
};
