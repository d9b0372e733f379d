/*
 * Works out the encoding of an answer from its bytes and converts it to UTF-8. Detection goes from
 * the surest sign to the weakest: byte-order marks, the zero bytes of UTF-16, well-formed UTF-8,
 * and last a trial conversion from GBK. DecodeExportAnswer then strips the mark, converts by the
 * code page found and cuts the text at its first NUL.
 */
#include "Perioscan/TextEncoding.h"

#include "Platform/TextCodec.h"

namespace Perioscan {

namespace {

// The least form of a statistics test: UTF-16LE of Latin text has a zero
// in most high (odd) bytes, which ANSI and UTF-8 text never have.
bool LooksLikeUtf16(const std::uint8_t* bytes, std::size_t length)
{
    const std::size_t units = length / 2;
    if (units == 0)
        return false;
    std::size_t zeros = 0;
    for (std::size_t i = 1; i < length; i += 2)
        zeros += bytes[i] == 0 ? 1 : 0;
    // "AB" in UTF-16LE is 41 00 42 00: two units, two zeros, and 4 > 2. Exactly half is not
    // enough.
    return zeros * 2 > units;
}

// Continuation bytes announced by a lead byte: -1 for a byte that cannot
// begin a sequence (a stray continuation, 0xF8 and above).
int ContinuationsOf(std::uint8_t lead)
{
    if (lead < 0x80)
        return 0;
    if ((lead & 0xE0) == 0xC0)
        return 1;
    if ((lead & 0xF0) == 0xE0)
        return 2;
    if ((lead & 0xF8) == 0xF0)
        return 3;
    return -1;
}

bool IsUtf8Text(const std::uint8_t* bytes, std::size_t length)
{
    bool high = false;
    for (std::size_t i = 0; i < length;) {
        const int more = ContinuationsOf(bytes[i]);
        // Since i < length the subtraction cannot wrap; a sequence cut off at the end fails here
        // before its bytes are read.
        if (more < 0 || length - i - 1 < static_cast<std::size_t>(more))
            return false;
        for (int k = 1; k <= more; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        high = high || more > 0;
        i += 1 + static_cast<std::size_t>(more);
    }
    // Plain ASCII gives false and goes on to the GBK trial, which reads those bytes the same way.
    return high;
}

std::string UpToNul(std::string text)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

} // namespace

int DetectTextEncoding(const std::uint8_t* bytes, std::size_t length, bool& bom)
{
    // Cleared first, so that a value left by the caller cannot pass for a mark.
    bom = false;
    if (!bytes || length == 0)
        return -1;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bom = true;
        return kCodePageUtf8;
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bom = true;
        return kCodePageUtf16;
    }
    // Has to come before the GBK trial, which could accept the same letters and zero bytes.
    if (LooksLikeUtf16(bytes, length))
        return kCodePageUtf16;
    if (IsUtf8Text(bytes, length))
        return kCodePageUtf8;
    const std::string_view text(reinterpret_cast<const char*>(bytes), length);
    if (const std::optional<std::string> converted = Platform::ToUtf8(text, "GBK"); converted && !converted->empty())
        return kCodePageAnsi;
    return -1;
}

std::optional<std::string> DecodeExportAnswer(std::string_view bytes)
{
    bool bom = false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    switch (DetectTextEncoding(data, bytes.size(), bom)) {
    case kCodePageUtf8: {
        const std::string_view text = bytes.substr(bom ? 3 : 0);
        // A mark settles the code page by itself, so the bytes behind it have not been checked
        // yet.
        if (!Platform::IsValidUtf8(text))
            return std::nullopt;
        return UpToNul(std::string(text));
    }
    case kCodePageUtf16: {
        const std::string_view text = bytes.substr(bom ? 2 : 0);
        // Half a character at the end: the answer was cut off.
        if (text.size() % 2 != 0)
            return std::nullopt;
        std::optional<std::string> converted = Platform::ToUtf8(text, "UTF-16LE");
        if (!converted)
            return std::nullopt;
        return UpToNul(std::move(*converted));
    }
    case kCodePageAnsi: {
        // Converted again because detection returns only the code page, not the text of its trial.
        std::optional<std::string> converted = Platform::ToUtf8(bytes, "GBK");
        if (!converted)
            return std::nullopt;
        return UpToNul(std::move(*converted));
    }
    default:
        return std::nullopt;
    }
}

} // namespace Perioscan
