/*
 * Turns database rows into compact in-memory rows and describes which texts they keep. A RowLayout
 * picks the texts and names the columns to select; NamedRowLayout gives it a number, by which a
 * row finds it again, so it must stay registered while rows carry that number. CRowDecoder first
 * plans the size of a record's texts, then writes an offset table and the texts into arena memory,
 * while texts that repeat can go to SharedTexts and be stored as an index. CRowFactors adds the
 * journal's factor in a separate step.
 */
#include "Folivex/library/records/LiteratureRow.h"

#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/library/records/RecordArena.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>

// The order is a contract: kListColumnFieldIds gives the field of each position, ListColumn fixes
// the first seven positions, and SlotColumns cuts the names out at the commas. A column added here
// needs its id at the same place in that table.
#define FOLIVEX_LIST_COLUMNS                                                                                          \
    "Literature.LIID,Literature.ReadStatus,Literature.ModifyTime,Literature.CreateTime,Literature.ReadTime,"           \
    "Literature.LITag,Literature.Type,Literature.Title,Literature.TITrans,Literature.Abstract,Literature.ABTrans,"     \
    "Literature.Theme,Literature.ThemeTrans,Literature.Keyword,Literature.KWTrans,Literature.Author,"                  \
    "Literature.AuthorTrans,Literature.AuthorAddress,Literature.EMail,Literature.AuthorIntro,Literature.Editor,"       \
    "Literature.EditorTrans,Literature.Magazine,Literature.MagazineAB,Literature.MagazineAlias,"                      \
    "Literature.MagazineTrans,Literature.PubYear,Literature.TotalVol,Literature.Vol,Literature.Issue,"                \
    "Literature.PageNum,Literature.TotalPage,Literature.Version,Literature.PubPlace,Literature.PubPlaceTrans,"        \
    "Literature.Publisher,Literature.PublisherTrans,Literature.PubDate,Literature.City,Literature.Translator,"         \
    "Literature.WorksType,Literature.Language,Literature.PubType,Literature.CarrierType,Literature.PubPeriod,"        \
    "Literature.AccessTime,Literature.DBName,Literature.DBProvider,Literature.Refs,Literature.ISSN,"                  \
    "Literature.AccessNum,Literature.Label,Literature.Custom1,Literature.Custom2,Literature.Custom3,"                  \
    "Literature.Custom4,Literature.Custom5,Literature.DOI,Literature.BerefCount,Literature.RefCount,"                 \
    "Literature.Remark,Note.Content"

const char* const LiteratureListColumns = FOLIVEX_LIST_COLUMNS;

#undef FOLIVEX_LIST_COLUMNS

// Position and id part ways after column 10: column 11 is Theme with id 12, because id 11, the
// note, comes last, from the joined table.
const int kListColumnFieldIds[kListColumnCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 56, 57, 58, 75, 76, 77, 78, 11,
};

namespace {

// The column name of each text slot, taken from the whole projection.
struct SlotColumns {
    std::string names[kRowTextSlots];

