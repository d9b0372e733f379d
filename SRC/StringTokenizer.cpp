#include "SRC/StringTokenizer.h"

std::size_t CStringTokenizer::Split(std::string_view text, std::string_view delimiters, bool anyOf, bool skipEmpty) {
  tokens_.clear();
  if (text.empty() || delimiters.empty()) return 0;
  const std::size_t step = anyOf ? 1 : delimiters.size();
  std::size_t position = 0;
  while (position <= text.size()) {
    std::size_t found = anyOf ? text.find_first_of(delimiters, position) : text.find(delimiters, position);
    if (found == std::string_view::npos) found = text.size();
    if (found > position || !skipEmpty) tokens_.emplace_back(text.substr(position, found - position));
    position = found + step;
  }
  return tokens_.size();
}
