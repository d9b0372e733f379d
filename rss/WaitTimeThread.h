#pragma once
// CWaitTimeThread: one thread around one timer that calls its owner back
// each time the timer fires. It keeps a due time, a period and an optional
// one-time next due time, and re-arms itself between firings with absolute
// instants, so firings keep their rhythm whatever the callback costs: a
// callback that runs longer than a period makes the next instant lie in the
// past, and the timer then fires at once, once for each missed period.
//
// The times use the file-time form: 100-ns units since 1601-01-01 UTC. A
// positive due time is an absolute instant, a negative one is relative to
// the moment the timer is armed. The feed engine's download manager arms it
// 2 s after each start and then every 60 s; the auto-update schedule sets
// absolute instants and whole days.
//
// The times are shared with the thread under one lock. The clock is
// injectable so tests can move time instead of waiting for it. Stop joins
// the thread and never kills it: a callback that runs is let to finish.
// Waking a suspended machine needs privileges the program does not have:
// the timer fires when the machine runs again.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CWaitTimeThread {
public:
    class IRunObject {
    public:
        virtual void Run() = 0;

    protected:
        ~IRunObject() = default;
    };

    // The time source and the wait; the default is the system clock.
    class IClock {
    public:
        virtual std::chrono::system_clock::time_point Now() = 0;
        // Waits on `wake` until `until`, a notification or a spurious wake.
        virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                               std::chrono::system_clock::time_point until) = 0;

    protected:
        ~IClock() = default;
    };

    // 100-ns units from 1601-01-01 to 1970-01-01.
    static constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000LL;

    explicit CWaitTimeThread(IRunObject* callback, IClock* clock = nullptr);
    virtual ~CWaitTimeThread();
    CWaitTimeThread(const CWaitTimeThread&) = delete;
    CWaitTimeThread& operator=(const CWaitTimeThread&) = delete;

    // Creates the thread when none runs; a stop request made before is
    // forgotten.
    void Start();
    // After the times changed: the running thread arms the timer with the
    // due time again; without a thread, Start.
    void Rearm();
    // Ends the thread, waiting for a callback that runs. From inside the
    // callback it only asks the loop to end after it.
    void Stop();

    bool HasThread();

    std::int64_t DueTime();
    void SetDueTime(std::int64_t dueTime);
    std::int64_t Period();
    void SetPeriod(std::int64_t milliseconds);
    std::int64_t NextDueTime();
    void SetNextDueTime(std::int64_t nextDueTime);

    static std::int64_t ToFileTime(std::chrono::system_clock::time_point instant);
    static std::chrono::system_clock::time_point FromFileTime(std::int64_t fileTime);

private:
    void ThreadProc();
    // The instant the due time names, seen from an arming at `now`.
    std::chrono::system_clock::time_point ArmedInstant(std::chrono::system_clock::time_point now) const;

    IRunObject* callback_;
    IClock* clock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread thread_;
    bool running_ = false;  // the thread's loop has not ended
    bool stop_ = false;
    bool rearm_ = false;
    // When Start or Rearm armed the timer: a relative due time counts from it.
    std::chrono::system_clock::time_point armedAt_;
    std::int64_t period_ = 1000;
    std::int64_t dueTime_ = 0;
    std::int64_t nextDueTime_ = 0;
};
