/*
 * A text control that filters typing: the constructor binds character events to OnChar, which lets
 * a key reach the native control by skipping the event and swallows it by returning without a
 * skip.
 */
#include "Folivex/tools/search/YearEdit.h"

#include "Folivex/tools/search/YearEditRule.h"

CYearEdit::CYearEdit(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, size) {
  Bind(wxEVT_CHAR, &CYearEdit::OnChar, this);
}

void CYearEdit::OnChar(wxKeyEvent& event) {
  const int key = event.GetUnicodeKey() != WXK_NONE ? static_cast<int>(event.GetUnicodeKey()) : event.GetKeyCode();
  // Moving the caret and selecting are not typing.
  if (event.GetUnicodeKey() == WXK_NONE && key != WXK_BACK) {
    event.Skip();
    return;
  }
  if (YearEditAcceptsChar(GetValue().utf8_string(), key)) event.Skip();
}
