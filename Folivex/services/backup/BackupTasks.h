#pragma once
// What the two backup threads do, without a window: the upload exports the
// chosen records as a RAL file and sends it; the restore downloads a backup,
// checks it and imports it into the chosen folder. Each gives the task's
// result (0, or the negative codes below) and leaves its failure text and
// count in the request. The temporary file lies in a folder of its own,
// removed when the task ends.
//
// A stop (the request's stop event) aborts a running transfer and cancels a
// running import, which then stores nothing; the export of a large database
// runs to its end and the upload is not started after it.

#include <cstdint>
#include <string>

#include "Folivex/services/backup/BackupRequests.h"
#include "Platform/WindowMessages.h"

// Upload results: -1 the service refused, -2 its reply was no JSON, -3 the
// transfer failed, -4 nothing exported (plug-in missing, file too large,
// no record), -5 an exception (a failing data-engine call among them).
// Restore results: -1 the import failed, -2 the download failed or was
// stopped, -3 an exception.

// A backup file may have at most this many bytes.
inline constexpr std::uint64_t kMaxBackupFileBytes = 50000000;
inline constexpr char kBackupTooLargeText[] = "一次备份文件不能大于50M";
inline constexpr char kBackupBusyText[] = "后台正在执行备份下载任务，请稍后再备份！";
// An export that wrote no record, other than a folder's (which names it).
inline constexpr char kBackupNothingText[] = "要备份的内容中没有题录，没有备份";

// Exports the request's records into `path`: the number of records written;
// 0 on failure with the request's error text set, also when there was no
// record to write. A failing engine call is thrown (CComError).
int ExportBackupData(const std::string& path, BackupUploadRequest* request);
// False, with the request's error text, for a file over the limit.
bool CheckBackupFileSize(const std::string& path, BackupRequestBase& request);

int RunBackupUpload(BackupUploadRequest& request);
int RunBackupRestore(BackupDownloadRequest& request);

// The threads' bodies: run the task and post WM_TASK_FINISHED (kind 4 or
// 8, the result) to `mainWindow`.
void _UploadFileProc(const std::shared_ptr<BackupUploadRequest>& request, HWND mainWindow);
void _DownloadFileProc(const std::shared_ptr<BackupDownloadRequest>& request, HWND mainWindow);
