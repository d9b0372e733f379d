#pragma once
// CMemoryStream: an IStream over a growable byte buffer, the stand-in for a
// stream on global memory. The buffer goes with the last reference.
//
// The position may be set past the end; a write there fills the gap with
// zeros, a read there reads nothing. A stream is used by one thread at a time.

#include "Platform/ComObject.h"
#include "Platform/IStream.h"

#include <cstdint>
#include <vector>

class CMemoryStream final : public CComObjectRoot<IStream> {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // A new stream at position 0, empty or holding `bytes`.
    static CComPtr<CMemoryStream> Create(std::vector<std::uint8_t> bytes = {});

    const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override;
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written) override;
    // Memory needs no commit; there is nothing to revert to.
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(std::uint64_t offset, std::uint64_t size, DWORD lockType) override;
    HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size, DWORD lockType) override;
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
    // Not offered: no caller shares one buffer between two positions.
    HRESULT Clone(IStream** stream) override;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};
