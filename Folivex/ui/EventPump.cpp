#include "Folivex/ui/EventPump.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace {

// How long one wait for an event lasts before the condition is asked again,
// for conditions that change without waking the loop.
constexpr std::chrono::milliseconds kSlice{50};

}  // namespace

void DispatchEventsUntil(const std::function<bool()>& done, std::optional<EventClock::time_point> deadline) {
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  while (!done()) {
    auto slice = kSlice;
    if (deadline) {
      const auto now = EventClock::now();
      if (now >= *deadline) return;
      slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
    }
    loop.DispatchTimeout(static_cast<unsigned long>(slice.count()));
  }
}

void DispatchWaitingEvents(std::chrono::milliseconds budget) {
  const auto end = EventClock::now() + budget;
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  while (loop.Pending() && EventClock::now() < end) loop.Dispatch();
}

int WaitForObjectWithMessages(const std::shared_future<void>& handle, std::uint32_t timeout) {
  if (!handle.valid()) return 0;
  const auto ready = [&] { return handle.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  if (ready()) return 1;
  const auto start = EventClock::now();
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  for (;;) {
    // One slice of waiting for an event; the handle is asked after each.
    // -1 says the slice passed without one; 0 (a quit asked of a loop
    // around this one, or none running) still dispatched it.
    const bool dispatched = loop.DispatchTimeout(static_cast<unsigned long>(kSlice.count())) != -1;
    if (ready()) return 1;
    if (dispatched && timeout != UINT32_MAX && EventClock::now() - start > std::chrono::milliseconds(timeout)) return 0;
  }
}

void RunOffTheUiThread(const std::function<void()>& work, const std::function<void()>& eachSlice) {
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    wxWakeUpIdle();
  });
  DispatchEventsUntil(
      [&] {
        if (eachSlice) eachSlice();
        return done.load();
      },
      std::nullopt);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}
