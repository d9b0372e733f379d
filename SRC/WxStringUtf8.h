#pragma once
// A window text as UTF-8 whatever it holds. wxString's own conversion stops
// with a debug assertion at a value that is no character, and page scripts
// hand such values over: JavaScript strings are UTF-16, and a string cut in
// the middle of a surrogate pair (a selection, a trimmed field) keeps a lone
// half. A pair that arrives as two halves is joined; a lone half, or a value
// past U+10FFFF, becomes U+FFFD.

#include <string>

#include <wx/string.h>

#include "SRC/Utf8Append.h"

inline std::string Utf8OfWindowText(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  const wxString::const_iterator end = text.end();
  for (wxString::const_iterator it = text.begin(); it != end; ++it) {
    char32_t cp = static_cast<char32_t>(static_cast<wxUniChar>(*it).GetValue());
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      wxString::const_iterator next = it + 1;
      if (next != end) {
        const char32_t low = static_cast<char32_t>(static_cast<wxUniChar>(*next).GetValue());
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          it = next;
        }
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}
