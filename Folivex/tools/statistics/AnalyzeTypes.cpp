/*
 * Looks up the dimension tables, maps a display choice to a node limit and does the letter-case
 * and blank handling that the tree and the settings share.
 */
#include "Folivex/tools/statistics/AnalyzeTypes.h"

namespace Analyze {

const StatisticsDimension* DimensionByField(int fieldId) {
  // The pointer leads into kDimensions itself, not to a copy; the tree view computes a dimension's
  // index from that address.
  for (const StatisticsDimension& dimension : kDimensions)
    if (dimension.fieldId == fieldId) return &dimension;
  return nullptr;
}

const StatisticsDimension* DimensionByCaption(std::string_view caption) {
  for (const StatisticsDimension& dimension : kDimensions)
    if (caption == dimension.caption) return &dimension;
  return nullptr;
}

int ChartChoiceOfField(int fieldId) {
  for (std::size_t i = 0; i < kChartDimensions.size(); ++i)
    if (kChartDimensions[i].fieldId == fieldId) return static_cast<int>(i);
  return -1;
}

int DisplayLimit(int displayChoice) {
  switch (displayChoice) {
    case 0:
      return 20;
    case 1:
      return 50;
    case 2:
      return 100;
    default:
      return -1;
  }
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // The result is a view of the argument's characters and must not outlive them. For " ab " first
  // is 1 and the last non-blank is 2, so the length is 2.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace Analyze
