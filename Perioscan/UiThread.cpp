/*
 * Carries work from other threads to the user-interface thread and lets a wait on that thread keep
 * handling events. The flags in Handover, guarded by its mutex, settle whether the queued call
 * starts or the caller gives up first.
 */
#include "Perioscan/UiThread.h"

#include "Platform/WindowMessages.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace Perioscan {

namespace {

struct Handover {
    std::mutex mutex;
    std::condition_variable done;
    bool abandoned = false;
    bool running = false;
    bool ran = false;
};

} // namespace

bool OnUiThread()
{
    return !wxTheApp || wxThread::IsMain();
}

bool RunOnUiThread(const std::function<void()>& work, std::chrono::milliseconds limit)
{
    if (OnUiThread()) {
        work();
        return true;
    }
    // Shared, because the queued call may come up after the caller has given up and returned.
    auto handover = std::make_shared<Handover>();
    wxTheApp->CallAfter([handover, work] {
        {
            std::lock_guard lock(handover->mutex);
            if (handover->abandoned)
                return;
            handover->running = true;
        }
        // Runs without the lock, so that the waiting caller can wake at its limit and see
        // `running`.
        work();
        std::lock_guard lock(handover->mutex);
        handover->ran = true;
        handover->done.notify_all();
    });
    std::unique_lock lock(handover->mutex);
    if (handover->done.wait_for(lock, limit, [&] { return handover->ran; }))
        return true;
    // Too late: a queued call that has not begun is dropped; one already
    // running is waited for, as its work may use the caller's state.
    if (handover->running) {
        // Work begun just before the limit can therefore hold the caller beyond it.
        handover->done.wait(lock, [&] { return handover->ran; });
        return true;
    }
    handover->abandoned = true;
    return false;
}

void PumpUiEvents()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    else if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
    Platform::DispatchPendingMessages();
    // Keeps a caller that polls in a loop from using a whole processor.
    wxMilliSleep(5);
}

} // namespace Perioscan
