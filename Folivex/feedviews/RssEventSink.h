#pragma once
// CRssEventSink: the download manager's events for the feed tree. The
// manager calls it on its worker threads; each event is handed to the tree's
// user-interface thread (CallAfter) before any node or window is touched,
// and once the tree is gone (Forget) the events are dropped.

#include <mutex>

#include "Platform/ComObject.h"
#include "rss/IRssDownManager.h"

class CRssFolderView;

class CRssEventSink final : public CComObjectRoot<_IRssDownManagerEvents> {
public:
    explicit CRssEventSink(CRssFolderView* view) : view_(view) {}

    void Forget();

    HRESULT ChannelFinish(IRssChannel* channel, std::int32_t count) override;
    HRESULT Finish() override { return S_OK; }
    HRESULT ChannelChangeState(IRssChannel* channel, DownState state) override;

private:
    std::mutex lock_;
    CRssFolderView* view_;
};
