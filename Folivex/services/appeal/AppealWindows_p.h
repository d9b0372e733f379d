#pragma once
// The owner of the request windows' wait boxes: the main window, which they
// disable while the service is asked; the given window when there is none
// (a window tested alone).

#include <wx/app.h>
#include <wx/window.h>

inline wxWindow* AppealWaitOwner(wxWindow* fallback) {
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return main ? main : fallback;
}
