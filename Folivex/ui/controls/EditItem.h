#pragma once
// CEditItem: the in-place editor of one cell of a report list. When it loses
// the focus it tells the list's parent with an end-of-label-edit event (the
// item, the column and the text; marked cancelled after Escape, when no text
// counts) and goes away.

#include <wx/textctrl.h>

class wxListCtrl;

class CEditItem : public wxTextCtrl {
 public:
  static constexpr int kEditorId = 4660;

  // Made over the cell (moved 6 pixels right), aligned as its column.
  CEditItem(wxListCtrl* list, int item, int subItem, const wxString& initialText);

 private:
  void OnKey(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void Grow();

  wxListCtrl* list_;
  int item_;
  int subItem_;
  bool cancelled_ = false;
  bool ended_ = false;
};
