#pragma once
// CLiWnd: the host of the literature management panel (window 28) in the
// right column of the statistics page's splitter; the same splitter serves
// the literature and full-text tabs with the chart column hidden. The panel
// always fills the host.

#include <wx/panel.h>

class CLiteratureDlg;

class CLiWnd : public wxPanel {
 public:
  static constexpr wxWindowID kPanelId = 204;

  CLiWnd(wxWindow* parent, wxWindowID id = wxID_ANY);

  CLiteratureDlg* GetPanel() const { return panel_; }

 private:
  void OnSize(wxSizeEvent& event);

  CLiteratureDlg* panel_ = nullptr;
};
