#pragma once
// Dispatching window events on the user-interface thread while it waits for
// something: work on a worker, a display time, a program. A loop of its own
// is nested for each wait, so that it works before the main loop runs (at
// start-up) as well as inside it.

#include <chrono>
#include <functional>
#include <optional>

using EventClock = std::chrono::steady_clock;

// Dispatches events until `done` returns true or the deadline has passed.
// `done` is asked before each wait for an event; whoever makes it true from
// another thread calls wxWakeUpIdle so that the wait ends at once.
void DispatchEventsUntil(const std::function<bool()>& done, std::optional<EventClock::time_point> deadline);

// Dispatches the events that are waiting, for at most the budget.
void DispatchWaitingEvents(std::chrono::milliseconds budget);
