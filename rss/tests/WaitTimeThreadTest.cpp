#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "rss/WaitTimeThread.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

constexpr std::int64_t kTicksPerSecond = 10000000;

// A clock that stands still until the test moves it. Waits poll it every
// millisecond of real time, so a move is seen at once; the waits begun tell
// when the timer's thread has looked at the clock since a move.
class ManualClock final : public CWaitTimeThread::IClock {
public:
    Clock::time_point Now() override
    {
        std::lock_guard guard(lock_);
        return now_;
    }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, Clock::time_point) override
    {
        ++waits_;
        wake.wait_for(lock, 1ms);
    }
    // Waits (bounded) until the timer's thread has read the time since the
    // call and gone back to waiting: a firing due by then has come.
    bool Seen()
    {
        // The read before the next wait may precede the call; the one
        // before the wait after it cannot.
        const int seen = waits_ + 2;
        return Folivex::Test::PollUntil([&] { return waits_ >= seen; });
    }
    void Advance(Clock::duration step)
    {
        std::lock_guard guard(lock_);
        now_ += step;
    }
    Clock::time_point Start() const { return start_; }

private:
    std::mutex lock_;
    const Clock::time_point start_ = Clock::time_point(std::chrono::seconds(1700000000));
    Clock::time_point now_ = start_;
    std::atomic<int> waits_{0};
};

// Records the (manual) instant of each firing, relative to the clock's start.
class Recorder final : public CWaitTimeThread::IRunObject {
public:
    explicit Recorder(ManualClock& clock) : clock_(clock) {}

    void Run() override
    {
        if (onRun)
            onRun(count());
        std::lock_guard guard(lock_);
        firings_.push_back(std::chrono::duration_cast<std::chrono::seconds>(clock_.Now() - clock_.Start()));
        changed_.notify_all();
    }
    std::size_t count()
    {
        std::lock_guard guard(lock_);
        return firings_.size();
    }
    // Waits (real time, bounded) until there are `n` firings.
    bool WaitFor(std::size_t n)
    {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [&] { return firings_.size() >= n; });
    }
    std::vector<std::chrono::seconds> firings()
    {
        std::lock_guard guard(lock_);
        return firings_;
    }

    std::function<void(std::size_t)> onRun;

private:
    ManualClock& clock_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::chrono::seconds> firings_;
};

TEST(WaitTimeThreadTest, FirstFiringTwoSecondsAfterStartThenEverySixtySeconds)
{
    ManualClock clock;
    Recorder recorder(clock);
    CWaitTimeThread timer(&recorder, &clock);
    timer.SetPeriod(60000);
    timer.SetDueTime(-2 * kTicksPerSecond);
    timer.Start();

    clock.Advance(1999ms);
    ASSERT_TRUE(clock.Seen());
    EXPECT_EQ(recorder.count(), 0u);
    clock.Advance(1ms);
    ASSERT_TRUE(recorder.WaitFor(1));
    clock.Advance(59s);
    ASSERT_TRUE(clock.Seen());
    EXPECT_EQ(recorder.count(), 1u);
    clock.Advance(1s);
    ASSERT_TRUE(recorder.WaitFor(2));
    clock.Advance(60s);
    ASSERT_TRUE(recorder.WaitFor(3));
    // The due time left is the next absolute instant, set by the thread once
    // the callback has returned.
    Folivex::Test::PollUntil(
        [&] { return CWaitTimeThread::FromFileTime(timer.DueTime()) == clock.Start() + 182s; });
    timer.Stop();
    EXPECT_EQ(recorder.firings(), (std::vector<std::chrono::seconds>{2s, 62s, 122s}));
    EXPECT_EQ(CWaitTimeThread::FromFileTime(timer.DueTime()), clock.Start() + 182s);
}

TEST(WaitTimeThreadTest, MissedPeriodsFireAtOnceOneCallbackEach)
{
    ManualClock clock;
    Recorder recorder(clock);
    // The first callback takes 150 s: the firings at 62 s and 122 s are due
    // when it returns.
    recorder.onRun = [&](std::size_t n) {
        if (n == 0)
            clock.Advance(150s);
    };
    CWaitTimeThread timer(&recorder, &clock);
    timer.SetPeriod(60000);
    timer.SetDueTime(-2 * kTicksPerSecond);
    timer.Start();
    clock.Advance(2s);
    ASSERT_TRUE(recorder.WaitFor(3));
    ASSERT_TRUE(clock.Seen());
    EXPECT_EQ(recorder.count(), 3u);
    clock.Advance(30s);
    ASSERT_TRUE(recorder.WaitFor(4));
    timer.Stop();
    EXPECT_EQ(recorder.firings(), (std::vector<std::chrono::seconds>{152s, 152s, 152s, 182s}));
}

