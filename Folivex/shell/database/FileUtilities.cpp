#include "Folivex/shell/database/FileUtilities.h"

#include "FolIO/DatabaseFileCheck.h"
#include "Platform/Process.h"
#include "Platform/ProgramFolder.h"
#include "SRC/Md5.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Windows language ids of the locales the program meets; the settings pages
// only tell Chinese (PRC) from the rest.
struct LanguageId {
    const char* locale;
    std::uint16_t id;
};
constexpr std::array kLanguageIds = {
    LanguageId{"zh_CN", 2052}, LanguageId{"zh_SG", 4100}, LanguageId{"zh_TW", 1028}, LanguageId{"zh_HK", 3076},
    LanguageId{"zh_MO", 5124}, LanguageId{"zh", 2052},    LanguageId{"en_US", 1033}, LanguageId{"en_GB", 2057},
    LanguageId{"en", 1033},    LanguageId{"ja", 1041},    LanguageId{"ko", 1042},    LanguageId{"de", 1031},
    LanguageId{"fr", 1036},    LanguageId{"ru", 1049},    LanguageId{"es", 3082},    LanguageId{"it", 1040},
};
constexpr std::uint16_t kEnglishUs = 1033;

// The locale name of "LANG=zh_CN.UTF-8" or a bare "zh_CN.UTF-8", without
// the quotes a shell file may put around it.
std::string LocaleValue(std::string_view line)
{
    if (const auto eq = line.find('='); eq != std::string_view::npos)
        line.remove_prefix(eq + 1);
    while (!line.empty() && (line.front() == '"' || line.front() == '\'' || line.front() == ' '))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == '"' || line.back() == '\'' || line.back() == ' ' || line.back() == '\r'))
        line.remove_suffix(1);
    return std::string(line);
}

std::string SystemLocale()
{
    std::ifstream in("/etc/default/locale");
    std::string line;
    std::string locale;
    while (std::getline(in, line)) {
        if (line.rfind("LANG=", 0) == 0)
            locale = LocaleValue(line);
    }
    return locale;
}

std::string EnvironmentLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

std::uint16_t LanguageOf(const std::string& locale)
{
    const std::string tag = locale.substr(0, locale.find_first_of(".@"));
    for (const auto& language : kLanguageIds) {
        const std::string_view known = language.locale;
        if (tag == known || (known.size() == 2 && tag.rfind(known, 0) == 0 && tag.size() > 2 && tag[2] == '_'))
            return language.id;
    }
    return 0;
}

bool IsProgramFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, sizeof magic) && std::memcmp(magic, "\x7f" "ELF", sizeof magic) == 0;
}

bool IsInside(const fs::path& file, const fs::path& folder)
{
    const auto relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Committed records may still sit in the database's "-wal" file, so the
// file is read through SQLite's online backup rather than copied. The copy is
// made under another name and takes the target's place only when it is whole.
bool BackupDatabaseFile(const fs::path& source, const fs::path& target)
{
    // Looked at as before every open: a file that is no literature database,
    // or a damaged one, makes no backup that could be taken for a sound one.
    const DatabaseFileState state = CDatabaseFileCheck::Examine(source.string());
    if (state.kind == DatabaseFileState::kNotDatabase || state.kind == DatabaseFileState::kDamaged)
        return false;
    const fs::path partial = target.string() + ".partial";
    std::error_code error;
    fs::remove(partial, error);
    // Read-only, so the backup never writes the source: a read-write
    // connection closing as the file's last one folds a "-wal" file left by
    // a killed program into it before the upgrade has even begun, and takes
    // the write lock to do so. Of a file without "-wal" it may leave an empty
    // "-wal" and a "-shm" beside it, which the open after the backup takes
    // over.
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool copied = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_open_v2(partial.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (copied) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    }
    copied = sqlite3_close_v2(to) == SQLITE_OK && copied;
    sqlite3_close_v2(from);
    if (copied)
        fs::rename(partial, target, error);
    if (!copied || error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

} // namespace

std::string GetFileVersionString(const std::string& fileName)
{
    std::error_code error;
    const fs::path file = fs::weakly_canonical(fileName, error);
    if (error || !fs::is_regular_file(file, error) || !IsProgramFile(file))
        return {};
    const fs::path folder = fs::weakly_canonical(Platform::GetProgramFolder(), error);
    const bool ours = fs::equivalent(file, Platform::GetExecutablePath(), error) || IsInside(file, folder);
    return ours ? FOLIVEX_FILE_VERSION : std::string();
}

std::uint16_t GetInstallLanguage()
{
    for (const std::string& locale : {SystemLocale(), EnvironmentLocale()}) {
        if (const std::uint16_t id = LanguageOf(locale))
            return id;
    }
    return kEnglishUs;
}

bool StartSiblingProgram()
{
    const fs::path program = Platform::ProgramPath("DawnLeaflet.exe");
    std::error_code error;
    if (!fs::is_regular_file(program, error))
        return false;
    Platform::CProcess process;
    return process.Start(program, {});
}

bool CopyFolderTree(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty())
        return false;
    std::error_code error;
    fs::create_directory(target, error);
    if (!fs::is_directory(target, error))
        return false;
    // A backup that could not read its source has copied nothing: that is a
    // failure, not an empty success.
    fs::directory_iterator entry(source, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const fs::path to = fs::path(target) / entry->path().filename();
        const fs::file_type type = entry->symlink_status(error).type();
        if (error)
            return false;
        if (type == fs::file_type::directory) {
            if (!CopyFolderTree(entry->path().string(), to.string()))
                return false;
        } else if (type != fs::file_type::regular
                   || !fs::copy_file(entry->path(), to, fs::copy_options::overwrite_existing, error)) {
            return false;
        }
    }
    return !error;
}

bool IsSameFolder(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    return fs::path(a).lexically_normal() / "" == fs::path(b).lexically_normal() / "";
}

bool BackupDatabaseFiles(const std::string& databasePath, const std::string& folder)
{
    const fs::path database(databasePath);
    std::error_code error;
    if (folder.empty() || !BackupDatabaseFile(database, fs::path(folder) / database.filename()))
        return false;
    const std::string attachments = database.stem().string() + "_mdb";
    const fs::path source = database.parent_path() / attachments;
    if (!fs::exists(source, error))
        return !error;
    return CopyFolderTree(source.string(), (fs::path(folder) / attachments).string());
}
