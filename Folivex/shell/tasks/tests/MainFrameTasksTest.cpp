// The main frame's background tasks without windows: what starting,
// finishing and stopping each kind shows and asks, and the question whether
// the tasks may stop.
#include "Folivex/shell/tasks/MainFrameTasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/tests/FakeWindow.h"
#include "Folivex/services/backup/BackupTasks.h"
#include "Folivex/services/backup/tests/FakeBackupService.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/FreeFileDownload.h"

namespace {

using namespace std::chrono_literals;

// Keeps what the frame would show and answers its questions in order.
class TaskUi final : public IMainFrameTaskUi {
 public:
  std::vector<std::pair<int, int>> states;
  std::vector<std::string> tips;
  std::vector<std::string> questions;
  std::deque<bool> answers;
  std::vector<std::string> errors;
  std::vector<std::string> notices;
  std::vector<std::uint32_t> waits;

  void SetTaskState(int kind, int state) override { states.emplace_back(kind, state); }
  void ShowWorkTip(const std::string& text) override { tips.push_back(text); }
  // Runs while the question is open, as the frame's messages do.
  std::function<void()> whileAsked;

  bool AskYesNo(const std::string& question) override {
    questions.push_back(question);
    if (whileAsked) whileAsked();
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  void ShowError(const std::string& text, bool errorIcon) override {
    errors.push_back((errorIcon ? "error:" : "warning:") + text);
  }
  void ShowCountsNotice(int resourceId, int first, int second, const std::string& link,
                        const std::string& details) override {
    notices.push_back(std::to_string(resourceId) + " " + std::to_string(first) + "/" + std::to_string(second) +
                      " [" + link + "]" + (details.empty() ? "" : " {" + details + "}"));
  }
  void ShowPlainNotice(int resourceId, int number, const std::string& details) override {
    notices.push_back(std::to_string(resourceId) + " " + std::to_string(number) +
                      (details.empty() ? "" : " {" + details + "}"));
  }
  bool WaitForThread(const std::shared_future<void>& done, std::uint32_t timeout) override {
    waits.push_back(timeout);
    return done.wait_for(std::chrono::milliseconds(timeout)) == std::future_status::ready;
  }
};

// Stands in for the online services' record-update manager, which is not
// part of this program yet.
struct UpdateLog {
  std::vector<std::uint32_t> added;
  bool unfinished = false;
  int cleared = 0;
  int resets = 0;
};

class StandInUpdateManager final : public IUpdateBackworkManager {
 public:
  explicit StandInUpdateManager(UpdateLog& log) : log_(log) {}
  void AddItems(const std::vector<std::uint32_t>& ids) override {
    log_.added.insert(log_.added.end(), ids.begin(), ids.end());
    log_.unfinished = true;
  }
  bool HasUnfinishedItem() const override { return log_.unfinished; }
  void Clear() override {
    ++log_.cleared;
    log_.unfinished = false;
  }
  void RequestReset() override { ++log_.resets; }
  void ShowResults(LPARAM, HWND) override {}

 private:
  UpdateLog& log_;
};

class MainFrameTasksTest : public FvTest::MessageWindowTest {
 protected:
  MainFrameTasksTest() {
    SetUpdateBackworkManagerMaker(
        [this](HWND) { return std::make_unique<StandInUpdateManager>(update_); });
    tasks_ = std::make_unique<CMainFrameTasks>(ui_, frame_.GetSafeHwnd());
  }
  ~MainFrameTasksTest() override {
    tasks_.reset();
    SetUpdateBackworkManagerMaker({});
  }

  // A backup thread that works until its stop event is set (or, with
  // `ignoreStop`, never ends within the test's waits).
  template <class Request>
  std::unique_ptr<CBackupThread> Worker(const std::shared_ptr<Request>& request, std::atomic<bool>& ended) {
    return std::make_unique<CBackupThread>([request, &ended] {
      while (!request->stopEvent.Wait(10ms)) {
      }
      ended = true;
    });
  }

