#pragma once
// CEditorFindDialog: the record editor's find-and-replace box, a window that
// stays open beside the page. Finding is the browser's own search of the
// page; replacing changes the editable fields through the page's script
// (ReplaceSelection, ReplaceAllText of "folivex.js").

#include <wx/dialog.h>

class CHtmlEditorControl;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CEditorFindDialog : public wxDialog {
 public:
  explicit CEditorFindDialog(CHtmlEditorControl* control);

  void FocusFindText();
  // True when a match was found (and selected).
  bool FindNext();
  // Replaces the selected match and finds the next one.
  void ReplaceCurrent();
  // The number of replacements.
  int ReplaceAll();

 private:
  int SearchFlags() const;

  CHtmlEditorControl* control_;
  wxTextCtrl* findText_ = nullptr;
  wxTextCtrl* replaceText_ = nullptr;
  wxCheckBox* matchCase_ = nullptr;
  wxStaticText* status_ = nullptr;
};
