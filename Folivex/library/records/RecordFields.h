#pragma once
// Reading, formatting, changing, comparing and searching the fields of a
// LiteratureRow by field id: the small pure operations that the record set,
// the list window and its commands share. None of them locks anything; the
// record set calls them under its lock.
//
// Field ids are those of LiteratureFieldTable.h; 179 is the impact factor,
// 180 the class labels, and the two icon columns have the pseudo ids -2 (read
// mark) and -3 (abstract and full text).

#include "Folivex/library/records/LiteratureRow.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class RecordArena;

inline constexpr int kReadMarkIconField = -2;
inline constexpr int kAbstractIconField = -3;

// The row's text of a field without copying: ids 6 to 58 (11 the note, 53
// never), 75 to 78, 179 the factor, 180 the class labels; null for every
// other id, for a field without text and for one the row does not keep.
const char* GetFieldText(const LiteratureRow& row, int fieldId);

// The field as the list shows it: ids 0, 1 and 5 as numbers, the dates 2 to
// 4 as "%Y-%m-%d %H:%M:%S" (empty for a date that is not set), others as
// their text, empty without one.
std::string FormatFieldText(const LiteratureRow& row, int fieldId);

// Changes one field in memory: 1 takes the integer value of the text, 27, 28
// and 32 their number and text, ids 6 to 58 but 53 and 75 to 78 their text
// where the row keeps it (9 sets the abstract mark either way); other ids
// change nothing. New texts come from the arena, and the old ones
// stay there, so a text pointer handed out before remains valid.
void SetFieldText(LiteratureRow& row, int fieldId, std::string_view text, RecordArena& arena);

// The icon of a row in the list's image list. Kind 0, the read mark: 0-2
// unread, read, essence; 3-5 the same for favourites; 8-12 the read marks
// 3-7, 13-17 those of favourites; 22 and 23 the PDF update's states 8 and 9.
// Kind 1, abstract and full text: 6 or 7 (without or with an abstract), plus
// 12 for a full text or else 14 for a free full-text link. Other kinds: 0.
int GetIconIndex(const LiteratureRow& row, int kind);

// Negative, zero or positive as row a orders before, with or after row b by
// the field: ids 0, 1 and 5 as unsigned numbers, dates and the factor as
// numbers, the icon columns by their icon, texts by ComparePinyin with a
// missing text first.
int LiteratureRowCompare(const LiteratureRow& a, const LiteratureRow& b, int fieldId);

struct RowSortKey {
    int fieldId = -1;
    bool ascending = true;
};

// A list sorts in parts of this many rows at least, each on a core of its
// own (four at most), the sorted parts then merged.
inline constexpr std::size_t kSortRowsPerPart = 150000;

// Sorts by the keys, the first deciding first; rows equal by every key end
// up in no particular order. A million rows sort in well under a second: the
// first two keys are compared through keys computed once per row, which for
// texts hold the pinyin order of their first six characters.
void SortRows(std::span<LiteratureRow*> rows, std::span<const RowSortKey> keys,
              std::size_t rowsPerPart = kSortRowsPerPart);

// The in-memory search text: found in a text when it occurs in it with only
// the ASCII letters A-Z taken for their lower-case forms (FindStringNoCase).
class SearchPattern {
public:
    explicit SearchPattern(std::string_view text = {});

    bool IsEmpty() const { return folded_.empty(); }
    const std::string& Text() const { return text_; }
    // True when the text holds the pattern (any text holds the empty one); a
    // null text holds nothing.
    bool FoundIn(const char* text) const;
    // Whether the bytes hold the pattern at a position `accept(offset)`
    // takes; the empty pattern is held at offset 0.
    template<class Accept>
    bool FindIn(const char* text, std::size_t length, Accept&& accept) const;

private:
    std::string text_;
    std::string folded_;
    // The byte of the pattern that is looked for first, chosen as the one
    // that occurs least in literature texts, and its two letter cases.
    std::size_t anchor_ = 0;
    char anchorLower_ = 0;
    char anchorUpper_ = 0;
};

template<class Accept>
bool SearchPattern::FindIn(const char* text, std::size_t length, Accept&& accept) const
{
    const std::size_t size = folded_.size();
    if (size == 0)
        return accept(0);
    if (length < size)
        return false;
    const auto matchesAt = [&](const char* start) {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = start[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != folded_[i])
                return false;
        }
        return true;
    };
    // A match starts between `text` and `text + length - size`; its anchor
    // byte lies `anchor_` bytes after its start.
    const char* end = text + (length - size) + anchor_ + 1;
    const auto next = [&](const char* at, char c) {
        return at < end ? static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(end - at))) : nullptr;
    };
    const char* lower = next(text + anchor_, anchorLower_);
    const char* upper = anchorUpper_ == anchorLower_ ? nullptr : next(text + anchor_, anchorUpper_);
    while (lower || upper) {
        const bool takeLower = lower && (!upper || lower < upper);
        const char* hit = takeLower ? lower : upper;
        if (matchesAt(hit - anchor_) && accept(static_cast<std::size_t>(hit - anchor_ - text)))
            return true;
        if (takeLower)
            lower = next(hit + 1, anchorLower_);
        else
            upper = next(hit + 1, anchorUpper_);
    }
    return false;
}

// Whether the search text occurs in one of the row's searched fields that the
// row keeps, its own texts or shared ones (IsSearchedSlot): ids 7
// to 52 (the note's content included, and the text forms of the years,
// volumes and pages), 54 to 58 and 75 (DOI). The type, the counts, the remark,
// the factor and the class labels are not searched.
bool MatchesSearchText(const LiteratureRow& row, const SearchPattern& pattern);
