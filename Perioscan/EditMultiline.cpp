/*
 * Lets the box keep a wheel turn only while it has text left to scroll to, and hands other turns
 * to its parent. OnMouseWheel, bound in the constructor, asks CanScroll on each turn.
 */
#include "Perioscan/EditMultiline.h"

namespace Perioscan {

CEditMultiline::CEditMultiline(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxBORDER_SIMPLE)
{
    Bind(wxEVT_MOUSEWHEEL, &CEditMultiline::OnMouseWheel, this);
}

bool CEditMultiline::CanScroll(int rotation) const
{
    long column = 0;
    long line = 0;
    // The character at the top left corner tells the first line shown.
    const wxTextCtrlHitTestResult hit = HitTest(wxPoint(2, 2), &column, &line);
    const long firstShown = hit == wxTE_HT_UNKNOWN ? 0 : line;
    if (rotation > 0)
        return firstShown > 0;
    const int lineHeight = GetCharHeight();
    const int lines = GetNumberOfLines();
    return lineHeight > 0 && (lines - firstShown) * lineHeight > GetClientSize().y;
}

void CEditMultiline::OnMouseWheel(wxMouseEvent& event)
{
    if (CanScroll(event.GetWheelRotation())) {
        event.Skip();
        return;
    }
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxMouseEvent forwarded(event);
    forwarded.SetEventObject(parent);
    // The position is relative to the box, so it becomes the parent's by way of the screen.
    forwarded.SetPosition(parent->ScreenToClient(ClientToScreen(event.GetPosition())));
    parent->GetEventHandler()->ProcessEvent(forwarded);
}

} // namespace Perioscan
