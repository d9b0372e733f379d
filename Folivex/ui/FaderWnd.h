#pragma once
// Fades a closing window out: a copy of it whose opacity drops to nothing
// over the fade time, while the window itself is destroyed at once.
//
//   new CFaderWnd(tip, 2000, 255);
//   tip->Destroy();
//
// The fader destroys itself at the end. Where the window system cannot make
// a window see-through (no compositing manager) it goes at once and the
// window simply vanishes. It never keeps the focus.

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "Folivex/ui/FadeSchedule.h"

class CFaderWnd : public wxFrame {
 public:
  CFaderWnd(wxWindow* window, int fadeTime, int startOpacity);

 private:
  void OnTick();
  void OnPaint(wxPaintEvent& event);
  void OnActivate(wxActivateEvent& event);

  CFadeSchedule schedule_;
  wxBitmap copy_;
  wxTimer timer_;
  wxWeakRef<wxWindow> focus_;
};
