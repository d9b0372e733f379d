/*
 * Serves reads and writes from one byte vector through a single position that Read, Write and
 * CopyTo advance and Seek moves. The position is independent of the vector's size, so each method
 * that touches the bytes first compares the two. Out counts are cleared before the arguments are
 * checked, so a failed call still leaves them defined.
 */
#include "Platform/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
// A vector cannot hold more than this; larger sizes are refused, not cut.
constexpr std::uint64_t kMaxSize = std::numeric_limits<std::ptrdiff_t>::max();
}

CComPtr<CMemoryStream> CMemoryStream::Create(std::vector<std::uint8_t> bytes)
{
    return MakeComObject<CMemoryStream>(std::move(bytes));
}

HRESULT CMemoryStream::Read(void* buffer, ULONG size, ULONG* read)
{
    // A short read is not an error: with 3 bytes left, a request for 8 returns S_OK and a count of
    // 3, so callers must look at the count.
    if (read)
        *read = 0;
    if (!buffer && size != 0)
        return STG_E_INVALIDPOINTER;
    // Without the test, a position of 12 in a 10-byte buffer would wrap the unsigned subtraction
    // to a huge count.
    const std::uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const auto count = static_cast<ULONG>(std::min<std::uint64_t>(size, available));
    if (count != 0)
        std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (read)
        *read = count;
    return S_OK;
}

HRESULT CMemoryStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    if (written)
        *written = 0;
    // Comes before any resize, so an empty write past the end does not fill the gap.
    if (size == 0)
        return S_OK;
    if (!buffer)
        return STG_E_INVALIDPOINTER;
    const std::uint64_t end = position_ + size;
    if (end > kMaxSize || end < position_)
        return STG_E_MEDIUMFULL;
    try {
        if (end > bytes_.size())
            bytes_.resize(static_cast<std::size_t>(end));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(bytes_.data() + position_, buffer, size);
    // Moves only once the bytes are stored; a refused or failed write leaves the position where it
    // was.
    position_ = end;
    if (written)
        *written = size;
    return S_OK;
}

HRESULT CMemoryStream::Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition)
{
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(bytes_.size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    // Checked before position_ changes. In a 10-byte stream, -4 from the end gives 6, while -11 is
    // refused and the old position stays.
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, move, &target) || target < 0)
        return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::uint64_t>(target);
    if (newPosition)
        *newPosition = position_;
    return S_OK;
}

HRESULT CMemoryStream::SetSize(std::uint64_t size)
{
    // The position is not adjusted: after shrinking below it, reads return nothing until a Seek
    // back.
    if (size > kMaxSize)
        return STG_E_MEDIUMFULL;
    try {
        bytes_.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CMemoryStream::CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written)
{
    if (read)
        *read = 0;
    if (written)
        *written = 0;
    if (!target)
        return STG_E_INVALIDPOINTER;
    const std::uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    std::uint64_t left = std::min(size, available);
    std::uint64_t copied = 0;
    HRESULT hr = S_OK;
    // Writes go in pieces that fit the ULONG count of IStream::Write.
    while (left != 0) {
        // At most 1 GiB a time, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const auto piece = static_cast<ULONG>(std::min<std::uint64_t>(left, 1u << 30));
        ULONG done = 0;
        hr = target->Write(bytes_.data() + position_ + copied, piece, &done);
        copied += done;
        left -= piece;
        if (FAILED(hr) || done != piece)
            break;
    }
    // Counts only what the target accepted, even on failure, so a later copy resumes at the first
    // byte not taken. A short write without an error code ends the loop with S_OK.
    position_ += copied;
    if (read)
        *read = copied;
    if (written)
        *written = copied;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CMemoryStream::Commit(DWORD)
{
    return S_OK;
}

HRESULT CMemoryStream::Revert()
{
    return S_OK;
}

HRESULT CMemoryStream::LockRegion(std::uint64_t, std::uint64_t, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT CMemoryStream::UnlockRegion(std::uint64_t, std::uint64_t, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT CMemoryStream::Stat(STATSTG* stat, DWORD)
{
    if (!stat)
        return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize = bytes_.size();
    return S_OK;
}

HRESULT CMemoryStream::Clone(IStream** stream)
{
    if (stream)
        *stream = nullptr;
    return E_NOTIMPL;
}
