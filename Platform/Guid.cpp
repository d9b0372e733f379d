/*
 * Converts GUIDs to and from braced text and makes random ones. Parsing and comparing both rest on
 * TryParseGuid, so they accept the same texts.
 */
#include "Platform/Guid.h"

#include "Platform/ComError.h"

#include <cstdio>
#include <random>

GUID ParseGuidText(std::string_view text)
{
    if (auto guid = TryParseGuid(text))
        return *guid;
    throw CComError(CO_E_CLASSSTRING, "not a GUID text of the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: \"" + std::string(text) + "\"");
}

std::string FormatGuid(const GUID& g)
{
    // 38 characters and the terminating zero.
    char buffer[39];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buffer;
}

bool SameGuidText(std::string_view a, std::string_view b)
{
    const auto ga = TryParseGuid(a);
    const auto gb = TryParseGuid(b);
    // A text that does not parse equals nothing, not even an identical text.
    return ga && gb && *ga == *gb;
}

GUID NewGuid()
{
    // random_device reads the kernel's random source; a generator seeded
    // once per thread would repeat ids across forked processes.
    std::random_device source;
    auto next32 = [&source] { return static_cast<std::uint32_t>(source()); };
    GUID g;
    g.Data1 = next32();
    const std::uint32_t mid = next32();
    g.Data2 = static_cast<std::uint16_t>(mid >> 16);
    // The top four bits become the version, 4: a mid of 0x1234ABCD gives Data2 0x1234 and Data3
    // 0x4BCD.
    g.Data3 = static_cast<std::uint16_t>((mid & 0x0FFF) | 0x4000);
    const std::uint32_t a = next32();
    const std::uint32_t b = next32();
    for (int i = 0; i < 4; ++i) {
        g.Data4[i] = static_cast<std::uint8_t>(a >> (24 - 8 * i));
        g.Data4[4 + i] = static_cast<std::uint8_t>(b >> (24 - 8 * i));
    }
    // The top two bits become the variant, binary 10, so 0xFF turns into 0xBF; this must follow
    // the loop, which overwrites the byte.
    g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}
