#pragma once
// CFileLock: an exclusive lock on a lock file beside a shared file, so that
// the programs that rewrite that file ("AuCfg.xml": the main program and the
// auto-update server) do it one at a time. Held while the object lives and
// released when it goes, also when its process dies.

#include <chrono>
#include <filesystem>
#include <optional>

class CFileLock {
 public:
  // Creates the lock file when missing and waits for the lock: without
  // end, or up to `timeout` (then the lock is not held).
  explicit CFileLock(const std::filesystem::path& lockPath,
                     std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  ~CFileLock();
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};
