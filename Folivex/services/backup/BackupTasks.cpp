#include "Folivex/services/backup/BackupTasks.h"

#include <filesystem>
#include <thread>

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/IExportPlugin.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/RalFormat.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Platform/ComError.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"
#include "SRC/TraceLog.h"

namespace {

constexpr char kUploadFileName[] = "FolivexUploadTmp.ral";
constexpr char kDownloadFileName[] = "FolivexDownlaodTmp.ral";
constexpr char kNoRalExportText[] = "未找到RAL导出过滤器";
constexpr char kNoTempFolderText[] = "无法创建临时文件夹";

CComPtr<IExportPlugin> FindRalExport(IExportManage* manage) {
  if (!manage) throw CComError(E_POINTER, "没有导出管理器");
  CComPtr<IUnknownCollection> plugins;
  ThrowIfFailed(manage->GetFormats(&plugins), IExportManage::kIID);
  std::int32_t count = 0;
  if (plugins) plugins->get_Count(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    if (FAILED(plugins->get_Item(i, &item)) || !item) continue;
    CComPtr<IExportPlugin> plugin;
    if (FAILED(item->QueryInterface(&plugin)) || !plugin) continue;
    GUID id{};
    if (SUCCEEDED(plugin->get_ID(&id)) && id == FolIO::kRalExportId) return plugin;
  }
  return nullptr;
}

// The error text of an exception the task caught, for the log.
std::string CaughtText(std::exception_ptr caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const CComError& error) {
    return FormatComErrorText(error);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "未知的异常";
}

// The cause of a caught failure in the words of the part that failed, for
// the user's box; empty when there is none.
std::string UserCause(std::exception_ptr caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const CComError& error) {
    return error.Text();
  } catch (...) {
  }
  return {};
}

// A backup that is a RAL file without records: restoring it is no failure,
// there is just nothing to import.
bool HoldsNoRecord(const std::string& path) {
  const FolIO::ImportResult read = FolIO::RalReader().ReadFile(path);
  return read.error && read.error->message == FolIO::kRalWithoutRecordsText;
}

}  // namespace

bool CheckBackupFileSize(const std::string& path, BackupRequestBase& request) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxBackupFileBytes) {
    request.SetError(kBackupTooLargeText);
    return false;
  }
  return true;
}

int ExportBackupData(const std::string& path, BackupUploadRequest* request) {
  if (!request) return 0;
  const CComPtr<IExportPlugin> plugin = FindRalExport(request->exportManage);
  if (!plugin) {
    TRACE_LOG(TraceLevel::Error, "%s", kNoRalExportText);
    request->SetError(kNoRalExportText);
    return 0;
  }
  std::string description;
  if (request->scope == kBackupSelected) {
    const std::string folder = request->folderPath.empty() ? "\\" : request->folderPath;
    description = "Count=" + std::to_string(request->recordCount) + ";" + folder + ":" + request->recordIds;
    ThrowIfFailed(plugin->SetParam(Variant(std::int32_t{103}), Variant(request->recordIds)), IExportPlugin::kIID);
  } else {
    description = request->folderDescription;
    ThrowIfFailed(plugin->SetParam(Variant(std::int32_t{102}), Variant(request->folderId)), IExportPlugin::kIID);
  }
  const Variant values[] = {Variant(std::int32_t{0}),
                            Variant(std::int32_t{0}),
                            Variant(std::int32_t{0}),
                            Variant(description),
                            Variant::Integer(VT_INT, 0),
                            Variant(std::int32_t{8}),
                            Variant(std::int32_t{request->fullTextFlag}),
                            Variant(std::int32_t{0})};
  for (std::int32_t key = 1; key <= 8; ++key)
    ThrowIfFailed(plugin->SetParam(Variant(key), values[key - 1]), IExportPlugin::kIID);
  Variant written;
  ThrowIfFailed(plugin->Export(request->database, Variant(path), &written), IExportPlugin::kIID);
  if (!CheckBackupFileSize(path, *request)) return 0;
  std::string notes;
  ThrowIfFailed(plugin->GetExportNotes(&notes), IExportPlugin::kIID);
  request->SetNotes(notes);
  const int count = static_cast<int>(written.IntValue());
  if (count < 1 && request->GetError().empty())
    request->SetError(request->scope == kBackupFolder ? "文件夹“" + request->name + "”中没有题录，没有备份"
                                                      : std::string(kBackupNothingText));
  return count;
}

