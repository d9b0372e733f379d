#pragma once
// LiteratureRow: one literature record as the literature list keeps it;
// RowLayout, the text fields the rows of a load keep; and
// LiteratureListColumns, the 62 columns of a whole record.
//
// A list may hold a million rows, so a row is small and flat: its numbers
// inline, its texts in one block right behind it in the load's arena,
// addressed by 16-bit offsets (32-bit ones for the rare row whose texts are
// longer), its layout named by a number instead of a pointer. A row keeps the
// texts the list shows, sorts by and marks with (RowLayout), not the whole
// record: the abstracts alone would be most of a load's memory, and writing
// them is most of a first load's time. Rows are allocated from the arena of
// the load (RecordArena) and never freed one by one: a new load rewinds the
// arena.
//
// Texts are UTF-8 with a terminating zero; an empty or NULL column has no
// text (null), never an empty one.

#include <cstddef>
#include <cstdint>
#include <cstring>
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
// has one.
//
// A layout with shared texts (SetShared) keeps the texts that repeat from
// record to record (the type, the journal, its abbreviation, the language
// and the publication type) once per load: a row's offset then
// names an entry of the table. Only a layout that does not keep every text
// shares.
//
// Rows name their layout by its number (NamedRowLayout): a pointer in each
// of a million rows would cost 8 MB for what one load shares.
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

    // The number rows name this layout by: valid while the layout is named
    // (Whole() always is, others through a NamedRowLayout); kUnnamed else.
    static constexpr std::uint16_t kUnnamed = 0xFFFF;
    std::uint16_t Number() const { return IsNamed() ? number_ : kUnnamed; }
    bool IsNamed() const;
    // The layout of a number; null for kUnnamed.
    static const RowLayout* Named(std::uint16_t number) { return number == kUnnamed ? nullptr : named_[number]; }

private:
    friend class NamedRowLayout;

    // Written before any row names an entry; a row reaches another thread
    // through a lock.
    static const RowLayout* named_[kUnnamed];

    static RowLayout OfSlots(const bool (&kept)[kRowTextSlots]);

    std::int8_t index_[kRowTextSlots];
    std::int8_t slots_[kRowTextSlots];
    int count_ = 0;
    std::uint16_t number_ = kUnnamed;
    SharedTexts* shared_ = nullptr;
};

// A copy of a layout that rows can name, for as long as it lives: the rows
// of a load name it until their arena is rewound. Throws std::length_error
// when 65,535 layouts are named at once.
class NamedRowLayout {
public:
    explicit NamedRowLayout(const RowLayout& layout);
    ~NamedRowLayout();
    NamedRowLayout(const NamedRowLayout&) = delete;
    NamedRowLayout& operator=(const NamedRowLayout&) = delete;

    const RowLayout& Layout() const { return layout_; }

private:
    RowLayout layout_;
};

// The texts rows of a load share: each kept once, in the load's arena, and
// named by its index. Safe on any thread; an entry is written before the row
// that names it, which reaches another thread through a lock.
class SharedTexts {
public:
    // Longer texts are rarely the same in two records.
    static constexpr std::size_t kLongest = 64;
    // What a 16-bit offset can name beside the row's own texts.
    static constexpr std::uint32_t kCapacity = std::uint32_t{1} << 15;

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
// The same in a 16-bit offset; own texts lie below it.
inline constexpr std::uint32_t kNarrowSharedTextBit = 0x8000;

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

// How a row's text block lies (LiteratureRow::textForm).
enum LiteratureRowTextForm : std::uint8_t {
    // 32-bit offsets: the row's own texts are longer than 16 bits reach.
    kRowWideOffsets = 1,
    // The block lies elsewhere in the arena (the row's texts changed after
    // it was made); right behind the row lies the block's address.
    kRowTextsMoved = 2,
};

struct LiteratureRow {
    // OLE dates; 0 for an empty column.
    double ModifyTime = 0;
    double CreateTime = 0;
    double ReadTime = 0;
    // The journal's impact factor (field 179); its number, 0 without one,
    // is FactorValue().
    const char* Factor = nullptr;
    // The titles of the record's class labels joined by "," (field 180).
    const char* ClassLabel = nullptr;
    std::int32_t LIID = 0;
    // 0 unread, 1 read, 2 read and very good (essence), 3-7 the user's read
    // marks, 8 and 9 left by the PDF update.
    std::int32_t ReadStatus = 0;
    std::int32_t LITag = 0;
    // LiteratureRowFlag bits.
    std::uint8_t Flags = 0;
    // The next three share a byte: with it a row takes 56 bytes instead of
    // 64, 800 KB of a 100,000-row list. The threads that write a row take
    // turns (the decoder, then its completer, then the record set's lock).
    //
    // The record lies in the favourites folder (5) or a folder below it.
    bool Favourite : 1 = false;
    // The record has an abstract (the abstract icon), whether or not the row
    // keeps it.
    bool HasAbstract : 1 = false;
    // LiteratureRowTextForm bits.
    std::uint8_t textForm : 2 = 0;
    // The layout of the texts (RowLayout::Named); kUnnamed: no texts.
    //
    // The text block starts with the layout's Count() offsets, one per kept
    // slot in layout order (16-bit, or 32-bit with kRowWideOffsets): where
    // the slot's text starts in Texts(); 0 means no text (the texts start
    // with a byte no text uses); a 16-bit offset with its top bit set, and a
    // 32-bit one with kSharedTextBit, is the index of a shared text. The
    // texts follow each other, each with its terminating zero: a search
    // looks through all of them at once.
    std::uint16_t layoutNumber = RowLayout::kUnnamed;

