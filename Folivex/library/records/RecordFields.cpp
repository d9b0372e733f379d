#include "Folivex/library/records/RecordFields.h"

#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/library/records/RecordArena.h"
#include "Platform/OleDate.h"
#include "SRC/PinyinRank.h"
#include "SRC/Utility.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr int kFieldLiid = 0;
constexpr int kFieldReadStatus = 1;
constexpr int kFieldModifyTime = 2;
constexpr int kFieldCreateTime = 3;
constexpr int kFieldReadTime = 4;
constexpr int kFieldLiTag = 5;
constexpr int kFieldAbstract = 9;

const double* DateField(const LiteratureRow& row, int fieldId)
{
    switch (fieldId) {
    case kFieldModifyTime:
        return &row.ModifyTime;
    case kFieldCreateTime:
        return &row.CreateTime;
    case kFieldReadTime:
        return &row.ReadTime;
    default:
        return nullptr;
    }
}

const std::int32_t* IntegerField(const LiteratureRow& row, int fieldId)
{
    switch (fieldId) {
    case kFieldLiid:
        return &row.LIID;
    case kFieldReadStatus:
        return &row.ReadStatus;
    case kFieldLiTag:
        return &row.LITag;
    default:
        return nullptr;
    }
}

int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A new text block for the row with one slot's text replaced; the slot is
// one the row's layout keeps.
void ReplaceText(LiteratureRow& row, int slot, std::string_view text, RecordArena& arena)
{
    const RowLayout& layout = *row.Layout();
    const char* texts[kRowTextSlots];
    int lengths[kRowTextSlots];
    for (int position = 0; position < layout.Count(); ++position) {
        const int kept = layout.Slot(position);
        const std::string_view value = kept == slot ? text : std::string_view(row.Text(kept) ? row.Text(kept) : "");
        texts[position] = value.data();
        lengths[position] = static_cast<int>(value.size());
    }
    SetRowTexts(row, texts, lengths, arena);
}

// --- sort keys -----------------------------------------------------------
//
// Sorting a million rows by title calls the comparison some 20 million
// times, and ComparePinyin converts both texts to UTF-16 on every call; the
// rows themselves lie all over memory. So each row gets, once per sort, one
// key of bytes that orders as the comparison by every sort key does, and
// the sort moves and compares these keys, held inline in its entries.
//
// A text becomes the codes of its UTF-16 units in collation order (the
// units that are not ideographs by value, then the ideographs by pinyin
// rank: 65536 codes, none 0), each written as UTF-8 writes a character, so
// that bytes compare as codes do, and a terminating 0 so that a text sorts
// before the texts it begins. Numbers are written as big-endian unsigned
// values of the same order. A descending key has its bytes inverted (and the
// terminator becomes 0xFF). Keys longer than an entry holds are compared in
// full when their beginnings tie.

constexpr std::size_t kInlineKey = 54;
constexpr char32_t kIdeographCodes = 0x10000 - kPinyinRankCount;

struct SortEntry {
    LiteratureRow* row;
    unsigned char key[kInlineKey];
    std::uint8_t length;
    bool truncated;
};
static_assert(sizeof(SortEntry) == 64);

class KeyWriter {
public:
    explicit KeyWriter(SortEntry& entry) : entry_(entry)
    {
        entry_.length = 0;
        entry_.truncated = false;
    }

