#include "Folivex/ui/controls/Label.h"
#include "Folivex/ui/controls/WxColour.h"

#include "SRC/WebPageOpen.h"
#include "SRC/WxStringUtf8.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/utils.h>

wxDEFINE_EVENT(FOLIVEX_EVT_LABEL_NOTIFY, wxCommandEvent);

namespace {

ControlRules::Colour FromWx(const wxColour& c) { return ControlRules::Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace

CLabel::CLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
               long style)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE),
      textColour_(FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT))),
      flashTimer_(this, 1) {
  SetLabel(text);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(parent->GetFont());
  Bind(wxEVT_PAINT, &CLabel::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CLabel::OnLeftDown, this);
  Bind(wxEVT_TIMER, &CLabel::OnTimer, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    Redraw();
    event.Skip();
  });
}

CLabel::~CLabel() { flashTimer_.Stop(); }

void CLabel::Redraw() {
  Refresh();
  // A transparent label shows its parent: the part under it is drawn again.
  if (GetParent()) GetParent()->RefreshRect(GetRect());
}

void CLabel::ChangeFont(const std::function<void(wxFont&)>& change) {
  wxFont font = GetFont();
  change(font);
  wxControl::SetFont(font);
  Redraw();
}

CLabel& CLabel::SetBkColor(Colour colour, Colour gradientEnd, bool gradient) {
  gradient_ = gradient;
  background_ = colour;
  gradientEnd_ = gradientEnd;
  hasBackground_ = !gradient;
  Redraw();
  return *this;
}

CLabel& CLabel::SetTextColor(Colour colour) {
  textColour_ = colour;
  Redraw();
  return *this;
}

CLabel& CLabel::SetText(const wxString& text) {
  if (GetHandle()) {
    SetLabel(text);
    Redraw();
  }
  return *this;
}

CLabel& CLabel::SetFontBold(bool bold) {
  ChangeFont([&](wxFont& f) { f.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL); });
  return *this;
}

CLabel& CLabel::SetFontName(const wxString& face, int) {
  ChangeFont([&](wxFont& f) { f.SetFaceName(face); });
  return *this;
}

CLabel& CLabel::SetFontUnderline(bool underline) {
  ChangeFont([&](wxFont& f) { f.SetUnderlined(underline); });
  return *this;
}

CLabel& CLabel::SetFontItalic(bool italic) {
  ChangeFont([&](wxFont& f) { f.SetStyle(italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL); });
  return *this;
}

CLabel& CLabel::SetFontSize(int points) {
  ChangeFont([&](wxFont& f) { f.SetPointSize(points); });
  return *this;
}

CLabel& CLabel::SetSunken(bool sunken) {
  SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | (sunken ? wxBORDER_SUNKEN : wxBORDER_NONE));
  Redraw();
  return *this;
}

CLabel& CLabel::SetBorder(bool border) {
  SetWindowStyleFlag((GetWindowStyleFlag() & ~wxBORDER_MASK) | (border ? wxBORDER_SIMPLE : wxBORDER_NONE));
  Redraw();
  return *this;
}

CLabel& CLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  if (transparent) SetBackgroundStyle(wxBG_STYLE_TRANSPARENT);
  Redraw();
  return *this;
}

void CLabel::StopFlash() { flashTimer_.Stop(); }

CLabel& CLabel::FlashText(bool on) {
  StopFlash();
  flashPhase_ = false;
  flashMode_ = on ? kFlashText : kFlashNone;
  if (on) flashTimer_.Start(500);
  Redraw();
  return *this;
}

CLabel& CLabel::FlashBackground(bool on) {
  StopFlash();
  flashPhase_ = false;
  flashMode_ = on ? kFlashBackground : kFlashNone;
  if (on) flashTimer_.Start(500);
  Redraw();
  return *this;
}

CLabel& CLabel::SetLink(bool link, bool notify) {
  linkType_ = link ? kHyperLink : kLinkNone;
  notify_ = notify;
  return *this;
}

CLabel& CLabel::SetLinkCursor(const wxCursor& cursor) {
  SetCursor(cursor);
  return *this;
}

CLabel& CLabel::SetText3D(bool on, bool raised) {
  text3D_ = on;
  raised_ = raised;
  Redraw();
  return *this;
}

CLabel& CLabel::SetRotationAngle(int degrees, bool rotate) {
  angle_ = degrees;
  rotate_ = rotate;
  Redraw();
  return *this;
}

CLabel& CLabel::SetText3DHiliteColor(Colour colour) {
  hiliteColour_ = colour;
  Redraw();
  return *this;
}

CLabel& CLabel::SetFont(const wxFontInfo& font) {
  wxControl::SetFont(wxFont(font));
  Redraw();
  return *this;
}

CLabel& CLabel::SetMailLink(bool link, bool notify) {
  linkType_ = link ? kMailLink : kLinkNone;
  notify_ = notify;
  return *this;
}

CLabel& CLabel::SetLinkURL(const wxString& url) {
  linkUrl_ = url;
  return *this;
}

void CLabel::OnTimer(wxTimerEvent&) {
  flashPhase_ = !flashPhase_;
  Redraw();
}

void CLabel::OnLeftDown(wxMouseEvent& event) {
  if (notify_) {
    wxCommandEvent notice(FOLIVEX_EVT_LABEL_NOTIFY, GetId());
    notice.SetInt(kLabelNotifyCode);
    notice.SetEventObject(this);
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(notice);
  } else if (linkType_ == kHyperLink) {
    OpenWebPage(Utf8OfWindowText(linkUrl_.empty() ? GetLabel() : linkUrl_), this);
  } else if (linkType_ == kMailLink) {
    wxLaunchDefaultBrowser("mailto:" + GetLabel());
  }
  event.Skip();
}

void CLabel::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (!transparent_) {
    if (gradient_) {
      for (const ControlRules::Band& band : ControlRules::LabelGradient(size.x, background_, gradientEnd_)) {
        dc.SetBrush(wxBrush(ToWx(band.colour)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(band.from, 0, band.to - band.from, size.y);
      }
    } else {
      dc.SetBackground(wxBrush(hasBackground_ ? ToWx(background_) : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
      dc.Clear();
    }
  }
  dc.SetFont(GetFont());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Flashing text vanishes in its off phase: drawn in the background colour.
  const bool hidden = flashMode_ == kFlashText && !flashPhase_;
  dc.SetTextForeground(hidden ? (hasBackground_ ? ToWx(background_) : *wxBLACK) : ToWx(textColour_));
  if (rotate_) {
    dc.DrawRotatedText(GetLabel(), size.x / 2, size.y / 2, angle_);
    return;
  }
  int alignment = wxALIGN_LEFT;
  if (HasFlag(wxALIGN_CENTRE_HORIZONTAL)) alignment = wxALIGN_CENTRE_HORIZONTAL;
  if (HasFlag(wxALIGN_RIGHT)) alignment = wxALIGN_RIGHT;
  const wxRect rect(size);
  dc.DrawLabel(GetLabel(), rect, alignment | wxALIGN_TOP);
  if (text3D_) {
    dc.SetTextForeground(ToWx(hiliteColour_));
    wxRect moved = rect;
    moved.Offset(raised_ ? 1 : -1, raised_ ? 1 : -1);
    dc.DrawLabel(GetLabel(), moved, alignment | wxALIGN_TOP);
  }
}
