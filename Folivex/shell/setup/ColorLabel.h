#pragma once
// CColorLabel: a colour swatch with a black frame and the hand cursor; a
// click opens the colour dialog and takes the chosen colour.

#include <cstdint>
#include <functional>

#include <wx/control.h>

class CColorLabel : public wxControl {
 public:
  CColorLabel(wxWindow* parent, wxWindowID id, const wxSize& size);

  std::uint32_t GetColor() const { return colour_; }  // 0x00BBGGRR
  void SetColor(std::uint32_t colour);
  // Called after the user chose a colour.
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  void ChooseColour();

 private:
  void OnPaint(wxPaintEvent& event);

  std::uint32_t colour_ = 0;
  std::function<void()> changed_;
};
