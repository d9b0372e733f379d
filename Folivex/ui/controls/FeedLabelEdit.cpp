#include "Folivex/ui/controls/FeedLabelEdit.h"

#include <algorithm>

namespace FeedLabelEdit {

std::string EditText(std::string_view label) {
  const std::size_t open = label.rfind('(');
  if (open == std::string_view::npos || !label.ends_with(')')) return std::string(label);
  const std::string_view counts = label.substr(open + 1, label.size() - open - 2);
  const std::size_t slash = counts.find('/');
  auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (slash == std::string_view::npos || !digits(counts.substr(0, slash)) || !digits(counts.substr(slash + 1)))
    return std::string(label);
  return std::string(label.substr(0, open));
}

}  // namespace FeedLabelEdit
