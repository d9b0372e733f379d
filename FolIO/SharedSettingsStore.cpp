#include "FolIO/SharedSettingsStore.h"

#include "Platform/AtomicFile.h"
#include "Platform/ComError.h"
#include "Platform/UserFolders.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace FolIO {
namespace {

constexpr const char* kSharedSettingsStoreSource = "SharedSettings";

[[noreturn]] void ThrowFileError(const std::filesystem::path& path, const char* what)
{
    throw CComError(STG_E_ACCESSDENIED, std::string(what) + "：" + path.string() + "（" + std::strerror(errno) + "）",
                    kSharedSettingsStoreSource);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

void MakePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowFileError(folder, "无法创建共享设置文件夹");
}

} // namespace

bool SharedSettingsStore::FileIdentity::operator==(const FileIdentity& o) const
{
    return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && size == o.size;
}

std::filesystem::path SharedSettingsStore::DefaultPath()
{
    if (const char* path = std::getenv("FOLIVEX_SHARED_SETTINGS"); path && *path)
        return path;
    return Platform::BaseFolder(Platform::UserFolder::kSettings) / "folivex" / "SharedSettings.json";
}

SharedSettingsStore::SharedSettingsStore(std::filesystem::path path) : path_(std::move(path)) {}

SharedSettingsStore::FileIdentity SharedSettingsStore::Identify() const
{
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_mtim, info.st_size};
}

Json::Value SharedSettingsStore::Parse() const
{
    FileDescriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT)
            return Json::Value(Json::objectValue);
        ThrowFileError(path_, "无法读取共享设置文件");
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowFileError(path_, "无法读取共享设置文件");
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }

    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value document;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors) || !document.isObject())
        throw CComError(E_FAIL, "共享设置文件已损坏：" + path_.string(), kSharedSettingsStoreSource);
    return document;
}

Json::Value SharedSettingsStore::Read()
{
    std::lock_guard guard(lock_);
    const FileIdentity now = Identify();
    if (!haveCache_ || !(now == cached_)) {
        cache_ = Parse();
        cached_ = now;
        haveCache_ = true;
    }
    return cache_;
}

void SharedSettingsStore::Update(const std::function<void(Json::Value&)>& change)
{
    std::lock_guard guard(lock_);
    MakePrivateFolder(path_.parent_path());
    const std::filesystem::path lockPath = path_.string() + ".lock";
    FileDescriptor lockFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lockFile.Get() < 0)
        ThrowFileError(lockPath, "无法打开共享设置的锁文件");
    while (::flock(lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            ThrowFileError(lockPath, "无法锁定共享设置文件");
    }

    Json::Value document = Parse();
    change(document);
    Write(document);
    cache_ = std::move(document);
    cached_ = Identify();
    haveCache_ = true;
}

void SharedSettingsStore::Write(const Json::Value& document) const
{
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    builder["indentation"] = "  ";
    const std::string text = Json::writeString(builder, document) + "\n";

    // A new file is the owner's alone: it may hold the proxy password.
    if (!Platform::ReplaceFileAtomically(path_, text, Platform::kUserOnlyFileMode))
        ThrowFileError(path_, "无法写入共享设置文件");
}

} // namespace FolIO
