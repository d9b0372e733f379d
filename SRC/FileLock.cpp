/*
 * Opens the lock file and takes an flock on it, waiting in the kernel or asking repeatedly until a
 * deadline. After construction fd_ is also the state: it is non-negative just when the lock was
 * obtained.
 */
#include "SRC/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

CFileLock::CFileLock(const std::filesystem::path& lockPath, std::optional<std::chrono::milliseconds> timeout)
    : fd_(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
  if (fd_ < 0) return;
  bool locked = false;
  if (!timeout) {
    while (!(locked = ::flock(fd_, LOCK_EX) == 0) && errno == EINTR) {
    }
  } else {
    // flock has no time-out of its own: ask without waiting, a few times.
    const auto deadline = std::chrono::steady_clock::now() + *timeout;
    // The try comes before the clock check, so a zero time-out still asks once. With 50 ms it asks
    // at about 0, 20, 40 and 60 ms.
    while (!(locked = ::flock(fd_, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!locked) {
    ::close(fd_);
    // Makes Held() false and keeps the destructor from closing the descriptor twice.
    fd_ = -1;
  }
}

CFileLock::~CFileLock() {
  if (fd_ >= 0) ::close(fd_);
}
