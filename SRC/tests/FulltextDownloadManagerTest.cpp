#include "SRC/FulltextDownloadManager.h"

#include "SRC/BackgroundTasks.h"
#include "SRC/FreeFileDownload.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

// A message of the test's own, posted after the manager's.
constexpr UINT kRoundTrip = WM_USER + 0x3f0;

// The main frame: counts the finished messages of kind 1 and the test's
// round trips.
class Frame final : public Platform::MessageTarget {
 public:
  int finished = 0;
  int roundTrips = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_TASK_FINISHED && wParam == kTaskFulltextDownload)
      ++finished;
    if (message == kRoundTrip)
      ++roundTrips;
    return 0;
  }
};

// Stands in for the online services' download object: it calls the
// plug-in's export on a thread, or waits at a gate until stopped.
struct Downloads {
  std::mutex lock;
  std::condition_variable changed;
  bool hold = false;  // downloads wait until stopped or released
  int started = 0;
  int stopped = 0;

  void Release() {
    std::lock_guard guard(lock);
    hold = false;
    changed.notify_all();
  }
};

class TestDownload final : public IFreeFileDownload {
 public:
  // The test passes the record ids text as the link.
  TestDownload(Downloads& shared, DownloadPdfFunc function, std::string ids)
      : shared_(shared), function_(function), ids_(std::move(ids)) {}
  void StartThread() override {
    {
      std::lock_guard guard(shared_.lock);
      ++shared_.started;
      shared_.changed.notify_all();
    }
    thread_ = std::thread([this] {
      std::unique_lock guard(shared_.lock);
      shared_.changed.wait_for(guard, Folivex::Test::WaitDeadline(), [&] { return !shared_.hold || stop_; });
      if (!stop_ && function_)
        count_ = function_("", ids_.c_str(), "", nullptr, 0);
    });
  }
  void WaitForThread() override { thread_.join(); }
  int GetDownloadedCount() override { return count_; }
  std::vector<std::string> GetFailures() override {
    return count_ ? std::vector<std::string>{} : std::vector<std::string>{"“" + ids_ + "”：没有全文链接"};
  }
  void Stop() override {
    std::lock_guard guard(shared_.lock);
    stop_ = true;
    ++shared_.stopped;
    shared_.changed.notify_all();
  }

 private:
  Downloads& shared_;
  DownloadPdfFunc function_;
  std::string ids_;
  std::thread thread_;
  bool stop_ = false;
  int count_ = 0;
};

class FulltextDownloadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(messages_.IsOk());
    SetFreeFileDownloadFactory([this](DownloadPdfFunc function, const std::string& ids) {
      return std::make_unique<TestDownload>(downloads_, function, ids);
    });
  }
  void TearDown() override {
    SetFreeFileDownloadFactory(nullptr);
    if (plugin_)
      ::dlclose(plugin_);
  }

  // Loads the stand-in plug-in from the program folder, as the engine does.
  void LoadPlugin() {
    std::filesystem::create_directories(folder_.Path() / "Plugins");
    const auto path = folder_.Path() / "Plugins" / "Ncbiscan.ipm";
    std::filesystem::copy_file(TEST_NCBISCAN, path);
    plugin_ = ::dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(plugin_, nullptr);
  }

  // Runs posted messages until the frame got `count` finished messages and
  // a message posted after them.
  void WaitForFinished(int count) {
    EXPECT_TRUE(Folivex::Test::PollUntil([&] {
      Platform::DispatchPendingMessages();
      return frame_.finished >= count;
    })) << frame_.finished << " finished messages";
    const int roundTrips = frame_.roundTrips;
    ASSERT_TRUE(PostMessage(frame_.GetSafeHwnd(), kRoundTrip));
    EXPECT_TRUE(Folivex::Test::PollUntil([&] {
      Platform::DispatchPendingMessages();
      return frame_.roundTrips > roundTrips;
    }));
  }

  // Waits until `count` downloads have started.
  void WaitForStarted(int count) {
    std::unique_lock guard(downloads_.lock);
    ASSERT_TRUE(downloads_.changed.wait_for(guard, Folivex::Test::WaitDeadline(),
                                            [&] { return downloads_.started == count; }));
  }

  // Records 21, 22 and 23 asked for, and the manager stopped while the
  // first one's download is held (it ends only when stopped).
  void StopWhileTheFirstRuns(CFulltextDownloadManager& manager) {
    ASSERT_NO_FATAL_FAILURE(LoadPlugin());
    downloads_.hold = true;
    manager.SetMainWindow(frame_.GetSafeHwnd());
    manager.AddItems({21, 22, 23});
    ASSERT_NO_FATAL_FAILURE(WaitForStarted(1));
    manager.Stop();
  }

  wxInitializer messages_;
  Folivex::Test::TempProgramFolder folder_;
  Frame frame_;
  Downloads downloads_;
  void* plugin_ = nullptr;
};