    bool Full() const { return entry_.truncated; }
    void Byte(unsigned char byte)
    {
        if (entry_.length == kInlineKey) {
            entry_.truncated = true;
            return;
        }
        entry_.key[entry_.length++] = invert_ ? static_cast<unsigned char>(~byte) : byte;
    }
    void Number(std::uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            Byte(static_cast<unsigned char>(value >> (8 * i)));
    }
    void Code(char32_t code)
    {
        if (code < 0x80) {
            Byte(static_cast<unsigned char>(code));
        } else if (code < 0x800) {
            Byte(static_cast<unsigned char>(0xC0 | (code >> 6)));
            Byte(static_cast<unsigned char>(0x80 | (code & 0x3F)));
        } else {
            Byte(static_cast<unsigned char>(0xE0 | (code >> 12)));
            Byte(static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
            Byte(static_cast<unsigned char>(0x80 | (code & 0x3F)));
        }
    }
    void SetDescending(bool descending) { invert_ = descending; }

private:
    SortEntry& entry_;
    bool invert_ = false;
};

// The units of a zero-terminated UTF-8 text as ComparePinyin decodes them
// (an invalid sequence is one U+FFFD), handed to `unit` until it returns
// false.
template<class F>
void ForEachUnit(const char* text, F&& unit)
{
    constexpr char16_t kReplacement = 0xFFFD;
    std::size_t i = 0;
    while (text[i] != '\0') {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (!unit(char16_t{lead}))
                return;
            ++i;
            continue;
        }
        std::size_t extra;
        char32_t cp;
        char32_t minimum;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            if (!unit(kReplacement))
                return;
            ++i;
            continue;
        }
        std::size_t n = 0;
        while (n < extra && (static_cast<unsigned char>(text[i + 1 + n]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + 1 + n]) & 0x3F);
            ++n;
        }
        if (n < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            if (!unit(kReplacement))
                return;
            i += 1 + n;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            if (!unit(static_cast<char16_t>(0xD800 + (cp >> 10))) ||
                !unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF))))
                return;
        } else if (!unit(static_cast<char16_t>(cp))) {
            return;
        }
        i += 1 + extra;
    }
}

char32_t CollationCode(char16_t unit)
{
    const int rank = PinyinRank(unit);
    if (rank >= 0)
        return kIdeographCodes + static_cast<char32_t>(rank);
    return unit < kPinyinRankFirst ? unit : unit - static_cast<char32_t>(kPinyinRankCount);
}

// Doubles as unsigned integers of the same order (no NaN reaches a row).
std::uint64_t OrderedDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

void WriteKey(KeyWriter& writer, const LiteratureRow& row, int fieldId)
{
    if (const std::int32_t* value = IntegerField(row, fieldId))
        return writer.Number(static_cast<std::uint32_t>(*value), 4);
    if (const double* date = DateField(row, fieldId))
        return writer.Number(OrderedDouble(*date), 8);
    switch (fieldId) {
    case kFactorFieldId:
        return writer.Number(OrderedDouble(row.FactorValue()), 8);
    case kReadMarkIconField:
        return writer.Number(static_cast<std::uint32_t>(GetIconIndex(row, 0)), 4);
    case kAbstractIconField:
        return writer.Number(static_cast<std::uint32_t>(GetIconIndex(row, 1)), 4);
    default:
        break;
    }
    if (const char* text = GetFieldText(row, fieldId)) {
        ForEachUnit(text, [&](char16_t unit) {
            writer.Code(CollationCode(unit));
            return !writer.Full();
        });
    }
    writer.Byte(0);
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How often a byte occurs in literature texts, roughly: the pattern is
// looked for by its rarest byte.
int Commonness(unsigned char c)
{
    static constexpr char kLettersByFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ')
        return 100;
    if (c >= 'a' && c <= 'z')
        return 90 - static_cast<int>(std::strchr(kLettersByFrequency, c) - kLettersByFrequency) * 3;
    if (c >= 0xE4 && c <= 0xE9)
        return 60; // lead bytes of the common ideographs
    if (c >= 0x80 && c <= 0xBF)
        return 12;
    if (c >= '0' && c <= '9')
        return 20;
    if (c == ',' || c == '.' || c == ';' || c == '-')
        return 30;
    return 10;
}

} // namespace

const char* GetFieldText(const LiteratureRow& row, int fieldId)
{
    if (fieldId == kFactorFieldId)
        return row.Factor;
    if (fieldId == kClassLabelFieldId)
        return row.ClassLabel;
    const int slot = RowTextSlot(fieldId);
    return slot < 0 ? nullptr : row.Text(slot);
}

