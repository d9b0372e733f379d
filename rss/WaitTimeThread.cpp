/*
 * Runs a callback on a background thread at a due time, then again at a one-off next instant or
 * after a fixed period, until neither is left or a stop is asked. Start launches the loop in
 * ThreadProc, Rearm makes it work out its wait afresh, and Stop ends and joins it. The settings
 * and flags are shared under one mutex, which is released while the loop waits and while the
 * callback runs, so the callback may call these methods itself.
 */
#include "rss/WaitTimeThread.h"

namespace {

class SystemClock final : public CWaitTimeThread::IClock {
public:
    std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::chrono::system_clock::time_point until) override
    {
        wake.wait_until(lock, until);
    }
};

SystemClock g_systemClock;

} // namespace

CWaitTimeThread::CWaitTimeThread(IRunObject* callback, IClock* clock)
    : callback_(callback), clock_(clock ? clock : &g_systemClock)
{
}

CWaitTimeThread::~CWaitTimeThread()
{
    Stop();
}

std::int64_t CWaitTimeThread::ToFileTime(std::chrono::system_clock::time_point instant)
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(instant.time_since_epoch()).count() + kUnixEpochAsFileTime;
}

std::chrono::system_clock::time_point CWaitTimeThread::FromFileTime(std::int64_t fileTime)
{
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(fileTime - kUnixEpochAsFileTime)));
}

// A negative due time is a delay in 100 ns ticks counted from `now`: -50000000 means five seconds
// later. Zero or more is an absolute file time, and `now` is ignored.
std::chrono::system_clock::time_point CWaitTimeThread::ArmedInstant(std::chrono::system_clock::time_point now) const
{
    if (dueTime_ < 0) {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
        return now + std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(-dueTime_));
    }
    return FromFileTime(dueTime_);
}

void CWaitTimeThread::Start()
{
    std::unique_lock guard(lock_);
    if (running_)
        return;
    // A loop that ended by itself left its thread to be joined here.
    if (thread_.joinable()) {
        std::thread ended = std::move(thread_);
        guard.unlock();
        // Joined without the lock, so another caller may have started a new loop meanwhile; hence
        // the second look at running_.
        ended.join();
        guard.lock();
        if (running_)
            return;
    }
    stop_ = false;
    rearm_ = false;
    running_ = true;
    // Taken here, not in the new thread, so a relative delay counts from the call however late the
    // thread gets to run.
    armedAt_ = clock_->Now();
    thread_ = std::thread(&CWaitTimeThread::ThreadProc, this);
}

void CWaitTimeThread::Rearm()
{
    {
        std::lock_guard guard(lock_);
        if (running_) {
            rearm_ = true;
            armedAt_ = clock_->Now();
            wake_.notify_all();
            return;
        }
    }
    Start();
}

void CWaitTimeThread::Stop()
{
    std::thread running;
    {
        std::lock_guard guard(lock_);
        stop_ = true;
        // Called by the callback: the loop sees the request when it returns.
        if (thread_.get_id() == std::this_thread::get_id())
            return;
        // Moved out so that the join happens without the lock, which the loop needs in order to
        // finish.
        running = std::move(thread_);
    }
    wake_.notify_all();
    if (running.joinable())
        running.join();
}

bool CWaitTimeThread::HasThread()
{
    std::lock_guard guard(lock_);
    return running_;
}

std::int64_t CWaitTimeThread::DueTime()
{
    std::lock_guard guard(lock_);
    return dueTime_;
}

// A loop already waiting keeps its old instant until Rearm is called.
void CWaitTimeThread::SetDueTime(std::int64_t dueTime)
{
    std::lock_guard guard(lock_);
    dueTime_ = dueTime;
}

std::int64_t CWaitTimeThread::Period()
{
    std::lock_guard guard(lock_);
    return period_;
}

void CWaitTimeThread::SetPeriod(std::int64_t milliseconds)
{
    std::lock_guard guard(lock_);
    period_ = milliseconds;
}

std::int64_t CWaitTimeThread::NextDueTime()
{
    std::lock_guard guard(lock_);
    return nextDueTime_;
}

void CWaitTimeThread::SetNextDueTime(std::int64_t nextDueTime)
{
    std::lock_guard guard(lock_);
    nextDueTime_ = nextDueTime;
}

void CWaitTimeThread::ThreadProc()
{
    std::unique_lock guard(lock_);
    auto until = ArmedInstant(armedAt_);
    for (;;) {
        // Rechecks the clock after each wake, since a condition variable may wake early or for no
        // reason.
        while (!stop_ && !rearm_ && clock_->Now() < until)
            clock_->WaitUntil(guard, wake_, until);
        if (stop_)
            break;
        if (rearm_) {
            rearm_ = false;
            until = ArmedInstant(armedAt_);
            continue;
        }
        // A relative due time counts from the first firing on.
        if (dueTime_ < 0)
            dueTime_ = ToFileTime(clock_->Now());
        guard.unlock();
        callback_->Run();
        guard.lock();
        // The firing is done: the due time moves on before a stop is looked
        // at, so a stop during the callback leaves the next instant, not
        // the one just served.
        if (nextDueTime_ > dueTime_) {
            dueTime_ = nextDueTime_;
            nextDueTime_ = 0;
        } else if (period_ <= 0) {
            break;
        } else {
            // Milliseconds to ticks, added to the due time, not to the present: with a 1000 ms
            // period, a callback lasting 2500 ms is followed at once by the overdue firings.
            dueTime_ += period_ * 10000;
        }
        if (stop_)
            break;
        // The wait is recomputed below anyway, so a Rearm made during the callback is already
        // served.
        rearm_ = false;
        until = ArmedInstant(clock_->Now());
    }
    running_ = false;
}
