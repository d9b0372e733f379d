/*
 * Builds a modal name box that ends with wxID_OK only after the entry passes
 * CSearchPolicies::CheckName. OnOK trims the text, then either shows the check's message and
 * returns to the box, or stores the name before ending the dialog. The existing names are copied
 * at construction, so later changes to the caller's list are not seen.
 */
#include "Folivex/tools/search/PolicyNameDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/tools/search/SearchPolicies.h"
#include "Folivex/ui/MessageBox.h"

CPolicyNameDlg::CPolicyNameDlg(const std::vector<std::string>& existing, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("输入名称")), existing_(existing) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("请为新增的本地检索策略添加名称：")), 0,
             wxALL, FromDIP(10));
  edit_ = new wxTextCtrl(this, kNameId, wxString(), wxDefaultPosition, FromDIP(wxSize(260, -1)));
  sizer->Add(edit_, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  buttons->Realize();
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, FromDIP(10));
  SetSizerAndFit(sizer);
  CentreOnParent();
  ok->SetDefault();
  // The handler does not call Skip, so wxDialog's own OK handling cannot close the box past the
  // check.
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
  edit_->SetFocus();
}

void CPolicyNameDlg::OnOK() {
  const std::string name = TrimBlanks(edit_->GetValue().utf8_string());
  // The empty stored name marks a new strategy, so each existing name counts as taken.
  const std::string message = CSearchPolicies::CheckName(name, "", existing_);
  if (!message.empty()) {
    ShowMessageBox("", message, "", this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    edit_->SetFocus();
    return;
  }
  name_ = name;
  EndModal(wxID_OK);
}
