/*
 * Formats and parses the text of value nodes and plans, from the former and new limits, which
 * children of an expanded dimension to insert or drop.
 */
#include "Folivex/tools/statistics/AnalyzeTreeRules.h"

#include <algorithm>
#include <charconv>

#include "Folivex/tools/statistics/AnalyzeTypes.h"

namespace Analyze {

std::string ValueNodeText(std::string_view value, int count) {
  return std::string(value) + " [" + std::to_string(count) + "]";
}

std::optional<ValueNode> ParseValueNode(std::string_view text) {
  const std::size_t open = text.rfind(" [");
  if (open == std::string_view::npos) return std::nullopt;
  ValueNode node{std::string(text.substr(0, open)), 0};
  const std::string_view digits = text.substr(open + 2);
  // Parsing stops at the closing bracket, and count keeps its 0 if no number can be read. "a [b]
  // [12]" gives the value "a [b]" and the count 12.
  std::from_chars(digits.data(), digits.data() + digits.size(), node.count);
  return node;
}

std::string NodeValue(std::string_view text) {
  const std::optional<ValueNode> node = ParseValueNode(text);
  return node ? node->value : std::string(text);
}

bool EqualNoCase(std::string_view a, std::string_view b) { return LowerCase(a) == LowerCase(b); }

LimitChange PlanLimitChange(bool orderChanged, int formerLimit, int newLimit, int resultCount) {
  const int shown = newLimit == -1 ? resultCount : std::min(newLimit, resultCount);
  if (orderChanged) return {LimitChange::kReinsert, 0, shown};
  const bool grew = newLimit == -1 || (formerLimit != -1 && newLimit > formerLimit);
  // With 35 results, going from 20 to 50 appends [20, 35); going from 50 to 100 appends nothing,
  // as all 35 are shown already.
  if (grew && formerLimit != -1 && formerLimit < resultCount) return {LimitChange::kAppend, formerLimit, shown};
  const bool shrank = newLimit != -1 && (formerLimit == -1 || newLimit < formerLimit);
  // With 35 results, going from no limit to 20 keeps 20 nodes, while going to 50 trims nothing.
  if (shrank && newLimit < resultCount) return {LimitChange::kTrim, 0, newLimit};
  return {};
}

}  // namespace Analyze