    // Walks names and ids side by side and passes over columns without a text slot. The last name
    // has no comma after it and takes the rest of the text.
    SlotColumns()
    {
        std::string_view all = LiteratureListColumns;
        for (int column = 0; column < kListColumnCount; ++column) {
            const std::size_t comma = all.find(',');
            const std::string_view name = all.substr(0, comma);
            all.remove_prefix(comma == std::string_view::npos ? all.size() : comma + 1);
            if (const int slot = RowTextSlot(kListColumnFieldIds[column]); slot >= 0)
                names[slot] = name;
        }
    }
};

const SlotColumns& Slots()
{
    static const SlotColumns slots;
    return slots;
}

// The texts every row keeps, whatever the list shows.
constexpr int kAlwaysKept[] = {7, 23, 24, 43, 50};
constexpr int kAbstractSlot = RowTextSlot(9);
// Texts that repeat from record to record: the type, the journal and its
// abbreviation, the language, the publication type. Not the ISSN: in a
// library where most are the record's own they would only fill the table.
constexpr int kSharedFields[] = {6, 23, 24, 42, 43};

// Columns of the projection the decoder reads by position.
enum ListColumn : int {
    // RowLayout::Columns puts these six numbers first in the same order, so the positions hold for
    // the whole projection and for narrower ones; texts start at kColFirstText.
    kColLiid = 0,
    kColReadStatus = 1,
    kColModifyTime = 2,
    kColCreateTime = 3,
    kColReadTime = 4,
    kColLiTag = 5,
    kColFirstText = 6,
};

// The keys of the factor look-up; their fields are in kAlwaysKept, so each layout made by Keeping
// has them.
constexpr int kMagazineSlot = RowTextSlot(23);
constexpr int kMagazineAbSlot = RowTextSlot(24);
constexpr int kIssnSlot = RowTextSlot(50);

const char* SkipBlanks(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || (*text >= '\t' && *text <= '\r')))
        ++text;
    return text;
}

} // namespace

const char* RowSlotColumn(int slot) { return Slots().names[slot].c_str(); }

// Leaves out the record type and each slot from that of field 76 on, so it depends on the order of
// the slot numbers.
bool IsSearchedSlot(int slot) { return slot != RowTextSlot(6) && slot < RowTextSlot(76); }

const RowLayout& RowLayout::Whole()
{
    static const NamedRowLayout whole([] {
        std::vector<int> every;
        for (int column = 0; column < kListColumnCount; ++column)
            every.push_back(kListColumnFieldIds[column]);
        return Keeping(every);
    }());
    return whole.Layout();
}

namespace {

// Who names which layout by which number (RowLayout::named_).
class LayoutNames {
public:
    static LayoutNames& Get()
    {
        // Never destroyed: the Whole layout may be unnamed while the
        // process's static objects go.
        static auto* names = new LayoutNames;
        return *names;
    }

    // Hands out the number freed last, or else the next unused one. Numbers stay below kUnnamed,
    // the size of the table.
    std::uint16_t Add(const RowLayout* layout, const RowLayout** named)
    {
        std::lock_guard guard(lock_);
        std::uint16_t number;
        if (!free_.empty()) {
            number = free_.back();
            free_.pop_back();
        } else if (used_ < RowLayout::kUnnamed) {
            number = static_cast<std::uint16_t>(used_++);
        } else {
            throw std::length_error("too many row layouts");
        }
        named[number] = layout;
        return number;
    }
    // The next Add may give this number to a different layout, whose positions would not fit the
    // old rows, so rows that carry the number must not be read after this.
    void Remove(std::uint16_t number, const RowLayout** named)
    {
        std::lock_guard guard(lock_);
        named[number] = nullptr;
        free_.push_back(number);
    }

private:
    std::mutex lock_;
    std::vector<std::uint16_t> free_;
    std::uint32_t used_ = 0;
};

} // namespace

const RowLayout* RowLayout::named_[RowLayout::kUnnamed] = {};

// Compares addresses, not contents: a copy that carries the same number is not the layout in the
// table.
bool RowLayout::IsNamed() const { return Named(number_) == this; }

// Registers the address of its own copy, layout_, not of the argument, so this object has to stay
// where it is until it is destroyed.
NamedRowLayout::NamedRowLayout(const RowLayout& layout) : layout_(layout)
{
    layout_.number_ = LayoutNames::Get().Add(&layout_, RowLayout::named_);
}

NamedRowLayout::~NamedRowLayout() { LayoutNames::Get().Remove(layout_.number_, RowLayout::named_); }

RowLayout RowLayout::Keeping(const std::vector<int>& fieldIds)
{
    bool kept[kRowTextSlots] = {};
    for (const int id : fieldIds)
        if (const int slot = RowTextSlot(id); slot >= 0)
            kept[slot] = true;
    for (const int id : kAlwaysKept)
        kept[RowTextSlot(id)] = true;
    return OfSlots(kept);
}

