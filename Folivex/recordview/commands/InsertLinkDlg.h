#pragma once
// CInsertLinkDlg: "插入链接", the display text, web address and remark of one
// web link of the record page, empty for a new link or filled from the link
// being edited. OK keeps the dialog open while the text or the address is
// missing (EditorMenuRules::CheckInsertLink).

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

class CInsertLinkDlg : public wxDialog {
 public:
  static constexpr int kDialogId = 201;

  explicit CInsertLinkDlg(wxWindow* parent);

  // Filled before ShowModal for an edit; read after wxID_OK.
  std::string displayText;
  std::string address;
  std::string remark;

  int ShowModal() override;

 private:
  void OnOK();

  wxTextCtrl* displayEdit_;
  wxTextCtrl* addressEdit_;
  wxTextCtrl* remarkEdit_;
};
