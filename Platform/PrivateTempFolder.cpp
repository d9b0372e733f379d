#include "Platform/PrivateTempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

constexpr const char* kLockName = ".lock";

// A lock file of `folder`, opened without following a link; -1 on failure.
int OpenLock(const std::filesystem::path& folder, bool create) {
  return ::open((folder / kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
}

// Holds the parent's own lock: shared while a folder is made, exclusive
// while the sweep looks, so the sweep never finds a folder whose lock is
// not yet taken.
class ParentLock {
 public:
  ParentLock(const std::filesystem::path& parent, int operation) : fd_(OpenLock(parent, true)) {
    if (fd_ >= 0 && ::flock(fd_, operation) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ParentLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::filesystem::path PrivateTempParent() {
  std::error_code code;
  const std::filesystem::path parent =
      std::filesystem::temp_directory_path(code) / ("folivex-" + std::to_string(::getuid()));
  if (code) return {};
  if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Another user may have made the name first, or put a link there.
  struct stat status {};
  if (::lstat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
      (status.st_mode & 077) != 0)
    return {};
  return parent;
}

CPrivateTempFolder::CPrivateTempFolder(const char* purpose) {
  const std::filesystem::path parent = PrivateTempParent();
  if (parent.empty()) return;
  const ParentLock making(parent, LOCK_SH);
  if (!making.Held()) return;
  std::string pattern = (parent / (std::string(purpose) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return;  // made 0700
  lock_ = OpenLock(pattern, true);
  if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    std::error_code code;
    std::filesystem::remove_all(pattern, code);
    return;
  }
  path_ = pattern;
}

CPrivateTempFolder::~CPrivateTempFolder() {
  std::error_code code;
  if (!path_.empty()) std::filesystem::remove_all(path_, code);
  if (lock_ >= 0) ::close(lock_);
}

void SweepPrivateTempFolders() {
  const std::filesystem::path parent = PrivateTempParent();
  if (parent.empty()) return;
  const ParentLock sweeping(parent, LOCK_EX);
  if (!sweeping.Held()) return;
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(parent, code)) {
    std::error_code kind;
    if (!entry.is_directory(kind) || entry.is_symlink(kind)) continue;
    const int lock = OpenLock(entry.path(), false);
    if (lock < 0) continue;  // not one of these folders
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
      std::error_code removed;
      std::filesystem::remove_all(entry.path(), removed);
    }
    ::close(lock);
  }
}
