#pragma once
// CLabel: a static text with its own colours, font, border, gradient,
// flashing, rotation and link behaviour. Every setter returns the label, so
// calls chain:
//
//   label->SetBkColor(Rgb(255, 255, 255)).SetTextColor(Rgb(0, 0, 128)).SetFontBold(true);
//
// With the notify flag a click only tells the parent (a FOLIVEX_EVT_LABEL_NOTIFY
// event whose int is kLabelNotifyCode); otherwise a link label opens its link.

#include <wx/control.h>
#include <wx/timer.h>

#include "Folivex/ui/controls/ControlRules.h"

inline constexpr int kLabelNotifyCode = 0x8200;
wxDECLARE_EVENT(FOLIVEX_EVT_LABEL_NOTIFY, wxCommandEvent);

class CLabel : public wxControl {
 public:
  using Colour = ControlRules::Colour;
  enum LinkType { kLinkNone = 0, kHyperLink = 1, kMailLink = 2 };
  enum FlashType { kFlashNone = 0, kFlashText = 1, kFlashBackground = 2 };

  CLabel(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize, long style = wxALIGN_LEFT);
  ~CLabel() override;

  using wxControl::SetFont;
  virtual CLabel& SetBkColor(Colour colour, Colour gradientEnd = 0, bool gradient = false);
  virtual CLabel& SetTextColor(Colour colour);
  virtual CLabel& SetText(const wxString& text);
  virtual CLabel& SetFontBold(bool bold);
  virtual CLabel& SetFontName(const wxString& face, int charset = 0);
  virtual CLabel& SetFontUnderline(bool underline);
  virtual CLabel& SetFontItalic(bool italic);
  virtual CLabel& SetFontSize(int points);
  virtual CLabel& SetSunken(bool sunken);
  virtual CLabel& SetBorder(bool border);
  virtual CLabel& SetTransparent(bool transparent);
  virtual CLabel& FlashText(bool on);
  virtual CLabel& FlashBackground(bool on);
  virtual CLabel& SetLink(bool link, bool notify);
  virtual CLabel& SetLinkCursor(const wxCursor& cursor);
  virtual CLabel& SetText3D(bool on, bool raised = true);
  virtual CLabel& SetRotationAngle(int degrees, bool rotate);
  virtual CLabel& SetText3DHiliteColor(Colour colour);
  virtual CLabel& SetFont(const wxFontInfo& font);
  virtual CLabel& SetMailLink(bool link, bool notify);
  virtual CLabel& SetLinkURL(const wxString& url);

  bool FlashPhase() const { return flashPhase_; }
  int FlashMode() const { return flashMode_; }

 private:
  void Redraw();
  void ChangeFont(const std::function<void(wxFont&)>& change);
  void StopFlash();
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);

  Colour textColour_;
  Colour hiliteColour_ = ControlRules::Rgb(255, 255, 255);
  bool hasBackground_ = false;
  Colour background_ = 0;
  bool gradient_ = false;
  Colour gradientEnd_ = 0;
  bool transparent_ = false;
  int flashMode_ = kFlashNone;
  bool flashPhase_ = false;
  wxTimer flashTimer_;
  int linkType_ = kLinkNone;
  bool notify_ = false;
  wxString linkUrl_;
  bool text3D_ = false;
  bool raised_ = true;
  bool rotate_ = false;
  int angle_ = 0;
};