int RunBackupUpload(BackupUploadRequest& request) {
  try {
    CBackupTempFolder folder;
    const std::string path = folder.File(kUploadFileName);
    if (path.empty()) {
      request.SetError(kNoTempFolderText);
      return -4;
    }
    const int exported = ExportBackupData(path, &request);
    if (exported < 1) {
      TRACE_LOG(TraceLevel::Error, "导出RAL文件失败(%s)", request.GetError().c_str());
      return -4;
    }
    if (request.stop != 0) return -3;
    std::string error;
    const int result = UploadBackupFile(request.settings, request.userId, request.name, request.memo, path,
                                        request.stopEvent.TransferFlag(), error);
    if (result < 0) {
      request.SetError(error);
      return result;
    }
    request.backedUpCount = exported;
    return 0;
  } catch (...) {
    TRACE_LOG(TraceLevel::Error, "向服务器上传备份文件时产生异常(%s)", CaughtText(std::current_exception()).c_str());
    request.SetError("向服务器上传备份文件时产生异常");
    return -5;
  }
}

int RunBackupRestore(BackupDownloadRequest& request) {
  try {
    CBackupTempFolder folder;
    const std::string path = folder.File(kDownloadFileName);
    if (path.empty()) {
      request.SetError(kNoTempFolderText);
      return -2;
    }
    std::string error;
    if (!DownloadBackupFile(request.settings, request.url, request.md5, request.size, path,
                            request.stopEvent.TransferFlag(), error)) {
      request.SetError(error);
      return -2;
    }
    if (request.stop != 0) {
      request.SetError("从服务器下载备份文件失败(用户终止了操作)");
      return -2;
    }
    if (!request.database || !request.importManage) throw CComError(E_POINTER, "没有打开的数据库");
    CComPtr<ILIFolder> target;
    ThrowIfFailed(request.database->GetFolder(static_cast<std::int32_t>(request.folderId), &target),
                  IUserTable::kIID);
    if (!target) throw CComError(E_INVALIDARG, "导入的目标文件夹不存在");
    CComPtr<IPluginTask> task;
    ThrowIfFailed(request.importManage->CreateTask(Variant(std::string(FolIO::kRalFilterId)), request.database, &task),
                  IImportManage::kIID);
    if (!task) throw CComError(E_POINTER, "无法创建导入任务");
    ThrowIfFailed(task->SetMode(1), IPluginTask::kIID);
    ThrowIfFailed(task->SetTargetFolder(target), IPluginTask::kIID);
    ThrowIfFailed(task->PutValue("__FS_FileName", Variant(path)), IPluginTask::kIID);

    // A stop while the import runs cancels it: the import is one
    // transaction, so a cancelled one leaves nothing behind.
    std::atomic<bool> running{true};
    std::thread watcher([&] {
      while (running) {
        if (request.stop != 0 || request.stopEvent.TransferFlag()->load()) {
          task->Cancel();
          return;
        }
        request.stopEvent.Wait(std::chrono::milliseconds(100));
      }
    });
    HRESULT ran = E_FAIL;
    std::int32_t count = 0;
    try {
      ran = task->Run(-1);
    } catch (...) {
      running = false;
      watcher.join();
      throw;
    }
    running = false;
    watcher.join();
    if (FAILED(ran) && SUCCEEDED(task->GetImportedCount(&count)) && count == 0 && HoldsNoRecord(path)) return 0;
    ThrowIfFailed(ran, IPluginTask::kIID);
    ThrowIfFailed(task->GetImportedCount(&count), IPluginTask::kIID);
    if (ran != S_OK) {
      // The records are stored; the import's report says what it changed
      // or could not take on the way (a folder filed under another name).
      const std::optional<ErrorInfo> account = TakeErrorInfo();
      const std::string report = account ? account->description : std::string("部分题录无法导入");
      TRACE_LOG(TraceLevel::Warning, "导入备份文件：%s", report.c_str());
      if (count == 0) {
        request.SetError("导入备份文件失败(" + report + ")");
        return -1;
      }
      request.SetNotes(report);
    }
    request.importedCount = count;
    // A whole library's backup filed its records all over the library: the
    // tree is read again from its root.
    if (const auto root = ImportedIntoRoot(task.Get())) request.folderId = static_cast<std::uint32_t>(*root);
    return 0;
  } catch (...) {
    TRACE_LOG(TraceLevel::Error, "从服务器下载备份文件时产生异常(%s)", CaughtText(std::current_exception()).c_str());
    const std::string cause = UserCause(std::current_exception());
    request.SetError(cause.empty() ? "从服务器下载备份文件时产生异常" : "从服务器下载备份文件时产生异常：" + cause);
    return -3;
  }
}

void _UploadFileProc(const std::shared_ptr<BackupUploadRequest>& request, HWND mainWindow) {
  if (!request) return;
  const int result = RunBackupUpload(*request);
  PostMessage(mainWindow, WM_TASK_FINISHED, kTaskBackupUpload, result);
}

void _DownloadFileProc(const std::shared_ptr<BackupDownloadRequest>& request, HWND mainWindow) {
  if (!request) return;
  const int result = RunBackupRestore(*request);
  PostMessage(mainWindow, WM_TASK_FINISHED, kTaskBackupDownload, result);
}
