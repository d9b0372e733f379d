#include "Folivex/ui/DialogCentring.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

namespace {

wxWindow* ShownTopLevel(wxWindow* window, wxWindow* except) {
  wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
  return top && top != except && top->IsShownOnScreen() ? top : nullptr;
}

}  // namespace

void CentreOverOwner(wxTopLevelWindow* window, wxWindow* owner) {
  wxWindow* over = ShownTopLevel(owner, window);
  if (!over && wxTheApp) over = ShownTopLevel(wxTheApp->GetTopWindow(), window);
  if (!over) {
    window->CentreOnScreen();
    return;
  }
  const wxRect area = over->GetScreenRect();
  const wxSize size = window->GetSize();
  const int display = wxDisplay::GetFromWindow(over);
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  const int x = std::clamp(area.x + (area.width - size.x) / 2, screen.x, std::max(screen.x, screen.GetRight() - size.x));
  const int y = std::clamp(area.y + (area.height - size.y) / 2, screen.y, std::max(screen.y, screen.GetBottom() - size.y));
  window->Move(x, y);
}

CDialogCentring& CDialogCentring::Instance() {
  static CDialogCentring hook;
  return hook;
}

CDialogCentring::CDialogCentring() { Register(); }

int CDialogCentring::Enter(wxDialog* dialog) {
  // The toolkit's own message box is placed by the toolkit over its parent.
  if (dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
  // A dialog that placed itself (centred, or where a Part puts it) keeps
  // its place; one nobody placed stands at the corner.
  if (dialog->GetPosition() == wxPoint(0, 0)) CentreOverOwner(dialog, dialog->GetParent());
  return wxID_NONE;
}
