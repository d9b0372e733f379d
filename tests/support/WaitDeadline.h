#pragma once
// The one deadline of every wait in the tests, window tests or not: generous,
// since a loaded machine stretches a thread's or a process's work many times
// over, so that a wait that runs out names a fault of the program, not the
// machine's load.

#include <chrono>
#include <functional>

namespace Folivex::Test {

// The deadline of each wait: FOLIVEX_TEST_WAIT_SECONDS, else four minutes
// (a 20 MB page took two in a browser view beside a full test run).
std::chrono::seconds WaitDeadline();

// Asks `done` on the calling thread, with a short pause between askings,
// until it answers true; false when the deadline passed first. For waits on
// other threads and processes; a window test dispatches its events meanwhile
// (tests/support/EventWait.h).
bool PollUntil(const std::function<bool()>& done);

}  // namespace Folivex::Test
