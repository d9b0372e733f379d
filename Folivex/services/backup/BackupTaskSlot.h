#pragma once
// The main frame's one backup thread slot as the backup dialogs see it: the
// frame (CMainFrameTasks) implements it and hands it to the dialogs, which
// refuse a new backup while the slot is taken and otherwise hand over their
// request with its thread, not started yet; WM_TASK_STARTED with the kind
// follows. User-interface thread only.

#include <memory>

#include "Folivex/services/backup/BackupRequests.h"
#include "Folivex/services/backup/BackupThread.h"

class IBackupTaskSlot {
 public:
  virtual bool HasBackupThread() const = 0;
  virtual void SetBackupUpload(std::shared_ptr<BackupUploadRequest> request, std::unique_ptr<CBackupThread> thread) = 0;
  virtual void SetBackupDownload(std::shared_ptr<BackupDownloadRequest> request,
                                 std::unique_ptr<CBackupThread> thread) = 0;

 protected:
  ~IBackupTaskSlot() = default;
};
