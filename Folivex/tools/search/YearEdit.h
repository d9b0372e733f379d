#pragma once
// CYearEdit: the year box of the local search; it takes only what
// YearEditAcceptsChar lets through.

#include <wx/textctrl.h>

class CYearEdit : public wxTextCtrl {
 public:
  CYearEdit(wxWindow* parent, wxWindowID id, const wxSize& size = wxDefaultSize);

 private:
  void OnChar(wxKeyEvent& event);
};
