// The statistics chart's order, bars and picture sizes, the tree's value
// nodes and limits, and VariantToInt.
#include "Folivex/tools/statistics/AnalyzeChartModel.h"

#include <gtest/gtest.h>

#include <climits>

#include "Folivex/tools/statistics/AnalyzeTreeRules.h"
#include "Folivex/tools/statistics/VariantToInt.h"

namespace {

using Analyze::AnalyzeChartModel;
using Analyze::ChartItem;
using Analyze::LimitChange;

// Checks the rules behind the statistics page as plain calculations, without a window or a
// database: how header clicks order the chart, how counts turn into bar widths, how node captions
// are built and parsed, which nodes a new display limit adds or removes, and how variants become
// integers. Where a test walks a table of cases, SCOPED_TRACE names the row that failed. This
// helper reads the item names in their current order, so a whole ordering can be compared at once.
std::vector<std::string> Names(const AnalyzeChartModel& model) {
  std::vector<std::string> names;
  for (const ChartItem& item : model.Items()) names.push_back(item.name);
  return names;
}

// A click on the column already sorted flips the direction, and a click on another column starts
// descending. The starting sort therefore matters: a year chart starts on column 0, so a first
// click on column 2 gives the counts 9, 5, 1, while other charts start on column 2 and the same
// click gives 1, 5, 9.
TEST(AnalyzeChartModel, HeaderClicks) {
  const std::vector<ChartItem> years{{"2008", 5}, {"2010", 1}, {"2009", 9}};
  struct Case {
    const char* label;
    bool byYear;
    std::vector<int> clicks;
    int column;
    AnalyzeChartModel::Direction direction;
    std::vector<std::string> order;
  } cases[] = {
      {"a year chart lists the newest year first", true, {}, 0, AnalyzeChartModel::kDescending,
       {"2010", "2009", "2008"}},
      {"then 数量 sorts by count, largest first", true, {2}, 2, AnalyzeChartModel::kDescending,
       {"2009", "2008", "2010"}},
      {"a second click ascending", true, {2, 2}, 2, AnalyzeChartModel::kAscending, {"2010", "2008", "2009"}},
      {"another chart is sorted by 数量: the first click ascends", false, {2}, 2, AnalyzeChartModel::kAscending,
       {"2010", "2008", "2009"}},
      {"then the first column sorts by name descending", false, {2, 0}, 0, AnalyzeChartModel::kDescending,
       {"2010", "2009", "2008"}},
      {"the bar column sorts by count", false, {1}, 1, AnalyzeChartModel::kDescending, {"2009", "2008", "2010"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AnalyzeChartModel model;
    model.SetItems(years, c.byYear);
    model.Refresh();
    for (const int column : c.clicks) model.ColumnClick(column);
    EXPECT_EQ(model.SortColumn(), c.column);
    EXPECT_EQ(model.SortDirection(), c.direction);
    EXPECT_EQ(Names(model), c.order);
    // The scale is the largest count, 9, in whatever order the items stand, so sorting does not
    // change a bar's length.
    EXPECT_EQ(model.BarScale(), 9);
  }
}

TEST(AnalyzeChartModel, BarsAndPicture) {
  AnalyzeChartModel model;
  model.SetItems({{"a", 5}, {"b", 40}, {"c", 10}}, false);
  model.Refresh();
  std::vector<int> widths;
  // Largest first gives b, c, a: 160 × 40/40 = 160, 160 × 10/40 = 40 and 160 × 5/40 = 20.
  for (const ChartItem& item : model.Items())
    widths.push_back(AnalyzeChartModel::BarWidth(160, item.count, 0, model.BarScale()));
  EXPECT_EQ(widths, (std::vector<int>{160, 40, 20})) << "full, a quarter, an eighth";
  // The items start sorted by count descending, so this click turns them ascending and puts a,
  // with 5, in front.
  model.ColumnClick(2);
  EXPECT_EQ(AnalyzeChartModel::BarWidth(160, model.Items().front().count, 0, model.BarScale()), 20)
      << "the same widths in another order";
  EXPECT_EQ(AnalyzeChartModel::BarWidth(160, 80, 0, 40), 160) << "clamped";
  // A range of zero has to give width 0 instead of dividing by it.
  EXPECT_EQ(AnalyzeChartModel::BarWidth(160, 3, 0, 0), 0) << "no items, no scale";
  // 150 × 10/40 = 37.5, which becomes 38.
  EXPECT_EQ(AnalyzeChartModel::PictureBarWidth(150, 10, 40), 38) << "to the nearest pixel";
  EXPECT_EQ(AnalyzeChartModel::PictureHeight(250), 3819);
  EXPECT_EQ(AnalyzeChartModel::PictureHeight(0), 19);

  // Rows refer to the ascending order a, c, b, so 0 and 2 are a and b. The repeated 0 removes
  // nothing more, and the names come back from the highest row down.
  EXPECT_EQ(model.RemoveRows({0, 2, 0}), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Names(model), (std::vector<std::string>{"c"}));
}

// A caption is the value, a blank and the count in brackets. Parsing takes the last bracket pair
// as the count, so a value may hold brackets itself: "Smith [ed] [12]" gives "Smith [ed]" and 12.
TEST(AnalyzeTreeRules, ValueNodes) {
  EXPECT_EQ(Analyze::ValueNodeText("O'Brien", 3), "O'Brien [3]");
  struct Case {
    const char* text;
    bool parsed;
    const char* value;
    int count;
  } cases[] = {
      {"Li [3]", true, "Li", 3},        {"Smith [ed] [12]", true, "Smith [ed]", 12},
      {"作者", false, "作者", 0},        {" [2]", true, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto node = Analyze::ParseValueNode(c.text);
    ASSERT_EQ(node.has_value(), c.parsed);
    // Without a count to strip, as in "作者", NodeValue returns the whole text.
    EXPECT_EQ(Analyze::NodeValue(c.text), c.value);
    if (node) {
      EXPECT_EQ(node->count, c.count);
    }
  }
  EXPECT_TRUE(Analyze::EqualNoCase("Cancer", "cANCER"));
}

// For an append or a reinsert the two numbers are a range of results whose end is not included;
// for a trim the second is how many nodes stay. A limit of -1 means no limit. Going from 20 to 50
// with 25 values adds results 20 to 24, because the values run out before the limit does.
TEST(AnalyzeTreeRules, LimitChanges) {
  struct Case {
    const char* label;
    bool orderChanged;
    int former;
    int next;
    int results;
    LimitChange expected;
  } cases[] = {
      {"20 to 50 with 25 values appends five", false, 20, 50, 25, {LimitChange::kAppend, 20, 25}},
      {"50 to 20 deletes them", false, 50, 20, 25, {LimitChange::kTrim, 0, 20}},
      {"20 to no limit", false, 20, -1, 25, {LimitChange::kAppend, 20, 25}},
      {"no limit to 20", false, -1, 20, 25, {LimitChange::kTrim, 0, 20}},
      {"all shown already", false, 50, 100, 25, {}},
      {"fewer values than either limit", false, 50, 20, 10, {}},
      {"same limit", false, 20, 20, 25, {}},
      {"order changed: all again up to the limit", true, 20, 50, 25, {LimitChange::kReinsert, 0, 25}},
      {"order changed, limited", true, 50, 20, 25, {LimitChange::kReinsert, 0, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Analyze::PlanLimitChange(c.orderChanged, c.former, c.next, c.results), c.expected);
  }
}

// The wide types show the cut to 32 bits: 0xFFFFFFFF has every bit set and reads as -1. Text,
// boolean, null and empty values take the ChangeType path, where a failed conversion gives 0.
TEST(VariantToInt, Table) {
  struct Case {
    const char* label;
    Variant value;
    std::int32_t expected;
  } cases[] = {
      {"VT_I2 negative", Variant::Integer(VT_I2, -5), -5},
      {"VT_I1", Variant::Integer(VT_I1, -128), -128},
      {"VT_UI1", Variant::Integer(VT_UI1, 255), 255},
      {"VT_UI2", Variant::Integer(VT_UI2, 65535), 65535},
      {"VT_I4", Variant(std::int32_t{2009}), 2009},
      {"VT_I8 low bits", Variant(std::int64_t{0x100000005}), 5},
      {"VT_UI4 above INT_MAX", Variant(std::uint32_t{0xFFFFFFFF}), -1},
      {"VT_INT", Variant::Integer(VT_INT, 7), 7},
      {"VT_R8 toward zero", Variant(-2.9), -2},
      {"VT_R4", Variant(3.7f), 3},
      {"text of a number", Variant("42"), 42},
      {"text of no number", Variant("abc"), 0},
      {"VT_BOOL true", Variant(true), -1},
      {"null", Variant::Null(), 0},
      {"empty", Variant(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(VariantToInt(c.value), c.expected);
  }
  const Variant kept("17");
  VariantToInt(kept);
  EXPECT_EQ(kept.Type(), VT_BSTR) << "the value is not changed";
}

}  // namespace
