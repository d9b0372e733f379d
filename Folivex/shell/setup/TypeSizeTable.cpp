#include "Folivex/shell/setup/TypeSizeTable.h"

#include <charconv>

int TypeSizePosition(std::string_view text) {
  for (std::size_t i = 0; i < kTypeSizes.size(); ++i)
    if (text == kTypeSizes[i].text) return static_cast<int>(i);
  return -1;
}

int LookupTypeSize(std::string_view text) {
  const int position = TypeSizePosition(text);
  return position < 0 ? -1 : kTypeSizes[position].points;
}

int ResolveTypeSize(std::string_view text, int storedPoints) {
  if (const int points = LookupTypeSize(text); points > 0) return points;
  int typed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), typed);
  if (error == std::errc() && end == text.data() + text.size() && !text.empty() && typed >= 1 && typed <= 127)
    return typed;
  return storedPoints;
}
