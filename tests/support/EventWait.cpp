#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

namespace Folivex::Test {

std::chrono::seconds WaitDeadline() {
  if (const char* text = std::getenv("FOLIVEX_TEST_WAIT_SECONDS")) {
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && seconds > 0) return std::chrono::seconds(seconds);
  }
  return std::chrono::minutes(4);
}

namespace {

bool DispatchUntilTime(const std::function<bool()>& done, std::chrono::steady_clock::time_point end) {
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

}  // namespace

bool DispatchUntil(const std::function<bool()>& done) {
  return DispatchUntilTime(done, std::chrono::steady_clock::now() + WaitDeadline());
}

::testing::AssertionResult WaitFor(const std::function<bool()>& done, const std::string& what,
                                   const std::function<std::string()>& seen) {
  if (DispatchUntil(done)) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "waited " << WaitDeadline().count() << " s for " << what;
  if (seen) failure << "; saw " << seen();
  return failure;
}

void DispatchFor(std::chrono::milliseconds span) {
  DispatchUntilTime([] { return false; }, std::chrono::steady_clock::now() + span);
}

}  // namespace Folivex::Test
