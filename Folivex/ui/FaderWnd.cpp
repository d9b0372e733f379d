/*
 * Runs a fade by letting a timer pull opacities from a CFadeSchedule and apply them to a weakly
 * held window. Start either begins ticking or, when no fade is possible, goes straight to Finish,
 * which hides the window. OnTick ends in Finish too, once the schedule runs out.
 */
#include "Folivex/ui/FaderWnd.h"

#include <wx/toplevel.h>

namespace {

constexpr int kOpaque = 255;

}  // namespace

CFaderWnd::CFaderWnd() {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
}

void CFaderWnd::Start(wxTopLevelWindow* window, int fadeTime, int startOpacity) {
  // A restart must silence the old fade before its window and schedule are replaced.
  timer_.Stop();
  window_ = window;
  schedule_.emplace(fadeTime, startOpacity);
  if (!window_ || !window_->IsShown() || !schedule_->CanFade() || !window_->CanSetTransparent() ||
      !window_->SetTransparent(static_cast<wxByte>(schedule_->Opacity()))) {
    Finish();
    return;
  }
  timer_.Start(schedule_->Period());
}

void CFaderWnd::OnTick() {
  // The weak reference turns null when the window is destroyed mid-fade.
  if (!window_) {
    timer_.Stop();
    return;
  }
  if (const std::optional<int> opacity = schedule_->Tick()) {
    window_->SetTransparent(static_cast<wxByte>(*opacity));
    return;
  }
  Finish();
}

// Hidden first, then made opaque again: a window shown later is whole.
void CFaderWnd::Finish() {
  // Stop before the reset: OnTick dereferences schedule_ without a check.
  timer_.Stop();
  schedule_.reset();
  if (!window_) return;
  window_->Hide();
  if (window_->CanSetTransparent()) window_->SetTransparent(kOpaque);
}
