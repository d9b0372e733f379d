/*
 * Centres a dialog on the top-level window above its parent, then shifts it back inside the client
 * area of that window's display; without a parent it is centred on the screen.
 */
#include "Folivex/feedviews/DialogPlacement.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/toplevel.h>

void CentreOnMainWindow(wxTopLevelWindow* dialog)
{
    wxWindow* main = dialog->GetParent() ? wxGetTopLevelParent(dialog->GetParent()) : nullptr;
    if (!main) {
        dialog->CentreOnScreen();
        return;
    }
    const wxRect frame = main->GetScreenRect();
    const wxSize size = dialog->GetSize();
    wxPoint at(frame.x + (frame.width - size.x) / 2, frame.y + (frame.height - size.y) / 2);
    // Kept on the screen the main window is on.
    const int index = wxDisplay::GetFromWindow(main);
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    // The left edge is applied last, so a dialog wider than the screen keeps its left side
    // visible.
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() - size.y));
    dialog->SetPosition(at);
}
