#pragma once
// The steps of a window's fade-out: the opacity drops by 5 on every tick until
// it is below 5, and the next tick ends the fade. The ticks are spaced so that
// the whole fade takes about the given time: 2000 ms from full opacity (255)
// is 51 ticks of 39 ms, and the window goes at the 52nd.

#include <optional>

class CFadeSchedule {
 public:
  static constexpr int kStep = 5;

  CFadeSchedule(int fadeTimeMs, int startOpacity);

  // False when there is nothing to fade: a start below one step would give
  // no tick at all.
  bool CanFade() const { return opacity_ >= kStep; }
  int Period() const { return period_; }
  int Opacity() const { return opacity_; }

  // The opacity after this tick, or nothing when the fade is over.
  std::optional<int> Tick();

 private:
  int opacity_;
  int period_;
};
