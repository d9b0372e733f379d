#include "Folivex/shell/database/AppCommands.h"

#include "Folivex/shell/database/AboutDlg.h"
#include "Folivex/shell/frame/SiblingPrograms.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/ProgramFolder.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"
#include "SRC/WebPageOpen.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <wx/app.h>
#include <wx/utils.h>

void OnAppAbout()
{
    CAboutDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.ShowModal();
}

void OnCheckUpdate(std::uint64_t mainWindow)
{
    const std::filesystem::path updater = Platform::ProgramPath("ZeDurura.exe");
    std::error_code error;
    if (!std::filesystem::is_regular_file(updater, error))
        return;
    Platform::CProcess process;
    process.Start(updater, {std::to_string(getpid()), std::to_string(mainWindow)}, Platform::GetProgramFolder());
}

void OnHelp()
{
    const std::filesystem::path help = Platform::ProgramPath("Folivex.chm");
    std::error_code error;
    if (!std::filesystem::is_regular_file(help, error)) {
        ShowMessageBox("", "找不到帮助文件“" + help.string() + "”。", "", nullptr, kCaptionNotice,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    wxLaunchDefaultApplication(wxString::FromUTF8(help.string()));
}

void OnForum()
{
    const std::string address = GetServiceAddress("NetForum");
    // Only a web page goes to the browser: the address comes from a settings
    // file, and the desktop would run a program or open a file for other kinds.
    if (IsWebAddress(address))
        OpenWebPage(address, nullptr);
}
