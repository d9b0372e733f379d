#include "Folivex/core/ProxyPasswordStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Platform/Profile.h"
#include "Platform/FileBytes.h"

std::filesystem::path CProxyPasswordStore::GetPath() {
  std::filesystem::path path = Platform::Profile("Brambly", "Folivex 4.0").GetPath();
  path.replace_extension(".proxy");
  return path;
}

std::optional<std::string> CProxyPasswordStore::Read() const {
  return Platform::ReadFileBytes(GetPath());
}

bool CProxyPasswordStore::Write(std::string_view password) const { return WriteUserOnlyFile(GetPath(), password); }

bool WriteUserOnlyFile(const std::filesystem::path& path, std::string_view password) {
  std::error_code ec;
  if (password.empty()) {
    std::filesystem::remove(path, ec);
    return !ec;
  }
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return false;

  // Made owner-only before the first byte goes in, then renamed over the old
  // file, so the password is never readable by others nor left half written.
  const std::filesystem::path temp = path.string() + ".new";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < password.size();) {
    const ssize_t n = ::write(fd, password.data() + done, password.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
