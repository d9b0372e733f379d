// A blocking call from the user-interface thread: inside a running event
// loop the loop goes on with the program's events until the call ends;
// elsewhere the call runs where it was made.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "Platform/ResponsiveWait.h"

namespace {

// A generous bound for a wait whose end the loop brings: a loop that did not
// run would leave the work waiting for ever.
constexpr auto kDeadline = std::chrono::minutes(2);

// Work that ends only once the user-interface thread handled an event.
class Latch {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitOpen() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(ResponsiveWait, TheLoopHandlesEventsWhileTheWorkWaitsForThem) {
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  const struct {
    const char* label;
    std::function<void(Latch&, wxTimer&)> arrange;
  } cases[] = {
      {"a call queued before", [](Latch& latch, wxTimer&) { wxTheApp->CallAfter([&latch] { latch.Open(); }); }},
      {"a timer",
       [](Latch& latch, wxTimer& timer) {
         timer.Bind(wxEVT_TIMER, [&latch](wxTimerEvent&) { latch.Open(); });
         timer.StartOnce(1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Latch latch;
    wxTimer timer;
    c.arrange(latch, timer);
    std::thread::id worker;
    bool opened = false;
    Platform::RunKeepingWindowsResponsive([&] {
      worker = std::this_thread::get_id();
      opened = latch.WaitOpen();
    });
    EXPECT_TRUE(opened) << "the loop handled nothing while the work waited";
    EXPECT_NE(worker, std::this_thread::get_id());
  }
}

TEST(ResponsiveWait, TheWorksFailureComesOutOfTheCall) {
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  EXPECT_THROW(Platform::RunKeepingWindowsResponsive([] { throw std::runtime_error("no answer"); }),
               std::runtime_error);
}

TEST(ResponsiveWait, WithoutARunningLoopOrOffTheWindowThreadTheWorkRunsInPlace) {
  std::thread::id ran;
  Platform::RunKeepingWindowsResponsive([&] { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, std::this_thread::get_id()) << "no loop";

  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  std::thread other([&] {
    Platform::RunKeepingWindowsResponsive([&] { ran = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::this_thread::get_id()) << "another thread";
  });
  other.join();
}

}  // namespace
