/*
 * Carries out the commands for the about box, the update check, the help file and the forum page.
 * Whatever is started outside the program is checked first: the updater and the help file must be
 * regular files, the forum address must be a web address. A missing updater or an unsuitable
 * address ends the command silently, while a missing help file is reported to the user.
 */
#include "Folivex/shell/AppCommands.h"

#include "Folivex/shell/AboutDlg.h"
#include "Folivex/shell/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/ProgramFolder.h"
#include "SRC/ServiceAddress.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/app.h>
#include <wx/utils.h>

namespace {

// Only a web page goes to the browser: the address comes from a settings
// file, and the desktop would run a program or open a file for other kinds.
bool IsWebAddress(const std::string& address)
{
    const auto starts = [&](const char* scheme) {
        const std::string prefix(scheme);
        if (address.size() <= prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

} // namespace

void OnAppAbout()
{
    CAboutDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.ShowModal();
}

void OnCheckUpdate(std::uint64_t mainWindow)
{
    const std::filesystem::path updater = Platform::ProgramPath("ZeDurura.exe");
    std::error_code error;
    // With an error code, a failed lookup counts as no file instead of throwing.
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
    if (IsWebAddress(address))
        wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}
