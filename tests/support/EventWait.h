#pragma once
// Waiting in window tests: the test's own thread runs the event loop while
// it waits, so the windows under test paint, load and answer meanwhile.
//
// Every wait for an event has the same deadline, set here once: generous,
// since a loaded machine stretches a page load or a window's mapping many
// times over, so that a wait that runs out names a fault of the program,
// not the machine's load.

#include <chrono>
#include <functional>
#include <string>

// Declared only: a file may include X11's headers before GoogleTest's, whose
// macros (None, Bool) break them.
namespace testing {
class AssertionResult;
}  // namespace testing

namespace Folivex::Test {

// The deadline of each wait: FOLIVEX_TEST_WAIT_SECONDS, else four minutes
// (a 20 MB page took two in a browser view beside a full test run).
std::chrono::seconds WaitDeadline();

// Dispatches events until `done` answers true; false when the deadline
// passed first.
bool DispatchUntil(const std::function<bool()>& done);

// As DispatchUntil; when the deadline passes, the failure names `what` was
// awaited and, given `seen`, what was there instead.
::testing::AssertionResult WaitFor(const std::function<bool()>& done, const std::string& what,
                                   const std::function<std::string()>& seen = {});

// Dispatches events for `span` whatever happens: the time a test gives a
// wrong outcome to show (a window that must not open, a second load that must
// not come), never a wait for an awaited event.
void DispatchFor(std::chrono::milliseconds span);

}  // namespace Folivex::Test
