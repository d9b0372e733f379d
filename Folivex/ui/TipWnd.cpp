#include "Folivex/ui/TipWnd.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

namespace {

const wxColour kBackground(255, 255, 225);

}  // namespace

CTipWnd::CTipWnd() {
  restTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnRest(); });
  showTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Hide(); });
}

CTipWnd::~CTipWnd() {
  restTimer_.Stop();
  showTimer_.Stop();
}

bool CTipWnd::Create(wxWindow* owner) {
  owner_ = owner;
  if (!wxPopupWindow::Create(owner, wxBORDER_NONE)) return false;
  SetSize(0, 0);
  Hide();
  Bind(wxEVT_PAINT, &CTipWnd::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Hide(); });
  return true;
}

void CTipWnd::RelayEvent(const wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_MOTION) {
    const wxPoint cursor = wxGetMousePosition();
    if (cursor == last_) return;
    last_ = cursor;
    restTimer_.StartOnce(kRestTime);
  } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
    Hide();
  }
}

void CTipWnd::OnRest() {
  restTimer_.Stop();
  if (wxGetMousePosition() != last_ || text_.empty() || !owner_) return;
  const wxSize text = owner_->GetTextExtent(wxString::FromUTF8(text_));
  SetSize(wxRect(last_ + wxPoint(kOffsetX, kOffsetY), wxSize(text.x + 8, text.y + 4)));
  Show();
  Raise();
  showTimer_.StartOnce(kShowTime);
  Refresh();
}

void CTipWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (owner_) dc.SetFont(owner_->GetFont());
  dc.SetBrush(wxBrush(kBackground));
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
  dc.SetTextBackground(kBackground);
  dc.DrawText(wxString::FromUTF8(text_), 6, 1);
}
