#include "Folivex/services/account/ServiceAccountDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/ui/DialogCentring.h"
#include "Folivex/ui/MessageBox.h"

CServiceAccountDlg::CServiceAccountDlg(wxWindow* parent, const ServiceAccountValue& proposal, bool refused)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("服务账户")) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  if (refused)
    top->Add(new wxStaticText(this, kRefusedTextId, wxString::FromUTF8("服务器拒绝了这个账户，请重新输入。")), 0,
             wxALL, 8);
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("用户名：")), 0, wxALIGN_CENTER_VERTICAL);
  userId_ = new wxTextCtrl(this, kUserIdId, wxString::FromUTF8(proposal.userId), wxDefaultPosition, wxSize(200, -1));
  grid->Add(userId_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("密码：")), 0, wxALIGN_CENTER_VERTICAL);
  password_ = new wxTextCtrl(this, kPasswordId, wxString::FromUTF8(proposal.password), wxDefaultPosition,
                             wxSize(200, -1), wxTE_PASSWORD);
  grid->Add(password_, 1, wxEXPAND);
  top->Add(grid, 0, wxALL | wxEXPAND, 8);
  remember_ = new wxCheckBox(this, kRememberId, wxString::FromUTF8("记住密码"));
  remember_->SetValue(CServiceAccount::Get().IsRemembered());
  top->Add(remember_, 0, wxLEFT | wxRIGHT, 8);
  auto* buttons = new wxStdDialogButtonSizer();
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  // Return in either box presses it, as in any login box.
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  buttons->Realize();
  top->Add(buttons, 0, wxALL | wxALIGN_CENTER, 8);
  SetSizerAndFit(top);
  // Over the middle of the owner's window: the owner a command hands in is
  // often a pane, and the dialog stood over the ribbon at the window's corner.
  CentreOverOwner(this, parent);
  Bind(wxEVT_BUTTON, &CServiceAccountDlg::OnOK, this, wxID_OK);
  (proposal.userId.empty() ? userId_ : password_)->SetFocus();
}

void CServiceAccountDlg::OnOK(wxCommandEvent&) {
  const ServiceAccountValue value{userId_->GetValue().utf8_string(), password_->GetValue().utf8_string()};
  if (value.userId.empty() || value.password.empty()) {
    ShowMessageBox("", "请输入服务账户的用户名和密码。", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    (value.userId.empty() ? userId_ : password_)->SetFocus();
    return;
  }
  std::string failure;
  if (!CServiceAccount::Get().Store(value, remember_->GetValue(), &failure))
    ShowMessageBox("", "无法保存服务账户：" + failure + "\n本次运行仍使用这个账户。", "", this, kCaptionError,
                   MB_OK | MB_ICONERROR);
  account_ = value;
  EndModal(wxID_OK);
}

std::optional<ServiceAccountValue> CServiceAccountDlg::Ask(wxWindow* parent, const ServiceAccountValue& proposal,
                                                           bool refused) {
  CServiceAccountDlg dialog(parent, proposal, refused);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.GetAccount();
}

void RegisterServiceAccountDlg() { CServiceAccount::SetPrompt(&CServiceAccountDlg::Ask); }
