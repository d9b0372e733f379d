#pragma once
// CAppendThread: the one thread of a download manager that stores parsed
// items, one job at a time, and then deletes the job (which raises its final
// events). Downloads run in parallel on the pool; every write of downloaded
// items happens here.
//
// It writes through a connection of its own to the feed database file, so
// its inserts never land inside a transaction that the user-interface
// thread holds open on the manager's connection. A job stores its items in
// batches, each one transaction; a failing batch is rolled back, the job
// ends with the count of the batches before it, and the thread goes on with
// the next job.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CDownChannel;

class CAppendThread {
public:
    // `fileName`: the feed database the manager has open.
    explicit CAppendThread(std::string fileName);
    ~CAppendThread();
    CAppendThread(const CAppendThread&) = delete;
    CAppendThread& operator=(const CAppendThread&) = delete;

    // Takes ownership; the job waits while the thread does not run.
    void Enqueue(CDownChannel* job);
    void StartThread();
    // Cancels the append under way and ends the thread once that job is
    // deleted; the jobs still queued wait for the next start.
    void StopThread();

private:
    void ThreadProc();

    std::string fileName_;
    std::mutex lock_;
    std::condition_variable work_;
    std::deque<CDownChannel*> queue_;
    // The job being stored, for StopThread to cancel.
    CDownChannel* current_ = nullptr;
    bool stop_ = false;
    std::thread thread_;
};
