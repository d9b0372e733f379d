#include "Folivex/ui/CheckDBPasswordDlg.h"

#include "Folivex/ui/MessageBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CCheckDBPasswordDlg::CCheckDBPasswordDlg(TryPassword tryPassword, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("密码")), tryPassword_(std::move(tryPassword))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("请输入数据库密码：")), 0, wxLEFT | wxRIGHT | wxTOP, 12);
    password_ = new wxTextCtrl(this, kPasswordId, wxString(), wxDefaultPosition, wxSize(260, -1), wxTE_PASSWORD);
    sizer->Add(password_, 0, wxEXPAND | wxALL, 12);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    CentreOnScreen();
    password_->SetFocus();
    Bind(wxEVT_BUTTON, &CCheckDBPasswordDlg::OnOK, this, wxID_OK);
}

void CCheckDBPasswordDlg::OnOK(wxCommandEvent&)
{
    switch (tryPassword_(password_->GetValue().utf8_string())) {
    case PasswordTry::kRight:
        EndModal(wxID_OK);
        return;
    case PasswordTry::kFailed:
        EndModal(wxID_CANCEL);
        return;
    case PasswordTry::kWrong:
        break;
    }
    if (++wrongTries_ >= kMaxWrongTries) {
        ShowMessageBox("", "密码不正确，打开数据库失败！", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
        EndModal(wxID_CANCEL);
        return;
    }
    ShowMessageBox("", "密码不正确，请重新输入。", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    // Selecting the whole text also brings the caret into view; moving the
    // caret itself would drop the selection.
    password_->SetFocus();
    password_->SelectAll();
}
