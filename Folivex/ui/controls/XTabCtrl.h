#pragma once
// CXTabCtrl: a tab control that owns one page window per tab and refuses
// switching to a tab that is disabled.

#include <vector>

#include <wx/notebook.h>

class CXTabCtrl : public wxNotebook {
 public:
  CXTabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);

  // The page becomes a tab at the end; the first one is shown.
  void AddTab(wxWindow* page, const wxString& caption, int image);
  void EnableTab(int index, bool enable);
  bool IsTabEnabled(int index) const;

 private:
  void OnChanging(wxBookCtrlEvent& event);
  std::vector<bool> enabled_;
};
