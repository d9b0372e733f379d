#pragma once
// Waiting in window tests: the test's own thread runs the event loop while
// it waits, so the windows under test paint, load and answer meanwhile.
//
// Every wait for an event has the same deadline (tests/support/WaitDeadline.h):
// a loaded machine stretches a page load or a window's mapping many times over.

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/WaitDeadline.h"

// Declared only: a file may include X11's headers before GoogleTest's, whose
// macros (None, Bool) break them.
class wxWindow;
namespace testing {
class AssertionResult;
}  // namespace testing

namespace Folivex::Test {

// Dispatches events until `done` answers true; false when the deadline
// passed first.
bool DispatchUntil(const std::function<bool()>& done);

// As DispatchUntil; when the deadline passes, the failure names `what` was
// awaited and, given `seen`, what was there instead.
::testing::AssertionResult WaitFor(const std::function<bool()>& done, const std::string& what,
                                   const std::function<std::string()>& seen = {});

// Dispatches events until an event queued now has run, and with it whatever
// the program had queued before (its posted messages included): the later
// event that proves an earlier action has been handled, where a test shows
// that something did not happen.
::testing::AssertionResult DispatchQueued();

// The top-level windows of the process still shown, described (wxWidgets'
// windows and the toolkit's own: its message boxes and choosers); empty when
// there are none. Hidden windows are the program's own business: a process
// keeps some for its lifetime (the host of its hidden pages); nor does a
// window count that is destroyed already and goes when the events next run
// dry.
std::string WindowsLeft();

// Whether the toolkit shows `window` now. wxWidgets' own flag (IsShown) can
// turn back to shown after a hide: the window's map, asked for by a show
// just before, may reach the process only after the hide.
bool ShownByToolkit(const wxWindow& window);

// Destroys every shown top-level window of wxWidgets, and waits until
// WindowsLeft() is empty. What a test ends with, so that the next one starts
// on an empty screen.
::testing::AssertionResult DestroyWindowsLeft();

// Dispatches events for `span` whatever happens: the time a test gives a
// wrong outcome to show (a window that must not open, a second load that must
// not come), never a wait for an awaited event.
void DispatchFor(std::chrono::milliseconds span);

}  // namespace Folivex::Test
