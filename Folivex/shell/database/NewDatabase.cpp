#include "Folivex/shell/database/NewDatabase.h"

#include "FolIO/DatabaseFile.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "NewDataBase";

std::string Format(const char* format, const std::string& value)
{
    const int size = std::snprintf(nullptr, 0, format, value.c_str());
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value.c_str());
    return text;
}

// A name beside `target` that nothing else uses.
std::string TemporaryBeside(const std::string& target)
{
    std::string name = target + ".new-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        ThrowIfFailed(STG_E_ACCESSDENIED, "cannot create a file beside " + target + ": " + std::strerror(errno),
                      kSource);
    close(fd);
    return name;
}

void RemoveDatabaseFiles(const std::string& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path + suffix, ignored);
}

CComPtr<IUserTable> OpenUserTable(const std::string& path)
{
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database), IUserTable::kIID);
    ThrowIfFailed(database->Open(path, ""), IUserTable::kIID);
    return database;
}

SqlConnection ConnectionOf(IUserTable* database)
{
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
    return SqlConnection(connection.Get());
}

// The remark, and the creation time of the template's own folders (ids below
// 100), which the template carries from the day it was built.
void FillNewDatabase(const std::string& path, const std::string& remark)
{
    CComPtr<IUserTable> database = OpenUserTable(path);
    const SqlConnection sql = ConnectionOf(database.Get());
    if (!remark.empty())
        sql.Execute("UPDATE Folder SET Remark=? WHERE FOID=1", {Variant(remark)});
    const Variant now = Variant::Date(OleDateNow());
    sql.Execute("UPDATE Folder SET CreateTime=?, ModifyTime=? WHERE FOID<100", {now, now});
    // Closing folds the journal into the file, so that the file alone is the
    // database when it is moved into place.
    ThrowIfFailed(sql->Close(), ISqlDatabase::kIID);
}

} // namespace

void MakeNewDatabase(const std::string& templatePath, const std::string& target, const std::string& remark)
{
    const std::string building = TemporaryBeside(target);
    try {
        FolIO::CreateDatabaseFromTemplate(templatePath, building);
        FillNewDatabase(building, remark);
        std::error_code error;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            fs::remove(target + suffix, error);
        fs::rename(building, target, error);
        if (error)
            ThrowIfFailed(STG_E_WRITEFAULT, "cannot put the new database in place: " + error.message(), kSource);
    } catch (...) {
        RemoveDatabaseFiles(building);
        throw;
    }
}

std::string OverwriteQuestion(const std::string& path)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return {};
    try {
        const CComPtr<IUserTable> database = OpenUserTable(path);
        const std::string folders = ConnectionOf(database.Get()).Scalar("SELECT Count(FOID) FROM Folder;");
        if (folders.empty() || folders == "0")
            return {};
        return Format("您选择的%s文件已存在，并且是一个Folivex数据库文件，您确定要覆盖此文件？", path);
    } catch (const std::exception&) {
        TakeErrorInfo();
        return Format("文件%s已存在是否覆盖？", path);
    }
}

std::string AttachmentFolderReminder(const std::string& path)
{
    std::string name = fs::path(path).filename().string();
    // Four characters, not bytes: a Chinese name must not be cut inside one.
    for (int characters = 0; characters < 4 && !name.empty(); ++characters) {
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        if (!name.empty())
            name.pop_back();
    }
    return Format("提醒：当向该数据库添加全文等附件时，会在相同目录下自动创建%s_mdb文件夹。如需备份数据库，请连同该文件夹一并备份！",
                  name);
}

std::string DatabaseFilePath(const std::string& typed)
{
    const std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    fs::path path(typed.substr(first, typed.find_last_not_of(" \t") - first + 1));
    if (!path.is_absolute() || !path.has_filename())
        return {};
    if (!path.has_extension())
        path += ".FVD";
    return path.string();
}

ProposedDatabaseFile ProposeDatabaseFile(const std::string& typed)
{
    const std::string path = DatabaseFilePath(typed);
    if (path.empty())
        return {{}, "新建数据库.FVD"};
    const fs::path file(path);
    return {file.parent_path().string(), file.filename().string()};
}
