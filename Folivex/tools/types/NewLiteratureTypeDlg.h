#pragma once
// CNewLiteratureTypeDlg: asks for the name of a new or renamed literature
// type ("请输入文献类型名称："). OK keeps the dialog open while the check
// refuses the name, with the refusal shown and the text selected.

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>

class wxTextCtrl;

class CNewLiteratureTypeDlg : public wxDialog {
 public:
  static constexpr int kNameId = 1009;
  // A refusal text for a name, nullopt when it is accepted.
  using Check = std::function<std::optional<std::string>(const std::string&)>;

  CNewLiteratureTypeDlg(wxWindow* parent, const std::string& title, const std::string& text, Check check);

  // The accepted name, blanks at both ends trimmed.
  const std::string& GetTypeName() const { return name_; }

  void OnOK();

 private:
  Check check_;
  wxTextCtrl* edit_;
  std::string name_;
};
