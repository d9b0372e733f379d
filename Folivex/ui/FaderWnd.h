#pragma once
// Fades a window out in place: the window's own opacity drops to nothing
// over the fade time and it is hidden at the end. The window keeps its own
// look and shape while it fades; no second window stands over it (a copy
// read back from the screen showed whatever the display held there, under
// a compositing manager often a black rectangle).
//
//   fader_.Start(tip, 2000, 255);   // a member of the window, or its owner
//
// Where the window system cannot make a window see-through (no compositing
// manager) the window is hidden at once. The window never takes the focus
// for it.

#include <optional>

#include <wx/timer.h>
#include <wx/weakref.h>

#include "Folivex/ui/FadeSchedule.h"

class wxTopLevelWindow;

class CFaderWnd {
 public:
  CFaderWnd();
  CFaderWnd(const CFaderWnd&) = delete;
  CFaderWnd& operator=(const CFaderWnd&) = delete;

  void Start(wxTopLevelWindow* window, int fadeTime, int startOpacity);
  bool IsFading() const { return timer_.IsRunning(); }

 private:
  void OnTick();
  void Finish();

  std::optional<CFadeSchedule> schedule_;
  wxTimer timer_;
  wxWeakRef<wxTopLevelWindow> window_;
};
