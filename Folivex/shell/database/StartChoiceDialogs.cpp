#include "Folivex/shell/database/StartChoiceDialogs.h"

#include "Folivex/shell/database/OpenDatabasePrompts.h"
#include "Folivex/ui/MessageBox.h"

#include <filesystem>
#include <system_error>

#include <wx/filedlg.h>

bool CStartChoiceDialogs::AskCreateNewDatabase()
{
    return ShowMessageBox("", "无法打开历史数据库，是否新建一个新的数据库？", "", DatabaseQuestionOwner(),
                          kCaptionQuestion,
                          MB_YESNO | MB_ICONQUESTION)
        == IDYES;
}

std::string CStartChoiceDialogs::ChooseNewDatabaseFile()
{
    // The file is replaced by the new database: the dialog asks first.
    wxFileDialog dialog(DatabaseQuestionOwner(), wxString(), wxString(), wxString(),
                        wxString::FromUTF8("Folivex数据库 (*.fvd)|*.fvd|所有文件 (*.*)|*.*"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    std::filesystem::path path(dialog.GetPath().utf8_string());
    if (path.has_extension())
        return path.string();
    // The default extension names another file than the one the dialog
    // asked about.
    path += ".fvd";
    std::error_code error;
    if (std::filesystem::exists(path, error)
        && ShowMessageBox("", "文件" + path.string() + "已存在是否覆盖？", "", DatabaseQuestionOwner(), kCaptionMessage,
                          MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return {};
    return path.string();
}

void CStartChoiceDialogs::ShowWarning(const std::string& text, const std::string& caption)
{
    ShowMessageBox("", text, "", DatabaseQuestionOwner(), caption, MB_OK | MB_ICONWARNING);
}
