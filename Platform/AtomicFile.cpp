#include "Platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// The process's umask without changing it: umask() can only be read by
// setting it, which races with the files other threads create meanwhile.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The mode the replacement gets; it takes the replaced file's owner and
// group as far as it may. A set-user or set-group bit stays only where the
// owner and group stayed too: it would otherwise grant this process's
// rights.
mode_t TakeOwnerAndMode(int fd, const std::filesystem::path& target, mode_t newFileMode) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return newFileMode & ~CurrentUmask();
  mode_t mode = old.st_mode & 07777;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return mode & ~(S_ISUID | S_ISGID);
  if (now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, old.st_gid) != 0) mode &= ~S_ISUID;
  if (::fstat(fd, &now) != 0) return mode & ~(S_ISUID | S_ISGID);
  if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~S_ISGID;
  return mode;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

CFileReplacement::CFileReplacement(std::filesystem::path target, mode_t newFileMode)
    : target_(std::move(target)), newFileMode_(newFileMode) {
  std::string pattern = (FolderOf(target_) / ("." + target_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return;
  ::close(fd);
  temporary_ = pattern;
}

CFileReplacement::~CFileReplacement() {
  if (!committed_ && Ready()) ::unlink(temporary_.c_str());
}

bool CFileReplacement::Commit() {
  if (!Ready() || committed_) return false;
  // The writer may have made the temporary anew under its name: the mode
  // and owner go on whatever file stands there now.
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, TakeOwnerAndMode(fd, target_, newFileMode_)) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) return false;
  committed_ = true;
  // The rename itself lasts only once the folder is on disk.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t newFileMode) {
  return ReplaceFileThrough(target, [&](const std::filesystem::path& temporary) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes);
    return ::close(fd) == 0 && written;
  }, newFileMode);
}

bool ReplaceFileThrough(const std::filesystem::path& target,
                        const std::function<bool(const std::filesystem::path& temporary)>& write,
                        mode_t newFileMode) {
  CFileReplacement replacement(target, newFileMode);
  return replacement.Ready() && write(replacement.Temporary()) && replacement.Commit();
}

}  // namespace Platform
