#pragma once
// CCustomizeToolBar: a toolbar whose first controls get fixed sizes and the
// rest show caption and icon. The rule runs whenever the bar's tools have
// been laid out again (Realize).

#include <wx/toolbar.h>

class CCustomizeToolBar : public wxToolBar {
 public:
  CCustomizeToolBar(wxWindow* parent, wxWindowID id);

  bool Realize() override;
  // Control 0 is 48 x 16, control 1 32 x 16; tools 2 to 4 show icon and caption.
  void AdjustControls();
};
