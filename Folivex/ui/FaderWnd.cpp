#include "Folivex/ui/FaderWnd.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

namespace {

wxWindow* OwnerFor(const wxWindow* faded) {
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return main == faded ? nullptr : main;
}

}  // namespace

CFaderWnd::CFaderWnd(wxWindow* window, int fadeTime, int startOpacity)
    : wxFrame(OwnerFor(window), wxID_ANY, wxString(), window->GetScreenPosition(), window->GetSize(),
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP),
      schedule_(fadeTime, startOpacity),
      focus_(wxWindow::FindFocus()) {
  if (!schedule_.CanFade() || !CanSetTransparent()) {
    Destroy();
    return;
  }
  // The window's look as it is on the screen now, before it goes.
  const wxRect area = window->GetScreenRect();
  copy_ = wxBitmap(area.width, area.height);
  {
    wxScreenDC screen;
    wxMemoryDC memory(copy_);
    memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
  }
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CFaderWnd::OnPaint, this);
  Bind(wxEVT_ACTIVATE, &CFaderWnd::OnActivate, this);
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });

  SetTransparent(static_cast<wxByte>(schedule_.Opacity()));
  ShowWithoutActivating();
  timer_.Start(schedule_.Period());
}

void CFaderWnd::OnTick() {
  if (const std::optional<int> opacity = schedule_.Tick()) {
    SetTransparent(static_cast<wxByte>(*opacity));
    return;
  }
  timer_.Stop();
  Destroy();
}

void CFaderWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (copy_.IsOk()) dc.DrawBitmap(copy_, 0, 0);
}

void CFaderWnd::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (event.GetActive() && focus_) focus_->SetFocus();
}
