#include "Folivex/tools/batch/CodePoints.h"

#include <cwctype>

#include "SRC/Utf8Append.h"

namespace {

constexpr char32_t kRawByteBase = 0xDC00;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `text`, or 0.
std::size_t SequenceLength(std::string_view text, char32_t* value) {
  const auto c = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t v = 0;
  char32_t least = 0;
  if (c < 0x80) {
    *value = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    length = 2, v = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3, v = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4, v = c & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(next)) return 0;
    v = (v << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *value = v;
  return length;
}

bool IsRawByte(char32_t c) { return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF; }

void Append(std::string& out, char32_t c) {
  if (IsRawByte(c)) {
    out += static_cast<char>(c - kRawByteBase);
  } else {
    AppendUtf8(out, c);
  }
}

}  // namespace

std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t value = 0;
    std::size_t length = SequenceLength(utf8, &value);
    if (length == 0) {
      value = kRawByteBase + static_cast<unsigned char>(utf8[0]);
      length = 1;
    }
    out += value;
    utf8.remove_prefix(length);
  }
  return out;
}

std::string FromCodePoints(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) Append(out, c);
  return out;
}

char32_t ToUpperChar(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  if (IsRawByte(c)) return c;
  return static_cast<char32_t>(std::towupper(static_cast<std::wint_t>(c)));
}

char32_t ToLowerChar(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  if (IsRawByte(c)) return c;
  return static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(c)));
}
