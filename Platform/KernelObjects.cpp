#include "Platform/KernelObjects.h"
#include "Platform/EndlessWait.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Bytes of an object's lock file, locked with open-file-description locks.
// Those are released when the last descriptor of the open file goes, which
// the kernel does for a process that dies. They are used instead of flock
// because a holder must be detectable without taking a lock (F_OFD_GETLK):
// a probe that briefly took the lock itself would make two probes at the
// same moment each see the other as a holder.
constexpr off_t kHolderByte = 0;  // shared by every open handle
constexpr off_t kGuardByte = 1;   // exclusive while holders come and go
constexpr off_t kOwnerByte = 2;   // exclusive while a mutex is owned

// Windows gives a name up to MAX_PATH characters; the file name of the lock
// must fit NAME_MAX with its kind in front.
constexpr std::size_t kMaxFileName = 255;

int SetLock(int fd, short type, off_t byte, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::string ErrnoText(int code) { return std::strerror(code); }

// Characters that stay as they are in a lock file name; every other byte
// becomes %XX, so no name can reach outside the folder or collide with
// another after the conversion.
bool IsPlainNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// The lock file name for an object, or empty with the reason in *error.
std::string LockFileName(std::string_view kind, std::string_view name, std::string* error) {
  if (name.empty()) {
    *error = "the name is empty";
    return {};
  }
  if (name.find_first_of("/\\") != std::string_view::npos) {
    *error = "the name must not contain '/' or '\\'";
    return {};
  }
  if (name.find('\0') != std::string_view::npos) {
    *error = "the name must not contain a zero character";
    return {};
  }
  std::string file(kind);
  file += '.';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (IsPlainNameChar(c)) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 0xF];
    }
  }
  if (file.size() > kMaxFileName) {
    *error = "the name is too long";
    return {};
  }
  return file;
}

std::optional<std::chrono::steady_clock::time_point> DeadlineAfter(std::chrono::milliseconds timeout) {
  if (timeout >= kEndlessWait) return std::nullopt;
  return std::chrono::steady_clock::now() + std::max(timeout, std::chrono::milliseconds::zero());
}

}  // namespace

std::filesystem::path KernelObjectFolder(std::string* error) {
  auto fail = [&](const std::filesystem::path& folder, const std::string& why) {
    if (error) *error = "the folder " + folder.string() + " cannot hold named objects: " + why;
    return std::filesystem::path();
  };

  std::filesystem::path folder;
  // The runtime folder is taken only when it is absolute, as its definition
  // requires; it is private to the user and cleared at log-out.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    folder = std::filesystem::path(runtime) / "folivex";
  } else {
    // Without one, the temporary folder: the session's TMPDIR where it has
    // one (a test run of its own keeps its objects there), else /tmp.
    std::error_code code;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(code);
    if (code) return fail(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp", code.message());
    folder = temp / ("folivex-" + std::to_string(geteuid()));
  }

  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(folder, ErrnoText(errno));
  // A folder under /tmp can be made by anyone before us: it is used only
  // when it is a real folder of ours that nobody else can enter.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return fail(folder, ErrnoText(errno));
  if (!S_ISDIR(info.st_mode)) return fail(folder, "it is not a folder");
  if (info.st_uid != geteuid()) return fail(folder, "it belongs to another user");
  if ((info.st_mode & 077) != 0) return fail(folder, "other users have access to it");
  return folder;
}

// ---------------------------------------------------------------------------
// CKernelObject

CKernelObject::~CKernelObject() { CloseLockFile(); }

bool CKernelObject::Fail(std::string_view text) {
  error_ = kind_ + " \"" + name_ + "\": ";
  error_ += text;
  return false;
}

bool CKernelObject::FailErrno(std::string_view what) {
  const int code = errno;
  std::string text(what);
  text += ": ";
  text += ErrnoText(code);
  return Fail(text);
}

bool CKernelObject::OpenLockFile(std::string_view kind, std::string_view name) {
  std::string why;
  const std::string file = LockFileName(kind, name, &why);
  if (file.empty()) return Fail(why);
  const std::filesystem::path folder = KernelObjectFolder(&why);
  if (folder.empty()) return Fail(why);

  const std::filesystem::path path = folder / file;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return FailErrno("cannot open " + path.string());
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    close(fd);
    return Fail(path.string() + " is not a lock file of this user");
  }
  lockFd_ = fd;
  return true;
}

