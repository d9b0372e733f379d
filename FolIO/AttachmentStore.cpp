/*
 * Maps attachment names to paths in one folder and ties changes of its files to database
 * transactions. A name passes CheckFileName before it is joined to folder_, by way of FreePath for
 * new files and PathOf for kept ones. Storing writes the file at once, and RemoveUnlessCommitted
 * can then undo it; RemoveWhenCommitted puts a deletion off until the commit. Pass on the name
 * that storing returned, since it can differ from the one asked for.
 */
#include "FolIO/AttachmentStore.h"

#include "FolIO/FileTransaction.h"
#include "FolIO/ILIRecord.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>
#include <vector>

namespace FolIO {

bool NamesLocalFile(std::string_view link)
{
    if (link.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return false;
    // A scheme is a letter, then letters, digits, "+", "-" or "."; a single
    // letter before the colon is a drive.
    std::size_t end = 0;
    while (end < link.size() && (std::isalnum(static_cast<unsigned char>(link[end])) || link[end] == '+' ||
                                 link[end] == '-' || link[end] == '.'))
        ++end;
    if (end < 2 || end >= link.size() || link[end] != ':' || !std::isalpha(static_cast<unsigned char>(link[0])))
        return true;
    std::string scheme(link.substr(0, end));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "file";
}

namespace fs = std::filesystem;

namespace {

// File systems here limit a name to 255 bytes.
constexpr std::size_t kMaxNameBytes = 255;

[[noreturn]] void RefuseName(std::string_view name)
{
    throw CComError(E_INVALIDARG, "附件文件名无效：“" + std::string(name) + "”");
}

[[noreturn]] void FileFailure(const std::string& what, const fs::path& path)
{
    throw CComError(STG_E_WRITEFAULT, what + "：" + path.string());
}

} // namespace

// Only the last extension is dropped: "/d/lab.v2.fvd" gives "/d/lab.v2_mdb".
AttachmentStore::AttachmentStore(const fs::path& databaseFile)
    : folder_(databaseFile.parent_path() / (databaseFile.stem().string() + "_mdb"))
{
}

void AttachmentStore::CheckFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes)
        RefuseName(name);
    // The cast matters where char is signed: bytes of non-ASCII text would be negative there and
    // be refused as control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            RefuseName(name);
}

fs::path AttachmentStore::FreePath(std::string_view name) const
{
    CheckFileName(name);
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error)
        FileFailure("不能创建附件文件夹", folder_);
    const fs::path wanted(std::string{name});
    fs::path candidate = folder_ / wanted;
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    // symlink_status looks at the entry itself, so a link with a missing target still counts as
    // taken and is not written through. With "a.tar.gz" taken, the next try is "a.tar(1).gz".
    for (int n = 1; fs::exists(fs::symlink_status(candidate)); ++n)
        candidate = folder_ / (stem + "(" + std::to_string(n) + ")" + extension);
    return candidate;
}

std::string AttachmentStore::StoreFile(const fs::path& source, std::string_view name,
                                       const CopyProgress& progress) const
{
    // Checked before FreePath, so a missing source does not create the folder.
    if (!fs::is_regular_file(source))
        throw CComError(STG_E_FILENOTFOUND, "附件文件不存在：" + source.string());
    const fs::path target = FreePath(name);
    if (CopyFileKeepingHoles(source, target, progress) == CopyEnd::Stopped)
        throw CComError(E_ABORT, "附件文件的复制已取消：" + source.string());
    return target.filename().string();
}

std::string AttachmentStore::KeptName(const fs::path& path) const
{
    const std::string name = path.filename().string();
    std::error_code error;
    // Compares the directories themselves, not their spelling, so a relative path or one through a
    // linked directory matches too. An error, such as a folder that does not exist, counts as
    // outside.
    const bool inFolder = fs::equivalent(path.parent_path(), folder_, error) && !error;
    // A symbolic link in the folder is refused even when it leads to a regular file.
    if (!inFolder || !fs::is_regular_file(fs::symlink_status(PathOf(name))))
        throw CComError(E_INVALIDARG, "附件文件不在附件文件夹中：" + path.string());
    return name;
}

std::string AttachmentStore::StoreStream(IStream* source, std::string_view name) const
{
    if (!source)
        throw CComError(E_POINTER, "附件数据为空");
    const fs::path target = FreePath(name);
    std::ofstream out(target, std::ios::binary);
    if (!out)
        FileFailure("不能写入附件文件", target);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = source->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &read);
        // The partial file is removed before the error is thrown, so it does not keep the name
        // taken.
        if (FAILED(hr)) {
            out.close();
            fs::remove(target);
            ThrowIfFailed(hr, "不能读取附件数据");
        }
        // Zero bytes mean the end of the stream; a read shorter than the buffer is simply written
        // and the loop goes on.
        if (read == 0)
            break;
        out.write(buffer.data(), read);
    }
    out.close();
    // Stream errors stick, so this one test covers each write above as well as the final flush in
    // close.
    if (!out) {
        fs::remove(target);
        FileFailure("不能写入附件文件", target);
    }
    return target.filename().string();
}

fs::path AttachmentStore::PathOf(std::string_view name) const
{
    CheckFileName(name);
    return folder_ / fs::path(std::string{name});
}

// Only file system errors are swallowed; an invalid name still throws from PathOf.
void AttachmentStore::Remove(std::string_view name) const
{
    std::error_code error;
    fs::remove(PathOf(name), error);
}

void AttachmentStore::RemoveUnlessCommitted(const SqlConnection& sql, std::string name) const
{
    // The step holds copies of the store and the name, because it runs after this call has
    // returned.
    FilesOf(sql.Get()).OnRollback([store = *this, name = std::move(name)] { store.Remove(name); });
}

void AttachmentStore::RemoveWhenCommitted(const SqlConnection& sql, std::string name) const
{
    // The step runs inside the connection's own commit, so the connection
    // is there; holding a reference would keep it alive from within.
    ISqlDatabase* database = sql.Get();
    FilesOf(database).OnCommit([store = *this, database, name = std::move(name)] {
        const SqlConnection sql{CComPtr<ISqlDatabase>(database)};
        // Asked after the deletion, so of two attachments naming one file, deleting the first
        // keeps the file and deleting the second removes it. Rows without the kAdjunctSaveToDB bit
        // do not count as users of the file.
        const bool stillNamed = sql.Scalar("SELECT EXISTS(SELECT 1 FROM Adjunct WHERE Link=? AND (Tag & ?)<>0)",
                                           {Variant(name), Variant(kAdjunctSaveToDB)}) == "1";
        if (!stillNamed)
            store.Remove(name);
    });
}

} // namespace FolIO