  FvTest::FakeWindow frame_{WindowNumbers::MainFrame};
  FvTest::FakeWindow tree_{WindowNumbers::LIFolderView};
  FvTest::FakeWindow list_{WindowNumbers::LIReportWnd};
  FvTest::FakeWindow attachments_{WindowNumbers::AdjunctWnd};
  TaskUi ui_;
  UpdateLog update_;
  std::unique_ptr<CMainFrameTasks> tasks_;
};

TEST_F(MainFrameTasksTest, NothingRunningMayStopWithoutAQuestion) {
  EXPECT_EQ(tasks_->OnQueryStopTasks(), 1);
  EXPECT_TRUE(ui_.questions.empty());
}

TEST_F(MainFrameTasksTest, StartsSetTheTipStateAndShowTheirBox) {
  const std::vector<std::int32_t> ids = {4, -1, 9};
  // A task that took the records answers 1; the sender tells the user of
  // one that took none.
  EXPECT_EQ(tasks_->OnTaskStarted(kTaskRecordUpdate, reinterpret_cast<LPARAM>(&ids)), 1);
  EXPECT_EQ(update_.added, (std::vector<std::uint32_t>{4, 9}));
  EXPECT_EQ(tasks_->OnTaskStarted(16, 0), 0);
  EXPECT_EQ(ui_.states, (std::vector<std::pair<int, int>>{{2, 1}, {16, 1}}));
  EXPECT_EQ(ui_.tips, (std::vector<std::string>{"后台开始进行题录更新..."}));
  tasks_->OnResetUpdatePlugins();
  EXPECT_EQ(update_.resets, 1);
}

TEST_F(MainFrameTasksTest, YesThenNoStopsTheUpdateAndKeepsTheBackup) {
  const std::vector<std::int32_t> ids = {1};
  tasks_->OnTaskStarted(kTaskRecordUpdate, reinterpret_cast<LPARAM>(&ids));
  auto request = std::make_shared<BackupUploadRequest>();
  std::atomic<bool> ended{false};
  tasks_->SetBackupUpload(request, Worker(request, ended));
  tasks_->OnTaskStarted(kTaskBackupUpload, 0);

  ui_.answers = {true, false};
  EXPECT_EQ(tasks_->OnQueryStopTasks(), 0);
  EXPECT_EQ(ui_.questions, (std::vector<std::string>{"后台正在进行题录更新，是否要终止更新？",
                                                     "后台正在进行备份上传，是否要终止任务？"}));
  // The earlier Yes stays: the update is stopped, the backup goes on.
  EXPECT_EQ(update_.cleared, 1);
  EXPECT_TRUE(tasks_->HasBackupThread());
  EXPECT_EQ(request->stop, 0);

  ui_.answers = {true};
  EXPECT_EQ(tasks_->OnQueryStopTasks(), 1);
  EXPECT_EQ(request->stop, 1);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(tasks_->HasBackupThread());
  EXPECT_EQ(ui_.waits.back(), CMainFrameTasks::kUploadStopWaitMs);
}

TEST_F(MainFrameTasksTest, AnUploadThatFailsDuringTheQuitQuestionIsToldAfterIt) {
  auto request = std::make_shared<BackupUploadRequest>();
  request->SetError("无法连接到服务器");
  std::atomic<bool> ended{false};
  tasks_->SetBackupUpload(request, Worker(request, ended));
  tasks_->OnTaskStarted(kTaskBackupUpload, 0);
  std::vector<std::string> errorsDuringQuestion;
  // The upload's thread gives up while the question is open.
  ui_.whileAsked = [&] {
    request->stopEvent.Set();
    tasks_->OnTaskFinished(kTaskBackupUpload, -1);
    errorsDuringQuestion = ui_.errors;
  };

  // No: the question closes first, then the failure is told.
  ui_.answers = {false};
  EXPECT_EQ(tasks_->OnQueryStopTasks(), 0);
  EXPECT_TRUE(errorsDuringQuestion.empty());
  EXPECT_EQ(ui_.errors, std::vector<std::string>{"warning:无法连接到服务器"});

  // Yes: the user ended it, and hears nothing more of it.
  ui_.errors.clear();
  request = std::make_shared<BackupUploadRequest>();
  request->SetError("无法连接到服务器");
  ended = false;
  tasks_->SetBackupUpload(request, Worker(request, ended));
  tasks_->OnTaskStarted(kTaskBackupUpload, 0);
  ui_.answers = {true};
  EXPECT_EQ(tasks_->OnQueryStopTasks(), 1);
  EXPECT_TRUE(ui_.errors.empty());
  EXPECT_FALSE(tasks_->HasBackupThread());
}

TEST_F(MainFrameTasksTest, StoppedDownloadSignalsItsThreadAndWaitsFiveSeconds) {
  auto request = std::make_shared<BackupDownloadRequest>();
  std::atomic<bool> ended{false};
  tasks_->SetBackupDownload(request, Worker(request, ended));
  tasks_->OnTaskStarted(kTaskBackupDownload, 0);
  ui_.answers = {true};
  EXPECT_EQ(tasks_->OnQueryStopTasks(), 1);
  EXPECT_EQ(ui_.questions, (std::vector<std::string>{"后台正在进行备份下载，是否要终止任务？"}));
  EXPECT_EQ(request->stop, 1);
  EXPECT_TRUE(ended);
  EXPECT_EQ(ui_.waits, (std::vector<std::uint32_t>{CMainFrameTasks::kDownloadStopWaitMs}));
  EXPECT_EQ(ui_.states.back(), (std::pair<int, int>{kTaskBackupDownload, kTaskStateStopped}));
}

TEST_F(MainFrameTasksTest, AThreadThatDoesNotEndIsLetGoAndItsRequestStaysValid) {
  auto request = std::make_shared<BackupUploadRequest>();
  std::atomic<bool> release{false};
  std::atomic<bool> ended{false};
  tasks_->SetBackupUpload(request, std::make_unique<CBackupThread>([request, &release, &ended] {
                            while (!release) std::this_thread::sleep_for(5ms);
                            request->backedUpCount = 3;  // still writes after the frame let go
                            ended = true;
                          }));
  tasks_->OnTaskStarted(kTaskBackupUpload, 0);
  tasks_->OnTaskFinished(kTaskBackupUpload, 0);
  EXPECT_FALSE(tasks_->HasBackupThread());
  release = true;
  // The count is written before the end is marked.
  ASSERT_TRUE(Folivex::Test::PollUntil([&] { return ended.load(); }));
  EXPECT_EQ(request->backedUpCount, 3);
}

TEST_F(MainFrameTasksTest, BackupEndsReportByResultAndStopFlag) {
  struct Case {
    const char* label;
    LPARAM result;
    int count;
    int stop;
    const char* shown;
  };
  const Case cases[] = {
      {"upload sent", 0, 12, 0, "501 12"},
      {"upload sent nothing", 0, 0, 0, ""},
      {"upload failed", -1, 0, 0, "warning:网络错误"},
      {"upload stopped by the user", -1, 0, 1, ""},
  };
  for (const Case& c : cases) {
    ui_.errors.clear();
    ui_.notices.clear();
    auto request = std::make_shared<BackupUploadRequest>();
    request->backedUpCount = c.count;
    request->stop = c.stop;
    request->SetError("网络错误");
    tasks_->SetBackupUpload(request, std::make_unique<CBackupThread>([] {}));
    tasks_->OnTaskStarted(kTaskBackupUpload, 0);
    tasks_->OnTaskFinished(kTaskBackupUpload, c.result);
    const std::string shown = !ui_.notices.empty() ? ui_.notices.front() : !ui_.errors.empty() ? ui_.errors.front() : "";
    EXPECT_EQ(shown, c.shown) << c.label;
  }

  // A download refreshes the target folder whatever the result.
  auto download = std::make_shared<BackupDownloadRequest>();
  download->folderId = 120;
  download->importedCount = 7;
  tasks_->SetBackupDownload(download, std::make_unique<CBackupThread>([] {}));
  tasks_->OnTaskStarted(kTaskBackupDownload, 0);
  ui_.notices.clear();
  tasks_->OnTaskFinished(kTaskBackupDownload, 0);
  ASSERT_FALSE(tree_.received.empty());
  EXPECT_EQ(tree_.received.back().message, WM_REFRESH_FOLDER);
  EXPECT_EQ(tree_.received.back().wParam, 0u) << "records stored into a folder";
  EXPECT_EQ(tree_.received.back().lParam, 120);
  EXPECT_EQ(ui_.notices, (std::vector<std::string>{"502 7"}));
}

TEST_F(MainFrameTasksTest, ARestoreStoppedDuringItsTransferShowsNothingAndLeavesNoFile) {
  Folivex::Test::TempProgramFolder home;
  const std::filesystem::path temp = home.Path() / "tmp";
  std::filesystem::create_directories(temp);
  Folivex::Test::ScopedEnv tmpdir("TMPDIR", temp.c_str());
  Folivex::Test::FakeBackupService service;
  home.WriteFile("folivexcfg.ini", service.IniText());
  const std::uint32_t id = service.AddBackup({0, "n", "m", std::string(500000, 'r')});
  service.HoldFilesAfter(1000);
  auto request = std::make_shared<BackupDownloadRequest>();
  request->settings = BackupSettings::Read();
  request->url = service.FileUrl(id);
  const HWND frame = frame_.GetSafeHwnd();
  tasks_->SetBackupDownload(request,
                            std::make_unique<CBackupThread>([request, frame] { _DownloadFileProc(request, frame); }));
  tasks_->OnTaskStarted(kTaskBackupDownload, 0);
  ASSERT_TRUE(service.WaitUntilHeld());
  EXPECT_FALSE(std::filesystem::is_empty(temp));
  tasks_->OnTaskStop(kTaskBackupDownload);
  EXPECT_FALSE(tasks_->HasBackupThread());
  EXPECT_TRUE(ui_.errors.empty());
  EXPECT_TRUE(ui_.notices.empty());
  EXPECT_TRUE(Folivex::Test::LeftNoTaskFiles(temp));
}

// Stands in for the online services' download of one record: the records
// whose id is listed get their full text, the others fail with a reason.
class OneRecordDownload final : public IFreeFileDownload {
 public:
  OneRecordDownload(std::string id, bool arrives) : id_(std::move(id)), arrives_(arrives) {}
  void StartThread() override {}
  void WaitForThread() override {}
  int GetDownloadedCount() override { return arrives_ ? 1 : 0; }
  std::vector<std::string> GetFailures() override {
    return arrives_ ? std::vector<std::string>{} : std::vector<std::string>{"“R" + id_ + "”：对象没有找到"};
  }
  void Stop() override {}

