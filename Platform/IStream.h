#pragma once
// IStream: a seekable byte stream. Downloads, page responses, plug-in
// settings and feed parsing all read and write through it, whether the
// bytes live in memory or in a file.

#include "Platform/ComBase.h"

#include <chrono>
#include <cstdint>
#include <string>

enum : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2 };

struct STATSTG {
    std::string name; // left empty with STATFLAG_NONAME or when the stream has none
    DWORD type = STGTY_STREAM;
    std::uint64_t cbSize = 0;
    std::chrono::system_clock::time_point mtime{};
    std::chrono::system_clock::time_point ctime{};
    std::chrono::system_clock::time_point atime{};
};

struct IStream : IUnknown {
    static constexpr IID kIID = GuidLiteral("{0000000C-0000-0000-C000-000000000046}");

    // Reads up to `size` bytes at the position; fewer (even none) at the end
    // is S_OK. `read` may be null.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    // Writes at the position, growing the stream as needed. `written` may be null.
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
    // Moves to `move` bytes from `origin` (STREAM_SEEK_*). `newPosition` may be null.
    virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    // Copies up to `size` bytes from the position into `target`.
    virtual HRESULT CopyTo(IStream* target, std::uint64_t size, std::uint64_t* read, std::uint64_t* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t size, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** stream) = 0;
};
