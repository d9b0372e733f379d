#include "SRC/ThreadPoolEx.h"
#include "SRC/RunObject.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/WaitDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A gate that items wait at until the test opens it, or the tests' wait
// deadline has passed.
class Gate {
 public:
  void Open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [&] { return open_; });
    passed_ = true;
  }
  // Whether an item has gone through.
  bool Passed() {
    std::lock_guard guard(lock_);
    return passed_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
  bool passed_ = false;
};

// Records its name into a shared journal when it runs.
class JournalItem final : public IRunObject {
 public:
  JournalItem(std::string name, std::vector<std::string>& journal, std::mutex& lock, bool autoDelete = false,
              Gate* gate = nullptr, std::atomic<int>* destroyed = nullptr)
      : name_(std::move(name)), journal_(journal), lock_(lock), autoDelete_(autoDelete), gate_(gate),
        destroyed_(destroyed) {}

  void OnBeforeRun() override {}
  void Run() override {
    {
      std::lock_guard guard(lock_);
      journal_.push_back(name_);
    }
    started.store(true);
    if (gate_)
      gate_->Wait();  // stuck: ignores Cancel until the test opens the gate
  }
  bool IsAutoDelete() override { return autoDelete_; }
  void Destroy() override {
    if (destroyed_)
      ++*destroyed_;
    delete this;
  }
  bool IsSame(IRunObject* other) override { return other == this; }
  void Cancel() override { cancelled.store(true); }

  std::atomic<bool> started{false};
  std::atomic<bool> cancelled{false};

 private:
  std::string name_;
  std::vector<std::string>& journal_;
  std::mutex& lock_;
  bool autoDelete_;
  Gate* gate_;
  std::atomic<int>* destroyed_;
};

void WaitFor(const std::function<bool()>& condition) { Folivex::Test::PollUntil(condition); }

TEST(CThreadPoolEx, StopOfAPoolNeverStartedOnlyDropsItsQueue) {
  std::vector<std::string> journal;
  std::mutex lock;
  std::atomic<int> destroyed{0};
  CThreadPoolEx pool(2);
  JournalItem kept("kept", journal, lock);
  pool.AddTask(new JournalItem("dropped", journal, lock, true, nullptr, &destroyed), 1);
  pool.AddTask(&kept, 1);
  pool.Stop();
  EXPECT_EQ(destroyed, 1);
  // Nothing queued survives into a later start.
  ASSERT_TRUE(pool.Start());
  pool.Stop();
  EXPECT_TRUE(journal.empty());
}

TEST(CThreadPoolEx, FrontInsertionRunsBeforeWaitingTasks) {
  std::vector<std::string> journal;
  std::mutex lock;
  Gate gate;
  CThreadPoolEx pool(1, true);
  JournalItem busy("busy", journal, lock, false, &gate);
  pool.AddTask(&busy, 1);
  WaitFor([&] { return busy.started.load(); });
  std::atomic<int> destroyed{0};
  pool.AddTask(new JournalItem("a", journal, lock, true, nullptr, &destroyed), 1);
  pool.AddTask(new JournalItem("b", journal, lock, true, nullptr, &destroyed), 1);
  pool.AddTask(new JournalItem("first", journal, lock, true, nullptr, &destroyed), 0);
  gate.Open();
  WaitFor([&] { return destroyed.load() == 3; });
  pool.Stop();
  EXPECT_EQ(journal, (std::vector<std::string>{"busy", "first", "a", "b"}));
}

TEST(CThreadPoolEx, EveryTaskRunsOnceUnderLoad) {
  // Many producers against few workers: a wake-up lost between a worker's
  // look at the queue and its sleep would leave tasks behind.
  std::vector<std::string> journal;
  std::mutex lock;
  std::atomic<int> destroyed{0};
  CThreadPoolEx pool(4, true);
  std::vector<std::thread> producers;
  for (int p = 0; p < 3; ++p)
    producers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        pool.AddTask(new JournalItem("t", journal, lock, true, nullptr, &destroyed), i % 2);
        if (i % 100 == 0)
          std::this_thread::sleep_for(1ms);  // let workers fall idle now and then
      }
    });
  for (auto& producer : producers)
    producer.join();
  WaitFor([&] { return destroyed.load() == 6000; });
  pool.Stop();
  EXPECT_EQ(destroyed, 6000);
  EXPECT_EQ(journal.size(), 6000u);
}

