#include "Folivex/shell/database/StartDatabaseChoice.h"

#include "Folivex/core/UseHabit.h"
#include "Folivex/shell/database/NewDatabase.h"
#include "Folivex/shell/database/OpenDatabase.h"
#include "Platform/ComError.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/CatchSite.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultDatabase = "DB\\Reference.fvd";
constexpr const char* kTemplate = "NewUserTab.fvt";
// CSysManager::OpenDatabase's answer when the user chose not to open.
constexpr int kUserStopped = -2;

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

bool HasNameEndingIn(const std::string& text, std::string_view suffix)
{
    if (text.size() <= suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = text[text.size() - suffix.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != suffix[i])
            return false;
    }
    return true;
}

std::string MissingDatabaseText(const std::string& path)
{
    return "找不到数据库文件 '" + path + "'";
}

} // namespace

bool IsImportFileName(const std::string& name)
{
    return HasNameEndingIn(name, ".ral") || HasNameEndingIn(name, ".ris");
}

int CStartDatabaseChoice::StartDatabase(const std::string& commandLineFile)
{
    if (!commandLineFile.empty() && !IsImportFileName(commandLineFile)
        && CAppDatabaseOpener(sysManager_, lists_).OpenDatabase(commandLineFile) == kOpened)
        return kOpened;
    return OpenUserTables();
}

int CStartDatabaseChoice::OpenUserTables()
{
    int result = kFailed;
    CatchAtSite(CATCH_SITE(nullptr), [&] { result = ChooseDatabase(); });
    return result;
}

int CStartDatabaseChoice::ChooseDatabase()
{
    // The database that was open when the program last ran (after a crash
    // as well: the list is written as it changes) is the one the user
    // expects; when it does not open, the user hears why before another
    // takes its place.
    if (const int result = OpenFirstEntries(lists_.OpenedDatabaseList(), true); result != kFailed)
        return result;
    if (const int result = OpenFirstEntries(lists_.RecentFileList(), false); result != kFailed)
        return result;

    const std::string defaultDatabase = Platform::DataPath(kDefaultDatabase).string();
    const int opened = FileExists(defaultDatabase) ? sysManager_.OpenDatabase(defaultDatabase) : 0;
    if (opened == 1) {
        lists_.RecentFileList().Add(defaultDatabase);
        return kOpened;
    }
    if (opened == kUserStopped)
        return kDeclined;

    if (!ui_.AskCreateNewDatabase())
        return kDeclined;
    return CreateNewDatabase();
}

// Tries the first entry as many times as the list has places, dropping each
// one that does not open, so the next one moves up. A database the user
// chose not to open at the upgrade question stays listed and ends the
// choice: the user stopped the opening.
int CStartDatabaseChoice::OpenFirstEntries(CRecentFileList& list, bool sayWhy)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        const std::string path = list[0];
        const bool exists = FileExists(path);
        const int opened = exists ? sysManager_.OpenDatabase(path) : 0;
        if (opened == 1)
            return kOpened;
        if (opened == kUserStopped)
            return kDeclined;
        // A refusal (a damaged or read-only file, a password not given) has
        // been said or was the user's; a file gone or unreadable is said
        // here.
        if (sayWhy && opened == 0 && !path.empty())
            ui_.ShowWarning(exists ? UnopenedDatabaseText(path) : MissingDatabaseText(path), exists ? "错误" : "提示");
        list.Remove(0);
    }
    return kFailed;
}

int CStartDatabaseChoice::CreateNewDatabase()
{
    const std::string templatePath = Platform::ProgramPath(kTemplate).string();
    if (!FileExists(templatePath))
        return kFailed;
    const std::string path = ui_.ChooseNewDatabaseFile();
    if (path.empty())
        return kDeclined;
    try {
        MakeNewDatabase(templatePath, path, "");
    } catch (const CComError&) {
        // Start-up reports a database it could not make as a damaged
        // installation.
        return kFailed;
    }
    const int opened = sysManager_.OpenDatabase(path);
    if (opened == 1)
        lists_.RecentFileList().Add(path);
    return opened;
}

void CStartDatabaseChoice::OnOpenRecentFile(int commandId)
{
    CUseHabit::Instance().RecordUse("OPEN_DATABASE");
    const int index = commandId - CRecentDatabases::kFirstRecentFileCommand;
    CRecentFileList& recent = lists_.RecentFileList();
    const std::string path = recent[index];
    if (path.empty())
        return;
    if (!FileExists(path)) {
        ui_.ShowWarning(MissingDatabaseText(path), "提示");
        recent.Remove(index);
        return;
    }
    try {
        if (sysManager_.OpenDatabase(path) != 1)
            return;
        lists_.OpenedDatabaseList().Add(path);
        recent.Add(path);
    } catch (const std::exception&) {
        recent.Remove(index);
    }
}
