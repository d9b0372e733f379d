#include "Folivex/shell/tasks/WorkTipBox.h"

#include "Folivex/ui/BitmapHandling.h"
#include "Platform/ProgramFolder.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>

CWorkTipBox::CWorkTipBox(const std::string& text, wxWindow* owner)
    : wxDialog(owner ? owner : wxTheApp->GetTopWindow(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxBORDER_NONE | wxSTAY_ON_TOP),
      text_(wxString::FromUTF8(text)), timer_(this) {
  const wxImage image = LoadPicture(Platform::GetProgramFolder() / "image" / "BackworkTip" / "worktip.png");
  if (image.IsOk())
    picture_ = wxBitmap(image);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetClientSize(picture_.IsOk() ? picture_.GetSize() : wxSize(260, 44));
  CentreOnScreen();
  Bind(wxEVT_PAINT, &CWorkTipBox::OnPaint, this);
  Bind(wxEVT_TIMER, &CWorkTipBox::OnTimer, this);
  timer_.StartOnce(kShowMs);
}

void CWorkTipBox::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  const wxRect area(GetClientSize());
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (picture_.IsOk())
    dc.DrawBitmap(picture_, 0, 0, true);
  dc.SetFont(wxFont(wxFontInfo(10).FaceName(wxString::FromUTF8("宋体"))));
  dc.SetTextForeground(*wxWHITE);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawLabel(text_, area, wxALIGN_CENTRE);
}

// The box runs modal on its caller's stack: its time only ends its own loop.
// A time that comes after the loop was ended by another hand has nothing to
// do; destroying the box then handed a stack object to the next idle time's
// delete.
void CWorkTipBox::OnTimer(wxTimerEvent&) {
  if (IsModal()) EndModal(wxID_CANCEL);
}