void CKernelObject::CloseLockFile() {
  if (lockFd_ >= 0) close(lockFd_);  // lets go of every lock of this handle
  lockFd_ = -1;
}

bool CKernelObject::LockGuard() {
  const int code = SetLock(lockFd_, F_WRLCK, kGuardByte, true);
  if (code == 0) return true;
  errno = code;
  return FailErrno("cannot lock");
}

void CKernelObject::UnlockGuard() { SetLock(lockFd_, F_UNLCK, kGuardByte, false); }

bool CKernelObject::OthersHold() const {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kHolderByte;
  probe.l_len = 1;
  // Our own lock never conflicts with itself, so only other handles count.
  if (fcntl(lockFd_, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool CKernelObject::Hold() {
  const int code = SetLock(lockFd_, F_RDLCK, kHolderByte, true);
  if (code == 0) return true;
  errno = code;
  return FailErrno("cannot hold the lock file");
}

bool CKernelObject::OpenHandle(std::string_view kind, std::string_view name, Mode mode,
                               const std::function<bool(bool existed)>& makeOrAttach) {
  kind_ = kind;
  name_ = name;
  error_.clear();
  alreadyExisted_ = false;
  if (!OpenLockFile(kind, name)) return false;
  if (!LockGuard()) {
    CloseLockFile();
    return false;
  }
  const bool existed = OthersHold();
  if (!existed && mode == Mode::OpenExisting) {
    CloseLockFile();
    return Fail("no process holds it");
  }
  if (!Hold() || !makeOrAttach(existed)) {
    CloseLockFile();
    return false;
  }
  alreadyExisted_ = existed;
  UnlockGuard();
  return true;
}

void CKernelObject::CloseHandle(const std::function<void(bool last)>& detach) {
  if (!IsOpen()) return;
  // Without the guard another holder could not be ruled out: then the
  // object is left in place rather than taken from under it.
  const bool guarded = LockGuard();
  detach(guarded && !OthersHold());
  CloseLockFile();
  alreadyExisted_ = false;
}

std::string CKernelObject::SystemName() const {
  struct stat info {};
  fstat(lockFd_, &info);
  char name[96];
  std::snprintf(name, sizeof name, "/folivex.%u.%llx.%llx", static_cast<unsigned>(geteuid()),
                static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino));
  return name;
}

// ---------------------------------------------------------------------------
// CNamedMutex

CNamedMutex::~CNamedMutex() { Close(); }

bool CNamedMutex::Create(std::string_view name) {
  Close();
  return OpenHandle("mutex", name, Mode::CreateOrOpen, [](bool) { return true; });
}

bool CNamedMutex::Open(std::string_view name) {
  Close();
  return OpenHandle("mutex", name, Mode::OpenExisting, [](bool) { return true; });
}

void CNamedMutex::Close() {
  Unlock();
  CloseHandle([](bool) {});
}

bool CNamedMutex::Lock(std::chrono::milliseconds timeout) {
  if (!IsOpen()) return Fail("is not open");
  if (locked_) return Fail("is already owned by this handle");
  const auto deadline = DeadlineAfter(timeout);
  if (!deadline) {
    const int code = SetLock(LockFd(), F_WRLCK, kOwnerByte, true);
    if (code != 0) {
      errno = code;
      return FailErrno("cannot lock");
    }
    locked_ = true;
    return true;
  }
  // A lock wait cannot be given a time-out: poll, at first often, as the
  // owner usually lets go within moments.
  std::chrono::milliseconds pause{1};
  for (;;) {
    const int code = SetLock(LockFd(), F_WRLCK, kOwnerByte, false);
    if (code == 0) {
      locked_ = true;
      return true;
    }
    if (code != EAGAIN && code != EACCES) {
      errno = code;
      return FailErrno("cannot lock");
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= *deadline) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, *deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{20});
  }
}

void CNamedMutex::Unlock() {
  if (!locked_) return;
  SetLock(LockFd(), F_UNLCK, kOwnerByte, false);
  locked_ = false;
}

// ---------------------------------------------------------------------------
// CFileMapping

CFileMapping::~CFileMapping() { Close(); }

bool CFileMapping::MapSegment(int fd, std::size_t size) {
  void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return FailErrno("cannot map the shared memory");
  data_ = static_cast<unsigned char*>(view);
  size_ = size;
  return true;
}

// Joins the segment of the holders, in the size its maker gave it.
bool CFileMapping::AttachSegment() {
  const int fd = shm_open(SystemName().c_str(), O_RDWR, 0);
  if (fd < 0) return FailErrno("cannot open the shared memory");
  // /dev/shm is open to every user: a segment someone else put under our
  // name is not used.
  struct stat info {};
  const bool ours = fstat(fd, &info) == 0 && info.st_uid == geteuid() && info.st_size > 0;
  const bool mapped = ours && MapSegment(fd, static_cast<std::size_t>(info.st_size));
  close(fd);
  return ours ? mapped : Fail("the shared memory is not a mapping of this user");
}

bool CFileMapping::Create(std::string_view name, std::size_t size) {
  Close();
  return OpenHandle("mapping", name, Mode::CreateOrOpen, [&](bool existed) {
    if (size == 0) return Fail("the size must not be 0");
    if (existed) return AttachSegment();
    const std::string segment = SystemName();
    // What a holder that died left behind is no one's any more.
    shm_unlink(segment.c_str());
    const int fd = shm_open(segment.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return FailErrno("cannot create the shared memory");
    const bool made = ftruncate(fd, static_cast<off_t>(size)) == 0 ? MapSegment(fd, size)
                                                                    : FailErrno("cannot size the shared memory");
    close(fd);
    if (!made) shm_unlink(segment.c_str());
    return made;
  });
}

bool CFileMapping::Open(std::string_view name) {
  Close();
  return OpenHandle("mapping", name, Mode::OpenExisting, [&](bool) { return AttachSegment(); });
}

void CFileMapping::Close() {
  CloseHandle([&](bool last) {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    if (last) shm_unlink(SystemName().c_str());
  });
}

// ---------------------------------------------------------------------------
// CNamedEvent

CNamedEvent::~CNamedEvent() { Close(); }

bool CNamedEvent::Create(std::string_view name) {
  Close();
  return OpenHandle("event", name, Mode::CreateOrOpen, [&](bool existed) {
    const std::string semaphore = SystemName();
    if (existed) {
      semaphore_ = sem_open(semaphore.c_str(), 0);
    } else {
      // A semaphore that a dead holder left behind may still be set.
      sem_unlink(semaphore.c_str());
      semaphore_ = sem_open(semaphore.c_str(), O_CREAT | O_EXCL, 0600, 0);
    }
    if (semaphore_ == SEM_FAILED) {
      semaphore_ = nullptr;
      return FailErrno("cannot open the semaphore");
    }
    return true;
  });
}

bool CNamedEvent::Open(std::string_view name) {
  Close();
  return OpenHandle("event", name, Mode::OpenExisting, [&](bool) {
    semaphore_ = sem_open(SystemName().c_str(), 0);
    if (semaphore_ == SEM_FAILED) {
      semaphore_ = nullptr;
      return FailErrno("cannot open the semaphore");
    }
    return true;
  });
}

void CNamedEvent::Close() {
  CloseHandle([&](bool last) {
    if (semaphore_) sem_close(semaphore_);
    semaphore_ = nullptr;
    if (last) sem_unlink(SystemName().c_str());
  });
}

bool CNamedEvent::Set() {
  if (!semaphore_) return Fail("is not open");
  // Under the guard, so that two setters at once cannot both find the
  // event clear and let two waits through.
  if (!LockGuard()) return false;
  int value = 0;
  bool ok = sem_getvalue(semaphore_, &value) == 0;
  if (ok && value == 0) ok = sem_post(semaphore_) == 0;
  if (!ok) FailErrno("cannot set");
  UnlockGuard();
  return ok;
}

bool CNamedEvent::Wait(std::chrono::milliseconds timeout) {
  if (!semaphore_) return Fail("is not open");
  if (timeout >= kEndlessWait) {
    while (sem_wait(semaphore_) != 0) {
      if (errno != EINTR) return FailErrno("cannot wait");
    }
    return true;
  }
  // On the monotonic clock, so that a change of the wall clock does not
  // stretch or cut the wait.
  struct timespec until {};
  clock_gettime(CLOCK_MONOTONIC, &until);
  const auto wait = std::max(timeout, std::chrono::milliseconds::zero());
  until.tv_sec += static_cast<time_t>(wait.count() / 1000);
  until.tv_nsec += static_cast<long>(wait.count() % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  while (sem_clockwait(semaphore_, CLOCK_MONOTONIC, &until) != 0) {
    if (errno == ETIMEDOUT) return false;
    if (errno != EINTR) return FailErrno("cannot wait");
  }
  return true;
}

}  // namespace Platform
