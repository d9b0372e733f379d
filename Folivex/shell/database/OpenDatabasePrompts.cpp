#include "Folivex/shell/database/OpenDatabasePrompts.h"

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/UpdateDBDlg.h"
#include "Folivex/ui/CheckDBPasswordDlg.h"
#include "Folivex/ui/MessageBox.h"

bool COpenDatabasePrompts::AskPassword(const std::function<PasswordTry(const std::string&)>& tryPassword)
{
    CCheckDBPasswordDlg dialog(tryPassword);
    return dialog.ShowModal() == wxID_OK;
}

bool COpenDatabasePrompts::ConfirmUpgrade(const std::string& path)
{
    CUpdateDBDlg dialog(path);
    return dialog.ShowModal() == wxID_OK;
}

void COpenDatabasePrompts::ShowWarning(const std::string& text, const std::string& caption)
{
    ShowMessageBox("", text, "", nullptr, caption, MB_OK | MB_ICONWARNING);
}

void InstallOpenDatabaseDialogs()
{
    static COpenDatabasePrompts prompts;
    GetSysManager()->SetOpenDatabasePrompts(&prompts);
}
