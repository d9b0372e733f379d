#include "FolIO/DatabaseFileCheck.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// How long a look waits for another program's lock: the engine's own wait.
constexpr int kBusyWait = 5000;

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A file URI, so that the connection can be opened "immutable": a read-only
// connection to a WAL database otherwise makes "-wal" and "-shm" files that
// it cannot remove again.
// What tells one state of a database file from another: its inode and
// its size and change time, with those of its "-wal" file. SQLite's quick
// check reads every page, a second on a large database; a start looks at
// the default database twice (its own open, then the user's), and an
// unchanged file needs it once.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    off_t walSize = -1;
    timespec walChanged{};

    bool operator==(const FileVersion& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec
            && walSize == other.walSize && walChanged.tv_sec == other.walChanged.tv_sec
            && walChanged.tv_nsec == other.walChanged.tv_nsec;
    }
};

std::optional<FileVersion> VersionOf(const std::string& path)
{
    struct stat file {};
    if (stat(path.c_str(), &file) != 0)
        return std::nullopt;
    FileVersion version;
    version.device = file.st_dev;
    version.inode = file.st_ino;
    version.size = file.st_size;
    version.changed = file.st_ctim;
    struct stat wal {};
    if (stat((path + "-wal").c_str(), &wal) == 0) {
        version.walSize = wal.st_size;
        version.walChanged = wal.st_ctim;
    }
    return version;
}

bool Settled(const FileVersion& version)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto latest = std::max(version.changed.tv_sec, version.walChanged.tv_sec);
    return now.tv_sec - latest >= 2;
}

// The file versions whose pages the quick check found sound.
class SoundFiles {
public:
    static SoundFiles& Instance()
    {
        static SoundFiles files;
        return files;
    }

    bool Contains(const FileVersion& version)
    {
        std::lock_guard lock(mutex_);
        return std::find(versions_.begin(), versions_.end(), version) != versions_.end();
    }

    void Add(const FileVersion& version)
    {
        std::lock_guard lock(mutex_);
        if (versions_.size() == kKept)
            versions_.erase(versions_.begin());
        versions_.push_back(version);
    }

private:
    static constexpr size_t kKept = 8;
    std::mutex mutex_;
    std::vector<FileVersion> versions_;
};

std::string FileUri(const std::string& path, bool immutable)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    // A "-wal" file holds committed records that an immutable connection
    // would not see; it is read through the ordinary read-only way then, and
    // the "-shm" file that makes goes again (SideFileRemoval).
    return uri + (immutable ? "?immutable=1" : "?mode=ro");
}

// A file without any write permission counts as read-only also for a user
// the system would let write it anyway: it was marked so on purpose.
bool MayWrite(const std::filesystem::path& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}

// The "-shm" file that a read-only look at a database with a "-wal" makes
// when none was there, removed again once the look is over. No connection
// had the file open then (every one keeps a "-shm" while it is open), and a
// connection that opened it since holds a read lock on its dead-man byte,
// which the removal must be able to lock first, or the file stays.
class SideFileRemoval {
public:
    explicit SideFileRemoval(std::string shm) : shm_(std::move(shm))
    {
        std::error_code error;
        present_ = std::filesystem::exists(shm_, error);
    }
    SideFileRemoval(const SideFileRemoval&) = delete;
    SideFileRemoval& operator=(const SideFileRemoval&) = delete;

    // After the look's connection is closed.
    void Run() const
    {
        if (present_)
            return;
        const int fd = ::open(shm_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kDeadManByte;
        lock.l_len = 1;
        if (::fcntl(fd, F_SETLK, &lock) == 0)
            ::unlink(shm_.c_str());
        ::close(fd);
    }

private:
    // Where SQLite's connections mark that they use the file.
    static constexpr off_t kDeadManByte = 128;

    std::string shm_;
    bool present_ = false;
};

DatabaseFileState Refused(DatabaseFileState::Kind kind, std::string reason)
{
    DatabaseFileState state;
    state.kind = kind;
    state.reason = std::move(reason);
    return state;
}

class Examination {
public:
    explicit Examination(const std::string& path) : path_(path) {}

