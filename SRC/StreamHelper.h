#pragma once
// CStreamHelper: one reference to an IStream with the few questions the
// download code and its callers ask of it (position, size, a new memory
// stream). The reference goes with the helper.

#include "Platform/ComPtr.h"
#include "Platform/IStream.h"

#include <chrono>
#include <cstdint>

class CStreamHelper {
 public:
  explicit CStreamHelper(IStream* stream = nullptr) : stream_(stream) {}
  virtual ~CStreamHelper() = default;
  CStreamHelper(const CStreamHelper&) = delete;
  CStreamHelper& operator=(const CStreamHelper&) = delete;

  IStream* Get() const { return stream_.Get(); }

  std::uint64_t GetPosition();
  // Replaces the held stream by a new, empty memory stream.
  bool Create();
  // The new position, 0 when the seek fails.
  std::uint64_t Seek(std::int64_t offset, DWORD origin);
  bool SetSize(std::uint64_t size);
  // 0 when the stream cannot say.
  std::uint64_t GetSize();
  // Bytes delivered; 0 on failure or without a stream.
  ULONG Read(void* buffer, ULONG size);
  // Bytes taken; fewer than asked means the stream failed.
  ULONG Write(const void* buffer, ULONG size);
  void Close() { stream_ = nullptr; }
  // False when the stream cannot report its times. Each output may be null.
  bool GetTimes(std::chrono::system_clock::time_point* created, std::chrono::system_clock::time_point* accessed,
                std::chrono::system_clock::time_point* modified);

 private:
  CComPtr<IStream> stream_;
};

// Drops the zero bytes at the end of a stream, looking at its last 32 bytes
// (some servers pad their replies with them); a shorter stream is looked at
// whole.
void TrimStreamTrailingNulls(IStream* stream);
