#pragma once
// UTF-8 to UTF-16 for text that must get through even when it is not clean
// (log messages, sort keys): an invalid byte becomes U+FFFD instead of losing
// the whole text, and no conversion descriptor is opened per call.

#include <string>
#include <string_view>

inline void AppendUtf16Lenient(std::u16string& out, std::string_view utf8) {
  constexpr char16_t kReplacement = 0xFFFD;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t n = 0;
    while (n < extra && i + 1 + n < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + 1 + n]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + 1 + n]) & 0x3F);
      ++n;
    }
    if (n < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      i += 1 + n;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += 1 + extra;
  }
}

inline std::u16string Utf16Lenient(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  AppendUtf16Lenient(out, utf8);
  return out;
}