// Keeps what either layout keeps. The result is a fresh layout that takes over neither the number
// nor the shared texts of `a` and `b`.
RowLayout RowLayout::Joined(const RowLayout& a, const RowLayout& b)
{
    bool kept[kRowTextSlots] = {};
    for (int slot = 0; slot < kRowTextSlots; ++slot)
        kept[slot] = a.Keeps(slot) || b.Keeps(slot);
    return OfSlots(kept);
}

// Fills two inverse maps, slot to position and position to slot, with -1 for none. With only the
// kAlwaysKept fields, 7, 23, 24, 43 and 50 take positions 0 to 4.
RowLayout RowLayout::OfSlots(const bool (&kept)[kRowTextSlots])
{
    RowLayout layout;
    for (int slot = 0; slot < kRowTextSlots; ++slot) {
        layout.index_[slot] = -1;
        layout.slots_[slot] = -1;
    }
    // In the order of the whole projection, so that the whole layout reads
    // exactly its columns.
    for (int column = kColFirstText; column < kListColumnCount; ++column) {
        const int slot = RowTextSlot(kListColumnFieldIds[column]);
        if (kept[slot]) {
            layout.index_[slot] = static_cast<std::int8_t>(layout.count_);
            layout.slots_[layout.count_++] = static_cast<std::int8_t>(slot);
        }
    }
    return layout;
}

std::string RowLayout::Columns() const
{
    if (IsWhole())
        return LiteratureListColumns;
    // The order is the one the decoder reads by position. When the abstract is left out, a flag
    // column follows the last text, and FillNumbers expects it there: at column 11 for a layout of
    // five texts.
    std::string columns = "Literature.LIID,Literature.ReadStatus,Literature.ModifyTime,Literature.CreateTime,"
                          "Literature.ReadTime,Literature.LITag";
    for (int position = 0; position < count_; ++position)
        (columns += ',') += RowSlotColumn(slots_[position]);
    // Whether the record has an abstract, as the whole row's text would say.
    if (!Keeps(kAbstractSlot))
        columns += ",Literature.Abstract<>''";
    return columns;
}

bool RowLayout::Within(const RowLayout& other) const
{
    for (int position = 0; position < count_; ++position)
        if (!other.Keeps(slots_[position]))
            return false;
    return true;
}

bool RowLayout::Shares(int slot) const
{
    if (!shared_)
        return false;
    for (const int id : kSharedFields)
        if (RowTextSlot(id) == slot)
            return true;
    return false;
}

// The keys are views of the arena copies, not of the callers' texts, so the arena must outlive the
// index.
struct SharedTexts::Index {
    std::unordered_map<std::string_view, std::uint32_t> of;
};

SharedTexts::SharedTexts(RecordArena& arena)
    : arena_(arena), index_(std::make_unique<Index>()), texts_(new const char*[kCapacity])
{
}

SharedTexts::~SharedTexts() = default;

// Returns the text's index, adding the text if it is new; indexes run from 0 in order of first
// arrival. Once the table is full a new text gets -1, and PlanTexts keeps it in the row's own
// block, while known texts are still found.
std::int32_t SharedTexts::Intern(std::string_view text)
{
    std::lock_guard guard(lock_);
    if (const auto found = index_->of.find(text); found != index_->of.end())
        return static_cast<std::int32_t>(found->second);
    const auto index = static_cast<std::uint32_t>(index_->of.size());
    if (index == kCapacity)
        return -1;
    const char* copy = arena_.CopyText(text);
    texts_[index] = copy;
    index_->of.emplace(std::string_view(copy, text.size()), index);
    return static_cast<std::int32_t>(index);
}