TEST(CThreadPoolEx, StuckItemIsGivenUpAfterAboutOneSecond) {
  std::vector<std::string> journal;
  std::mutex lock;
  auto gate = std::make_shared<Gate>();
  std::atomic<int> destroyed{0};
  CThreadPoolEx pool(2, true);
  auto* stuck = new JournalItem("stuck", journal, lock, true, gate.get(), &destroyed);
  pool.AddTask(stuck, 1);
  WaitFor([&] { return stuck->started.load(); });
  pool.AddTask(new JournalItem("queued", journal, lock, true, nullptr, &destroyed), 1);
  // The second worker may take "queued" first; make sure the queue is
  // empty or the item dropped either way.
  const auto start = std::chrono::steady_clock::now();
  pool.Stop();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
  // Given up, not waited for: the item is still at its gate.
  EXPECT_FALSE(gate->Passed()) << "the stop waited for the stuck item";
  EXPECT_TRUE(stuck->cancelled.load());
  EXPECT_FALSE(pool.IsStarted());

  // The pool starts again while the stuck run goes on; that run still ends
  // on its own and destroys its item.
  ASSERT_TRUE(pool.Start());
  std::atomic<int> later{0};
  pool.AddTask(new JournalItem("later", journal, lock, true, nullptr, &later), 1);
  WaitFor([&] { return later.load() == 1; });
  gate->Open();
  WaitFor([&] { return destroyed.load() == 2; });
  EXPECT_EQ(destroyed, 2);
  pool.Stop();
}

// Throws from Run what it is given; ends like any other item.
class ThrowingItem final : public IRunObject {
 public:
  ThrowingItem(std::function<void()> thrower, bool autoDelete, std::atomic<int>& ended)
      : thrower_(std::move(thrower)), autoDelete_(autoDelete), ended_(ended) {}
  void OnBeforeRun() override {}
  void Run() override { thrower_(); }
  bool IsAutoDelete() override { return autoDelete_; }
  void Destroy() override {
    ++ended_;
    delete this;
  }
  void OnAfterRun() override {
    ++ended_;
    delete this;
  }
  bool IsSame(IRunObject* other) override { return other == this; }
  void Cancel() override {}

 private:
  std::function<void()> thrower_;
  bool autoDelete_;
  std::atomic<int>& ended_;
};

TEST(CThreadPoolEx, AnItemThatThrowsIsLoggedEndsAndThePoolGoesOn) {
  const struct {
    const char* name;
    std::function<void()> thrower;
    bool autoDelete;
    const char* logged;
  } cases[] = {
      {"library error", [] { throw std::runtime_error("共享设置文件已损坏"); }, true, "共享设置文件已损坏"},
      {"kept item", [] { throw std::runtime_error("另一个错误"); }, false, "另一个错误"},
      {"not an exception class", [] { throw 1; }, true, "工作项运行时出现未知异常"},
  };
  std::vector<std::string> journal;
  std::mutex lock;
  CThreadPoolEx pool(1, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> ended{0};
    std::atomic<int> nextDestroyed{0};
    pool.AddTask(new ThrowingItem(c.thrower, c.autoDelete, ended), 1);
    pool.AddTask(new JournalItem(c.name, journal, lock, true, nullptr, &nextDestroyed), 1);
    WaitFor([&] { return nextDestroyed.load() == 1; });
    EXPECT_EQ(ended, 1) << "Destroy or OnAfterRun, as after a normal run";
    EXPECT_EQ(nextDestroyed, 1) << "the single worker went on";
    EXPECT_NE(TraceLogTest::CurrentLogText().find(c.logged), std::string::npos);
  }
  pool.Stop();
}

}  // namespace
