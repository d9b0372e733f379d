#include "Folivex/shell/EventPump.h"

#include <algorithm>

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
