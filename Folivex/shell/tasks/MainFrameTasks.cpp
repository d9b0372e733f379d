#include "Folivex/shell/tasks/MainFrameTasks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Folivex/core/IFvManager.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ClassRegistry.h"
#include "SRC/BackgroundTasks.h"

namespace {

// The record ids a starter sends (kinds 1 and 2): a vector of 32-bit ids
// that lives for the call. An id below 1 names no record.
std::vector<std::uint32_t> RecordIds(LPARAM lParam) {
  std::vector<std::uint32_t> ids;
  if (const auto* sent = reinterpret_cast<const std::vector<std::int32_t>*>(lParam)) {
    ids.reserve(sent->size());
    for (std::int32_t id : *sent)
      if (id > 0) ids.push_back(static_cast<std::uint32_t>(id));
  }
  return ids;
}

// The failed records with their reasons, one a line, as many as the notice
// names; the rest counted.
std::string FailureDetails(const std::vector<std::string>& failures) {
  std::string text;
  const std::size_t named = std::min(failures.size(), CMainFrameTasks::kNoticeFailureLines);
  for (std::size_t i = 0; i < named; ++i) text += (i ? "\n" : "") + failures[i];
  if (failures.size() > named) text += "\n……另有" + std::to_string(failures.size() - named) + "条失败";
  return text;
}

CComPtr<IFvManager> AutomationObject() {
  CComPtr<IFvManager> manager;
  if (FAILED(CreateInstance(SysManagerClasses::FvManager, &manager))) return nullptr;
  return manager;
}

}  // namespace

CMainFrameTasks::CMainFrameTasks(IMainFrameTaskUi& ui, HWND mainWindow)
    : ui_(ui), mainWindow_(mainWindow), update_(MakeUpdateBackworkManager(mainWindow)) {
  fulltext_.SetMainWindow(mainWindow);
}

CMainFrameTasks::~CMainFrameTasks() {
  // The threads are asked to stop; none is waited for on the way out.
  fulltext_.Stop();
  if (update_) update_->Clear();
  for (BackupRequestBase* request : {static_cast<BackupRequestBase*>(upload_.get()),
                                     static_cast<BackupRequestBase*>(download_.get())}) {
    if (!request) continue;
    request->stop = 1;
    request->stopEvent.Set();
  }
}

LRESULT CMainFrameTasks::OnTaskStarted(int kind, LPARAM lParam) {
  ui_.SetTaskState(kind, kTaskStateStarted);
  switch (kind) {
    case kTaskRecordUpdate:
      if (update_) update_->AddItems(RecordIds(lParam));
      ui_.ShowWorkTip("后台开始进行题录更新...");
      // The list tells the user when no record update took its records.
      return update_ ? 1 : 0;
    case kTaskFulltextDownload:
      fulltext_.AddItems(RecordIds(lParam));
      ui_.ShowWorkTip("后台开始进行全文下载...");
      break;
    case kTaskBackupUpload:
      ui_.ShowWorkTip("后台开始进行备份上传...");
      if (upload_) upload_->stopEvent.Reset();
      StartBackupThread();
      break;
    case kTaskBackupDownload:
      ui_.ShowWorkTip("后台开始进行备份下载...");
      if (download_) download_->stopEvent.Reset();
      StartBackupThread();
      break;
    default:
      return 0;
  }
  // The sender tells the user when no task took its records.
  return kind == kTaskRecordUpdate && !update_ ? 0 : 1;
}

void CMainFrameTasks::StartBackupThread() {
  if (backupThread_) backupThread_->Resume();
}

LRESULT CMainFrameTasks::OnTaskFinished(int kind, LPARAM lParam) {
  // A backup's end waits for the open question about it.
  if (asking_ && (kind == kTaskBackupUpload || kind == kTaskBackupDownload)) {
    endedWhileAsking_.emplace_back(kind, lParam);
    return 0;
  }
  ui_.SetTaskState(kind, kTaskStateFinished);
  switch (kind) {
    case kTaskRecordUpdate:
      if (update_ && lParam) update_->ShowResults(lParam, mainWindow_);
      break;
    case kTaskFulltextDownload:
      FinishFulltext();
      break;
    case kTaskBackupUpload:
      FinishUpload(lParam);
      break;
    case kTaskBackupDownload:
      FinishDownload(lParam);
      break;
    default:
      break;
  }
  return 0;
}

void CMainFrameTasks::FinishFulltext() {
  const int done = fulltext_.GetDoneCount();
  if (done > 0) {
    const std::set<std::uint32_t> succeeded = fulltext_.GetSuccessIds();
    std::string ids;
    for (std::uint32_t id : succeeded) ids += std::to_string(id) + ",";
    if (!ids.empty()) ids.pop_back();
    const int successes = static_cast<int>(succeeded.size());
    // The rows of the records whose full text arrived show their new mark,
    // and the categories their new counts, now: the manager forgets them
    // below.
    for (std::uint32_t id : succeeded)
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RECORD_ADJUNCTS_CHANGED,
                  static_cast<WPARAM>(id), 0);
    if (successes > 0)
      SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctWnd), LibraryMessages::WM_RECORD_CHANGED, 0, 0);
    ui_.ShowCountsNotice(successes == done ? kFulltextAllDone : kFulltextSomeFailed, successes, done - successes,
                         ids, FailureDetails(fulltext_.GetFailures()));
  }
  fulltext_.Clear();
}

