#pragma once
// LiteratureRow: one literature record as the literature list keeps it;
// RowLayout, the text fields the rows of a load keep; and
// LiteratureListColumns, the 62 columns of a whole record.
//
// A list may hold a million rows, so a row is small and flat: its numbers
// inline, its texts in one block of the load's arena, addressed by 32-bit
// offsets. A row keeps the texts the list shows, sorts by and marks with
// (RowLayout), not the whole record: the abstracts alone would be most of a
// load's memory, and writing them is most of a first load's time. Rows are
// allocated from the arena of the load (RecordArena) and never freed one by
// one: a new load rewinds the arena.
//
// Texts are UTF-8 with a terminating zero; an empty or NULL column has no
// text (null), never an empty one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The text fields the rows of a load keep, and the SELECT list that reads
// them: the numbers (columns 0 to 5 of the whole projection) first, then the
// kept texts in the order of the whole projection, and for a layout that
// does not keep the abstract one more column that says whether the record
// has one. Trivially copyable, so that a copy can live in a load's arena
// beside its rows.
//
// A layout with shared texts (SetShared) keeps the texts that repeat from
// record to record (the type, the journal, its abbreviation, the language
// and the publication type) once per load: a row's offset then
// names an entry of the table. Only a layout that does not keep every text
// shares: the in-memory search reads a row's own block, and rows that keep
// every text are searched there.
class SharedTexts;

class RowLayout {
public:
    // Every text field: the 62 columns of LiteratureListColumns.
    static const RowLayout& Whole();
    // The texts of these field ids (others are ignored) and those every row
    // keeps: the title (the second key of every order), the journal, its
    // abbreviation and ISSN (the impact factor) and the publication type
    // (the review mark).
    static RowLayout Keeping(const std::vector<int>& fieldIds);
    // The texts either keeps.
    static RowLayout Joined(const RowLayout& a, const RowLayout& b);

    bool IsWhole() const { return count_ == kRowTextSlots; }
    // The position of a slot's offset in a row's block; -1 for a slot the
    // rows do not keep.
    int Index(int slot) const { return slot >= 0 && slot < kRowTextSlots ? index_[slot] : -1; }
    bool Keeps(int slot) const { return Index(slot) >= 0; }
    int Count() const { return count_; }
    // The kept slot at a position (0 to Count()-1).
    int Slot(int position) const { return slots_[position]; }
    // The columns the query selects, and how many.
    std::string Columns() const;
    int ColumnCount() const { return 6 + count_ + (IsWhole() ? 0 : 1); }
    // Whether `other` keeps every text this one keeps.
    bool Within(const RowLayout& other) const;

    void SetShared(SharedTexts* shared) { shared_ = IsWhole() ? nullptr : shared; }
    SharedTexts* Shared() const { return shared_; }
    // Whether rows keep the slot's text in the table when they can.
    bool Shares(int slot) const;

private:
    static RowLayout OfSlots(const bool (&kept)[kRowTextSlots]);

    std::int8_t index_[kRowTextSlots];
    std::int8_t slots_[kRowTextSlots];
    int count_ = 0;
    SharedTexts* shared_ = nullptr;
};

// The texts rows of a load share: each kept once, in the load's arena, and
// named by its index. Safe on any thread; an entry is written before the row
// that names it, which reaches another thread through a lock.
class SharedTexts {
public:
    // Longer texts are rarely the same in two records.
    static constexpr std::size_t kLongest = 64;
    static constexpr std::uint32_t kCapacity = std::uint32_t{1} << 16;

    explicit SharedTexts(RecordArena& arena);
    ~SharedTexts();
    SharedTexts(const SharedTexts&) = delete;
    SharedTexts& operator=(const SharedTexts&) = delete;

    // The index of the text (not empty, at most kLongest bytes); -1 when the
    // table is full.
    std::int32_t Intern(std::string_view text);
    const char* Text(std::uint32_t index) const { return texts_[index]; }

private:
    struct Index;

