#pragma once
// CMainFrameTasks: what the main frame decides about its background tasks,
// without a window. The frame hands it the task messages (SRC/BackgroundTasks.h),
// the question whether the tasks may stop, and the reports of its corner
// notices; it holds the full-text download manager, the record-update
// manager when the online services made one, and the running backup with
// its request.
//
// What it shows or waits for goes through IMainFrameTaskUi, which the frame
// implements with its windows and tests with a table of answers. Messages to
// other windows (the list, the tree, the attachments) go through the
// registered windows. Everything runs on the user-interface thread.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Folivex/services/backup/BackupTaskSlot.h"
#include "Folivex/services/update/IUpdateBackworkManager.h"
#include "Platform/WindowMessages.h"
#include "SRC/FulltextDownloadManager.h"

// The task tip's states of a task.
enum TaskState : int { kTaskStateStarted = 1, kTaskStateFinished = 2, kTaskStateStopped = 3 };

class IMainFrameTaskUi {
 public:
  virtual ~IMainFrameTaskUi() = default;
  virtual void SetTaskState(int kind, int state) = 0;
  // The start box: modal, it closes itself.
  virtual void ShowWorkTip(const std::string& text) = 0;
  // A warning captioned "警告" with Yes and No: true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // A box captioned "错误" with the text: the error icon, or the warning icon.
  virtual void ShowError(const std::string& text, bool errorIcon) = 0;
  // The corner notices of the program's texts (PopupNotice.h); `details`
  // are lines below the counts (none when empty).
  virtual void ShowCountsNotice(int resourceId, int first, int second, const std::string& linkCommand,
                                const std::string& details) = 0;
  // `details` as for the counts notice.
  virtual void ShowPlainNotice(int resourceId, int number, const std::string& details) = 0;
  // Waits until the thread has ended, at most `timeout` ms, keeping the
  // windows drawn: true when it ended.
  virtual bool WaitForThread(const std::shared_future<void>& done, std::uint32_t timeout) = 0;
};

class CMainFrameTasks : public IBackupTaskSlot {
 public:
  // Notice resources of the results.
  static constexpr int kFulltextAllDone = 499;
  static constexpr int kFulltextSomeFailed = 500;
  static constexpr int kBackupUploaded = 501;
  static constexpr int kBackupDownloaded = 502;
  // The full-text notice names the failures of this many records, and
  // counts the rest.
  static constexpr std::size_t kNoticeFailureLines = 5;
  // How long the frame waits for a backup thread after asking it to stop,
  // and after it reported its end.
  static constexpr std::uint32_t kUploadStopWaitMs = 50000;
  static constexpr std::uint32_t kDownloadStopWaitMs = 5000;
  static constexpr std::uint32_t kFinishedWaitMs = 500;

  CMainFrameTasks(IMainFrameTaskUi& ui, HWND mainWindow);
  ~CMainFrameTasks();
  CMainFrameTasks(const CMainFrameTasks&) = delete;
  CMainFrameTasks& operator=(const CMainFrameTasks&) = delete;

  // WM_TASK_STARTED, WM_TASK_FINISHED, WM_TASK_STOP: answer 0.
  LRESULT OnTaskStarted(int kind, LPARAM lParam);
  LRESULT OnTaskFinished(int kind, LPARAM lParam);
  LRESULT OnTaskStop(int kind);
  // 1 when no task is left running, 0 when the user keeps one. A task that
  // ends while a question is open reports after the question (its box would
  // stand over the question and take the answer's click); one the user
  // stopped meanwhile reports nothing.
  LRESULT OnQueryStopTasks();
  // WM_RESET_UPDATE_PLUGINS: 0.
  LRESULT OnResetUpdatePlugins();

  // A notice's link was clicked: selects the records it names (none when
  // empty). The caller closes the notice.
  void OnNoticeLinkClicked(const std::string& linkCommand);
  // A notice closed: brings the program to the front.
  void OnNoticeClosed();

  // The backup dialogs' side: whether a backup thread is held (a new backup
  // is refused then), and the hand-over of a request with its thread, not
  // started yet; WM_TASK_STARTED with the kind follows.
  bool HasBackupThread() const override { return backupThread_ != nullptr; }
  void SetBackupUpload(std::shared_ptr<BackupUploadRequest> request, std::unique_ptr<CBackupThread> thread) override;
  void SetBackupDownload(std::shared_ptr<BackupDownloadRequest> request,
                         std::unique_ptr<CBackupThread> thread) override;

  CFulltextDownloadManager& Fulltext() { return fulltext_; }
  IUpdateBackworkManager* UpdateManager() const { return update_.get(); }

 private:
  void StartBackupThread();
  // Waits for the backup thread up to the time, then lets it go.
  void EndBackupThread(std::uint32_t timeout);
  void FinishFulltext();
  void FinishUpload(LPARAM result);
  void FinishDownload(LPARAM result);
  void StopUpload();
  void StopDownload();
  LRESULT AskToStopTasks();
  bool Ask(const std::string& question);

  IMainFrameTaskUi& ui_;
  HWND mainWindow_;
  CFulltextDownloadManager fulltext_;
  std::unique_ptr<IUpdateBackworkManager> update_;
  std::unique_ptr<CBackupThread> backupThread_;
  std::shared_ptr<BackupUploadRequest> upload_;
  std::shared_ptr<BackupDownloadRequest> download_;
  // While a question is open: the ends reported meanwhile (kind, result).
  bool asking_ = false;
  std::vector<std::pair<int, LPARAM>> endedWhileAsking_;
};
