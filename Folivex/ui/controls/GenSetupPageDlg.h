#pragma once
// CGenSetupPageDlg: a page with the light background of the analysis pages;
// its static texts are drawn on that background.

#include <wx/panel.h>

class CGenSetupPageDlg : public wxPanel {
 public:
  static constexpr unsigned char kBackground[3] = {252, 252, 254};
  explicit CGenSetupPageDlg(wxWindow* parent, wxWindowID id = wxID_ANY);
};
