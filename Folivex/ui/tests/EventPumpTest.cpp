// Waiting for a handle while the user-interface thread keeps dispatching.
#include "Folivex/ui/EventPump.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <wx/app.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;

// Counts its ticks on the user-interface thread, every 10 ms.
class Ticker {
 public:
  Ticker() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ++ticks_; });
    timer_.Start(10);
  }
  int Ticks() const { return ticks_.load(); }

 private:
  wxTimer timer_;
  std::atomic<int> ticks_{0};
};

TEST(WaitForObjectWithMessages, AHandleReadyAtTheCallReturnsAtOnceWithoutDispatching) {
  std::promise<void> done;
  done.set_value();
  bool fired = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
  timer.StartOnce(1);
  std::this_thread::sleep_for(50ms);  // the timer's event is waiting now
  EXPECT_EQ(WaitForObjectWithMessages(done.get_future().share(), 5000), 1);
  EXPECT_FALSE(fired);
  DispatchEventsUntil([&] { return fired; }, EventClock::now() + Folivex::Test::WaitDeadline());
  EXPECT_TRUE(fired);
  EXPECT_EQ(WaitForObjectWithMessages(std::shared_future<void>(), 5000), 0) << "a handle without state";
}

TEST(WaitForObjectWithMessages, EventsAreDispatchedUntilAWorkerIsDone) {
  Ticker ticker;
  std::promise<void> done;
  // The worker is done once the timer has ticked during the wait (or the
  // deadline has passed).
  std::thread worker([&] {
    Folivex::Test::PollUntil([&] { return ticker.Ticks() > 3; });
    done.set_value();
    wxWakeUpIdle();
  });
  EXPECT_EQ(WaitForObjectWithMessages(done.get_future().share(), UINT32_MAX), 1);
  worker.join();
  EXPECT_GT(ticker.Ticks(), 3) << "the timer stood still during the wait";
}

TEST(WaitForObjectWithMessages, TheTimeOutEndsAWaitWhileEventsArrive) {
  Ticker ticker;
  std::promise<void> never;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForObjectWithMessages(never.get_future().share(), 200), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

}  // namespace
