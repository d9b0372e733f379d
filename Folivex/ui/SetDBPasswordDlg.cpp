#include "Folivex/ui/SetDBPasswordDlg.h"

#include "Folivex/ui/DatabasePassword_p.h"
#include "SRC/CatchSite.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace DatabasePassword;

CSetDBPasswordDlg::CSetDBPasswordDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("设置数据库密码"))
{
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    password_ = AddField(this, grid, kPasswordId, "密码：", true);
    confirm_ = AddField(this, grid, kConfirmId, "确认密码：", false);
    MoveFocusOnEnter(password_, confirm_);
    FinishLayout(this, grid);
    CentreOnScreen();
    password_->SetFocus();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CSetDBPasswordDlg::OnOK()
{
    const std::string password = password_->GetValue().utf8_string();
    if (password.empty()) {
        Refuse("请输入要设置的密码。");
        return;
    }
    if (confirm_->GetValue().utf8_string() != password) {
        Refuse("新密码与确认密码不一致，请重新输入。");
        return;
    }
    if (CatchAtSite(CATCH_SITE(this), [&] { StoreCurrentPassword(password); return true; }, false))
        EndModal(wxID_OK);
}

void CSetDBPasswordDlg::Refuse(const char* text)
{
    DatabasePassword::Refuse(this, text, password_);
}
