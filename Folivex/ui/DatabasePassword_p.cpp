#include "Folivex/ui/DatabasePassword_p.h"

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComError.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace DatabasePassword {

namespace {

CComPtr<IUserTable> CurrentDatabase()
{
    CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database)
        ThrowIfFailed(E_POINTER, "没有打开的数据库");
    return database;
}

} // namespace

wxTextCtrl* AddField(wxWindow* dialog, wxFlexGridSizer* grid, int id, const char* label, bool enterMovesFocus)
{
    grid->Add(new wxStaticText(dialog, wxID_ANY, wxString::FromUTF8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* field = new wxTextCtrl(dialog, id, wxString(), wxDefaultPosition, wxSize(200, -1),
                                 wxTE_PASSWORD | (enterMovesFocus ? wxTE_PROCESS_ENTER : 0));
    grid->Add(field, 1, wxEXPAND);
    return field;
}

void MoveFocusOnEnter(wxTextCtrl* field, wxTextCtrl* next)
{
    field->Bind(wxEVT_TEXT_ENTER, [next](wxCommandEvent&) { next->SetFocus(); });
}

void FinishLayout(wxWindow* dialog, wxFlexGridSizer* grid)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 12);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(dialog, wxID_OK, wxString::FromUTF8("确定"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL, wxString::FromUTF8("取消")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    dialog->SetSizerAndFit(sizer);
}

void Refuse(wxWindow* dialog, const char* text, wxTextCtrl* field)
{
    ShowMessageBox("", text, "", dialog, kCaptionNotice, MB_OK | MB_ICONWARNING);
    field->SetFocus();
    field->SelectAll();
}

bool IsCurrentPassword(const std::string& password)
{
    VARIANT_BOOL right = VARIANT_FALSE;
    ThrowIfFailed(CurrentDatabase()->CheckPassword(password, &right), IUserTable::kIID);
    return right != VARIANT_FALSE;
}

void StoreCurrentPassword(const std::string& password)
{
    ThrowIfFailed(CurrentDatabase()->SetNamedValue("PWD", password), IUserTable::kIID);
}

} // namespace DatabasePassword
