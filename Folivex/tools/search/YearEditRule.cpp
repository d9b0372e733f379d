/*
 * Judges one typed character by the text already in the box: "2,01" is four long, but its comma
 * leaves room for one more digit.
 */
#include "Folivex/tools/search/YearEditRule.h"

#include <algorithm>

bool YearEditAcceptsChar(std::string_view text, int keyCode) {
  constexpr int kBackspace = 8;
  if (keyCode == kBackspace) return true;
  const std::size_t limit = text.find(',') != std::string_view::npos ? 5 : 4;
  if (text.size() >= limit) return false;
  return keyCode >= '0' && keyCode <= '9';
}
