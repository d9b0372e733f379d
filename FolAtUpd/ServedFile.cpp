#include "FolAtUpd/ServedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FolIO/DatabaseFileCheck.h"
#include "Platform/ComError.h"

namespace {

// SQLite's locks on a database file: the pending byte, the reserved byte
// and the 510 shared bytes after them, at 1 GiB.
constexpr off_t kDatabaseLocks = 0x40000000;
constexpr off_t kDatabaseLockBytes = 512;
// The byte of a "-shm" file every connection that has it open holds a read
// lock on (SQLite's dead-man switch).
constexpr off_t kShmInUseByte = 128;

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Locks through an open file description of their own: they conflict with
// SQLite's in every process, this one's included (the engine takes its
// locks so too), and closing the descriptor drops nothing of the engine's.
bool Conflicts(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// The name SQLite gives a database's log files after.
std::string ResolvedName(const std::string& name) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(name, error);
  return error ? name : resolved.string();
}

std::optional<Platform::FileIdentity> IdentityOfFile(const std::string& name) {
  struct stat status {};
  if (lstat(name.c_str(), &status) != 0) return std::nullopt;
  return Platform::FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace

std::optional<std::string> ReadDatabaseTid(const SqlConnection& sql) try {
  sql.Execute("PRAGMA shrink_memory");
  return sql.Scalar("SELECT Content1 FROM Sysinfo WHERE SID='TID'");
} catch (const CComError&) {
  return std::nullopt;
}

ServedFile::Now ServedFile::Look(const SqlConnection& sql) const {
  const std::optional<Platform::FileIdentity> now = Platform::IdentityOf(name);
  if (!now) return Now::kGone;
  if (*now != identity || ReadDatabaseTid(sql) != tid) return Now::kReplaced;
  return Now::kHeld;
}

void ServedFile::ThrowUnlessWritable(const ServedFile& held) const {
  if (held.identity != identity || held.tid != tid)
    throw CComError(E_FAIL, "数据库文件“" + name + "”已被另一个文件替换，本次修改未保存；请重新读取任务后再试");
  if (const std::optional<std::string> reason = ReadOnlyReason(name))
    throw CComError(E_ACCESSDENIED, *reason + "，本次修改未保存");
}

std::optional<std::string> ReadOnlyReason(const std::string& file) {
  const std::optional<ReadOnlyPart> part = CDatabaseFileCheck::ReadOnlyPartOf(file);
  if (!part) return std::nullopt;
  switch (*part) {
    case ReadOnlyPart::kMount:
      return "数据库文件“" + file + "”所在的磁盘以只读方式挂载，自动更新不能写入";
    case ReadOnlyPart::kFile:
      return "数据库文件“" + file + "”是只读文件，自动更新不能写入";
    case ReadOnlyPart::kFolder:
      return "数据库文件“" + file + "”所在的文件夹不允许写入（数据库的日志文件写在它旁边），自动更新不能写入";
  }
  return std::nullopt;
}

bool LogUsedForAnotherFile(const std::string& name) {
  Descriptor shm{open((ResolvedName(name) + "-shm").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
  return shm.fd >= 0 && Conflicts(shm.fd, F_WRLCK, kShmInUseByte, 1) && !UsedByAnotherConnection(name);
}

bool UsedByAnotherConnection(const std::string& file) {
  Descriptor database{open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  return database.fd >= 0 && Conflicts(database.fd, F_WRLCK, kDatabaseLocks, kDatabaseLockBytes);
}

bool FoldLog(const SqlConnection& sql, std::string& why) try {
  // Its row: whether a reader kept the log, the log's frames, the frames
  // folded.
  if (sql.Scalar("PRAGMA wal_checkpoint(TRUNCATE)") == "0") return true;
  why = "另一个程序正在读取它";
  return false;
} catch (const CComError& error) {
  why = error.Text();
  return false;
}

void ServedLog::Note(const std::string& name) {
  base_ = ResolvedName(name);
  wal_ = IdentityOfFile(base_ + "-wal");
  shm_ = IdentityOfFile(base_ + "-shm");
}

ServedLog::Left ServedLog::RemoveIfLeft() const {
  if (base_.empty()) return Left::kNone;
  const std::string wal = base_ + "-wal";
  const std::string shm = base_ + "-shm";
  const std::optional<Platform::FileIdentity> walNow = IdentityOfFile(wal);
  const std::optional<Platform::FileIdentity> shmNow = IdentityOfFile(shm);
  const bool ownWal = walNow && walNow == wal_;
  const bool ownShm = shmNow && shmNow == shm_;
  if (!ownWal && !ownShm) return Left::kNone;
  // Held while the files go: a connection that opens them meanwhile waits
  // for this byte, as for another connection's recovery of the log. A
  // "-shm" the server did not use counts too: its user reads the "-wal".
  Descriptor inUse;
  if (shmNow) {
    inUse.fd = open(shm.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShmInUseByte;
    lock.l_len = 1;
    if (inUse.fd < 0 || fcntl(inUse.fd, F_OFD_SETLK, &lock) != 0) return Left::kInUse;
    // Opened after the look above: the name may lead elsewhere by now.
    struct stat opened {};
    if (fstat(inUse.fd, &opened) != 0 || Platform::FileIdentity{opened.st_dev, opened.st_ino} != *shmNow)
      return Left::kInUse;
  }
  if (ownWal) {
    struct stat status {};
    if (lstat(wal.c_str(), &status) == 0 && status.st_size > 0) return Left::kUnfolded;
    unlink(wal.c_str());
  }
  if (ownShm) unlink(shm.c_str());
  return Left::kNone;
}