std::string FormatFieldText(const LiteratureRow& row, int fieldId)
{
    if (const std::int32_t* value = IntegerField(row, fieldId))
        return std::to_string(*value);
    if (const double* date = DateField(row, fieldId))
        return *date > 0 ? FormatOleDate(*date).value_or(std::string()) : std::string();
    const char* text = GetFieldText(row, fieldId);
    return text ? std::string(text) : std::string();
}

void SetFieldText(LiteratureRow& row, int fieldId, std::string_view text, RecordArena& arena)
{
    if (fieldId == kFieldReadStatus) {
        row.ReadStatus = ColumnInteger(text.data(), text.size());
        return;
    }
    const int slot = RowTextSlot(fieldId);
    if (slot < 0)
        return;
    if (fieldId == kFieldAbstract)
        row.HasAbstract = !text.empty();
    // A text the row does not keep lives in the database alone.
    if (row.Keeps(slot))
        ReplaceText(row, slot, text, arena);
}

int GetIconIndex(const LiteratureRow& row, int kind)
{
    if (kind == 0) {
        const auto status = static_cast<std::uint32_t>(row.ReadStatus);
        int base;
        if (status <= 2)
            base = static_cast<int>(status);
        else if (status == 8)
            base = 22;
        else if (status == 9)
            base = 23;
        else
            base = static_cast<int>(status + 5);
        if (!row.Favourite || base == 22 || base == 23)
            return base;
        return base <= 2 ? base + 3 : base + 5;
    }
    if (kind == 1) {
        const int base = row.HasAbstract ? 7 : 6;
        if (row.Flags & kRowFullText)
            return base + 12;
        if (row.Flags & kRowFreeLink)
            return base + 14;
        return base;
    }
    return 0;
}

int LiteratureRowCompare(const LiteratureRow& a, const LiteratureRow& b, int fieldId)
{
    if (const std::int32_t* left = IntegerField(a, fieldId)) {
        const auto x = static_cast<std::uint32_t>(*left);
        const auto y = static_cast<std::uint32_t>(*IntegerField(b, fieldId));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (const double* left = DateField(a, fieldId))
        return Sign(*left, *DateField(b, fieldId));
    switch (fieldId) {
    case kFactorFieldId:
        return Sign(a.FactorValue(), b.FactorValue());
    case kAbstractIconField:
        return GetIconIndex(a, 1) - GetIconIndex(b, 1);
    case kReadMarkIconField:
        return GetIconIndex(a, 0) - GetIconIndex(b, 0);
    default:
        break;
    }
    const char* x = GetFieldText(a, fieldId);
    const char* y = GetFieldText(b, fieldId);
    if (!x || !y)
        return (x ? 1 : 0) - (y ? 1 : 0);
    return ComparePinyin(x, y);
}

namespace {

// Runs part(begin, end) over [0, count) split into `parts` ranges, one
// thread each but the first, which runs on the caller's; the first exception
// of any part is thrown once all have ended.
template<class Part>
void InParts(std::size_t count, std::size_t parts, Part&& part)
{
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](std::size_t i) {
        try {
            part(count * i / parts, count * (i + 1) / parts);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < parts; ++i)
            threads.emplace_back(run, i);
        run(0);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace

void SortRows(std::span<LiteratureRow*> rows, std::span<const RowSortKey> keys, std::size_t rowsPerPart)
{
    if (keys.empty() || rows.size() < 2)
        return;
    // A large list is keyed and sorted in parts on several cores, and the
    // sorted parts merged: a million rows take over a second on one core.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts =
        std::clamp<std::size_t>(rows.size() / std::max<std::size_t>(rowsPerPart, 1), 1, std::min<std::size_t>(cores, 4));
    MappedVector<SortEntry> entries(rows.size());
    InParts(rows.size(), parts, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            SortEntry& entry = entries[i];
            entry.row = rows[i];
            KeyWriter writer(entry);
            for (const RowSortKey& key : keys) {
                if (writer.Full())
                    break;
                writer.SetDescending(!key.ascending);
                WriteKey(writer, *entry.row, key.fieldId);
            }
        }
    });
    const auto fullOrder = [&](const SortEntry& a, const SortEntry& b) {
        for (const RowSortKey& key : keys) {
            const int order = LiteratureRowCompare(*a.row, *b.row, key.fieldId);
            if (order != 0)
                return key.ascending ? order < 0 : order > 0;
        }
        return false;
    };
    const auto less = [&](const SortEntry& a, const SortEntry& b) {
        const std::size_t common = std::min(a.length, b.length);
        if (const int order = std::memcmp(a.key, b.key, common); order != 0)
            return order < 0;
        if (a.length != b.length)
            return a.length < b.length;
        // The same bytes end the same keys in both, so both are complete or
        // neither is.
        return a.truncated && fullOrder(a, b);
    };
    InParts(entries.size(), parts, [&](std::size_t begin, std::size_t end) {
        std::sort(entries.begin() + static_cast<std::ptrdiff_t>(begin), entries.begin() + static_cast<std::ptrdiff_t>(end),
                  less);
    });
    // Sorted runs of ever more parts, merged two by two.
    for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t merges = (parts + 2 * width - 1) / (2 * width);
        InParts(merges, merges, [&](std::size_t merge, std::size_t) {
            const auto at = [&](std::size_t part) {
                return entries.begin() + static_cast<std::ptrdiff_t>(entries.size() * std::min(part, parts) / parts);
            };
            const std::size_t first = merge * 2 * width;
            std::inplace_merge(at(first), at(first + width), at(first + 2 * width), less);
        });
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].row;
}

