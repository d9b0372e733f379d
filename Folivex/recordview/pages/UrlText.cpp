/*
 * Turns escaped address text into valid UTF-8 in two passes: DecodeUrlText resolves the escapes
 * into raw bytes, and ToValidUtf8 copies the valid sequences and replaces the rest.
 * ValidSequenceLength decides what is valid.
 */
#include "Folivex/recordview/pages/UrlText.h"

#include <cctype>
#include <cstdint>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the valid UTF-8 sequence at `pos`, 0 when there is none.
size_t ValidSequenceLength(std::string_view s, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = byte(pos);
  if (b0 < 0x80) return 1;
  size_t length = 0;
  // low and high bound the second byte; some first bytes narrow the range, while later bytes take
  // 0x80 to 0xBF.
  std::uint8_t low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they are left out.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;       // overlong
    if (b0 == 0xED) high = 0x9F;      // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;       // overlong
    if (b0 == 0xF4) high = 0x8F;      // above U+10FFFF
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  const std::uint8_t b1 = byte(pos + 1);
  if (b1 < low || b1 > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string DecodeUrlText(std::string_view text, bool plusIsBlank) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plusIsBlank) {
      bytes += ' ';
    } else if (c == '%') {
      if (text.size() - i < 3) break;  // fewer than two characters follow
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      // "%41" gives 4 * 16 + 1 = 65, an 'A'.
      if (high >= 0 && low >= 0) bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += c;
    }
  }
  // Checked only now, since one character may be spread over several escapes, as in "%C3%A9".
  return ToValidUtf8(bytes);
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t pos = 0;
  bool inBadRun = false;
  while (pos < bytes.size()) {
    const size_t length = ValidSequenceLength(bytes, pos);
    if (length == 0) {
      if (!inBadRun) text += "\xEF\xBF\xBD";
      inBadRun = true;
      // One byte at a time, so that a valid sequence right after a bad byte is kept: FF C3 A9
      // gives U+FFFD and then the last two bytes.
      ++pos;
      continue;
    }
    inBadRun = false;
    text.append(bytes.substr(pos, length));
    pos += length;
  }
  return text;
}

