#pragma once
// CNumEdit: an edit box for a whole number. Only digits and backspace are
// typed into it; Ctrl+C, V, X and Z still copy, paste, cut and undo, and a
// paste keeps only the digits of the pasted text.

#include <wx/textctrl.h>

class CNumEdit : public wxTextCtrl {
 public:
  CNumEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

 private:
  void OnChar(wxKeyEvent& event);
  void OnPaste(wxClipboardTextEvent& event);
};
