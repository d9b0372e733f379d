#include "Folivex/ui/controls/NumEdit.h"

#include <wx/clipbrd.h>

#include "Folivex/ui/controls/ControlRules.h"

CNumEdit::CNumEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {
  Bind(wxEVT_CHAR, &CNumEdit::OnChar, this);
  Bind(wxEVT_TEXT_PASTE, &CNumEdit::OnPaste, this);
}

void CNumEdit::OnChar(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.ControlDown() || key == WXK_BACK || key == WXK_DELETE || key == WXK_LEFT || key == WXK_RIGHT ||
      key == WXK_HOME || key == WXK_END || key == WXK_TAB || (key >= '0' && key <= '9'))
    event.Skip();
}

void CNumEdit::OnPaste(wxClipboardTextEvent&) {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) text = data.GetText();
    wxTheClipboard->Close();
  }
  WriteText(wxString::FromUTF8(ControlRules::DigitsOnly(text.utf8_string())));
}
