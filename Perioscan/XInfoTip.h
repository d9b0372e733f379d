#pragma once
// CXInfoTip: a balloon tip of the search form: the text in the tooltip
// colours inside a rounded frame with a pointer at its bottom that points
// at the spot the tip is about. It hides itself after its delay.

#include <wx/bitmap.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

namespace Perioscan {

class CXInfoTip : public wxPopupWindow {
public:
    static constexpr int kHideTimerId = 10;
    static constexpr int kDefaultDelayMs = 5000;

    explicit CXInfoTip(wxWindow* parent);

    void SetDelay(int milliseconds) { delay_ = milliseconds; }
    int Delay() const { return delay_; }
    void SetIcon(const wxBitmap& icon) { icon_ = icon; }
    // Shows `text` with the pointer's tip at `spot` (screen coordinates).
    void ShowTip(const wxString& text, const wxPoint& spot);
    void HideTip();

private:
    void OnPaint(wxPaintEvent& event);
    wxRect TextRect() const;

    wxString text_;
    wxBitmap icon_;
    int delay_ = kDefaultDelayMs;
    bool pointerOnRight_ = false;
    wxTimer hideTimer_;
};

} // namespace Perioscan
