#include "Folivex/shell/database/OpenDatabasePrompts.h"

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/UpdateDBDlg.h"
#include "Folivex/ui/CheckDBPasswordDlg.h"
#include "Folivex/ui/MessageBox.h"

#include <wx/app.h>

wxWindow* DatabaseQuestionOwner()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

bool COpenDatabasePrompts::AskPassword(const std::function<PasswordTry(const std::string&)>& tryPassword)
{
    CCheckDBPasswordDlg dialog(tryPassword, DatabaseQuestionOwner());
    return dialog.ShowModal() == wxID_OK;
}

bool COpenDatabasePrompts::ConfirmUpgrade(const std::string& path)
{
    CUpdateDBDlg dialog(path, DatabaseQuestionOwner());
    return dialog.ShowModal() == wxID_OK;
}

void COpenDatabasePrompts::ShowWarning(const std::string& text, const std::string& caption)
{
    ShowMessageBox("", text, "", DatabaseQuestionOwner(), caption, MB_OK | MB_ICONWARNING);
}

void InstallOpenDatabaseDialogs()
{
    static COpenDatabasePrompts prompts;
    GetSysManager()->SetOpenDatabasePrompts(&prompts);
}
