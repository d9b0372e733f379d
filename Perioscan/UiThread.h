#pragma once
// The plug-in's way onto the user-interface thread, where its driver and
// windows live, from the engine's worker threads.

#include <chrono>
#include <functional>

namespace Perioscan {

// True on the user-interface thread, and in a process without one (its
// only thread then stands in for it).
bool OnUiThread();

// Runs `work` on the user-interface thread: at once when called there, else
// queued there while the caller waits at most `limit`. False when it did not
// run in time (it then never runs).
bool RunOnUiThread(const std::function<void()>& work, std::chrono::milliseconds limit);

// Lets the user-interface thread's events run for a moment, for a wait on
// that thread that the driver or the windows must be able to end.
void PumpUiEvents();

} // namespace Perioscan
