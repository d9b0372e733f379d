#pragma once
// The site's export answer as text. The site answers in whatever encoding
// its server was set up with; the answer itself says which (a byte-order
// mark, the shape of its bytes), never a header we could trust more.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Perioscan {

// Code pages as the answer's encoding is named.
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf16 = 1200;
// The Chinese ANSI code page (GBK).
inline constexpr int kCodePageAnsi = 0;

// The encoding of `bytes`: 65001 or 1200 with `bom` set when a byte-order
// mark opens them; else 1200 when most of the odd bytes are zero (UTF-16LE
// of mostly Latin text), 65001 when every byte above 0x7F belongs to a
// well-formed UTF-8 sequence and there is at least one, 0 when the bytes
// read as GBK, -1 when nothing fits (or there are no bytes).
int DetectTextEncoding(const std::uint8_t* bytes, std::size_t length, bool& bom);

// The answer decoded to UTF-8 by DetectTextEncoding, its mark dropped and
// the text ending at its first NUL character; nothing when the bytes are
// not valid in the encoding found, an odd number of UTF-16 bytes included.
std::optional<std::string> DecodeExportAnswer(std::string_view bytes);

} // namespace Perioscan
