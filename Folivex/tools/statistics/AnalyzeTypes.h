#pragma once
// The statistics page's vocabulary: the six dimensions the tree counts and
// the chart offers, what a count gives, the settings the tree applies and
// what the tree shows.
//
// A dimension is a column of `Literature`; these column names are the only
// ones the page ever puts into SQL, so no outside text can name a column.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Analyze {

struct StatisticsDimension {
  const char* caption;  // the tree node's caption
  const char* column;
  int fieldId;          // the tree node's item data
};

// In the order of the tree's dimension nodes.
inline constexpr std::array<StatisticsDimension, 6> kDimensions{{
    {"主题词", "Theme", 12},
    {"关键词", "Keyword", 14},
    {"作者", "Author", 16},
    {"发表时间", "PubYear", 27},
    {"发表期刊", "Magazine", 23},
    {"作者单位", "AuthorAddress", 18},
}};

// Null for a field id that is no dimension.
const StatisticsDimension* DimensionByField(int fieldId);
// By the tree's caption; null when none has it.
const StatisticsDimension* DimensionByCaption(std::string_view caption);

// The chart's six choices, by index: the field id of each and the caption
// of its button.
struct ChartDimension {
  int fieldId;
  const char* caption;
};
inline constexpr std::array<ChartDimension, 6> kChartDimensions{{
    {27, "出版年"},
    {23, "期刊"},
    {16, "作者"},
    {18, "单位"},
    {12, "主题词"},
    {14, "关键词"},
}};
// The choice index of a dimension's field id; -1 for none.
int ChartChoiceOfField(int fieldId);

// A value of a dimension and the number of records that carry it.
struct DimensionResult {
  std::string value;
  int count = 0;
  friend bool operator==(const DimensionResult&, const DimensionResult&) = default;
};
using DimensionResults = std::vector<DimensionResult>;

enum class AnalyzeMode { kNone = 0, kBasic = 1, kClassLabels = 2, kCustomMarks = 3 };

// What the settings dialog hands the tree.
struct AnalyzeSettings {
  bool includeChildFolders = false;
  bool pinyinOrder = false;
  // 0 = 20, 1 = 50, 2 = 100, anything else no limit.
  int displayChoice = 0;
  bool useFilter = false;
  // Lower case.
  std::vector<std::string> filterWords;
  friend bool operator==(const AnalyzeSettings&, const AnalyzeSettings&) = default;
};

// The number of value nodes per dimension for a display choice; -1 is no
// limit.
int DisplayLimit(int displayChoice);

// ASCII letters made lower case; other characters (Chinese has no case)
// stay as they are.
std::string LowerCase(std::string_view text);
// Without blanks, tabs and line ends at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace Analyze
