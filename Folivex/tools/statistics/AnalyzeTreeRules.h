#pragma once
// The statistics tree's decisions, without windows: the text of a value
// node and how to read it back, and what a change of order or display limit
// does to an expanded dimension node.

#include <optional>
#include <string>
#include <string_view>

namespace Analyze {

// "%s [%d]": the value and its count.
std::string ValueNodeText(std::string_view value, int count);

struct ValueNode {
  std::string value;
  int count = 0;
};
// The value and count of a node text "value [count]"; nothing for a text
// without " [" (a dimension's placeholder child, a root). The last " ["
// counts, so a value that itself holds " [" reads back whole.
std::optional<ValueNode> ParseValueNode(std::string_view text);
// The value of a node text (the whole text when it has no count).
std::string NodeValue(std::string_view text);
// Equal ignoring the letter case of A-Z.
bool EqualNoCase(std::string_view a, std::string_view b);

// What an expanded dimension node's children need after the order or the
// display limit changed (limits are a number of nodes or -1 for none).
struct LimitChange {
  enum Kind { kNothing, kReinsert, kAppend, kTrim };
  Kind kind = kNothing;
  // kReinsert and kAppend: insert results [from, to); kTrim: keep `to`.
  int from = 0;
  int to = 0;
  friend bool operator==(const LimitChange&, const LimitChange&) = default;
};
LimitChange PlanLimitChange(bool orderChanged, int formerLimit, int newLimit, int resultCount);

}  // namespace Analyze
