#pragma once
// Named kernel objects shared by the processes of one user: a mutex, a file
// mapping and an event, each found by a name that other processes agree on
// ("Folivex4.0__Runing__", "IFvCall4__Mapping__", ...).
//
// They keep the life rules that the callers were written for: an object
// exists while at least one process holds it open, a create reports whether
// it already existed, an open fails when nobody holds the object, and the
// last close destroys it. A holder that dies, even by SIGKILL, lets go of
// everything it held, so a crashed instance never blocks the next start and
// never hands its stale contents to it.
//
// Each object has a lock file in the user's runtime folder; every open
// handle holds a shared lock on it, and that lock is what "exists" means. The
// mapping and the event keep their data in shared memory and a semaphore
// whose names are derived from that lock file.
//
// An object is used by one thread at a time; threads that share a named
// object each open their own.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <semaphore.h>
#include <string>
#include <string_view>

namespace Platform {

// The folder of this user's lock files: $XDG_RUNTIME_DIR/folivex, else
// folivex-<uid> in the temporary folder ($TMPDIR, else /tmp); made with mode 0700. Empty, with the reason in
// *error, when it cannot be made or is not safe to use (not ours, open to
// others, a link).
std::filesystem::path KernelObjectFolder(std::string* error = nullptr);

// What every named object shares: the name and the lock file that marks a
// handle as open.
class CKernelObject {
 public:
  CKernelObject(const CKernelObject&) = delete;
  CKernelObject& operator=(const CKernelObject&) = delete;

  bool IsOpen() const { return lockFd_ >= 0; }
  // After a successful create: another handle, in this or another process,
  // held the object already, so this one was joined to it
  // (ERROR_ALREADY_EXISTS).
  bool AlreadyExisted() const { return alreadyExisted_; }
  // Why the last call that returned false failed.
  const std::string& Error() const { return error_; }
  const std::string& Name() const { return name_; }

 protected:
  CKernelObject() = default;
  ~CKernelObject();

  enum class Mode { CreateOrOpen, OpenExisting };

  // Opens a handle of the object of this kind and name. Runs under the
  // object's guard lock: makeOrAttach(existed) makes a fresh object (the
  // stale leftovers of a dead holder are cleared first) or attaches to the
  // one other processes hold, and returns false with error_ set on failure.
  bool OpenHandle(std::string_view kind, std::string_view name, Mode mode,
                  const std::function<bool(bool existed)>& makeOrAttach);

  // Closes the handle. detach(last) runs under the guard lock first; last
  // is true when no other process holds the object, which then goes.
  void CloseHandle(const std::function<void(bool last)>& detach);

  // A name for the object's shared memory or semaphore, unique to its lock
  // file and this user ("/folivex.<uid>.<device>.<inode>").
  std::string SystemName() const;

  int LockFd() const { return lockFd_; }
  // The guard lock serialises the changes of the object's holders, and of
  // the state that goes with them, between processes.
  bool LockGuard();
  void UnlockGuard();

  // Sets Error() to the object's kind and name followed by the text.
  bool Fail(std::string_view text);
  // The same, followed by the text of errno.
  bool FailErrno(std::string_view what);

 private:
  bool OpenLockFile(std::string_view kind, std::string_view name);
  bool OthersHold() const;
  bool Hold();
  void CloseLockFile();

  int lockFd_ = -1;
  bool alreadyExisted_ = false;
  std::string kind_;
  std::string name_;
  std::string error_;
};

// A named mutex (CreateMutex, not owned at creation). Its existence tells
// other processes that its holder runs; Lock gives one process at a time the
// ownership. Not recursive: a second Lock of the owning object is an error.
class CNamedMutex : public CKernelObject {
 public:
  CNamedMutex() = default;
  ~CNamedMutex();

  bool Create(std::string_view name);
  // False when no process holds a mutex of that name.
  bool Open(std::string_view name);
  void Close();

  // Waits up to the time-out for the ownership; a dead owner's ownership is
  // free at once. std::chrono::milliseconds::max() waits without end.
  bool Lock(std::chrono::milliseconds timeout);
  void Unlock();
  bool IsLocked() const { return locked_; }

 private:
  bool locked_ = false;
};

// A named file mapping of fixed size in shared memory (CreateFileMapping on
// the paging file, read and write), zero-filled when made.
class CFileMapping : public CKernelObject {
 public:
  CFileMapping() = default;
  ~CFileMapping();

  // Makes the mapping with the size, or joins the existing one (whose own
  // size then counts).
  bool Create(std::string_view name, std::size_t size);
  // False when no process holds a mapping of that name.
  bool Open(std::string_view name);
  void Close();

  unsigned char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  bool AttachSegment();
  bool MapSegment(int fd, std::size_t size);

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A named auto-reset event: Set lets exactly one Wait through, setting a set
// event changes nothing; created non-signalled.
class CNamedEvent : public CKernelObject {
 public:
  CNamedEvent() = default;
  ~CNamedEvent();

  bool Create(std::string_view name);
  // False when no process holds an event of that name.
  bool Open(std::string_view name);
  void Close();

  bool Set();
  // True when the event was set within the time-out (and is reset again);
  // std::chrono::milliseconds::max() waits without end.
  bool Wait(std::chrono::milliseconds timeout);

 private:
  sem_t* semaphore_ = nullptr;
};

}  // namespace Platform
