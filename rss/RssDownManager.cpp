/*
 * Turns requests and timer ticks into download jobs on the worker pool, passes jobs on to the
 * append thread and reports state changes to the registered sinks. Folder requests and the
 * automatic run both end in AddChannel, where the check for duplicates and the queueing happen
 * under one lock. Attach creates the append thread; without it the pool can still start, but
 * QueueAppend returns false.
 */
#include "rss/RssDownManager.h"

#include <climits>

#include "Platform/OleDate.h"
#include "SRC/TraceLog.h"
#include "rss/DownChannel.h"
#include "rss/RssChannel.h"
#include "rss/RssErrors.h"
#include "rss/RssFolder.h"
#include "rss/RssManager.h"

namespace {

// Times are in days, so the interval in minutes is divided by 1440: 90 minutes are 0.0625 days. A
// channel with no LastDownTime counts as 0 and is due at once; an interval of 0 keeps a channel
// out of the automatic run.
constexpr const char* kDueChannels =
    "SELECT CNID, FOID, Name, OrderNo, LastDownTime, IntervalTime, ItemMax, RssUrl, HtmlUrl, Description FROM Channel"
    " WHERE IntervalTime > 0 AND (COALESCE(LastDownTime,0) + ((IntervalTime)/(24.0*60.0)) <= %f);";

} // namespace

CRssDownManager::CRssDownManager()
{
    timer_.SetPeriod(kPeriodMs);
    timer_.SetDueTime(kFirstDueTime);
}

// Members are destroyed in reverse order of declaration, so without the reset the append thread
// would outlive the sink map and its lock, which a job needs to raise its last events.
CRssDownManager::~CRssDownManager()
{
    Detach();
    appendThread_.reset();
}

void CRssDownManager::Attach(CRssManager* owner)
{
    std::string fileName;
    ISqlDatabase* database = owner->Database();
    database->GetFileName(&fileName);
    owner_ = owner;
    database_ = database;
    appendThread_ = std::make_unique<CAppendThread>(fileName);
}

// The timer stops before the owner is cleared, and the pool before the append thread that takes
// over its jobs. The destructor runs this again, so it must bear a second call.
void CRssDownManager::Detach()
{
    timer_.Stop();
    owner_ = nullptr;
    pool_.Stop();
    if (appendThread_)
        appendThread_->StopThread();
}

bool CRssDownManager::QueueAppend(CDownChannel* job)
{
    if (!appendThread_)
        return false;
    appendThread_->Enqueue(job);
    return true;
}

HRESULT CRssDownManager::AddChannel(IRssChannel* pChannel)
{
    if (!pChannel)
        return E_INVALIDARG;
    std::lock_guard guard(queueLock_);
    if (pool_.FindTask(pChannel))
        return S_OK;
    // Raised before the job enters the pool; otherwise a worker could report the download before
    // the sinks heard of the waiting state.
    Fire_ChannelChangeState(pChannel, emWaiting);
    pool_.AddTask(new CDownChannel(this, pChannel), 1);
    return S_OK;
}

HRESULT CRssDownManager::RemoveChannel(IRssChannel* pChannel)
{
    std::lock_guard guard(queueLock_);
    if (pChannel)
        pool_.RemoveTask(pChannel);
    return S_OK;
}

HRESULT CRssDownManager::RemoveAll()
{
    std::lock_guard guard(queueLock_);
    pool_.RemoveAllTasks();
    return S_OK;
}

template<class Step>
HRESULT CRssDownManager::ForEachFolderChannel(IRssFolder* folder, Step&& step)
{
    // Accepts only the engine's own folder objects; any other implementation of the interface
    // gives E_INVALIDARG.
    auto* own = dynamic_cast<CRssFolder*>(folder);
    if (!own)
        return E_INVALIDARG;
    return RunEngineMethod([&] {
        RssChannelList channels;
        if (const HRESULT hr = own->CollectChannels(channels); FAILED(hr))
            return hr;
        // The list is complete before the first step and holds references, so changes made by a
        // sink do not disturb the loop. After a failure, the channels already handled stay as they
        // are.
        for (const CComPtr<CRssChannel>& channel : channels)
            if (const HRESULT hr = step(static_cast<IRssChannel*>(channel.Get())); FAILED(hr))
                return hr;
        return S_OK;
    });
}

