#include "FolIO/DatabaseFile.h"

#include "FolIO/ISqlDatabase.h"
#include "FolIO/SqlDatabase.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace FolIO {

namespace {

constexpr const char* kDatabaseFileSource = "DatabaseFile";

std::string NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A file name beside `target` that no other maker uses.
std::string TemporaryBeside(const std::string& target)
{
    std::string pattern = target + ".new-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        ThrowIfFailed(STG_E_ACCESSDENIED, "cannot create a file beside " + target + ": " + std::strerror(errno),
                      kDatabaseFileSource);
    close(fd);
    return pattern;
}

void RemoveDatabaseFiles(const std::string& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path + suffix, ignored);
}

void WriteIdentityRows(const SqlConnection& db)
{
    const char* upsert = "INSERT INTO Sysinfo(SID,Content1) VALUES(?,?) "
                         "ON CONFLICT(SID) DO UPDATE SET Content1=excluded.Content1";
    db.Execute(upsert, {Variant("TID"), Variant(FormatGuid(NewGuid()))});
    db.Execute(upsert, {Variant("TCreateTime"), Variant(NowText())});
}

void WriteIdentity(const std::string& path)
{
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path, ""), ISqlDatabase::kIID);
    SqlConnection db{CComPtr<ISqlDatabase>(database.Get())};
    SqlTransaction transaction(db);
    WriteIdentityRows(db);
    transaction.Commit();
    // Closing folds the WAL back into the file, so the file alone is the
    // whole database when it is moved into place.
    ThrowIfFailed(database->Close(), ISqlDatabase::kIID);
}

} // namespace

bool IsDatabaseFile(const std::string& path)
{
    static constexpr char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    // Read through SQLite's own file layer: this process may hold SQLite's
    // locks on the file through an open connection, and POSIX drops all of
    // a process's locks on a file when it closes any descriptor of it. The
    // layer keeps such a descriptor open until the locks are given up.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return false;
    std::vector<char> fullPath(static_cast<std::size_t>(vfs->mxPathname) + 1);
    // A name through a symbolic link answers SQLITE_OK_SYMLINK, with the
    // resolved name.
    if ((vfs->xFullPathname(vfs, path.c_str(), vfs->mxPathname + 1, fullPath.data()) & 0xFF) != SQLITE_OK)
        return false;
    std::vector<std::max_align_t> storage(static_cast<std::size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
    int opened = 0;
    if (vfs->xOpen(vfs, fullPath.data(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &opened) != SQLITE_OK) {
        // A failed open may leave methods to close with.
        if (file->pMethods)
            file->pMethods->xClose(file);
        return false;
    }
    char header[sizeof kHeader] = {};
    const bool read = file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK;
    file->pMethods->xClose(file);
    return read && std::memcmp(header, kHeader, sizeof kHeader) == 0;
}

void CreateDatabaseFromTemplate(const std::string& templatePath, const std::string& targetPath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(templatePath, error))
        ThrowIfFailed(STG_E_FILENOTFOUND, "the database template does not exist: " + templatePath, kDatabaseFileSource);
    if (!IsDatabaseFile(templatePath))
        ThrowIfFailed(SQL_E_NOTADB, "the database template is not a database: " + templatePath, kDatabaseFileSource);

    const std::string temporary = TemporaryBeside(targetPath);
    try {
        if (!std::filesystem::copy_file(templatePath, temporary, std::filesystem::copy_options::overwrite_existing,
                                        error))
            ThrowIfFailed(STG_E_WRITEFAULT, "cannot copy the database template: " + error.message(), kDatabaseFileSource);
        // The copy takes the template's permissions; an installed template
        // may be read-only, a database must not be.
        std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
        WriteIdentity(temporary);
        // A journal left by an earlier database of this name would be
        // replayed into the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            std::filesystem::remove(targetPath + suffix, error);
        std::filesystem::rename(temporary, targetPath, error);
        if (error)
            ThrowIfFailed(STG_E_WRITEFAULT, "cannot put the new database in place: " + error.message(), kDatabaseFileSource);
    } catch (...) {
        RemoveDatabaseFiles(temporary);
        throw;
    }
}

} // namespace FolIO
