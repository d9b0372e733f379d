#include "tests/support/EventWait.h"

#include <wx/app.h>
#include <wx/utils.h>

namespace Folivex::Test {

bool DispatchUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

}  // namespace Folivex::Test
