#include "rss/AppendThread.h"

#include <utility>

#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "SRC/TraceLog.h"
#include "rss/DownChannel.h"

namespace {

// Stores one job's items; a failure is logged and ends only this job.
void AppendJob(CDownChannel& job, ISqlDatabase* database)
{
    try {
        if (!database)
            ThrowIfFailed(E_POINTER, "RSS数据库没有打开");
        job.AppendItems(database);
    } catch (const CComError& error) {
        TakeErrorInfo();
        TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", error.Description().c_str(), 7);
    } catch (const std::exception& error) {
        TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", error.what(), 5);
    }
}

} // namespace

CAppendThread::CAppendThread(std::string fileName) : fileName_(std::move(fileName)) {}

CAppendThread::~CAppendThread()
{
    StopThread();
    // Jobs still waiting end here, each with its events.
    std::deque<CDownChannel*> left;
    {
        std::lock_guard guard(lock_);
        left.swap(queue_);
    }
    for (CDownChannel* job : left)
        delete job;
}

void CAppendThread::Enqueue(CDownChannel* job)
{
    {
        std::lock_guard guard(lock_);
        queue_.push_back(job);
    }
    work_.notify_one();
}

void CAppendThread::StartThread()
{
    std::lock_guard guard(lock_);
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread(&CAppendThread::ThreadProc, this);
}

void CAppendThread::StopThread()
{
    std::thread running;
    {
        std::lock_guard guard(lock_);
        stop_ = true;
        // The append under way stops after the item it is storing.
        if (current_)
            current_->Cancel();
        running = std::move(thread_);
    }
    work_.notify_all();
    if (running.joinable())
        running.join();
}

void CAppendThread::ThreadProc()
{
    CComPtr<ISqlDatabase> database;
    HRESULT hr = CreateInstance(CLSID_Database, &database);
    if (SUCCEEDED(hr))
        hr = database->Open(fileName_, "");
    if (FAILED(hr)) {
        // Every job of this run then ends with count 0.
        const auto info = TakeErrorInfo();
        TRACE_LOG(TraceLevel::Error, "Failed(0x%08X);%s", static_cast<unsigned>(hr),
                  info ? info->description.c_str() : fileName_.c_str());
        database = nullptr;
    }

    std::unique_lock guard(lock_);
    for (;;) {
        // Jobs still waiting at a stop stay queued for the next start (or
        // end unstored with the thread object): closing the program does not
        // wait for the downloads of every channel to be stored.
        work_.wait(guard, [&] { return stop_ || !queue_.empty(); });
        if (stop_)
            break;
        current_ = queue_.front();
        queue_.pop_front();
        guard.unlock();
        AppendJob(*current_, database);
        guard.lock();
        CDownChannel* done = std::exchange(current_, nullptr);
        guard.unlock();
        delete done;
        guard.lock();
    }
}
