#pragma once
// The requests of the two backup tasks (background task kinds 4 and 8): the
// upload dialog and the backup-list dialog fill one, make the thread that
// works on it and hand both to the main frame, which owns them from then on.
//
// A request is shared by the frame and its thread: the frame may give up
// waiting for a thread that does not end (after 50000, 5000 or 500 ms), and
// the request must then stay valid for the thread that still reads it. The
// fields the thread writes while the frame may read them are atomic or
// under the request's lock. What the thread needs of the windows and the
// configuration is collected by the dialog on the user-interface thread and
// carried here, so that the thread asks no window anything.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "Folivex/services/backup/BackupService.h"
#include "FolIO/IExportManage.h"
#include "FolIO/IImportManage.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComBase.h"
#include "SRC/Download.h"

// The auto-reset event a backup thread waits on between its steps: the
// frame sets it to ask the thread to stop. Setting it also raises the stop
// flag of the thread's transfers, which stay stopped until Reset.
class BackupStopEvent {
 public:
  void Set();
  void Reset();
  // True when the event was set within the time-out (and is reset again).
  bool Wait(std::chrono::milliseconds timeout);
  // The flag a transfer of the thread is made with (CDownload).
  const DownloadStopFlag& TransferFlag() const { return transferFlag_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
  DownloadStopFlag transferFlag_ = std::make_shared<std::atomic<bool>>(false);
};

// What both requests share: the failure text the thread leaves, the stop
// flag the frame sets and the stop event.
class BackupRequestBase {
 public:
  void SetError(const std::string& text);
  std::string GetError() const;
  // Lines for the finish notice of a task that did its work: what the
  // backup holds, or the restore stored, otherwise than it was.
  void SetNotes(const std::string& text);
  std::string GetNotes() const;

  std::atomic<int> stop{0};
  BackupStopEvent stopEvent;
  // The service's addresses and salt as they were when the task started.
  BackupSettings settings;

 private:
  mutable std::mutex mutex_;
  std::string error_;
  std::string notes_;
};

// What a backup covers.
enum BackupScope : int { kBackupDatabase = 1, kBackupFolder = 2, kBackupSelected = 3 };

struct BackupUploadRequest : BackupRequestBase {
  std::string userId;
  std::string name;
  std::string memo;
  // The folder to export (whole database and folder), the tree's selected
  // folder for selected records.
  std::uint32_t folderId = 1;
  int scope = kBackupDatabase;
  int fullTextFlag = 0;
  // Collected when "备份" was pressed: for selected records their ids
  // joined by commas with their number, and the folder's path; for the
  // other scopes the tree's export description of the folder.
  std::string recordIds;
  int recordCount = 0;
  std::string folderPath;
  std::string folderDescription;
  CComPtr<IUserTable> database;
  CComPtr<IExportManage> exportManage;
  // The number of records backed up, set by the thread.
  std::atomic<int> backedUpCount{0};
};

struct BackupDownloadRequest : BackupRequestBase {
  // The backup to restore, as the list gave it.
  std::string url;
  std::string md5;
  std::uint64_t size = 0;
  // The folder the records are imported into.
  std::uint32_t folderId = 0;
  CComPtr<IUserTable> database;
  CComPtr<IImportManage> importManage;
  // The number of records imported, set by the thread.
  std::atomic<int> importedCount{0};
};
