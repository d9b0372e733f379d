#pragma once
// CRssDownManager: the scheduler of feed downloads of one opened feed
// database, handed out by IRssManager::get_DownManager. Every queued channel
// becomes one job (CDownChannel) on a pool of download workers; one append
// thread (CAppendThread) stores the parsed items; a timer (CWaitTimeThread)
// queues the channels whose interval ran out, 2 s after each start and
// then every 60 s.
//
// Events are raised on the thread where a job's state changes: emWaiting
// on the caller's (or the timer's) thread, emDowning on a worker, emFinish
// and ChannelFinish where the job is deleted (the append thread, or the
// caller that removed a queued job). Sinks must hand them on to their own
// thread.
//
// Lock order: the queue lock, then the pool's lock. Sinks are called with
// no lock of this object held, except the queue lock while a removal or an
// addition runs: a sink may queue or remove channels (the lock is
// re-entrant) but must not wait for another thread that does.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "FolIO/ISqlDatabase.h"
#include "Platform/ComObject.h"
#include "SRC/ThreadPoolEx.h"
#include "rss/AppendThread.h"
#include "rss/IRssDownManager.h"
#include "rss/WaitTimeThread.h"

class CRssManager;
class CDownChannel;

class CRssDownManager final : public CComObjectRoot<IRssDownManager>, public CWaitTimeThread::IRunObject {
public:
    // The timer's rhythm: first check 2 s after each start (relative, in
    // 100-ns units), then every 60 s.
    static constexpr std::int64_t kFirstDueTime = -20000000;
    static constexpr std::int64_t kPeriodMs = 60000;

    CRssDownManager();
    ~CRssDownManager() override;

    HRESULT AddFolder(IRssFolder* pFolder) override;
    HRESULT AddChannel(IRssChannel* pChannel) override;
    HRESULT RemoveChannel(IRssChannel* pChannel) override;
    HRESULT RemoveAll() override;
    HRESULT get_PoolSize(ULONG* pVal) override;
    HRESULT put_PoolSize(ULONG newVal) override;
    HRESULT Start(VARIANT_BOOL bIncludeAuto) override;
    HRESULT Stop(VARIANT_BOOL bIncludeAuto) override;
    HRESULT RemoveFolder(IRssFolder* pFolder) override;
    HRESULT Advise(_IRssDownManagerEvents* pSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;

    // Called by the feed manager once its database is open.
    void Attach(CRssManager* owner);
    // The feed manager is going away: the threads stop and no automatic
    // run reaches it any more.
    void Detach();
    // Hands a job whose download is over to the append thread; false when
    // there is none.
    bool QueueAppend(CDownChannel* job);
    bool HasAppendThread() const { return static_cast<bool>(appendThread_); }

    // The timer's callback: queues every channel whose interval ran out.
    void Run() override;
    void RunAutoUpdate();

    void Fire_ChannelChangeState(IRssChannel* channel, DownState state);
    void Fire_ChannelFinish(IRssChannel* channel, std::int32_t count);

private:
    // Collects the channels of a folder and of all its subfolders and calls
    // `step` for each; the first failure ends it.
    template<class Step>
    HRESULT ForEachFolderChannel(IRssFolder* folder, Step&& step);
    std::map<DWORD, CComPtr<_IRssDownManagerEvents>> SinksSnapshot();

    // Set under the feed manager's lock (Attach) and cleared by Detach after
    // the timer thread ended, so an automatic run never sees it go.
    std::atomic<CRssManager*> owner_{nullptr};
    CComPtr<ISqlDatabase> database_;
    CThreadPoolEx pool_{2};
    CWaitTimeThread timer_{this};
    std::unique_ptr<CAppendThread> appendThread_;
    std::recursive_mutex queueLock_;
    std::mutex sinkLock_;
    std::map<DWORD, CComPtr<_IRssDownManagerEvents>> sinks_;
    DWORD nextCookie_ = 1;
};
