#pragma once
// CGradientProgressCtrl: a progress bar painted as a colour gradient from
// red to blue, of which the done part shows, with the percentage on top.

#include <wx/control.h>

#include "Folivex/ui/controls/ControlRules.h"

class CGradientProgressCtrl : public wxControl {
 public:
  CGradientProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize);

  void SetRange(int lower, int upper);
  void SetPos(int pos);
  int GetPos() const { return pos_; }

 private:
  void OnPaint(wxPaintEvent& event);

  int lower_ = 0, upper_ = 100, pos_ = 0;
  ControlRules::Colour start_ = ControlRules::Rgb(255, 0, 0);
  ControlRules::Colour end_ = ControlRules::Rgb(0, 0, 255);
  ControlRules::Colour text_ = ControlRules::Rgb(255, 255, 255);
  wxColour back_;
  bool showPercent_ = true;
};