 private:
  std::string id_;
  bool arrives_;
};

TEST_F(MainFrameTasksTest, FulltextEndNamesWhyRecordsFailedAndMarksTheRowsThatGotOne) {
  struct Case {
    const char* label;
    std::vector<std::int32_t> ids;
    std::set<std::int32_t> arriving;
    bool installed;
    std::string notice;
  };
  const Case cases[] = {
      {"no download installed", {5, 6}, {}, false,
       "500 0/2 [] {全文下载任务尚未接入本程序\n全文下载任务尚未接入本程序}"},
      {"all arrive", {5, 6}, {5, 6}, true, "499 2/0 [5,6]"},
      {"one fails", {5, 6}, {6}, true, "500 1/1 [6] {“R5”：对象没有找到}"},
      {"more failures than the notice names", {1, 2, 3, 4, 5, 6, 7, 8}, {4}, true,
       "500 1/7 [4] {“R1”：对象没有找到\n“R2”：对象没有找到\n“R3”：对象没有找到\n“R5”：对象没有找到\n"
       "“R6”：对象没有找到\n……另有2条失败}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ui_.notices.clear();
    list_.received.clear();
    attachments_.received.clear();
    if (c.installed)
      SetFreeFileDownloadFactory([&c](DownloadPdfFunc, const std::string& id) -> std::unique_ptr<IFreeFileDownload> {
        return std::make_unique<OneRecordDownload>(id, c.arriving.contains(std::stoi(id)));
      });
    tasks_->OnTaskStarted(kTaskFulltextDownload, reinterpret_cast<LPARAM>(&c.ids));
    // The manager tells the frame when its last record is done.
    Folivex::Test::PollUntil([&] {
      Platform::DispatchPendingMessages();
      return std::ranges::count(frame_.Messages(), WM_TASK_FINISHED) > 0;
    });
    SetFreeFileDownloadFactory(nullptr);
    ASSERT_EQ(std::ranges::count(frame_.Messages(), WM_TASK_FINISHED), 1) << "no end within the deadline";
    frame_.received.clear();
    tasks_->OnTaskFinished(kTaskFulltextDownload, 0);
    EXPECT_EQ(ui_.notices, std::vector<std::string>{c.notice});
    EXPECT_EQ(tasks_->Fulltext().GetItemCount(), 0);
    // The arrived full texts show in the list and the attachments at once,
    // not only once the notice has gone.
    std::set<std::int32_t> marked;
    for (const FvTest::Message& m : list_.received)
      if (m.message == LibraryMessages::WM_RECORD_ADJUNCTS_CHANGED) marked.insert(static_cast<std::int32_t>(m.wParam));
    EXPECT_EQ(marked, c.arriving);
    EXPECT_EQ(attachments_.received.size(), c.arriving.empty() ? 0u : 1u);
    tasks_->OnNoticeClosed();
    EXPECT_EQ(list_.received.size(), c.arriving.size()) << "the notice's close marks nothing again";
  }
}

}  // namespace
