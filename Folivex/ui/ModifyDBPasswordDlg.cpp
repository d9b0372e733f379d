#include "Folivex/ui/ModifyDBPasswordDlg.h"

#include "Folivex/ui/DatabasePassword_p.h"
#include "SRC/CatchSite.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace DatabasePassword;

CModifyDBPasswordDlg::CModifyDBPasswordDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("更改数据库密码"))
{
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    old_ = AddField(this, grid, kOldPasswordId, "旧密码：", true);
    new_ = AddField(this, grid, kNewPasswordId, "新密码：", true);
    confirm_ = AddField(this, grid, kConfirmId, "确认密码：", false);
    MoveFocusOnEnter(old_, new_);
    MoveFocusOnEnter(new_, confirm_);
    FinishLayout(this, grid);
    CentreOnScreen();
    old_->SetFocus();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CModifyDBPasswordDlg::OnOK()
{
    CatchAtSite(CATCH_SITE(this), [&] {
        // The engine keeps only a hash of the password: it checks the old
        // one itself.
        if (!IsCurrentPassword(old_->GetValue().utf8_string())) {
            Refuse("旧密码不正确，请重新输入。", old_);
            return;
        }
        const std::string password = new_->GetValue().utf8_string();
        if (confirm_->GetValue().utf8_string() != password) {
            Refuse("新密码与确认密码不一致，请重新输入。", new_);
            return;
        }
        StoreCurrentPassword(password);
        EndModal(wxID_OK);
    });
}

void CModifyDBPasswordDlg::Refuse(const char* text, wxTextCtrl* field)
{
    DatabasePassword::Refuse(this, text, field);
}