    DatabaseFileState Run()
    {
        const SideFileRemoval sideFile(path_ + "-shm");
        DatabaseFileState state = Look();
        db_.reset();
        sideFile.Run();
        return state;
    }

private:
    DatabaseFileState Look()
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path_, error))
            return Refused(DatabaseFileState::kNotDatabase, "the file does not exist");
        // An empty file reads as an empty database here, which has no
        // literature tables; a foreign one fails on its header.
        const bool hasWal = std::filesystem::exists(path_ + "-wal", error);
        sqlite3* opened = nullptr;
        int rc = sqlite3_open_v2(FileUri(path_, !hasWal).c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        db_.reset(opened);
        if (rc != SQLITE_OK)
            return Failed(rc);
        // Another program that opens the file after a crash holds it while
        // it recovers the "-wal": the look waits for it as the engine's own
        // connections do, instead of taking the lock for damage.
        sqlite3_busy_timeout(opened, kBusyWait);

        const std::optional<FileVersion> version = VersionOf(path_);
        if (!version || !SoundFiles::Instance().Contains(*version)) {
            std::string result;
            rc = Scalar("PRAGMA quick_check(1)", {}, &result);
            if (rc != SQLITE_OK)
                return Failed(rc);
            if (result != "ok")
                return Refused(DatabaseFileState::kDamaged, "quick check: " + result);
            // Known sound only as the check found it: a file changed while
            // it ran is checked again next time, and so is one changed just
            // before (the file system's clock is coarse: a write in the same
            // tick leaves the time as it was).
            if (version && VersionOf(path_) == version && Settled(*version))
                SoundFiles::Instance().Add(*version);
        }

        std::string tables;
        rc = Scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                    "('Literature','Folder','FolderNexus','Sysinfo')",
                    {}, &tables);
        if (rc != SQLITE_OK)
            return Failed(rc);
        if (tables != "4")
            return Refused(DatabaseFileState::kNotDatabase, "the file holds no literature tables");
        if (const std::optional<ReadOnlyPart> part = CDatabaseFileCheck::ReadOnlyPartOf(path_))
            return Refused(DatabaseFileState::kReadOnly,
                           *part == ReadOnlyPart::kMount  ? "the file's disk is mounted read-only"
                           : *part == ReadOnlyPart::kFile ? "the file is read-only"
                                                          : "the folder of the file is read-only");

        DatabaseFileState state;
        state.kind = DatabaseFileState::kUsable;
        // The engine keeps its named values in the first content column of
        // Sysinfo.
        if ((rc = Scalar("SELECT Content1 FROM Sysinfo WHERE SID=?", "PWD", &state.password)) != SQLITE_OK
            || (rc = Scalar("SELECT Content1 FROM Sysinfo WHERE SID=?", "Version", &state.version)) != SQLITE_OK)
            return Failed(rc);
        return state;
    }

    // The first column of the first row, empty for none or NULL.
    int Scalar(const char* sql, const std::string& parameter, std::string* value)
    {
        value->clear();
        sqlite3_stmt* prepared = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &prepared, nullptr);
        Statement statement(prepared);
        if (rc != SQLITE_OK)
            return rc;
        if (!parameter.empty())
            sqlite3_bind_text(prepared, 1, parameter.c_str(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(prepared);
        if (rc == SQLITE_ROW) {
            if (const unsigned char* text = sqlite3_column_text(prepared, 0))
                value->assign(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(prepared, 0)));
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    DatabaseFileState Failed(int rc) const
    {
        const std::string message = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc);
        const int primary = rc & 0xFF;
        if (primary == SQLITE_NOTADB)
            return Refused(DatabaseFileState::kNotDatabase, message);
        if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN)
            return Refused(DatabaseFileState::kReadOnly, message);
        // Corrupt pages, a read error.
        return Refused(DatabaseFileState::kDamaged, message);
    }

    std::string path_;
    Connection db_;
};

} // namespace

DatabaseFileState CDatabaseFileCheck::Examine(const std::string& path)
{
    // SQLite opens the file a link leads to and names its "-wal" and "-shm"
    // after that file's name: the look does the same.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return Examination(error ? path : resolved.string()).Run();
}

std::optional<ReadOnlyPart> CDatabaseFileCheck::ReadOnlyPartOf(const std::string& path)
{
    // The folder that takes the "-wal" and "-shm" is the one of the file a
    // link leads to.
    std::error_code error;
    std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error)
        file = std::filesystem::absolute(path, error);
    struct statvfs disk {};
    if (statvfs(file.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)
        return ReadOnlyPart::kMount;
    if (!MayWrite(file))
        return ReadOnlyPart::kFile;
    if (!MayWrite(file.parent_path()))
        return ReadOnlyPart::kFolder;
    return std::nullopt;
}
