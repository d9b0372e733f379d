#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <memory>
#include <string>

namespace Folivex::Test {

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

::testing::AssertionResult DispatchQueued() {
  const auto ran = std::make_shared<bool>(false);
  wxTheApp->CallAfter([ran] { *ran = true; });
  return WaitFor([&] { return *ran; }, "the events queued before");
}

void DispatchFor(std::chrono::milliseconds span) {
  DispatchUntilTime([] { return false; }, std::chrono::steady_clock::now() + span);
}

}  // namespace Folivex::Test
