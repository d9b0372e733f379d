/*
 * Posts download events to the feed tree's thread, testing the view and queuing the call under the
 * same lock that Forget takes, so nothing more is queued once Forget has returned.
 */
#include "Folivex/feedviews/RssEventSink.h"

#include "Folivex/feedviews/RssFolderView.h"

void CRssEventSink::Forget()
{
    std::lock_guard guard(lock_);
    view_ = nullptr;
}

HRESULT CRssEventSink::ChannelFinish(IRssChannel* channel, std::int32_t)
{
    // Captured by the lambda, this reference keeps the channel alive until the posted call has
    // run.
    CComPtr<IRssChannel> held(channel);
    std::lock_guard guard(lock_);
    if (view_) {
        CRssFolderView* view = view_;
        view->CallAfter([view, held] { view->OnChannelFinish(held); });
    }
    return S_OK;
}

HRESULT CRssEventSink::ChannelChangeState(IRssChannel* channel, DownState state)
{
    CComPtr<IRssChannel> held(channel);
    std::lock_guard guard(lock_);
    if (view_) {
        CRssFolderView* view = view_;
        view->CallAfter([view, held, state] { view->OnChannelChangeState(held, state); });
    }
    return S_OK;
}
