/*
 * Wraps IStream calls so that a missing stream or a failed call comes back as 0 or false instead
 * of an error code. Position queries go through Seek, while size and times both come from Stat.
 * The free function at the end works on a bare stream and does not restore its position.
 */
#include "SRC/StreamHelper.h"

#include "Platform/MemoryStream.h"

std::uint64_t CStreamHelper::GetPosition() {
  return Seek(0, STREAM_SEEK_CUR);
}

bool CStreamHelper::Create() {
  const CComPtr<CMemoryStream> stream = CMemoryStream::Create();
  stream_ = static_cast<IStream*>(stream.Get());
  return static_cast<bool>(stream_);
}

std::uint64_t CStreamHelper::Seek(std::int64_t offset, DWORD origin) {
  std::uint64_t position = 0;
  if (!stream_ || FAILED(stream_->Seek(offset, origin, &position)))
    return 0;
  return position;
}

bool CStreamHelper::SetSize(std::uint64_t size) {
  return stream_ && SUCCEEDED(stream_->SetSize(size));
}

std::uint64_t CStreamHelper::GetSize() {
  STATSTG stat;
  // STATFLAG_NONAME leaves the name out of the answer, so there is no string to free.
  if (!stream_ || FAILED(stream_->Stat(&stat, STATFLAG_NONAME)))
    return 0;
  return stat.cbSize;
}

ULONG CStreamHelper::Read(void* buffer, ULONG size) {
  ULONG read = 0;
  if (!stream_ || FAILED(stream_->Read(buffer, size, &read)))
    return 0;
  return read;
}

ULONG CStreamHelper::Write(const void* buffer, ULONG size) {
  ULONG written = 0;
  if (!stream_ || FAILED(stream_->Write(buffer, size, &written)))
    return 0;
  return written;
}

bool CStreamHelper::GetTimes(std::chrono::system_clock::time_point* created,
                             std::chrono::system_clock::time_point* accessed,
                             std::chrono::system_clock::time_point* modified) {
  STATSTG stat;
  if (!stream_ || FAILED(stream_->Stat(&stat, STATFLAG_NONAME)))
    return false;
  if (created)
    *created = stat.ctime;
  if (accessed)
    *accessed = stat.atime;
  if (modified)
    *modified = stat.mtime;
  return true;
}

void TrimStreamTrailingNulls(IStream* stream) {
  std::uint64_t size = 0;
  if (!stream || FAILED(stream->Seek(0, STREAM_SEEK_END, &size)) || size == 0) return;
  // A 10-byte stream gives a window of 10, so the backward seek cannot pass the start.
  const ULONG window = size < 32 ? static_cast<ULONG>(size) : 32;
  std::uint8_t tail[32];
  ULONG read = 0;
  // A short read gives up, as its last byte would not be the stream's last.
  if (FAILED(stream->Seek(-static_cast<std::int64_t>(window), STREAM_SEEK_END, nullptr)) ||
      FAILED(stream->Read(tail, window, &read)) || read != window)
    return;
  ULONG zeros = 0;
  while (zeros < window && tail[window - 1 - zeros] == 0) ++zeros;
  // Three zeros at the end of 100 bytes set the size to 97.
  if (zeros != 0) stream->SetSize(size - zeros);
}
