#pragma once
// Longer waits than this are waits without end (and would overflow the
// clock's range).

#include <chrono>

namespace Platform {

inline constexpr std::chrono::hours kEndlessWait{24 * 365 * 100};

}  // namespace Platform
