#include "Folivex/ui/DialogCentring.h"

#include <algorithm>
#include <cstdlib>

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

// Where a window of `size` stands centred over `over`, kept inside the
// display `over` is on.
wxPoint CentredOver(const wxSize& size, const wxWindow* over) {
  const wxRect area = over->GetScreenRect();
  const int display = wxDisplay::GetFromWindow(over);
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  return wxPoint(std::clamp(area.x + (area.width - size.x) / 2, screen.x, std::max(screen.x, screen.GetRight() - size.x)),
                 std::clamp(area.y + (area.height - size.y) / 2, screen.y, std::max(screen.y, screen.GetBottom() - size.y)));
}

// Whether the dialog stands where centring on its owner itself put it: a
// maker's CentreOnParent, which for an owner inside a window (a pane)
// centres on the pane. A hidden pane (a page not shown) keeps a place at
// its window's corner, and the dialog stood over the ribbon there.
bool CentredOnPane(const wxDialog* dialog) {
  const wxWindow* owner = dialog->GetParent();
  if (!owner || owner->IsTopLevel()) return false;
  const wxPoint centred = CentredOver(dialog->GetSize(), owner);
  const wxPoint at = dialog->GetPosition();
  return std::abs(at.x - centred.x) <= 2 && std::abs(at.y - centred.y) <= 2;
}

}  // namespace

void CentreOverOwner(wxTopLevelWindow* window, wxWindow* owner) {
  wxWindow* over = ShownTopLevel(owner, window);
  if (!over && wxTheApp) over = ShownTopLevel(wxTheApp->GetTopWindow(), window);
  if (!over) {
    window->CentreOnScreen();
    return;
  }
  window->Move(CentredOver(window->GetSize(), over));
}

CDialogCentring& CDialogCentring::Instance() {
  static CDialogCentring hook;
  return hook;
}

CDialogCentring::CDialogCentring() { Register(); }

int CDialogCentring::Enter(wxDialog* dialog) {
  // The toolkit's own message box is placed by the toolkit over its parent.
  if (dynamic_cast<wxMessageDialog*>(dialog)) return wxID_NONE;
  // The generic message box makes its window only after this hook (and
  // centres it itself): there is nothing to place yet.
  if (!dialog->GetHandle()) return wxID_NONE;
  // A dialog that placed itself (centred on a window, or where its rules
  // put it) keeps its place; one nobody placed stands at the corner, and one
  // centred on a pane half off its window or at the screen's edge.
  // Nobody placed it: the toolkit reports its default place, (-1, -1).
  const wxPoint at = dialog->GetPosition();
  if ((at.x <= 0 && at.y <= 0) || CentredOnPane(dialog)) CentreOverOwner(dialog, dialog->GetParent());
  return wxID_NONE;
}
