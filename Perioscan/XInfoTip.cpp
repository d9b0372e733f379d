/*
 * Measures, places and paints a balloon whose pointer ends at a given spot. ShowTip measures the
 * text, sizes the window, picks the pointer's side and starts the timer; OnPaint later draws from
 * the stored text, icon and side. Both use TextRect, so the text is drawn where it was measured.
 */
#include "Perioscan/XInfoTip.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/settings.h>

namespace Perioscan {

namespace {

// The frame lies 12 × 10 pixels around the text, with corners of the same
// size; the pointer below it is 25 pixels high and leaves the frame between
// 12 and 37 pixels from its side.
constexpr int kMarginX = 12;
constexpr int kMarginY = 10;
constexpr int kPointerHeight = 25;
constexpr int kPointerNear = 12;
constexpr int kPointerFar = 37;
constexpr int kIconLeft = 12;
constexpr int kIconTop = 10;

} // namespace

CXInfoTip::CXInfoTip(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE), hideTimer_(this, kHideTimerId)
{
    // wxAutoBufferedPaintDC requires this style; the paint handler then fills the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CXInfoTip::OnPaint, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HideTip(); }, kHideTimerId);
}

wxRect CXInfoTip::TextRect() const
{
    wxClientDC dc(const_cast<CXInfoTip*>(this));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxSize text = dc.GetMultiLineTextExtent(text_);
    int left = kMarginX;
    if (icon_.IsOk()) {
        // An icon 16 pixels wide moves the text to 12 + 16 + 6 = 34.
        left = kIconLeft + icon_.GetWidth() + kMarginX / 2;
        // An icon taller than the text sets the height, so the frame still encloses it.
        text.y = std::max(text.y, icon_.GetHeight());
    }
    return wxRect(left, kMarginY, text.x, text.y);
}

void CXInfoTip::ShowTip(const wxString& text, const wxPoint& spot)
{
    text_ = text;
    const wxRect inner = TextRect();
    // GetRight and GetBottom are the last pixels inside, hence the + 1. Text of 100 × 20 without
    // an icon gives a window of 124 × 65.
    const wxSize size(inner.GetRight() + 1 + kMarginX, inner.GetBottom() + 1 + kMarginY + kPointerHeight);
    // The pointer goes to the side that keeps the balloon on the screen.
    const wxRect screen = wxDisplay(wxDisplay::GetFromPoint(spot) == wxNOT_FOUND ? 0u
                                        : static_cast<unsigned>(wxDisplay::GetFromPoint(spot))).GetClientArea();
    // With the spot at 1900, a width of 124 and a screen ending at 1919, the balloon would reach
    // 2012, so the pointer goes right and the window starts at 1788. Either way the tip stays at
    // the spot's x.
    pointerOnRight_ = spot.x - kPointerNear + size.x > screen.GetRight();
    const int left = pointerOnRight_ ? spot.x - size.x + kPointerNear : spot.x - kPointerNear;
    SetSize(left, spot.y - size.y, size.x, size.y);
    Show();
    Refresh();
    // Starting a running timer restarts it, so a tip shown again gets its full delay.
    hideTimer_.StartOnce(delay_);
}

void CXInfoTip::HideTip()
{
    hideTimer_.Stop();
    Hide();
}

void CXInfoTip::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
    dc.Clear();
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    const wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
    dc.SetBrush(wxBrush(back));
    dc.SetPen(wxPen(fore));
    const int bodyHeight = size.y - kPointerHeight;
    dc.DrawRoundedRectangle(0, 0, size.x, bodyHeight, kMarginX);
    wxPoint pointer[3];
    // The pointer starts on the body's last pixel row, so that no gap opens between them.
    if (pointerOnRight_)
        pointer[0] = {size.x - kPointerFar, bodyHeight - 1}, pointer[1] = {size.x - kPointerNear, size.y - 1},
        pointer[2] = {size.x - kPointerNear, bodyHeight - 1};
    else
        pointer[0] = {kPointerNear, bodyHeight - 1}, pointer[1] = {kPointerNear, size.y - 1},
        pointer[2] = {kPointerFar, bodyHeight - 1};
    dc.DrawPolygon(3, pointer);
    if (icon_.IsOk())
        dc.DrawBitmap(icon_, kIconLeft, kIconTop, true);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(fore);
    const wxRect inner = TextRect();
    dc.DrawText(text_, inner.GetTopLeft());
}

} // namespace Perioscan
