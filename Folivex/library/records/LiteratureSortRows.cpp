/*
 * Carries sort keys between field entries, list selections and the record set, matching a
 * selection to its field by caption. Directions live only in the rows, so SetDefault and Keys both
 * read them there, while the selections come from the caller. Changed selections reach Keys only
 * after TakeSelections has put their field names into the rows.
 */
#include "Folivex/library/records/LiteratureSortRows.h"

#include "Folivex/core/LiteratureFieldTable.h"

namespace {

constexpr const char* kAscending = "ASC";
constexpr const char* kDescending = "DESC";

// Selection 3 gives fields[2]; 0 or a number past the end gives the static empty string, so the
// reference stays valid there too.
const std::string& Selected(const std::vector<tagFieldInfo>& fields, int selection) {
  static const std::string none;
  if (selection <= 0 || selection > static_cast<int>(fields.size())) return none;
  return fields[static_cast<std::size_t>(selection - 1)].Caption;
}

}  // namespace

LiteratureSortRows::LiteratureSortRows() {
  for (tagFieldInfo& row : rows_) {
    row = tagFieldInfo{};
    row.Name.clear();
    row.Caption.clear();
    row.AdvancedSortOrder = kAscending;
  }
}

std::array<int, LiteratureSortRows::kRows> LiteratureSortRows::RestoreDefault(const std::vector<tagFieldInfo>& fields) {
  // Stored indexes count from 1: index 2 fills rows_[1], and of two fields with the same index the
  // later one wins.
  for (const tagFieldInfo& field : fields)
    if (field.AdvancedSortIndex >= 1 && field.AdvancedSortIndex <= kRows)
      rows_[static_cast<std::size_t>(field.AdvancedSortIndex - 1)] = field;
  std::array<int, kRows> selections{};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string& caption = rows_[i].Caption;
    if (caption.empty()) continue;
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (fields[k].Caption.starts_with(caption)) {
        selections[i] = static_cast<int>(k) + 1;
        break;
      }
  }
  return selections;
}

const std::string& LiteratureSortRows::ToggleOrder(int row) {
  std::string& order = rows_[static_cast<std::size_t>(row)].AdvancedSortOrder;
  order = order == kAscending ? kDescending : kAscending;
  return order;
}

void LiteratureSortRows::SetDefault(std::vector<tagFieldInfo>& fields, const std::array<int, kRows>& selections) const {
  for (tagFieldInfo& field : fields) {
    field.AdvancedSortIndex = 0;
    field.AdvancedSortOrder.clear();
    for (std::size_t i = 0; i < selections.size(); ++i) {
      if (Selected(fields, selections[i]) != field.Caption) continue;
      field.AdvancedSortIndex = static_cast<int>(i) + 1;
      field.AdvancedSortOrder = rows_[i].AdvancedSortOrder;
      // Stopping here gives a field chosen in lists 2 and 4 index 2 and the second row's
      // direction.
      break;
    }
  }
}

void LiteratureSortRows::TakeSelections(const std::vector<tagFieldInfo>& fields,
                                        const std::array<int, kRows>& selections) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const std::string& caption = Selected(fields, selections[i]);
    // Clearing first leaves a row with selection 0 nameless, so Keys skips it; its direction is
    // kept.
    rows_[i].Name.clear();
    if (caption.empty()) continue;
    for (const tagFieldInfo& field : fields)
      if (field.Caption == caption) {
        rows_[i].Name = field.Name;
        rows_[i].AdvancedSortIndex = static_cast<int>(i);
        break;
      }
  }
}

std::vector<RowSortKey> LiteratureSortRows::Keys() const {
  std::vector<RowSortKey> keys;
  for (const tagFieldInfo& row : rows_) {
    if (row.Name.empty()) continue;
    const auto& map = FieldIdMap();
    const auto found = map.find(row.Name);
    // A name the map lacks still yields a key, with field id 0.
    keys.push_back({found == map.end() ? 0 : found->second, row.AdvancedSortOrder == kAscending});
  }
  return keys;
}
