#include "Folivex/library/records/ListEditRules.h"

#include <algorithm>
#include <utility>

#include "Folivex/library/records/ListCommandStates.h"

namespace ListEditRules {

namespace {
constexpr int kAlwaysAskFrom = 100;
constexpr int kFactorField = 179;
constexpr int kClassLabelField = 180;
constexpr int kDefaultFitColumn = 3;
// A fit narrows no column below this: a caption of four characters
// ("影响因子") with the header's padding, and a useful part of a title.
constexpr int kNarrowFloor = 90;

// Takes `excess` pixels from the widest of `columns` first (the title, as a
// rule), lowering them level by level, never below the floor; what each gave
// is taken off its fill.
void NarrowWidest(std::vector<int>& widths, const std::vector<std::size_t>& columns, int excess,
                  std::vector<int>* fills) {
  while (excess > 0) {
    int widest = 0;
    for (const std::size_t i : columns) widest = std::max(widest, widths[i]);
    if (widest <= kNarrowFloor) return;
    int level = kNarrowFloor;
    std::vector<std::size_t> top;
    for (const std::size_t i : columns) {
      if (widths[i] == widest) top.push_back(i);
      else level = std::max(level, widths[i]);
    }
    const int count = static_cast<int>(top.size());
    const int taken = std::min(excess, (widest - level) * count);
    for (int k = 0; k < count; ++k) {
      const int part = taken / count + (k < taken % count ? 1 : 0);
      widths[top[static_cast<std::size_t>(k)]] -= part;
      if (fills) (*fills)[top[static_cast<std::size_t>(k)]] -= part;
    }
    excess -= taken;
  }
}
}  // namespace

DeletePath ChooseDeletePath(bool shift, std::int32_t source, bool underFavourites, bool underRecycleBin) {
  // The favourites only point at records filed elsewhere: deleting there
  // must not take a record out of every other folder.
  if (source == ListFolders::kFavourites || underFavourites) return DeletePath::kFavourites;
  if (shift || source == ListFolders::kRecycleBin || underRecycleBin) return DeletePath::kForGood;
  return DeletePath::kRecycleBin;
}

std::optional<int> RefocusRow(int first, int rows) {
  if (rows <= 0) return std::nullopt;
  return first >= rows || first < 0 ? 0 : first;
}

CopyQuestion DecideCopyQuestion(int selectedRows, const std::function<bool(int)>& hasFiles) {
  if (selectedRows >= kAlwaysAskFrom) return CopyQuestion::kAsk;
  for (int i = 0; i < selectedRows; ++i)
    if (hasFiles(i)) return CopyQuestion::kAsk;
  return CopyQuestion::kWithoutFiles;
}

FolderRemovedAction OnFolderRemoved(std::int32_t removed, std::int32_t source, bool sourceExists, bool below) {
  // A search list has no folder of its own that could be gone: it is run
  // again, since the removed folder may have held some of its records.
  if (source == ListFolders::kNone) return FolderRemovedAction::kSearchAgain;
  if (!sourceExists || removed == source || below) return FolderRemovedAction::kClear;
  return FolderRemovedAction::kNothing;
}

std::string LastSearchIds(const std::string& value) {
  const auto cut = value.find("___");
  return cut == std::string::npos ? std::string() : value.substr(0, cut);
}

std::string FolderSortText(int fieldId, const std::string& columnName, bool ascending) {
  const std::string name =
      fieldId == kFactorField ? "Factor" : fieldId == kClassLabelField ? "ClassLabel" : columnName;
  return name + "__" + (ascending ? "1" : "0");
}

std::vector<int> AfterHeaderResized(std::vector<int> widths, const std::vector<bool>& visible,
                                    std::optional<int> column, int clientWidth, std::vector<int>* fills) {
  const int given = column.value_or(kDefaultFitColumn);
  if (given < 0 || given >= static_cast<int>(widths.size())) return widths;
  if (fills) fills->resize(widths.size(), 0);
  int sum = 0;
  std::vector<std::size_t> after;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i < visible.size() && !visible[i]) continue;
    if (static_cast<int>(i) > given) {
      if (fills) widths[i] -= std::exchange((*fills)[i], 0);
      after.push_back(i);
    }
    sum += widths[i];
  }
  const int free = clientWidth - sum;
  if (after.empty()) return widths;
  // A list narrower than its columns (the first start's widths in a window
  // of 1100 pixels) would cut the last captions: a fit to the list's width
  // narrows the widest columns. A column the user is dragging is not fought.
  if (free < 0 && !column) NarrowWidest(widths, after, -free, fills);
  if (free <= 0) return widths;
  const int share = free / static_cast<int>(after.size());
  for (std::size_t k = 0; k < after.size(); ++k) {
    const int added = k + 1 < after.size() ? share : free - share * static_cast<int>(after.size() - 1);
    widths[after[k]] += added;
    if (fills) (*fills)[after[k]] = added;
  }
  return widths;
}

}  // namespace ListEditRules