    RecordArena& arena_;
    std::mutex lock_;
    std::unique_ptr<Index> index_;
    std::unique_ptr<const char*[]> texts_;
};

// The bit of a row's text offset that makes it an index of the shared texts.
inline constexpr std::uint32_t kSharedTextBit = std::uint32_t{1} << 31;

// The record's column of a text slot as the list query selects it
// ("Literature.Title", "Note.Content").
const char* RowSlotColumn(int slot);

// Whether the in-memory search and its SQL form look at a slot's text: the
// type (6), the counts and the remark (76 to 78) are not searched.
bool IsSearchedSlot(int slot);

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
    // The size of the texts (see `texts`); here, where it fills the room
    // the small fields leave, since a list may hold a million rows.
    std::uint32_t textsSize = 0;
    // LiteratureRowFlag bits.
    std::uint8_t Flags = 0;
    // The record lies in the favourites folder (5) or a folder below it.
    bool Favourite = false;
    // The record has an abstract (the abstract icon), whether or not the row
    // keeps it.
    bool HasAbstract = false;
    // OLE dates; 0 for an empty column.
    double ModifyTime = 0;
    double CreateTime = 0;
    double ReadTime = 0;
    // The journal's impact factor (field 179); its number, 0 without one,
    // is FactorValue().
    const char* Factor = nullptr;
    // The titles of the record's class labels joined by "," (field 180).
    const char* ClassLabel = nullptr;
    // The texts the layout keeps. Right before `texts` lie the layout's
    // Count() offsets, one per kept slot in layout order: where the slot's
    // text starts in `texts`; 0 means no text (the texts start with a byte
    // no text uses); with kSharedTextBit the index of a shared text. The texts follow each other, each with its terminating
    // zero, up to textsSize: a search looks through all of them at once.
    const RowLayout* layout = nullptr;
    const char* texts = nullptr;

    double FactorValue() const;

    bool Keeps(int slot) const { return layout && layout->Keeps(slot); }
    std::uint32_t Offset(int slot) const
    {
        const int index = layout ? layout->Index(slot) : -1;
        return index < 0 ? 0 : reinterpret_cast<const std::uint32_t*>(texts)[index - layout->Count()];
    }
    const char* Text(int slot) const
    {
        const std::uint32_t offset = Offset(slot);
        if (offset & kSharedTextBit)
            return layout->Shared()->Text(offset & ~kSharedTextBit);
        return offset ? texts + offset : nullptr;
    }
};

// A new text block for a row of `layout`: room for the offsets and `bytes`
// of texts; returns where the texts start (the offsets lie before).
char* AllocateTextBlock(RecordArena& arena, const RowLayout& layout, std::size_t bytes);

// The integer at the start of a column text as C's atoi reads it (blanks,
// a sign, digits); 0 for none, clamped to the int32 range.
std::int32_t ColumnInteger(const char* text, std::size_t length);
// The number at the start of a column text as strtod reads it in the C
// locale; 0 for none and for a value that is not a finite number.
double ColumnDouble(const char* text, std::size_t length);

// Turns result rows of the list projection into rows of one arena.
class CRowDecoder {
public:
    // Rows of `layout`, which outlives them. `loader`: one thread decodes
    // many rows with this decoder; they come from runs of the arena taken
    // without a lock per row.
    explicit CRowDecoder(RecordArena& arena, const RowLayout& layout = RowLayout::Whole(), bool loader = false);

    // A new row from the layout's column texts (null for NULL) and their
    // lengths; no marks, no factor.
    LiteratureRow* Decode(const char* const* values, const int* lengths);
    // Decodes into an existing row: numbers and texts are replaced (the row
    // takes this decoder's layout), the flags, favourite mark, factor and
    // class labels stay. The old texts stay in the arena, so pointers handed
    // out before remain valid.
    void DecodeInto(LiteratureRow& row, const char* const* values, const int* lengths);

private:
    void* Allocate(std::size_t bytes);

    RecordArena& arena_;
    const RowLayout& layout_;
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
