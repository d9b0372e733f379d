// CSysManager::OpenDatabase: switching the program to another literature
// database file. The questions to the record editor and the background
// tasks come first, because leaving the old database may need the user (a
// changed record to save, a running task to stop); the new file is opened,
// its password, schema version and upgrade settled, and only then is the old
// database let go, so a file that fails on the way leaves the program on the
// database it had.

#include "Folivex/core/SysManager.h"

#include "FolIO/PasswordHash.h"
#include "FolIO/DatabaseFileCheck.h"
#include "Folivex/core/LeaveRecord.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SchemaUpgrade.h"
#include "Folivex/core/SysManagerOpen.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/FileNames.h"
#include "Platform/Guid.h"
#include "Platform/PrivateProfile.h"
#include "Platform/Profile.h"
#include "Platform/UserFolders.h"
#include "Platform/WindowMessages.h"
#include "SRC/TraceLog.h"

#include <cctype>
#include <filesystem>
#include <charconv>

namespace {

enum OpenResult : int {
    kOpenFailed = 0,
    kOpened = 1,
    kRefused = -1,
    kDeclined = -2,
};

// The installer names a database here that it wants upgraded without a
// question (read like a Windows path buffer of 259 characters).
constexpr const char* kSerialFile = "Serial.ini";
constexpr const char* kUpdateSection = "UpdateDB";
constexpr const char* kUpdatePathKey = "DBPath";
constexpr std::size_t kUpdatePathBuffer = 260;

// The registry profile of the program; "HistoryDB" maps each database's
// identity ("TID") to the file it was last opened from.
constexpr const char* kProfileCompany = "Brambly";
constexpr const char* kProfileApplication = "Folivex 4.0";
constexpr const char* kHistorySection = "HistoryDB";

// Cleared by every open, so that the search plug-ins do not offer an import
// folder remembered for another database.
constexpr const char* kPluginImportPath = "IMPORTPATH_PLUGIN";

constexpr const char* kUpgradeCaption = "升级数据库";
constexpr const char* kUpgradeFailed = "升级数据库失败。";

// A window that is not there (no record editor yet, a test without the
// main frame) has nothing to object.
bool WindowAgrees(int number, UINT message)
{
    const HWND window = GetRegisteredWindow(number);
    return !window || SendMessage(window, message, 0, 0) != 0;
}

// The leading decimal number of a text, 0 when it has none: "4.0" is 4,
// "3.1" is 3, "abc" and "" are 0.
long LeadingNumber(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    long value = 0;
    std::from_chars(text.data() + at, text.data() + text.size(), value);
    return value;
}

std::string NamedValue(IUserTable* database, const std::string& name)
{
    std::string value;
    ThrowIfFailed(database->GetNamedValue(name, &value), IUserTable::kIID);
    return value;
}

void LogRefusal(const std::string& path, const std::string& reason)
{
    TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, "CSysManager::OpenDatabase", TraceLevel::Warning},
                   "无法打开数据库%s：%s", path.c_str(), reason.c_str());
}

class DatabaseOpening {
public:
    DatabaseOpening(CSysManager& manager, IOpenDatabasePrompts* prompts, std::string path)
        : manager_(manager), prompts_(prompts), path_(std::move(path))
    {
    }

    int Run()
    {
        if (manager_.GetDatabase() && !OldDatabaseMayGo())
            return kRefused;
        // Until the user has answered every question, the file is only
        // looked at: the engine's open would already change it.
        const DatabaseFileState state = CDatabaseFileCheck::Examine(path_);
        if (state.kind != DatabaseFileState::kUsable)
            return Refuse(state);
        std::string password;
        if (!state.password.empty() && !AskPassword(state.password, &password))
            return kRefused;
        bool upgrade = false;
        if (!VersionAccepted(state.version, &upgrade))
            return declined_ ? kDeclined : kRefused;

        ThrowIfFailed(CreateInstance(CLSID_UserTable, &database_), IUserTable::kIID);
        ThrowIfFailed(database_->Open(path_, password), IUserTable::kIID);
        if (upgrade && !Upgrade())
            return kRefused;
        GiveIdentity();
        RememberInHistory();
        ThrowIfFailed(database_->SetNamedValue(kPluginImportPath, ""), IUserTable::kIID);
        manager_.ReplaceDatabase(database_);
        return kOpened;
    }

private:
    bool OldDatabaseMayGo() const
    {
        return MayLeaveShownRecord(kLeaveEditing)
            && WindowAgrees(WindowNumbers::MainFrame, WM_QUERY_STOP_TASKS);
    }

