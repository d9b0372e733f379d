#pragma once
// LiteratureSortRows: what the sort dialog ("高级排序设置") decides, without
// its window: five sort rows, each a field and a direction, which start from
// the default sort kept in the field list, can be stored as that default,
// and give the record set its sort keys. A list's selection is its index:
// 0 "无", i + 1 the field list's entry i.

#include "Folivex/core/ConfigSections.h"
#include "Folivex/library/records/RecordFields.h"

#include <array>
#include <string>
#include <vector>

class LiteratureSortRows {
 public:
  static constexpr int kRows = 5;

  LiteratureSortRows();

  // The rows take the field list's default keys; rows without one keep what
  // they held. Returns each list's selection: 0 for an empty row, else the
  // first entry whose caption begins with the row's.
  std::array<int, kRows> RestoreDefault(const std::vector<tagFieldInfo>& fields);
  // "ASC" <-> "DESC"; the new order.
  const std::string& ToggleOrder(int row);
  const std::string& Order(int row) const { return rows_[static_cast<std::size_t>(row)].AdvancedSortOrder; }
  // Stores the lists as the default: an entry is the key of the first list
  // that shows it.
  void SetDefault(std::vector<tagFieldInfo>& fields, const std::array<int, kRows>& selections) const;
  // Takes the lists as the rows to sort by.
  void TakeSelections(const std::vector<tagFieldInfo>& fields, const std::array<int, kRows>& selections);
  // The keys of the rows that name a field, in row order.
  std::vector<RowSortKey> Keys() const;

 private:
  std::array<tagFieldInfo, kRows> rows_;
};