HRESULT CRssDownManager::AddFolder(IRssFolder* pFolder)
{
    if (!pFolder)
        return E_INVALIDARG;
    return ForEachFolderChannel(pFolder, [this](IRssChannel* channel) { return AddChannel(channel); });
}

HRESULT CRssDownManager::RemoveFolder(IRssFolder* pFolder)
{
    if (!pFolder)
        return E_INVALIDARG;
    return ForEachFolderChannel(pFolder, [this](IRssChannel* channel) { return RemoveChannel(channel); });
}

HRESULT CRssDownManager::get_PoolSize(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<ULONG>(pool_.GetWorkerCount());
    return S_OK;
}

HRESULT CRssDownManager::put_PoolSize(ULONG newVal)
{
    // Zero, or a value too large for int, leaves the pool unchanged and still returns S_OK.
    if (newVal != 0 && newVal <= static_cast<ULONG>(INT_MAX))
        pool_.SetWorkerCount(static_cast<int>(newVal));
    return S_OK;
}

HRESULT CRssDownManager::Start(VARIANT_BOOL bIncludeAuto)
{
    if (bIncludeAuto)
        timer_.Start();
    if (appendThread_)
        appendThread_->StartThread();
    return pool_.Start() ? S_OK : E_FAIL;
}

HRESULT CRssDownManager::Stop(VARIANT_BOOL bIncludeAuto)
{
    if (bIncludeAuto)
        timer_.Stop();
    if (appendThread_)
        appendThread_->StopThread();
    pool_.Stop();
    return S_OK;
}

void CRssDownManager::Run()
{
    RunAutoUpdate();
}

void CRssDownManager::RunAutoUpdate()
{
    CRssManager* owner = owner_;
    if (!owner)
        return;
    RssChannelList due;
    // The query runs on the timer's thread, where no caller could take a failure, so it is logged
    // and this round is skipped.
    try {
        if (FAILED(owner->LoadChannels(FormatSql(kDueChannels, OleDateNow()), nullptr, due)))
            return;
    } catch (const CComError& error) {
        TakeErrorInfo();
        TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", error.Description().c_str(), 7);
        return;
    }
    for (const CComPtr<CRssChannel>& channel : due)
        AddChannel(channel.Get());
}

HRESULT CRssDownManager::Advise(_IRssDownManagerEvents* pSink, DWORD* pdwCookie)
{
    if (!pSink || !pdwCookie)
        return E_POINTER;
    std::lock_guard guard(sinkLock_);
    *pdwCookie = nextCookie_++;
    sinks_.emplace(*pdwCookie, pSink);
    return S_OK;
}

HRESULT CRssDownManager::Unadvise(DWORD dwCookie)
{
    std::lock_guard guard(sinkLock_);
    return sinks_.erase(dwCookie) ? S_OK : E_INVALIDARG;
}

// The copy holds its own references and the lock is released before any sink is called. A sink can
// thus call Advise or Unadvise from its handler, though the mutex is not re-entrant; one removed
// meanwhile may still get the current event.
std::map<DWORD, CComPtr<_IRssDownManagerEvents>> CRssDownManager::SinksSnapshot()
{
    std::lock_guard guard(sinkLock_);
    return sinks_;
}

void CRssDownManager::Fire_ChannelChangeState(IRssChannel* channel, DownState state)
{
    for (auto& [cookie, sink] : SinksSnapshot())
        sink->ChannelChangeState(channel, state);
}

void CRssDownManager::Fire_ChannelFinish(IRssChannel* channel, std::int32_t count)
{
    for (auto& [cookie, sink] : SinksSnapshot())
        sink->ChannelFinish(channel, count);
}