    double FactorValue() const;

    const RowLayout* Layout() const { return RowLayout::Named(layoutNumber); }
    bool Keeps(int slot) const
    {
        const RowLayout* layout = Layout();
        return layout && layout->Keeps(slot);
    }
    // The slot's offset in the 32-bit form: 0 none, with kSharedTextBit a
    // shared text's index.
    std::uint32_t Offset(int slot) const
    {
        const RowLayout* layout = Layout();
        const int index = layout ? layout->Index(slot) : -1;
        return index < 0 ? 0 : OffsetAt(Block(), index);
    }
    // The offsets of every kept slot in layout order, as Offset gives them;
    // their number.
    int Offsets(std::uint32_t (&offsets)[kRowTextSlots]) const;
    const char* Text(int slot) const
    {
        const RowLayout* layout = Layout();
        const int index = layout ? layout->Index(slot) : -1;
        if (index < 0)
            return nullptr;
        const char* block = Block();
        const std::uint32_t offset = OffsetAt(block, index);
        if (offset & kSharedTextBit)
            return layout->Shared()->Text(offset & ~kSharedTextBit);
        return offset ? block + OffsetBytes(*layout) + offset : nullptr;
    }
    // The row's own texts (null without a layout).
    const char* Texts() const;

private:
    std::uint32_t OffsetAt(const char* block, int index) const
    {
        if (textForm & kRowWideOffsets) {
            std::uint32_t offset;
            std::memcpy(&offset, block + 4 * index, 4);
            return offset;
        }
        std::uint16_t offset;
        std::memcpy(&offset, block + 2 * index, 2);
        return offset & kNarrowSharedTextBit ? kSharedTextBit | (offset & ~kNarrowSharedTextBit) : offset;
    }
    const char* Block() const
    {
        const auto* behind = reinterpret_cast<const char*>(this + 1);
        if (textForm & kRowTextsMoved) {
            const char* moved;
            std::memcpy(&moved, behind, sizeof moved);
            return moved;
        }
        return behind;
    }
    std::size_t OffsetBytes(const RowLayout& layout) const
    {
        return static_cast<std::size_t>(layout.Count()) * (textForm & kRowWideOffsets ? 4 : 2);
    }
};

// Gives the row a new text block: the texts of its layout's kept slots in
// layout order (null for none) and their lengths. The old texts stay in the
// arena, so pointers handed out before remain valid.
void SetRowTexts(LiteratureRow& row, const char* const* texts, const int* lengths, RecordArena& arena);

// The integer at the start of a column text as C's atoi reads it (blanks,
// a sign, digits); 0 for none, clamped to the int32 range.
std::int32_t ColumnInteger(const char* text, std::size_t length);
// The number at the start of a column text as strtod reads it in the C
// locale; 0 for none and for a value that is not a finite number.
double ColumnDouble(const char* text, std::size_t length);

// Turns result rows of the list projection into rows of one arena.
class CRowDecoder {
public:
    // Rows of `layout`, a named one (RowLayout::IsNamed; std::logic_error
    // else) that outlives them. `loader`: one thread decodes many rows with
    // this decoder; they come from runs of the arena taken without a lock
    // per row.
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