SearchPattern::SearchPattern(std::string_view text) : text_(text)
{
    // FindStringNoCase stops at a zero byte; so does the pattern.
    text = text.substr(0, text.find('\0'));
    folded_.reserve(text.size());
    for (const char c : text)
        folded_.push_back(FoldAscii(c));
    int rarest = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const int commonness = Commonness(static_cast<unsigned char>(folded_[i]));
        if (commonness <= rarest) {
            rarest = commonness;
            anchor_ = i;
        }
    }
    if (!folded_.empty()) {
        anchorLower_ = folded_[anchor_];
        anchorUpper_ = anchorLower_ >= 'a' && anchorLower_ <= 'z' ? static_cast<char>(anchorLower_ - 'a' + 'A')
                                                                  : anchorLower_;
    }
}

bool SearchPattern::FoundIn(const char* text) const
{
    if (!text)
        return false;
    return FindIn(text, std::strlen(text), [](std::size_t) { return true; });
}

bool MatchesSearchText(const LiteratureRow& row, const SearchPattern& pattern)
{
    const RowLayout* layout = row.Layout();
    if (!layout)
        return false;
    std::uint32_t offsets[kRowTextSlots];
    const int count = row.Offsets(offsets);
    const char* texts = row.Texts();
    std::uint32_t lastOwn = 0;
    for (int position = 0; position < count; ++position) {
        const std::uint32_t offset = offsets[position];
        if (!offset)
            continue;
        if (!(offset & kSharedTextBit))
            lastOwn = offset;
        else if (IsSearchedSlot(layout->Slot(position)) &&
                 pattern.FoundIn(layout->Shared()->Text(offset & ~kSharedTextBit)))
            return true;
        if (pattern.IsEmpty() && IsSearchedSlot(layout->Slot(position)))
            return true;
    }
    if (pattern.IsEmpty() || !lastOwn)
        return false;
    // One pass through all its own texts; a match in a text that is not
    // searched does not count. No match crosses a text's terminating zero.
    const std::size_t size = lastOwn + std::strlen(texts + lastOwn) + 1;
    return pattern.FindIn(texts, size, [&](std::size_t at) {
        int slot = -1;
        std::uint32_t start = 0;
        for (int position = 0; position < count; ++position) {
            const std::uint32_t offset = offsets[position];
            if (offset && offset <= at && offset >= start) {
                start = offset;
                slot = layout->Slot(position);
            }
        }
        return slot >= 0 && IsSearchedSlot(slot);
    });
}
