#include "rss/AppendThread.h"

#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "SRC/TraceLog.h"
#include "rss/CommandWrap.h"
#include "rss/DownChannel.h"

namespace {

// Stores one job's items in one transaction; 0 and a rollback on failure.
void AppendJob(CDownChannel& job, ISqlDatabase* database, CCommandWrapEx<128>& command)
{
    try {
        if (!database)
            ThrowIfFailed(E_POINTER, "RSS数据库没有打开");
        ThrowIfFailed(database->BeginTrans(), ISqlDatabase::kIID);
        try {
            job.AppendItems(command);
        } catch (...) {
            command.ClearParameters();
            database->RollbackTrans();
            throw;
        }
        ThrowIfFailed(database->CommitTrans(), ISqlDatabase::kIID);
    } catch (const CComError& error) {
        job.SetInserted(0);
        TakeErrorInfo();
        TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", error.Description().c_str(), 7);
    } catch (const std::exception& error) {
        job.SetInserted(0);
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
        running = std::move(thread_);
    }
    work_.notify_all();
    if (running.joinable())
        running.join();
}

void CAppendThread::ThreadProc()
{
    CComPtr<ISqlDatabase> database;
    CCommandWrapEx<128> command;
    HRESULT hr = CreateInstance(CLSID_Database, &database);
    if (SUCCEEDED(hr))
        hr = database->Open(fileName_, "");
    if (SUCCEEDED(hr))
        hr = command.Init(database);
    if (FAILED(hr)) {
        // Every job of this run then ends with count 0.
        const auto info = TakeErrorInfo();
        TRACE_LOG(TraceLevel::Error, "Failed(0x%08X);%s", static_cast<unsigned>(hr),
                  info ? info->description.c_str() : fileName_.c_str());
        database = nullptr;
    }

    std::unique_lock guard(lock_);
    for (;;) {
        // Waiting jobs go first: a stop is seen once the queue is empty.
        work_.wait(guard, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty())
            break;
        CDownChannel* job = queue_.front();
        queue_.pop_front();
        guard.unlock();
        AppendJob(*job, database, command);
        delete job;
        guard.lock();
    }
}
