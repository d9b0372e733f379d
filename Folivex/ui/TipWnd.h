#pragma once
// CTipWnd: a hover tip. When the mouse rests for a second over its owner,
// the text shows beside the pointer (10 pixels right, 5 down) in the owner's
// font on light yellow, for three seconds; a button press over the owner or
// a click on the tip hides it. The owner passes its mouse events on:
//
//   tip_.Create(this);
//   tip_.SetText("...");
//   Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { tip_.RelayEvent(e); e.Skip(); });

#include <string>

#include <wx/popupwin.h>
#include <wx/timer.h>

class CTipWnd : public wxPopupWindow {
 public:
  static constexpr int kRestTime = 1000;
  static constexpr int kShowTime = 3000;
  static constexpr int kOffsetX = 10;
  static constexpr int kOffsetY = 5;

  CTipWnd();
  ~CTipWnd() override;

  // The hidden tip window, owned by `owner`.
  bool Create(wxWindow* owner);
  void SetText(const std::string& text) { text_ = text; }
  const std::string& GetText() const { return text_; }
  void RelayEvent(const wxMouseEvent& event);

 private:
  void OnRest();
  void OnPaint(wxPaintEvent& event);

  std::string text_;
  wxPoint last_{-1, -1};
  wxWindow* owner_ = nullptr;
  wxTimer restTimer_;
  wxTimer showTimer_;
};
