#pragma once
// LiteratureRow: one literature record as the literature list keeps it, and
// LiteratureListColumns, the 62 columns every list load selects.
//
// A list may hold a million rows, so a row is small and flat: its numbers
// inline, its texts in one block of the load's arena, addressed by 32-bit
// offsets. A record with an abstract of 1.5 KB then costs about 1.2 times its
// text bytes; a pointer per text field would cost more than the fields of a
// record without an abstract. Rows are allocated from the arena of the load
// (RecordArena) and never freed one by one: a new load rewinds the arena.
//
// Texts are UTF-8 with a terminating zero; an empty or NULL column has no
// text (null), never an empty one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Folivex/library/records/RecordArena.h"

// "Literature.LIID,Literature.ReadStatus,...,Note.Content": the 62 columns in
// the order of the decoder.
extern const char* const LiteratureListColumns;
inline constexpr int kListColumnCount = 62;
// The field id under which the row keeps column i of the projection (the
// note's content, column 61, is field 11).
extern const int kListColumnFieldIds[kListColumnCount];

// Text fields with a slot of their own: ids 6 to 52 (11 is the note's
// content), 54 to 58 and 75 to 78. 53 (Fund) is not loaded.
inline constexpr int kRowTextSlots = 56;

constexpr int RowTextSlot(int fieldId)
{
    if (fieldId >= 6 && fieldId <= 52)
        return fieldId - 6;
    if (fieldId >= 54 && fieldId <= 58)
        return fieldId - 54 + 47;
    if (fieldId >= 75 && fieldId <= 78)
        return fieldId - 75 + 52;
    return -1;
}

// Marks of a row (LiteratureRow::Flags); each one puts the row into a
// category list besides category 0.
enum LiteratureRowFlag : std::int32_t {
    kRowReview = 1,   // PubType says it is a review: category 1 "综述"
    kRowFullText = 2, // has a full-text attachment: category 2 "全文"
    kRowEssence = 4,  // ReadStatus 2: category 3 "精华"
    kRowFreeLink = 8, // has a free full-text link: category 4 "免费全文链接"
};

struct LiteratureRow {
    std::int32_t LIID = 0;
    // 0 unread, 1 read, 2 read and very good (essence), 3-7 the user's read
    // marks, 8 and 9 left by the PDF update.
    std::int32_t ReadStatus = 0;
    std::int32_t LITag = 0;
    // The numbers of the three "integer and text" columns; their texts are
    // kept too (fields 27, 28 and 32).
    std::int32_t PubYear = 0;
    std::int32_t TotalVol = 0;
    std::int32_t TotalPage = 0;
    std::int32_t Flags = 0;
    // The record lies in the favourites folder (5) or a folder below it.
    bool Favourite = false;
    // OLE dates; 0 for an empty column.
    double ModifyTime = 0;
    double CreateTime = 0;
    double ReadTime = 0;
    // The journal's impact factor (field 179) as a number, 0 without one.
    double FactorValue = 0;
    const char* Factor = nullptr;
    // The titles of the record's class labels joined by "," (field 180).
    const char* ClassLabel = nullptr;
    // The texts: textOffset[slot] is where a field's text starts in `texts`;
    // 0 means no text (the block starts with a byte no text uses). The
    // texts follow each other, each with its terminating zero, up to
    // textsSize: a search looks through all of them at once.
    const char* texts = nullptr;
    std::uint32_t textOffset[kRowTextSlots] = {};
    std::uint32_t textsSize = 0;

    const char* Text(int slot) const { return textOffset[slot] ? texts + textOffset[slot] : nullptr; }
};

// The integer at the start of a column text as C's atoi reads it (blanks,
// a sign, digits); 0 for none, clamped to the int32 range.
std::int32_t ColumnInteger(const char* text, std::size_t length);
// The number at the start of a column text as strtod reads it in the C
// locale; 0 for none and for a value that is not a finite number.
double ColumnDouble(const char* text, std::size_t length);

// Turns result rows of the list projection into rows of one arena.
class CRowDecoder {
public:
    // `loader`: one thread decodes many rows with this decoder; they come
    // from runs of the arena taken without a lock per row.
    explicit CRowDecoder(RecordArena& arena, bool loader = false);

    // A new row from the 62 column texts (null for NULL) and their lengths;
    // no marks, no factor.
    LiteratureRow* Decode(const char* const* values, const int* lengths);
    // Decodes into an existing row: numbers and texts are replaced, the
    // flags, favourite mark, factor and class labels stay. The old texts stay
    // in the arena, so pointers handed out before remain valid.
    void DecodeInto(LiteratureRow& row, const char* const* values, const int* lengths);

private:
    void* Allocate(std::size_t bytes);

    RecordArena& arena_;
    std::optional<RecordRun> run_;
};

// Looks rows' journals up in the journal impact-factor table: by ISSN, else
// by the journal's abbreviation, else by its title, else by the title as an
// abbreviation; the first factor found is the row's. One per thread.
class CRowFactors {
public:
    // `lookup(key, kind)` is the journal look-up (kind 2 ISSN, 1
    // abbreviation, 0 title).
    using Lookup = std::optional<std::string> (*)(std::string_view key, int kind);

    CRowFactors(RecordArena& arena, Lookup lookup);
    ~CRowFactors();
    CRowFactors(const CRowFactors&) = delete;
    CRowFactors& operator=(const CRowFactors&) = delete;

    void Fill(LiteratureRow& row);

private:
    struct Cache;

    const char* Find(std::string_view key, int kind);

    RecordArena& arena_;
    Lookup lookup_;
    std::unique_ptr<Cache> cache_;
};

// The factor of the process's journal table (GetJournalFactorTable).
std::optional<std::string> LookupJournalFactor(std::string_view key, int kind);