TEST(WaitTimeThreadTest, NextDueTimeReplacesOneFiringOnlyWhenLater)
{
    struct Case {
        const char* label;
        std::chrono::seconds next;
        std::vector<std::chrono::seconds> expected;
        std::chrono::seconds nextLeft;
    };
    const Case cases[] = {
        {"later next due time replaces one firing", 100s, {10s, 100s, 160s}, 0s},
        {"earlier next due time is ignored and stays", 5s, {10s, 70s, 130s}, 5s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ManualClock clock;
        Recorder recorder(clock);
        CWaitTimeThread timer(&recorder, &clock);
        timer.SetPeriod(60000);
        timer.SetDueTime(CWaitTimeThread::ToFileTime(clock.Start() + 10s));
        timer.SetNextDueTime(CWaitTimeThread::ToFileTime(clock.Start() + c.next));
        timer.Start();
        for (std::size_t n = 1; n <= 3; ++n) {
            clock.Advance(c.expected[n - 1] - (clock.Now() - clock.Start()));
            ASSERT_TRUE(recorder.WaitFor(n));
        }
        timer.Stop();
        EXPECT_EQ(recorder.firings(), c.expected);
        const std::int64_t left = timer.NextDueTime();
        EXPECT_EQ(left, c.nextLeft == 0s ? 0 : CWaitTimeThread::ToFileTime(clock.Start() + c.nextLeft));
    }
}

TEST(WaitTimeThreadTest, PeriodZeroFiresOnceAndEndsTheThread)
{
    ManualClock clock;
    Recorder recorder(clock);
    CWaitTimeThread timer(&recorder, &clock);
    timer.SetPeriod(0);
    timer.SetDueTime(-1 * kTicksPerSecond);
    timer.Start();
    clock.Advance(1s);
    ASSERT_TRUE(recorder.WaitFor(1));
    // With the thread gone, no firing can follow.
    EXPECT_TRUE(Folivex::Test::PollUntil([&] { return !timer.HasThread(); }));
    clock.Advance(10s);
    EXPECT_EQ(recorder.count(), 1u);

    // The stored due time is the instant of that firing, now in the past: a
    // new start fires at once in a new thread.
    timer.Start();
    ASSERT_TRUE(recorder.WaitFor(2));
    timer.Stop();
}

TEST(WaitTimeThreadTest, StopWaitsForTheRunningCallback)
{
    ManualClock clock;
    Recorder recorder(clock);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> returned{false};
    recorder.onRun = [&](std::size_t) {
        entered.set_value();
        released.wait();
        returned = true;
    };
    CWaitTimeThread timer(&recorder, &clock);
    timer.SetPeriod(60000);
    timer.SetDueTime(-1);
    timer.Start();
    clock.Advance(1s);
    entered.get_future().wait();

    // Released once the stop is being asked: a stop that returned before
    // the callback did sees it still held.
    std::promise<void> stopping;
    auto stopped = std::async(std::launch::async, [&] {
        stopping.set_value();
        timer.Stop();
        return returned.load();
    });
    stopping.get_future().wait();
    release.set_value();
    EXPECT_TRUE(stopped.get()) << "the stop returned while the callback ran";
    EXPECT_FALSE(timer.HasThread());
    clock.Advance(120s);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST(WaitTimeThreadTest, StopWithoutThreadDoesNotEndALaterStart)
{
    ManualClock clock;
    Recorder recorder(clock);
    CWaitTimeThread timer(&recorder, &clock);
    timer.SetPeriod(60000);
    timer.SetDueTime(-2 * kTicksPerSecond);
    timer.Stop();
    timer.Start();
    clock.Advance(2s);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_TRUE(timer.HasThread());
}

TEST(WaitTimeThreadTest, RearmTakesANewDueTimeAtOnce)
{
    ManualClock clock;
    Recorder recorder(clock);
    CWaitTimeThread timer(&recorder, &clock);
    timer.SetPeriod(60000);
    timer.SetDueTime(CWaitTimeThread::ToFileTime(clock.Start() + 100s));
    timer.Start();
    timer.SetDueTime(CWaitTimeThread::ToFileTime(clock.Start() + 5s));
    timer.Rearm();
    clock.Advance(5s);
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.firings().front(), 5s);
}

} // namespace
