#pragma once
// Text encodings at the edges of the program. Everything inside is UTF-8; files
// whose format is fixed elsewhere keep their encoding (UTF-16LE logs, GBK INI
// and XML files written by older versions), and are converted here with iconv.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Converts `bytes` in `charset` (an iconv name such as "GBK", "UTF-16LE") to
// UTF-8. Empty optional when the bytes are not valid in that charset.
std::optional<std::string> ToUtf8(std::string_view bytes, const char* charset);

// Converts UTF-8 text to `charset`. Empty optional when the text is not valid
// UTF-8 or a character has no form in the target charset.
std::optional<std::string> FromUtf8(std::string_view utf8, const char* charset);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

bool IsValidUtf8(std::string_view bytes);

// The bytes at the end that start a UTF-8 character and stop before its
// end, as a file or reply cut off inside one ends: 1 to 3, or 0 when the
// bytes end otherwise or are no UTF-8 before them. Such bytes are UTF-8
// with a cut, not text of another encoding.
std::size_t CutUtf8Tail(std::string_view bytes);

// Decodes the content of a text file written by any of the programs we meet:
// a byte-order mark (UTF-8, UTF-16LE, UTF-16BE) decides; without one, valid
// UTF-8 stays as it is and anything else is read as GBK (the Chinese ANSI code
// page of the Windows programs). Returns an empty optional only when the bytes
// fit none of these.
std::optional<std::string> DecodeTextFile(std::string_view bytes);

}  // namespace Platform
