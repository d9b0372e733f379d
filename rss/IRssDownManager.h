#pragma once
// IRssDownManager: the scheduler of feed downloads of one opened feed
// database (IRssManager::get_DownManager). Channels and folders are queued,
// downloaded on a pool of workers and their items stored by one append
// thread; a timer queues the channels whose interval ran out.
//
// Its events reach the sinks given to Advise, on the threads that cause
// them (the workers, the append thread, the timer, the caller).

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "rss/RssLib.h"

#include <cstdint>

struct IRssFolder;
struct IRssChannel;

struct _IRssDownManagerEvents : IDispatch {
    static constexpr IID kIID = GuidLiteral("{B91161F4-B011-4435-B140-C09E18453156}");

    // A job ended; lUpdateCount items were stored.
    virtual HRESULT ChannelFinish(IRssChannel* pChannel, std::int32_t lUpdateCount) = 0;
    virtual HRESULT Finish() = 0;
    virtual HRESULT ChannelChangeState(IRssChannel* pChannel, DownState uState) = 0;
};

struct IRssDownManager : IDispatch {
    static constexpr IID kIID = GuidLiteral("{DE03821F-FE1F-4B31-9240-0837F0648E5A}");

    // Queues every channel of the folder and of all folders below it.
    virtual HRESULT AddFolder(IRssFolder* pFolder) = 0;
    // Queues one channel, unless it is queued or downloading already.
    virtual HRESULT AddChannel(IRssChannel* pChannel) = 0;
    // Takes the channel out of the queue or cancels its running job.
    virtual HRESULT RemoveChannel(IRssChannel* pChannel) = 0;
    virtual HRESULT RemoveAll() = 0;
    // The worker count (for the next start).
    virtual HRESULT get_PoolSize(ULONG* pVal) = 0;
    virtual HRESULT put_PoolSize(ULONG newVal) = 0;
    // Starts the append thread and the workers, with bIncludeAuto the timer.
    virtual HRESULT Start(VARIANT_BOOL bIncludeAuto) = 0;
    virtual HRESULT Stop(VARIANT_BOOL bIncludeAuto) = 0;
    virtual HRESULT RemoveFolder(IRssFolder* pFolder) = 0;

    // The connection point of _IRssDownManagerEvents: Advise adds a sink
    // (holding a reference) and gives the cookie that Unadvise takes.
    // E_POINTER for a null sink or cookie; Unadvise of an unknown cookie
    // answers E_INVALIDARG.
    virtual HRESULT Advise(_IRssDownManagerEvents* pSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
};
