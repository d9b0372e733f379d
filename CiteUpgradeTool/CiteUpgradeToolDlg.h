#pragma once
// CCiteUpgradeToolDlg: dialog 102, "Folivex-Word引文格式数据升级". The user
// picks a document and a name for the converted copy; "确定(&O)" converts
// (CCiteUpgrade) and shows the report in the status text.

#include <string>

#include <wx/dialog.h>

class wxStaticText;
class wxTextCtrl;

class CCiteUpgradeToolDlg : public wxDialog {
 public:
  static constexpr int kDialogId = 102;
  static constexpr int kSourceEdit = 1000;
  static constexpr int kSourceBrowse = 1001;
  static constexpr int kTargetEdit = 1002;
  static constexpr int kTargetBrowse = 1003;
  static constexpr int kStatusText = 1004;
  static constexpr int kOkButton = 1;
  static constexpr int kCloseButton = 2;

  explicit CCiteUpgradeToolDlg(wxWindow* parent);
  ~CCiteUpgradeToolDlg() override;

 private:
  void OnInitDialog();
  void OnBrowseSource(wxCommandEvent& event);
  void OnBrowseTarget(wxCommandEvent& event);
  void OnBnClickedOk(wxCommandEvent& event);
  // The tool's message box: `style` takes the toolkit's icon and button
  // flags; returns the pressed button's id.
  int ShowMessage(const std::string& text, const std::string& caption, long style);

  wxTextCtrl* source_ = nullptr;
  wxTextCtrl* target_ = nullptr;
  wxStaticText* status_ = nullptr;
};
