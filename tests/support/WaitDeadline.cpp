/*
 * Bounds the tests' waits with one deadline, which the environment can change.
 */
#include "tests/support/WaitDeadline.h"

#include <cstdlib>
#include <thread>

namespace Folivex::Test {

std::chrono::seconds WaitDeadline() {
  if (const char* text = std::getenv("FOLIVEX_TEST_WAIT_SECONDS")) {
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    // Only a whole positive number counts: "90" gives 90 seconds, while "90s" or "0" falls back to
    // four minutes.
    if (end != text && *end == '\0' && seconds > 0) return std::chrono::seconds(seconds);
  }
  return std::chrono::minutes(4);
}

bool PollUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + WaitDeadline();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace Folivex::Test
