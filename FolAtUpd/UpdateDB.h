#pragma once
// CUpdateDB: one served literature database, opened through the data
// engine, and its automatic-update tasks in the order the engine lists
// them. The entry's lock guards the task list; it is taken after the
// manager's lock whenever both are needed, never before it.
//
// The entry keeps the file it opened (ServedFile), and its connection to
// it is open only while a piece of work on it goes on (a call that reads or
// writes it, a run): SQLite's "-wal" and "-shm" files beside a database are
// named after its name, not its file, and whoever opens a file that comes
// under that name while the server holds them reads the old file's pages
// and size from them. So nothing of the file lies beside its name between
// the server's calls, and each write ends with the log folded into the file
// for another program's connection that keeps it open. Each piece of work
// first checks that the name still leads to the file the entry holds, with
// the same database in it; nothing is written otherwise, and the manager
// opens the entry again from the file under the name, never while a log of
// the old file is beside it.

#include <mutex>
#include <string>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "FolAtUpd/ServedFile.h"
#include "FolAtUpd/UpdateTask.h"
#include "FolIO/ISqlDatabase.h"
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
  // file cannot be opened, also while a log of the old file is still beside
  // it; a failed read of the tasks is returned. After CloseFile.
  HRESULT Reopen();
  // Leaves the manager: every task's link to the entry is cut, so that a
  // client holding one gets E_FAIL instead of an entry nobody serves, and
  // the entry lets go of its file (CloseFile). The tasks hold the entry, so
  // an entry that is not served must be closed or it is never freed.
  void Close();

  enum class Held {
    kHeld,      // the name leads to the file the entry holds
    kReplaced,  // to another file, or another database is in it
    kGone,      // to no file
    kClosed,    // the entry holds no file (CloseFile)
  };
  // Opens the connection to check, unless a piece of work has it open.
  Held Look();
  // Lets go of the file, once no piece of work uses it (false: the last to
  // end does it). When the file has left its name, what the server left of
  // its log beside the name is removed (ServedLog).
  bool CloseFile();

  // A piece of work on the entry's file: the connection is open while one
  // goes on. Throws CComError with the reason, in the user's words, when the
  // name does not lead to the file the entry holds. Wrote: the work wrote
  // into the file, and its log is folded at the end.
  class Work {
   public:
    explicit Work(CUpdateDB& entry);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    void Wrote() { wrote_ = true; }

   private:
    CComPtr<CUpdateDB> entry_;
    bool wrote_ = false;
  };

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
  // Under lock_: opens fileName_ as database_ and notes its identity, its
  // TID and its log; the connection stays open as a piece of work, which
  // the caller ends.
  void OpenFile();
  // Under lock_: a piece of work begins, with the connection opened for
  // the first; what the name leads to. Only kHeld begins one.
  Held BeginWork();
  // Under lock_: a piece of work ends; after the last, the connection
  // closes.
  void EndWork(bool wrote);
  // Under lock_: closes the connection; when the file left its name, its
  // log is folded into it first, unless a connection uses the file now
  // under the name (it may share that log already), and the server's log
  // files are removed (left_).
  void CloseConnection();
  // Under lock_: the connection of a piece of work.
  SqlConnection Sql() const;
  // Under lock_: removes what the server left of the log beside a name
  // whose file left it (left_ says what stays).
  void RemoveLeftLog();

  std::recursive_mutex lock_;
  CUpdateManager* owner_ = nullptr;
  CComPtr<IUserTable> database_;
  // Under lock_: database_'s connection, open while work_ > 0.
  CComPtr<ISqlDatabase> connection_;
  int work_ = 0;
  // Under lock_: CloseFile waits for the last piece of work.
  bool closing_ = false;
  std::vector<CComPtr<CUpdateTask>> tasks_;
  // Set by Open, read without the lock afterwards.
  std::string fileName_;
  // Under lock_: the identity of the file database_ holds, and its TID.
  Platform::FileIdentity identity_;
  std::string tid_;
  // Under lock_: the log of that file, and what of it the server left
  // beside the name when the file had left it.
  ServedLog log_;
  ServedLog::Left left_ = ServedLog::Left::kNone;
};