// Reads a leading integer and ignores what follows: " 12abc" gives 12, while "abc" and a null text
// give 0.
std::int32_t ColumnInteger(const char* text, std::size_t length)
{
    if (!text)
        return 0;
    const char* end = text + length;
    const char* p = SkipBlanks(text, end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    std::int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping here keeps the 64-bit value from overflowing on a long run of digits. The limit
        // is 2147483648, one above the largest result, so that the digits of -2147483648 still
        // pass.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

double ColumnDouble(const char* text, std::size_t length)
{
    if (!text)
        return 0;
    const char* end = text + length;
    const char* p = SkipBlanks(text, end);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are passed over
    // first.
    if (p < end && *p == '+')
        ++p;
    double value = 0;
    const auto [stop, error] = std::from_chars(p, end, value);
    // A text without a number, a number out of range, an infinity and a NaN all become 0.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// Journals repeat from record to record, and a look-up in the journal table
// folds the key's case first, so the answers are remembered. The memory is
// bounded because ISSNs can be as many as records.
struct CRowFactors::Cache {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    static constexpr std::size_t kLimit = 4096;
    // Per kind: key -> factor text in the arena (null: the table has none).
    std::unordered_map<std::string, const char*, Hash, std::equal_to<>> answers[3];
};

CRowFactors::CRowFactors(RecordArena& arena, Lookup lookup)
    : arena_(arena), lookup_(lookup), cache_(std::make_unique<Cache>())
{
}

CRowFactors::~CRowFactors() = default;

const char* CRowFactors::Find(std::string_view key, int kind)
{
    auto& answers = cache_->answers[kind];
    if (const auto found = answers.find(key); found != answers.end())
        return found->second;
    // Emptying the map drops only the remembered answers: factor texts already given to rows lie
    // in the arena and stay valid. A key met again is looked up and copied anew.
    if (answers.size() >= Cache::kLimit)
        answers.clear();
    const auto factor = lookup_(key, kind);
    const char* text = factor ? arena_.CopyText(*factor) : nullptr;
    // A miss is stored too, as null, so a journal without a factor is not looked up again for each
    // record.
    answers.emplace(std::string(key), text);
    return text;
}

void CRowFactors::Fill(LiteratureRow& row)
{
    row.Factor = nullptr;
    if (!lookup_)
        return;
    // Tried in this order until one answers. The title serves twice, since it may itself be an
    // abbreviation: a row with neither ISSN nor abbreviation, titled "J Biol Chem", can still
    // match in the last step.
    const std::pair<int, int> steps[] = {
        {kIssnSlot, kFactorByIssn},
        {kMagazineAbSlot, kFactorByAbbreviation},
        {kMagazineSlot, kFactorByTitle},
        {kMagazineSlot, kFactorByAbbreviation},
    };
    for (const auto& [slot, kind] : steps) {
        const char* key = row.Text(slot);
        if (!key)
            continue;
        if (const char* factor = Find(key, kind)) {
            row.Factor = factor;
            return;
        }
    }
}

namespace {

// Where each kept text goes, in layout order: an entry of the shared texts
// (its offset, with kSharedTextBit) or the row's own block (0); the bytes of
// the texts: a leading zero byte (offset 0 means "no text"), then each text
// of its own with its terminating zero; and whether their offsets need 32
// bits. `texts` are the kept texts in layout order.
struct TextPlan {
    std::uint32_t shared[kRowTextSlots];
    std::size_t size = 1;
    bool wide = false;

    std::size_t OffsetBytes(const RowLayout& layout) const
    {
        return static_cast<std::size_t>(layout.Count()) * (wide ? 4 : 2);
    }
};

// Indexes run up to kCapacity - 1 and must leave the mark bit free even in a 16-bit offset.
static_assert(SharedTexts::kCapacity <= kNarrowSharedTextBit);
static_assert(sizeof(LiteratureRow) == 56, "a million rows: every byte of a row is a megabyte");

// Decides where each text goes and how large the block gets, before anything is allocated. A null
// or empty text takes no room: "ab", null and "c", none of them shared, need 1 + 3 + 2 = 6 bytes.
TextPlan PlanTexts(const RowLayout& layout, const char* const* texts, const int* lengths)
{
    TextPlan plan;
    for (int position = 0; position < layout.Count(); ++position) {
        plan.shared[position] = 0;
        if (!texts[position] || lengths[position] <= 0)
            continue;
        const auto length = static_cast<std::size_t>(lengths[position]);
        if (length <= SharedTexts::kLongest && layout.Shares(layout.Slot(position))) {
            const std::int32_t index = layout.Shared()->Intern({texts[position], length});
            if (index >= 0) {
                plan.shared[position] = kSharedTextBit | static_cast<std::uint32_t>(index);
                continue;
            }
        }
        plan.size += length + 1;
    }
    // Offsets have to stay below the mark bit, or a row's own text would read as a shared one. The
    // 16-bit limit below works alike; a size equal to it still fits, as each offset is smaller
    // than the size.
    if (plan.size >= kSharedTextBit)
        throw std::length_error("record too large for the list");
    plan.wide = plan.size > kNarrowSharedTextBit;
    return plan;
}

// Writes the offsets and the texts of a block.
void WriteBlock(char* block, const RowLayout& layout, const TextPlan& plan, const char* const* texts,
                const int* lengths)
{
    char* own = block + plan.OffsetBytes(layout);
    // In the narrow form the mark moves from its 32-bit to its 16-bit place, and the index beside
    // it stays the same.
    const auto put = [&](int position, std::uint32_t offset) {
        if (plan.wide) {
            std::memcpy(block + 4 * position, &offset, 4);
            return;
        }
        const auto narrow = static_cast<std::uint16_t>(
            offset & kSharedTextBit ? kNarrowSharedTextBit | (offset & ~kSharedTextBit) : offset);
        std::memcpy(block + 2 * position, &narrow, 2);
    };
    own[0] = '\0';
    // The loop must skip the same texts as PlanTexts did, or the copies would outrun the planned
    // size. For "ab", null and "c" the offsets become 1, 0 and 4.
    std::uint32_t offset = 1;
    for (int position = 0; position < layout.Count(); ++position) {
        if (plan.shared[position] || !texts[position] || lengths[position] <= 0) {
            put(position, plan.shared[position]);
            continue;
        }
        const auto length = static_cast<std::size_t>(lengths[position]);
        std::memcpy(own + offset, texts[position], length);
        own[offset + length] = '\0';
        put(position, offset);
        offset += static_cast<std::uint32_t>(length + 1);
    }
}

// A row's block may move (kRowTextsMoved): the address of the new one goes
// where the old one's offsets start, which every layout has room for.
static_assert(sizeof(kAlwaysKept) / sizeof(kAlwaysKept[0]) * 2 >= sizeof(char*));

// Gives the row a new block of `layout` in memory from `allocate(bytes)`.
template <typename Allocate>
void MoveTexts(LiteratureRow& row, const RowLayout& layout, const char* const* texts, const int* lengths,
               Allocate&& allocate)
{
    const TextPlan plan = PlanTexts(layout, texts, lengths);
    auto* block = static_cast<char*>(allocate(plan.OffsetBytes(layout) + plan.size));
    WriteBlock(block, layout, plan, texts, lengths);
    // Done after WriteBlock because it overwrites the start of the row's old offsets, and `texts`
    // may point into the old block. The row needs room for a pointer behind it, as a row made by
    // Decode has.
    std::memcpy(reinterpret_cast<char*>(&row + 1), &block, sizeof block);
    row.textForm = static_cast<std::uint8_t>(kRowTextsMoved | (plan.wide ? kRowWideOffsets : 0));
    row.layoutNumber = layout.Number();
}

std::size_t ColumnLength(const int* lengths, int column) { return static_cast<std::size_t>(lengths[column]); }


// The numbers of a row; its texts are in place already.
void FillNumbers(LiteratureRow& row, const RowLayout& layout, const char* const* values, const int* lengths)
{
    row.LIID = ColumnInteger(values[kColLiid], ColumnLength(lengths, kColLiid));
    row.ReadStatus = ColumnInteger(values[kColReadStatus], ColumnLength(lengths, kColReadStatus));
    row.LITag = ColumnInteger(values[kColLiTag], ColumnLength(lengths, kColLiTag));
    row.ModifyTime = ColumnDouble(values[kColModifyTime], ColumnLength(lengths, kColModifyTime));
    row.CreateTime = ColumnDouble(values[kColCreateTime], ColumnLength(lengths, kColCreateTime));
    row.ReadTime = ColumnDouble(values[kColReadTime], ColumnLength(lengths, kColReadTime));
    if (layout.Keeps(kAbstractSlot)) {
        // Reads the row's own offset table, so the block, textForm and layoutNumber must be set
        // before this runs.
        row.HasAbstract = row.Offset(kAbstractSlot) != 0;
    } else {
        const int flag = kColFirstText + layout.Count();
        row.HasAbstract = ColumnInteger(values[flag], ColumnLength(lengths, flag)) != 0;
    }
}

} // namespace

int LiteratureRow::Offsets(std::uint32_t (&offsets)[kRowTextSlots]) const
{
    const RowLayout* layout = Layout();
    // Without a layout the offsets cannot be interpreted: the count is 0 and the array is left as
    // it was.
    if (!layout)
        return 0;
    const char* block = Block();
    for (int position = 0; position < layout->Count(); ++position)
        offsets[position] = OffsetAt(block, position);
    return layout->Count();
}

const char* LiteratureRow::Texts() const
{
    const RowLayout* layout = Layout();
    return layout ? Block() + OffsetBytes(*layout) : nullptr;
}

void SetRowTexts(LiteratureRow& row, const char* const* texts, const int* lengths, RecordArena& arena)
{
    // The row keeps its layout, so `texts` and `lengths` follow that layout's positions, not the
    // slot numbers.
    MoveTexts(row, *row.Layout(), texts, lengths, [&](std::size_t bytes) { return arena.Allocate(bytes); });
}

CRowDecoder::CRowDecoder(RecordArena& arena, const RowLayout& layout, bool loader) : arena_(arena), layout_(layout)
{
    // A row stores only the layout's number, so a layout absent from the table could not be found
    // again from its rows.
    if (!layout.IsNamed())
        throw std::logic_error("rows need a named layout");
    if (loader)
        run_.emplace(arena);
}

void* CRowDecoder::Allocate(std::size_t bytes) { return run_ ? run_->Allocate(bytes) : arena_.Allocate(bytes); }

// Refills an existing row in place, so pointers to it stay good, while its texts go to a new
// block. Factor is not touched; CRowFactors::Fill sets it.
void CRowDecoder::DecodeInto(LiteratureRow& row, const char* const* values, const int* lengths)
{
    MoveTexts(row, layout_, values + kColFirstText, lengths + kColFirstText,
              [&](std::size_t bytes) { return Allocate(bytes); });
    FillNumbers(row, layout_, values, lengths);
}

LiteratureRow* CRowDecoder::Decode(const char* const* values, const int* lengths)
{
    // The row, its offsets and its texts in one allocation.
    const TextPlan plan = PlanTexts(layout_, values + kColFirstText, lengths + kColFirstText);
    void* memory = Allocate(sizeof(LiteratureRow) + plan.OffsetBytes(layout_) + plan.size);
    auto* row = new (memory) LiteratureRow;
    WriteBlock(reinterpret_cast<char*>(row + 1), layout_, plan, values + kColFirstText, lengths + kColFirstText);
    // kRowTextsMoved stays unset because the block lies directly behind the row.
    row->textForm = plan.wide ? kRowWideOffsets : 0;
    row->layoutNumber = layout_.Number();
    FillNumbers(*row, layout_, values, lengths);
    return row;
}

double LiteratureRow::FactorValue() const { return Factor ? ColumnDouble(Factor, std::strlen(Factor)) : 0; }

std::optional<std::string> LookupJournalFactor(std::string_view key, int kind)
{
    return GetJournalFactorTable().Lookup(key, kind);
}
