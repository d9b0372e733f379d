#pragma once
// Dispatching window events on the user-interface thread while it waits for
// something: work on a worker, a display time, a program. A loop of its own
// is nested for each wait, so that it works before the main loop runs (at
// start-up) as well as inside it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>

using EventClock = std::chrono::steady_clock;

// Dispatches events until `done` returns true or the deadline has passed.
// `done` is asked before each wait for an event; whoever makes it true from
// another thread calls wxWakeUpIdle so that the wait ends at once.
void DispatchEventsUntil(const std::function<bool()>& done, std::optional<EventClock::time_point> deadline);

// Runs `work` on a worker thread while the user-interface thread dispatches
// events, asking `eachSlice` (may be empty) before each wait; returns when
// the work has ended and rethrows what it threw. The work must not touch
// windows.
void RunOffTheUiThread(const std::function<void()>& work, const std::function<void()>& eachSlice = {});

// Dispatches the events that are waiting, for at most the budget.
void DispatchWaitingEvents(std::chrono::milliseconds budget);

// Waits until `handle` is ready (a worker's end, say) and dispatches the
// user interface's events meanwhile: 1 when the handle became ready, 0 when
// more than `timeout` milliseconds had passed after an event was dispatched
// (0xFFFFFFFF never passes) or the handle has no state. The time is looked
// at only after an event: without events the wait lasts until the handle is
// ready. A handle ready at the call returns 1 at once, dispatching nothing.
// Whoever makes the handle ready may call wxWakeUpIdle to end the wait at
// once; otherwise it ends within a short slice.
int WaitForObjectWithMessages(const std::shared_future<void>& handle, std::uint32_t timeout);
