/*
 * Keeps the chart's rows in the order in which they are shown, so a row index is valid only until
 * the next sort or removal. SetItems just stores the items and the sort column; Refresh must
 * follow to sort them and take the bar scale. ColumnClick sorts again but leaves the scale alone.
 */
#include "Folivex/tools/statistics/AnalyzeChartModel.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "SRC/Utility.h"

namespace Analyze {

void AnalyzeChartModel::SetItems(std::vector<ChartItem> items, bool byYear) {
  items_ = std::move(items);
  sortColumn_ = byYear ? 0 : 2;
  direction_ = kDescending;
}

void AnalyzeChartModel::Refresh() {
  direction_ = kDescending;
  Sort();
  // Starting from 0 gives an empty chart the scale 0, for which PictureBarWidth returns no bar
  // instead of dividing by it.
  barScale_ = 0;
  for (const ChartItem& item : items_) barScale_ = std::max(barScale_, item.count);
}

void AnalyzeChartModel::ColumnClick(int column) {
  if (column == sortColumn_) {
    direction_ = direction_ == kDescending ? kAscending : kDescending;
  } else {
    sortColumn_ = column;
    direction_ = kDescending;
  }
  Sort();
}

// Columns 1 and 2 share the comparison by count. The sort is stable, so rows with equal counts
// keep their previous order in both directions.
void AnalyzeChartModel::Sort() {
  const bool ascending = direction_ == kAscending;
  if (sortColumn_ == 0) {
    std::stable_sort(items_.begin(), items_.end(), [ascending](const ChartItem& a, const ChartItem& b) {
      const int order = ComparePinyin(a.name, b.name);
      return ascending ? order < 0 : order > 0;
    });
  } else {
    std::stable_sort(items_.begin(), items_.end(), [ascending](const ChartItem& a, const ChartItem& b) {
      return ascending ? a.count < b.count : a.count > b.count;
    });
  }
}

std::vector<std::string> AnalyzeChartModel::RemoveRows(std::vector<int> rows) {
  // Going from the last row up, an erase moves only rows already dealt with. Duplicates have to
  // go: with {1, 3, 3} the second 3 would remove the row that had just moved up.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::string> names;
  for (const int row : rows) {
    if (row < 0 || row >= static_cast<int>(items_.size())) continue;
    names.push_back(items_[static_cast<std::size_t>(row)].name);
    items_.erase(items_.begin() + row);
  }
  return names;
}

int AnalyzeChartModel::BarWidth(int cellWidth, int value, int minimum, int maximum) {
  if (maximum <= minimum) return 0;
  value = std::clamp(value, minimum, maximum);
  // Multiplied as long long before dividing, so a large product does not overflow int. A cell of
  // 150 with the value 30 in the range 0 to 60 gives 75.
  return static_cast<int>(static_cast<long long>(cellWidth) * value / (maximum - minimum));
}

int AnalyzeChartModel::PictureBarWidth(int columnWidth, int count, int scale) {
  if (scale <= 0) return 0;
  // A count of 10 at scale 40 in a column of 150 gives 37.5, rounded to 38.
  return static_cast<int>(std::lround(static_cast<double>(count) / scale * columnWidth));
}

int AnalyzeChartModel::PictureHeight(int rows) {
  // 250 rows are cut to 200 and give 201 × 19 = 3819 pixels; no rows give the 19 of the header.
  return (std::clamp(rows, 0, kPictureRows) + 1) * kPictureRowHeight;
}

}  // namespace Analyze
