#pragma once
// The statistics chart's rows without windows: the items (a value and its
// number of records), their order by one of the three columns (0 the value
// in pinyin order, 1 the bar and 2 the number, both by number), the bar
// scale, and the sizes of the bars and of the saved picture.

#include <string>
#include <vector>

namespace Analyze {

struct ChartItem {
  std::string name;
  int count = 0;
  friend bool operator==(const ChartItem&, const ChartItem&) = default;
};

class AnalyzeChartModel {
 public:
  enum Direction { kDescending = 0, kAscending = 1 };
  // Rows drawn into a saved picture, below its header row.
  static constexpr int kPictureRows = 200;
  static constexpr int kPictureRowHeight = 19;

  // New items counted for a dimension: a year chart is ordered by the year,
  // the others by the number, largest first.
  void SetItems(std::vector<ChartItem> items, bool byYear);
  // Items the tree gives (marks, labels): ordered as the chart stands.
  void ReplaceItems(std::vector<ChartItem> items) { items_ = std::move(items); }
  // Sorts by the sort column, descending, and takes the bar scale.
  void Refresh();
  // A header click: the sort column again flips the direction, another
  // column becomes the sort column, descending.
  void ColumnClick(int column);
  // Removes the rows (indexes into the items) and returns their names, last
  // row first.
  std::vector<std::string> RemoveRows(std::vector<int> rows);

  const std::vector<ChartItem>& Items() const { return items_; }
  int SortColumn() const { return sortColumn_; }
  Direction SortDirection() const { return direction_; }
  int BarScale() const { return barScale_; }

  // A cell's bar: width × value ÷ (maximum − minimum), the value clamped
  // into [minimum, maximum]; 0 for an empty range.
  static int BarWidth(int cellWidth, int value, int minimum, int maximum);
  // A bar of the saved picture: count ÷ scale of the column, to the nearest
  // pixel.
  static int PictureBarWidth(int columnWidth, int count, int scale);
  // The picture's height for a number of rows: the header and at most
  // kPictureRows rows.
  static int PictureHeight(int rows);

 private:
  void Sort();

  std::vector<ChartItem> items_;
  int sortColumn_ = 2;
  Direction direction_ = kDescending;
  int barScale_ = 0;
};

}  // namespace Analyze
