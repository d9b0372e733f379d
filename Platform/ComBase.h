#pragma once
// The component layer's foundation: result codes, GUIDs and IUnknown.
//
// Components talk through abstract interfaces derived from IUnknown, count
// their references and report failures as HRESULT codes, as the program's
// servers, plug-ins and their callers expect. The codes keep their customary
// values because they are logged and shown as "0x%08X".
//
// Declaring an interface:
//
//   struct IStream : IUnknown {
//       static constexpr IID kIID = GuidLiteral("{0000000C-0000-0000-C000-000000000046}");
//       virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
//   };
//
// Every interface declares its own kIID (an interface that forgets it would
// answer to its base's id); IidOf<T>() reads it. GuidLiteral checks the text
// at compile time, so a mistyped id does not build.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;

constexpr HRESULT MakeHResult(std::uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
constexpr HRESULT E_HANDLE = MakeHResult(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT E_PENDING = MakeHResult(0x8000000A);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT REGDB_E_READREGDB = MakeHResult(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeHResult(0x80040151);
constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHResult(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = MakeHResult(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = MakeHResult(0x80030005);
constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009);
constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070);
constexpr HRESULT STG_E_INVALIDPARAMETER = MakeHResult(0x80030057);
constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001D);
constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001E);
constexpr HRESULT STG_E_SEEKERROR = MakeHResult(0x80030019);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }

    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1)
            return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2)
            return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3)
            return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return a.Data4[i] < b.Data4[i];
        return false;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};

namespace guid_detail {
constexpr int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `pos`; nullopt when one is not a hex digit.
constexpr std::optional<std::uint32_t> ReadHex(std::string_view text, std::size_t pos, std::size_t digits)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int v = HexValue(text[pos + i]);
        if (v < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    return value;
}
} // namespace guid_detail

// Parses exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case);
// with allowBare also the same text without the braces. Anything else
// (spaces, other lengths, missing dashes) gives nullopt.
constexpr std::optional<GUID> TryParseGuid(std::string_view text, bool allowBare = false)
{
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    else if (!(allowBare && text.size() == 36))
        return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;

    GUID g;
    const auto d1 = guid_detail::ReadHex(text, 0, 8);
    const auto d2 = guid_detail::ReadHex(text, 9, 4);
    const auto d3 = guid_detail::ReadHex(text, 14, 4);
    if (!d1 || !d2 || !d3)
        return std::nullopt;
    g.Data1 = *d1;
    g.Data2 = static_cast<std::uint16_t>(*d2);
    g.Data3 = static_cast<std::uint16_t>(*d3);
    constexpr std::size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        const auto b = guid_detail::ReadHex(text, kBytePos[i], 2);
        if (!b)
            return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(*b);
    }
    return g;
}

// A GUID written in the source as "{8-4-4-4-12}"; bad text fails to compile.
consteval GUID GuidLiteral(std::string_view text)
{
    const auto g = TryParseGuid(text);
    if (!g)
        throw "GuidLiteral: not a {8-4-4-4-12} GUID";
    return *g;
}

namespace std {
template<>
struct hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::uint64_t hi = (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) | g.Data3;
        std::uint64_t lo = 0;
        for (int i = 0; i < 8; ++i)
            lo = (lo << 8) | g.Data4[i];
        return std::hash<std::uint64_t>{}(hi ^ (lo * 0x9E3779B97F4A7C15ull));
    }
};
} // namespace std

template<class T>
constexpr const IID& IidOf()
{
    return T::kIID;
}

struct IUnknown {
    static constexpr IID kIID = GuidLiteral("{00000000-0000-0000-C000-000000000046}");

    // Null `object` gives E_POINTER; an interface the object lacks gives
    // E_NOINTERFACE and sets *object to null. On success the caller owns
    // one reference.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    template<class Q>
    HRESULT QueryInterface(Q** object)
    {
        return QueryInterface(IidOf<Q>(), reinterpret_cast<void**>(object));
    }

protected:
    // Objects end themselves in Release; nobody deletes through an interface.
    virtual ~IUnknown() = default;
};

// The automation base of dual interfaces. Callers here bind to the C++
// interface directly, so it adds no late-bound calls.
struct IDispatch : IUnknown {
    static constexpr IID kIID = GuidLiteral("{00020400-0000-0000-C000-000000000046}");
};