    // A file that is no database at all ends the open like an engine error,
    // without a message (the callers move on to the next database); a
    // damaged or read-only database is one the user chose and must learn
    // about.
    int Refuse(const DatabaseFileState& state) const
    {
        LogRefusal(path_, state.reason);
        switch (state.kind) {
        case DatabaseFileState::kDamaged:
            Warn("无法打开数据库文件：" + path_ + "\n数据文件已经被破坏。", "错误");
            return kRefused;
        case DatabaseFileState::kReadOnly:
            Warn("无法打开数据库文件：" + path_ + "\n该文件或其所在的文件夹是只读的，程序无法写入。", "错误");
            return kRefused;
        default:
            return kOpenFailed;
        }
    }

    bool AskPassword(const std::string& stored, std::string* password) const
    {
        if (!prompts_)
            return false;
        return prompts_->AskPassword([&](const std::string& typed) {
            if (!FolIO::CheckPassword(stored, typed))
                return PasswordTry::kWrong;
            *password = typed;
            return PasswordTry::kRight;
        });
    }

    // True to go on; `upgrade` tells whether the schema is to be upgraded
    // once the file is open (the user has agreed, or the installer asked
    // for it).
    bool VersionAccepted(const std::string& version, bool* upgrade)
    {
        const long number = version.empty() ? 0 : LeadingNumber(version);
        if (number == 4)
            return true;
        if (number > 4) {
            Warn("打开文件失败：不能打开版本号是" + version + "的数据库。", "版本兼容问题");
            return false;
        }
        const auto serial = Platform::SettingsPath(kSerialFile);
        const std::string marked =
            GetPrivateProfileString(kUpdateSection, kUpdatePathKey, "", kUpdatePathBuffer, serial);
        silentUpgrade_ = !marked.empty() && Platform::SameFileName(marked, path_);
        *upgrade = true;
        if (silentUpgrade_)
            return true;
        // "不打开数据库，中断操作": the user stops the whole opening, not
        // just this file (start-up must not go on to another database).
        declined_ = prompts_ && !prompts_->ConfirmUpgrade(path_);
        return prompts_ && !declined_;
    }

    bool Upgrade()
    {
        if (!UpgradeDatabaseSchema(database_.Get())) {
            Warn(kUpgradeFailed, kUpgradeCaption);
            return false;
        }
        if (silentUpgrade_)
            WritePrivateProfileString(kUpdateSection, kUpdatePathKey, "", Platform::SettingsPath(kSerialFile));
        return true;
    }

    // Record blocks are told to come from this database by its identity; one
    // made without (an older template copied as it was) gets one now, after
    // the upgrade, so a file whose upgrade failed or was declined keeps
    // every byte. Another program that keeps the file busy delays it to a
    // later open; the database is usable without.
    void GiveIdentity() const
    {
        try {
            GiveDatabaseIdentity(database_.Get());
        } catch (const CComError& error) {
            TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, "CSysManager::OpenDatabase", TraceLevel::Warning},
                           "数据库%s没有写入标识：%s", path_.c_str(), error.what());
        }
    }

    // A copied file ("cp a.fvd b.fvd") keeps the identity of the one it was
    // copied from, and record blocks of the one would be taken for records
    // of the other: when the file this identity was last seen at is still
    // there, this one is the copy and gets an identity of its own. A
    // database that was moved keeps its identity.
    void RememberInHistory() const
    {
        std::string tid = NamedValue(database_.Get(), "TID");
        if (tid.empty())
            return;
        Platform::Profile profile(kProfileCompany, kProfileApplication);
        const std::string seenAt = profile.GetProfileString(kHistorySection, tid, "");
        std::error_code error;
        // Letter case counts: "A.fvd" beside "a.fvd" is another file.
        if (!seenAt.empty() && seenAt != path_
            && std::filesystem::is_regular_file(std::filesystem::u8path(seenAt), error)
            && !std::filesystem::equivalent(std::filesystem::u8path(seenAt), std::filesystem::u8path(path_), error)) {
            tid = FormatGuid(NewGuid());
            ThrowIfFailed(database_->SetNamedValue("TID", tid), IUserTable::kIID);
        }
        profile.WriteProfileString(kHistorySection, tid, path_);
    }

    void Warn(const std::string& text, const std::string& caption) const
    {
        if (prompts_)
            prompts_->ShowWarning(text, caption);
    }

    CSysManager& manager_;
    IOpenDatabasePrompts* prompts_;
    std::string path_;
    bool silentUpgrade_ = false;
    bool declined_ = false;
    CComPtr<IUserTable> database_;
};

} // namespace

int CSysManager::OpenDatabase(const std::string& path)
{
    // The callers choose what a failure means (start-up tries the next
    // database), so nothing is shown here; the trace log says why.
    try {
        return DatabaseOpening(*this, openPrompts_, path).Run();
    } catch (const CComError& error) {
        LogRefusal(path, error.what());
        return kOpenFailed;
    } catch (const std::exception& error) {
        LogRefusal(path, error.what());
        return kOpenFailed;
    }
}
