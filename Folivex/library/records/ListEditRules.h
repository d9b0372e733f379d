#pragma once
// ListEditRules: the decisions of the list's editing commands that need no
// window: which deletion a delete is, which row gets the focus after one,
// whether a copy asks about full texts, what a removed folder means for the
// list, how a sorted column is stored on its folder, and how the columns
// fill the list's width.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ListEditRules {

enum class DeletePath {
  // Into the recycle bin, with an undo entry.
  kRecycleBin,
  // For good, no undo entry.
  kForGood,
  // Out of the favourites only: the records stay wherever else they lie,
  // and one that lies nowhere else goes to the recycle bin.
  kFavourites,
};

// Shift held, and where the list's folder lies.
DeletePath ChooseDeletePath(bool shift, std::int32_t source, bool underFavourites, bool underRecycleBin);

// The row to focus after a deletion: `first` was the first selected row,
// `rows` is the new row count; nullopt when the list is empty now.
std::optional<int> RefocusRow(int first, int rows);

enum class CopyQuestion { kAsk, kWithoutFiles };
// Fewer than 100 rows: asks only when one of the records has a full-text
// file or a picture (`hasFiles` asked for each row in order until one
// has); 100 or more: always asks.
CopyQuestion DecideCopyQuestion(int selectedRows, const std::function<bool(int index)>& hasFiles);

enum class FolderRemovedAction { kNothing, kClear, kSearchAgain };
// `sourceExists`: the list's folder is still there; `below`: it lies under
// the removed folder.
FolderRemovedAction OnFolderRemoved(std::int32_t removed, std::int32_t source, bool sourceExists, bool below);

// The id list of the "LastSearch" value: the part before the first "___";
// empty when there is none. Whether it holds only ids is the loader's check.
std::string LastSearchIds(const std::string& value);

// The text a folder keeps for a column sort: "Factor__1", "ClassLabel__0",
// "<column>__1".
std::string FolderSortText(int fieldId, const std::string& columnName, bool ascending);

// The widths after the columns were fitted to the list: the visible
// columns right of `column` (no column: the one at index 3) share the free
// width, the last one taking the remainder. Nothing changes when there is
// no such column, nor when a column was given and there is no free width.
// A fit to the list (no column) that finds the columns wider than the list
// narrows the widest of them, level by level down to 90 pixels, so that
// the last captions are not cut; such a narrowing counts as a negative fill.
// With `fills` (per column, what an earlier fit added), those columns first
// go back to their own widths, so that a narrower list narrows them again
// but never below what the user gave them; `fills` then holds what this fit
// added.
std::vector<int> AfterHeaderResized(std::vector<int> widths, const std::vector<bool>& visible,
                                    std::optional<int> column, int clientWidth, std::vector<int>* fills = nullptr);

}  // namespace ListEditRules