TEST_F(FulltextDownloadManagerTest, WithoutThePluginTheDownloadGetsNoFunctionAndTheBatchStillEnds) {
  CFulltextDownloadManager manager;
  manager.SetMainWindow(frame_.GetSafeHwnd());
  manager.AddItems({11, 12, 13});
  WaitForFinished(1);
  EXPECT_EQ(frame_.finished, 1);
  EXPECT_EQ(manager.GetDoneCount(), 3);
  EXPECT_EQ(manager.GetItemCount(), 3);
  EXPECT_TRUE(manager.GetSuccessIds().empty()) << "the stand-in download fetches nothing without a function";
  EXPECT_FALSE(manager.IsRunning());
  EXPECT_EQ(downloads_.started, 3) << "the download is made with a null function, for its direct fetch";
}

TEST_F(FulltextDownloadManagerTest, WithoutADownloadEveryRecordFails) {
  SetFreeFileDownloadFactory(nullptr);
  LoadPlugin();
  CFulltextDownloadManager manager;
  manager.SetMainWindow(frame_.GetSafeHwnd());
  manager.AddItems({11, 12});
  WaitForFinished(1);
  EXPECT_EQ(frame_.finished, 1);
  EXPECT_EQ(manager.GetDoneCount(), 2);
  EXPECT_TRUE(manager.GetSuccessIds().empty());
}

TEST_F(FulltextDownloadManagerTest, ThreeRecordsTwoSuccessesOneFinishedMessage) {
  LoadPlugin();
  CFulltextDownloadManager manager;
  manager.SetMainWindow(frame_.GetSafeHwnd());
  manager.AddItems({1, 2, 3});
  WaitForFinished(1);
  EXPECT_EQ(frame_.finished, 1);
  EXPECT_EQ(manager.GetDoneCount(), 3);
  EXPECT_EQ(manager.GetSuccessIds(), (std::set<std::uint32_t>{1, 3}));

  // A record already downloaded is not fetched again; a failed one is.
  manager.AddItems({1, 2});
  WaitForFinished(2);
  EXPECT_EQ(frame_.finished, 2);
  EXPECT_EQ(downloads_.started, 4);
  EXPECT_EQ(manager.GetItemCount(), 3);
  EXPECT_EQ(manager.GetDoneCount(), 3);

  manager.Clear();
  EXPECT_EQ(manager.GetItemCount(), 0);
  EXPECT_TRUE(manager.GetSuccessIds().empty());
}

TEST_F(FulltextDownloadManagerTest, PendingRecordIsNotQueuedTwice) {
  LoadPlugin();
  downloads_.hold = true;
  CFulltextDownloadManager manager;
  manager.SetMainWindow(frame_.GetSafeHwnd());
  manager.AddItems({5, 6});
  manager.AddItems({5, 6, 7});
  EXPECT_EQ(manager.GetItemCount(), 3);
  downloads_.Release();
  WaitForFinished(1);
  EXPECT_EQ(frame_.finished, 1);
  EXPECT_EQ(downloads_.started, 3);
  EXPECT_EQ(manager.GetDoneCount(), 3);
}

TEST_F(FulltextDownloadManagerTest, StopCancelsTheDownloadAndKeepsQueuedRecordsPending) {
  CFulltextDownloadManager manager;
  ASSERT_NO_FATAL_FAILURE(StopWhileTheFirstRuns(manager));
  EXPECT_EQ(downloads_.stopped, 1) << "the download was waited for, not stopped";
  EXPECT_TRUE(manager.IsRunning()) << "queued records stay listed as pending";
  EXPECT_EQ(manager.GetDoneCount(), 1);
  EXPECT_TRUE(manager.GetSuccessIds().empty());

  // Asking again queues the records the stop dropped.
  downloads_.Release();
  manager.AddItems({22, 23});
  WaitForFinished(1);
  EXPECT_EQ(frame_.finished, 1);
  EXPECT_EQ(manager.GetSuccessIds(), (std::set<std::uint32_t>{22, 23}));
  manager.Clear();
  EXPECT_FALSE(manager.IsRunning());
}

// Other records asked for after a stop: those the stop dropped are not
// waited for, and the new batch ends and is counted whole.
TEST_F(FulltextDownloadManagerTest, ANewBatchAfterAStopEndsWithoutTheDroppedRecords) {
  CFulltextDownloadManager manager;
  ASSERT_NO_FATAL_FAILURE(StopWhileTheFirstRuns(manager));
  downloads_.Release();
  manager.AddItems({31, 33, 22});
  WaitForFinished(1);
  EXPECT_EQ(frame_.finished, 1);
  EXPECT_EQ(manager.GetItemCount(), 4) << "21 ended by the stop, then 31, 33 and 22 again";
  EXPECT_EQ(manager.GetDoneCount(), 4);
  EXPECT_EQ(manager.GetSuccessIds(), (std::set<std::uint32_t>{22, 31, 33}));
  EXPECT_FALSE(manager.IsRunning());
}

}  // namespace
