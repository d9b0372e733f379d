#pragma once
// CAddClassLabelDlg: "批量增加", several new label names at once, one a line.
// OK accepts them only when none is blank-only input, repeats another line
// or names a label that exists, in the database or in the class-label
// dialog's list; otherwise the dialog stays open with the text kept.

#include <wx/dialog.h>

#include <string>
#include <vector>

class CClassLabelEditor;
class wxTextCtrl;

class CAddClassLabelDlg : public wxDialog {
 public:
  static constexpr int kNamesId = 1061;

  CAddClassLabelDlg(wxWindow* parent, const CClassLabelEditor& labels);

  // The accepted names in input order, after OK.
  const std::vector<std::string>& GetNames() const { return names_; }
  wxTextCtrl* NamesField() const { return text_; }

  void OnOK();

 private:
  const CClassLabelEditor& labels_;
  std::vector<std::string> names_;
  wxTextCtrl* text_;
};
