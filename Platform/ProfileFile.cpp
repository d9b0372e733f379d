#include "Platform/ProfileFile_p.h"
#include "Platform/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace Platform::ProfileFile {

ReadResult ReadBytes(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {ec ? ReadStatus::Failed : ReadStatus::Missing, {}};
  std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) return {ReadStatus::Failed, {}};
  return {ReadStatus::Ok, std::move(*bytes)};
}

bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes) {
  // A name of our own rather than mkstemp: open() with 0666 applies the umask
  // to a new file, as any other file of the user gets it.
  static std::atomic<unsigned> counter{0};
  std::string temp = file.string() + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;

  bool ok = true;
  struct stat old {};
  if (stat(file.c_str(), &old) == 0) ok = fchmod(fd, old.st_mode & 07777) == 0;

  const char* data = bytes.data();
  size_t left = bytes.size();
  while (ok && left > 0) {
    ssize_t n = write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace Platform::ProfileFile
