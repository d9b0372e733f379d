#include "Folivex/shell/setup/ColorLabel.h"

#include <wx/colordlg.h>
#include <wx/dcclient.h>

CColorLabel::CColorLabel(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE) {
  SetCursor(wxCursor(wxCURSOR_HAND));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CColorLabel::OnPaint, this);
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { ChooseColour(); });
}

void CColorLabel::SetColor(std::uint32_t colour) {
  colour_ = colour;
  Refresh();
}

void CColorLabel::ChooseColour() {
  wxColourData data;
  data.SetColour(*wxBLACK);
  wxColourDialog dialog(this, &data);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxColour chosen = dialog.GetColourData().GetColour();
  SetColor(chosen.Red() | chosen.Green() << 8 | chosen.Blue() << 16);
  if (changed_) changed_();
}

void CColorLabel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBrush(wxBrush(wxColour(colour_ & 0xFF, colour_ >> 8 & 0xFF, colour_ >> 16 & 0xFF)));
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
}
