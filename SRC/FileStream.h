#pragma once
// CFileStream: an IStream over an open file, for code that hands a file to
// something that writes or reads streams (a download into a file, a page
// served from a file). It lives on the stack or inside an owner: AddRef and
// Release count nothing, and the file is closed with the object.
//
// Failures of the file system come back as HRESULTs of the Win32 facility
// carrying the errno value (0x8007xxxx), as callers compare them with
// FAILED and log them with "0x%08X".

#include "Platform/IStream.h"

#include <string>

class CFileStream : public IStream {
 public:
  // Takes ownership of `fd` (-1 for none) and keeps `path` as the stream's name.
  CFileStream(int fd, std::string path);
  virtual ~CFileStream();
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  // Opens `path` for writing, creating it when missing and keeping what it
  // holds (the download decides whether to truncate); others may read it
  // meanwhile. -1 with errno on failure.
  static int OpenForWriting(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  using IUnknown::QueryInterface;
  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
  HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override;
  HRESULT SetSize(std::uint64_t size) override;
  HRESULT CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written) override;
  // A file stream has no transaction: these are not offered.
  HRESULT Commit(DWORD flags) override;
  HRESULT Revert() override;
  HRESULT Clone(IStream** stream) override;
  // Advisory byte-range locks shared with other processes (lockType is not used).
  HRESULT LockRegion(std::uint64_t offset, std::uint64_t size, DWORD lockType) override;
  HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size, DWORD lockType) override;
  HRESULT Stat(STATSTG* stat, DWORD flags) override;

 private:
  int fd_;
  std::string path_;
};

// The HRESULT of an errno value, as the Win32 facility reports system errors.
HRESULT HResultFromErrno(int error);
