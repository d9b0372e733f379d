#pragma once
// Names in addresses, tags, attributes and registration keys are compared
// without regard to the case of ASCII letters; every other byte, UTF-8 text
// included, must be equal.

#include <cstddef>
#include <string_view>

inline char FoldAsciiCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  return true;
}
