#pragma once
// CPolicyNameDlg: asks the name of a new saved search strategy ("输入名称").
// "确定" takes the name with blanks trimmed when it is not empty and not one
// of the existing names.

#include <string>
#include <vector>

#include <wx/dialog.h>

class wxTextCtrl;

class CPolicyNameDlg : public wxDialog {
 public:
  static constexpr int kNameId = 1041;

  CPolicyNameDlg(const std::vector<std::string>& existing, wxWindow* parent);
  // The trimmed name after wxID_OK.
  const std::string& Name() const { return name_; }

 private:
  void OnOK();

  std::vector<std::string> existing_;
  std::string name_;
  wxTextCtrl* edit_ = nullptr;
};
