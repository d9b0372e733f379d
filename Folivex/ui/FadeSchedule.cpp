/*
 * Counts an opacity down in kStep drops and spaces the ticks by dividing the fade time by the
 * number of drops.
 */
#include "Folivex/ui/FadeSchedule.h"

#include <algorithm>

// opacity_ is declared before period_, so the division sees the clamped value; below one step the
// period is 0, not a division by zero.
CFadeSchedule::CFadeSchedule(int fadeTimeMs, int startOpacity)
    : opacity_(std::clamp(startOpacity, 0, 255)),
      period_(opacity_ >= kStep ? std::max(1, fadeTimeMs / (opacity_ / kStep)) : 0) {}

std::optional<int> CFadeSchedule::Tick() {
  if (opacity_ < kStep) return std::nullopt;
  opacity_ -= kStep;
  return opacity_;
}
