/*
 * Maps the IStream calls onto POSIX calls on one file descriptor, which the object owns and
 * closes. Read, Write, Seek, SetSize and CopyTo share the descriptor's file position, so each
 * starts or continues where the previous one left it. The range locks and Stat do not move it.
 * Failed system calls return through HResultFromErrno, which must see errno before another call
 * changes it.
 */
#include "SRC/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCopyBlock = 4096;

// Seconds and nanoseconds are added before the cast to the clock's own unit, so the fraction is
// kept: 1 s and 500000000 ns become 1.5 s after the epoch.
std::chrono::system_clock::time_point TimeOf(const timespec& time) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}  // namespace

HRESULT HResultFromErrno(int error) {
  // ENOENT (2) becomes 0x80070002. Zero or less gives E_FAIL, so the result is a failure code even
  // when errno was not set.
  return error <= 0 ? E_FAIL : MakeHResult(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFF));
}

CFileStream::CFileStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

CFileStream::~CFileStream() {
  if (fd_ >= 0)
    ::close(fd_);
}

int CFileStream::OpenForWriting(const std::string& path) {
  // The descriptor is for writing only: Read on a stream over it fails with EBADF, 0x80070009.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
}

HRESULT CFileStream::QueryInterface(const IID& iid, void** object) {
  if (!object)
    return E_POINTER;
  if (iid == IidOf<IUnknown>() || iid == IidOf<IStream>()) {
    *object = static_cast<IStream*>(this);
    // No reference is added, so the pointer handed out is good only while this object lives.
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CFileStream::Read(void* buffer, ULONG size, ULONG* read) {
  if (read)
    *read = 0;
  if (!buffer && size != 0)
    return STG_E_INVALIDPOINTER;
  ssize_t done;
  do {
    // One successful read may bring fewer bytes than asked, and brings 0 at the end of the file.
    // Both return S_OK, so the caller has to look at the count.
    done = ::read(fd_, buffer, size);
  } while (done < 0 && errno == EINTR);
  if (done < 0)
    return HResultFromErrno(errno);
  if (read)
    *read = static_cast<ULONG>(done);
  return S_OK;
}

HRESULT CFileStream::Write(const void* buffer, ULONG size, ULONG* written) {
  if (written)
    *written = 0;
  if (!buffer && size != 0)
    return STG_E_INVALIDPOINTER;
  const auto* bytes = static_cast<const char*>(buffer);
  ULONG total = 0;
  // A short write (a full disk, a signal) is finished or reported, never
  // passed off as complete.
  while (total < size) {
    const ssize_t done = ::write(fd_, bytes + total, size - total);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      // Reports what reached the file before the failure: if 4 of 10 bytes went out and the disk
      // is then full, the caller gets 4 together with the error.
      if (written)
        *written = total;
      return HResultFromErrno(errno);
    }
    total += static_cast<ULONG>(done);
  }
  if (written)
    *written = total;
  return S_OK;
}

HRESULT CFileStream::Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) {
  int whence = SEEK_SET;
  switch (origin) {
    case STREAM_SEEK_SET: whence = SEEK_SET; break;
    case STREAM_SEEK_CUR: whence = SEEK_CUR; break;
    case STREAM_SEEK_END: whence = SEEK_END; break;
    default: return STG_E_INVALIDFUNCTION;
  }
  // A target before the start of the file makes lseek fail. The position then stays as it was and
  // newPosition is not written.
  const off_t position = ::lseek(fd_, move, whence);
  if (position < 0)
    return HResultFromErrno(errno);
  if (newPosition)
    *newPosition = static_cast<std::uint64_t>(position);
  return S_OK;
}

HRESULT CFileStream::SetSize(std::uint64_t size) {
  // off_t is signed, so a larger value would turn negative in the casts below.
  if (size > static_cast<std::uint64_t>(INT64_MAX))
    return STG_E_INVALIDPARAMETER;
  // The position moves to the new end as well, so a Write after SetSize(0) starts at the beginning
  // instead of leaving a hole. If only the truncation fails, the position has already moved.
  if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    return HResultFromErrno(errno);
  return S_OK;
}

HRESULT CFileStream::CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written) {
  if (read)
    *read = 0;
  if (written)
    *written = 0;
  if (!target)
    return E_INVALIDARG;
  char block[kCopyBlock];
  std::uint64_t totalRead = 0;
  std::uint64_t totalWritten = 0;
  HRESULT result = S_OK;
  while (totalRead < size) {
    ULONG got = 0;
    // For a size of 10000 the requests are 4096, 4096 and 1808 bytes. A size beyond the end of the
    // file copies up to the end, where Read brings 0.
    const auto want = static_cast<ULONG>(std::min<std::uint64_t>(kCopyBlock, size - totalRead));
    if (FAILED(Read(block, want, &got)) || got == 0)
      break;
    totalRead += got;
    ULONG put = 0;
    result = target->Write(block, got, &put);
    // Added before the result is checked, so the bytes a failing target did take are counted.
    totalWritten += put;
    if (FAILED(result))
      break;
  }
  if (read)
    *read = totalRead;
  if (written)
    *written = totalWritten;
  return FAILED(result) ? result : S_OK;
}

HRESULT CFileStream::Commit(DWORD) {
  return E_NOTIMPL;
}

HRESULT CFileStream::Revert() {
  return E_NOTIMPL;
}

HRESULT CFileStream::Clone(IStream** stream) {
  if (stream)
    *stream = nullptr;
  return E_NOTIMPL;
}

HRESULT CFileStream::LockRegion(std::uint64_t offset, std::uint64_t size, DWORD) {
  // Zeroing matters beyond tidiness: Linux requires l_pid to be 0 for the F_OFD commands.
  struct flock lock{};
  // A file open for reading only takes a shared lock; others an exclusive one.
  lock.l_type = (::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  // For fcntl a length of 0 means up to the end of the file, however far it grows.
  lock.l_len = static_cast<off_t>(size);
  // F_OFD_SETLK does not wait, so a range another holder has locked returns an error at once. The
  // lock belongs to the open file description, not to the process, and closing an unrelated
  // descriptor of the same file does not drop it.
  if (::fcntl(fd_, F_OFD_SETLK, &lock) != 0)
    return HResultFromErrno(errno);
  return S_OK;
}

HRESULT CFileStream::UnlockRegion(std::uint64_t offset, std::uint64_t size, DWORD) {
  struct flock lock{};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(size);
  // Unlocking part of a locked range leaves the rest locked.
  if (::fcntl(fd_, F_OFD_SETLK, &lock) != 0)
    return HResultFromErrno(errno);
  return S_OK;
}

HRESULT CFileStream::Stat(STATSTG* stat, DWORD flags) {
  if (!stat)
    return STG_E_INVALIDPOINTER;
  struct stat info{};
  if (::fstat(fd_, &info) != 0)
    return HResultFromErrno(errno);
  *stat = STATSTG{};
  stat->type = STGTY_STREAM;
  stat->cbSize = static_cast<std::uint64_t>(info.st_size);
  stat->mtime = TimeOf(info.st_mtim);
  stat->atime = TimeOf(info.st_atim);
  stat->ctime = TimeOf(info.st_ctim);
  // The name is the path given to the constructor, and STATFLAG_NONAME leaves it empty.
  if (!(flags & STATFLAG_NONAME))
    stat->name = path_;
  return S_OK;
}
