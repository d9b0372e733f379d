#pragma once
// CEditMultiline: the result list's detail box. A wheel turn that cannot
// scroll the box any further (upwards on its first line, downwards when all
// its lines fit) goes on to the parent, so the page holding the result list
// scrolls instead of the wheel being lost.

#include <wx/textctrl.h>

namespace Perioscan {

class CEditMultiline : public wxTextCtrl {
public:
    CEditMultiline(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Whether a wheel turn (positive: upwards) can still scroll the box.
    bool CanScroll(int rotation) const;

private:
    void OnMouseWheel(wxMouseEvent& event);
};

} // namespace Perioscan
