#include "Folivex/ui/controls/GradientProgressCtrl.h"
#include "Folivex/ui/controls/WxColour.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CGradientProgressCtrl::CGradientProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), back_(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CGradientProgressCtrl::OnPaint, this);
}

void CGradientProgressCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  pos_ = lower;
  Refresh();
}

void CGradientProgressCtrl::SetPos(int pos) {
  pos_ = pos;
  Refresh();
}

void CGradientProgressCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(back_));
  dc.Clear();
  const ControlRules::ProgressPaint paint = ControlRules::ProgressBands(size.x, lower_, upper_, pos_, start_, end_);
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const ControlRules::Band& band : paint.bands) {
    dc.SetBrush(wxBrush(ToWx(band.colour)));
    dc.DrawRectangle(band.from, 0, band.to - band.from + 1, size.y + 1);
  }
  if (!paint.bands.empty()) {
    // The rest of the last band shows the background.
    dc.SetBrush(wxBrush(back_));
    dc.DrawRectangle(paint.bands.back().to, 0, size.x, size.y + 1);
  }
  if (showPercent_ && paint.showsText) {
    dc.SetTextForeground(ToWx(text_));
    dc.DrawLabel(wxString::FromUTF8(ControlRules::ProgressPercentText(lower_, upper_, pos_)), wxRect(size),
                 wxALIGN_CENTRE);
  }
}
