// Locks on database files that nothing else in the process can drop.
//
// SQLite's unix layer locks a database, its "-wal" and its "-shm" with
// fcntl() record locks. Those belong to the process, and the kernel drops all
// of them the moment the process closes any descriptor of the file: a file
// dialog that sniffs the content type of the files it lists, a thumbnailer,
// any library that opens and closes the database. Another process then takes
// the database for unused and may fold or delete the "-wal" under the
// program's feet.
//
// Open-file-description locks belong to one open of the file instead, and
// only the last close of that open drops them. Between processes they
// conflict with record locks exactly as record locks do, so the sqlite3
// program and the auto-update server see them and are seen, and they go
// with a process that dies.
//
// Record locks never conflict within one process, and SQLite counts on that:
// two connections to one file share its lock state and lock through whichever
// descriptor asks. So every lock SQLite takes on a file goes through one open
// of the file of this layer's own, made at the first lock and closed with the
// last descriptor SQLite closes of that file (SQLite defers closing a
// descriptor while the file holds locks). The layer takes over SQLite's open,
// close and fcntl calls for the whole process when the engine is loaded,
// before any file is opened, so every connection in the process, the engine's
// and any other, locks the same way.

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
using FcntlCall = int (*)(int, int, ...);

OpenCall sqliteOpen = nullptr;
CloseCall sqliteClose = nullptr;
FcntlCall sqliteFcntl = nullptr;

class LockOwners {
public:
    // Never destroyed: SQLite may still close files while the process's
    // static objects go.
    static LockOwners& Get()
    {
        static auto* owners = new LockOwners;
        return *owners;
    }

    void Opened(int fd)
    {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return;
        std::lock_guard lock(mutex_);
        descriptors_[fd] = {info.st_dev, info.st_ino};
        ++files_[{info.st_dev, info.st_ino}].descriptors;
    }

    void Closing(int fd)
    {
        std::lock_guard lock(mutex_);
        const auto found = descriptors_.find(fd);
        if (found == descriptors_.end())
            return;
        const auto file = files_.find(found->second);
        descriptors_.erase(found);
        if (--file->second.descriptors > 0)
            return;
        if (file->second.owner >= 0)
            sqliteClose(file->second.owner);
        files_.erase(file);
    }

    // The descriptor all locks on fd's file go through; -1 with errno set.
    int OwnerOf(int fd)
    {
        std::lock_guard lock(mutex_);
        const auto found = descriptors_.find(fd);
        // Not one SQLite opened: it locks through its own open.
        if (found == descriptors_.end())
            return fd;
        int& owner = files_[found->second].owner;
        if (owner < 0) {
            // A read-only open cannot hold a write lock; the file may be
            // writable although this connection only reads it.
            const std::string name = "/proc/self/fd/" + std::to_string(fd);
            owner = sqliteOpen(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
            if (owner < 0)
                owner = sqliteOpen(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
        }
        return owner;
    }

private:
    struct LockedFile {
        int owner = -1;
        int descriptors = 0;
    };
    using FileKey = std::pair<dev_t, ino_t>;

    std::mutex mutex_;
    std::unordered_map<int, FileKey> descriptors_;
    std::map<FileKey, LockedFile> files_;
};

int OpenFile(const char* name, int flags, int mode)
{
    const int fd = sqliteOpen(name, flags, mode);
    if (fd >= 0)
        LockOwners::Get().Opened(fd);
    return fd;
}

int CloseFile(int fd)
{
    LockOwners::Get().Closing(fd);
    return sqliteClose(fd);
}

int ControlFile(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    if (command != F_SETLK && command != F_SETLKW && command != F_GETLK) {
        // SQLite's other calls here (F_GETFD, F_SETFD) take an int or none.
        const int value = va_arg(arguments, int);
        va_end(arguments);
        return sqliteFcntl(fd, command, value);
    }
    auto* request = va_arg(arguments, struct flock*);
    va_end(arguments);
    const int owner = LockOwners::Get().OwnerOf(fd);
    if (owner < 0)
        return -1;
    struct flock lock = *request;
    lock.l_pid = 0;
    const int own = command == F_SETLK ? F_OFD_SETLK : command == F_SETLKW ? F_OFD_SETLKW : F_OFD_GETLK;
    const int result = sqliteFcntl(owner, own, &lock);
    if (result == 0 && command == F_GETLK)
        *request = lock;
    return result;
}

bool TakeOverLocking()
{
    sqlite3_vfs* unixLayer = sqlite3_vfs_find("unix");
    if (!unixLayer || !unixLayer->xSetSystemCall || !unixLayer->xGetSystemCall)
        return false;
    sqliteOpen = reinterpret_cast<OpenCall>(unixLayer->xGetSystemCall(unixLayer, "open"));
    sqliteClose = reinterpret_cast<CloseCall>(unixLayer->xGetSystemCall(unixLayer, "close"));
    sqliteFcntl = reinterpret_cast<FcntlCall>(unixLayer->xGetSystemCall(unixLayer, "fcntl"));
    if (!sqliteOpen || !sqliteClose || !sqliteFcntl)
        return false;
    return unixLayer->xSetSystemCall(unixLayer, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenFile)) == SQLITE_OK
        && unixLayer->xSetSystemCall(unixLayer, "close", reinterpret_cast<sqlite3_syscall_ptr>(&CloseFile)) == SQLITE_OK
        && unixLayer->xSetSystemCall(unixLayer, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&ControlFile))
        == SQLITE_OK;
}

// When the engine is loaded: before anything in the process opens a file
// through SQLite.
[[maybe_unused]] const bool lockingTakenOver = TakeOverLocking();

} // namespace