void CMainFrameTasks::EndBackupThread(std::uint32_t timeout) {
  if (!backupThread_) return;
  if (backupThread_->IsStarted()) ui_.WaitForThread(backupThread_->Done(), timeout);
  // An ended thread is joined, one still running is let go.
  backupThread_.reset();
}

void CMainFrameTasks::FinishUpload(LPARAM result) {
  EndBackupThread(kFinishedWaitMs);
  const std::shared_ptr<BackupUploadRequest> request = std::move(upload_);
  if (!request) return;
  if (result >= 0) {
    if (const int sent = request->backedUpCount; sent != 0)
      ui_.ShowPlainNotice(kBackupUploaded, sent, request->GetNotes());
  } else if (request->stop == 0) {
    ui_.ShowError(request->GetError(), false);
  }
}

void CMainFrameTasks::FinishDownload(LPARAM result) {
  EndBackupThread(kFinishedWaitMs);
  const std::shared_ptr<BackupDownloadRequest> request = std::move(download_);
  if (!request) return;
  // Whatever the result: a partial import keeps what it stored.
  NotifyRecordsImported(request->folderId);
  if (result < 0) {
    if (request->stop == 0) ui_.ShowError(request->GetError(), true);
  } else if (const int imported = request->importedCount; imported != 0) {
    ui_.ShowPlainNotice(kBackupDownloaded, imported, request->GetNotes());
  }
}

LRESULT CMainFrameTasks::OnTaskStop(int kind) {
  ui_.SetTaskState(kind, kTaskStateStopped);
  switch (kind) {
    case kTaskFulltextDownload:
      fulltext_.Stop();
      break;
    case kTaskRecordUpdate:
      if (update_) update_->Clear();
      break;
    case kTaskBackupUpload:
      StopUpload();
      break;
    case kTaskBackupDownload:
      StopDownload();
      break;
    default:
      break;
  }
  return 0;
}

void CMainFrameTasks::StopUpload() {
  if (upload_) {
    upload_->stop = 1;
    upload_->stopEvent.Set();
  }
  EndBackupThread(kUploadStopWaitMs);
  upload_.reset();
}

void CMainFrameTasks::StopDownload() {
  if (download_) {
    download_->stop = 1;
    download_->stopEvent.Set();
  }
  EndBackupThread(kDownloadStopWaitMs);
  download_.reset();
}

LRESULT CMainFrameTasks::OnQueryStopTasks() {
  const LRESULT answer = AskToStopTasks();
  const std::vector<std::pair<int, LPARAM>> ended = std::exchange(endedWhileAsking_, {});
  for (const auto& [kind, result] : ended) {
    // The user stopped it meanwhile: the answer said all there is.
    if ((kind == kTaskBackupUpload && !upload_) || (kind == kTaskBackupDownload && !download_)) continue;
    OnTaskFinished(kind, result);
  }
  return answer;
}

bool CMainFrameTasks::Ask(const std::string& question) {
  asking_ = true;
  const bool yes = ui_.AskYesNo(question);
  asking_ = false;
  return yes;
}

LRESULT CMainFrameTasks::AskToStopTasks() {
  if (update_ && update_->HasUnfinishedItem()) {
    if (!Ask("后台正在进行题录更新，是否要终止更新？")) return 0;
    ui_.SetTaskState(kTaskRecordUpdate, kTaskStateStopped);
    update_->Clear();
  }
  if (fulltext_.IsRunning()) {
    if (!Ask("后台正在进行下载全文，是否要终止下载？")) return 0;
    ui_.SetTaskState(kTaskFulltextDownload, kTaskStateStopped);
    fulltext_.Stop();
  }
  if (!backupThread_) return 1;
  const bool downloading = download_ != nullptr;
  if (!Ask(downloading ? "后台正在进行备份下载，是否要终止任务？" : "后台正在进行备份上传，是否要终止任务？"))
    return 0;
  OnTaskStop(downloading ? kTaskBackupDownload : kTaskBackupUpload);
  return 1;
}

LRESULT CMainFrameTasks::OnResetUpdatePlugins() {
  if (update_) update_->RequestReset();
  return 0;
}

void CMainFrameTasks::OnNoticeLinkClicked(const std::string& linkCommand) {
  if (linkCommand.empty()) return;
  if (CComPtr<IFvManager> manager = AutomationObject()) manager->SelectLIRecords(linkCommand, 0, 0);
}

void CMainFrameTasks::OnNoticeClosed() {
  if (CComPtr<IFvManager> manager = AutomationObject()) manager->ActiveFolivex(0);
}

void CMainFrameTasks::SetBackupUpload(std::shared_ptr<BackupUploadRequest> request,
                                      std::unique_ptr<CBackupThread> thread) {
  upload_ = std::move(request);
  download_.reset();
  backupThread_ = std::move(thread);
}

void CMainFrameTasks::SetBackupDownload(std::shared_ptr<BackupDownloadRequest> request,
                                        std::unique_ptr<CBackupThread> thread) {
  download_ = std::move(request);
  upload_.reset();
  backupThread_ = std::move(thread);
}
