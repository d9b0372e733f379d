#pragma once
// Waiting in window tests: the test's own thread runs the event loop while
// it waits, so the windows under test paint, load and answer meanwhile.

#include <chrono>
#include <functional>

namespace Folivex::Test {

// Dispatches events until `done` answers true; false when `limit` passed
// first.
bool DispatchUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10));

}  // namespace Folivex::Test
