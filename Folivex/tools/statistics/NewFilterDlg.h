#pragma once
// CNewFilterDlg: "新建过滤词", asks for one filter word. A word that the
// list holds already, ignoring letter case, is refused and the dialog stays.

#include <string>
#include <vector>

#include <wx/dialog.h>

class wxTextCtrl;

class CNewFilterDlg : public wxDialog {
 public:
  static constexpr wxWindowID kWordId = 1228;

  CNewFilterDlg(wxWindow* parent, std::vector<std::string> listed);

  // The trimmed word after OK.
  const std::string& GetWord() const { return word_; }
  wxTextCtrl* GetEdit() const { return edit_; }
  // The refusal shown for a typed word; empty when it is taken.
  static std::string CheckWord(const std::vector<std::string>& listed, const std::string& word);

  void OnOK();

 private:
  std::vector<std::string> listed_;
  std::string word_;
  wxTextCtrl* edit_ = nullptr;
};
