/*
 * Reads, writes, compares, sorts and searches the fields of a LiteratureRow by field id. The id
 * alone picks the storage: an integer or date in the row, a pointer of its own, or a slot in the
 * row's text block. SortRows relies on FieldKey ordering rows as LiteratureRowCompare does, so a
 * change to the order of a field belongs in both. A replaced text goes into a new arena block, and
 * a SearchPattern is prepared once and then run over the text slots of a row.
 */
#include "Folivex/library/RecordFields.h"

#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/library/RecordArena.h"
#include "Platform/OleDate.h"
#include "SRC/PinyinRank.h"
#include "SRC/Utility.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr int kFieldLiid = 0;
constexpr int kFieldReadStatus = 1;
constexpr int kFieldModifyTime = 2;
constexpr int kFieldCreateTime = 3;
constexpr int kFieldReadTime = 4;
constexpr int kFieldLiTag = 5;
constexpr int kFieldAbstract = 9;
constexpr int kFieldPubYear = 27;
constexpr int kFieldTotalVol = 28;
constexpr int kFieldTotalPage = 32;

// Returns a pointer into the row, or null when the id is no date field. The row's values play no
// part in that choice, so a caller that got a pointer for one row may dereference the result for
// another without a test.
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

// A new text block for the row with one slot's text replaced.
void ReplaceText(LiteratureRow& row, int slot, std::string_view text, RecordArena& arena)
{
    std::size_t lengths[kRowTextSlots];
    // Byte 0 is a zero that slots without text refer to through offset 0, so real texts start at
    // offset 1. With two texts of 3 and 5 bytes the block takes 1 + 4 + 6 = 11 bytes and their
    // offsets are 1 and 5.
    std::size_t size = 1;
    for (int i = 0; i < kRowTextSlots; ++i) {
        const char* old = row.Text(i);
        lengths[i] = i == slot ? text.size() : (old ? std::strlen(old) : 0);
        if (lengths[i])
            size += lengths[i] + 1;
    }
    auto* block = static_cast<char*>(arena.Allocate(size));
    block[0] = '\0';
    std::uint32_t offsets[kRowTextSlots] = {};
    std::uint32_t offset = 1;
    for (int i = 0; i < kRowTextSlots; ++i) {
        if (!lengths[i])
            continue;
        std::memcpy(block + offset, i == slot ? text.data() : row.Text(i), lengths[i]);
        block[offset + lengths[i]] = '\0';
        offsets[i] = offset;
        offset += static_cast<std::uint32_t>(lengths[i] + 1);
    }
    // Offsets and block pointer change only now, after the last read through row.Text; changing
    // either earlier would make the copying loop read the unchanged slots from the wrong place.
    // The old block is not freed here.
    std::copy(std::begin(offsets), std::end(offsets), row.textOffset);
    row.texts = block;
}

// --- sort keys -----------------------------------------------------------
//
// Sorting a million rows by title calls the comparison some 20 million
// times; ComparePinyin converts both texts to UTF-16 on every call. So each
// row gets, once per sort, a key of two 64-bit words per sort field that
// orders as the comparison does: for numbers the whole value, for texts the
// first six UTF-16 units, each as a 17-bit code (0 for "no more text",
// otherwise 1 + the unit, or 1 + 0x10000 + its pinyin rank for an ideograph,
// so that every ideograph follows every other character). Rows whose keys
// tie and whose texts are longer than six units are compared in full.

constexpr int kKeyUnits = 6;
constexpr int kUnitBits = 17;

// The first `max` UTF-16 units of a zero-terminated UTF-8 text, decoded as
// ComparePinyin decodes it (an invalid sequence is one U+FFFD); returns how
// many were decoded, at most `max`.
int LeadingUnits(const char* text, char16_t* out, int max)
{
    constexpr char16_t kReplacement = 0xFFFD;
    int count = 0;
    std::size_t i = 0;
    while (count < max && text[i] != '\0') {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out[count++] = lead;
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
            out[count++] = kReplacement;
            ++i;
            continue;
        }
        std::size_t n = 0;
        // The terminating zero is not a continuation byte, so a text that breaks off inside a
        // sequence ends this loop before anything behind its end is read.
        while (n < extra && (static_cast<unsigned char>(text[i + 1 + n]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + 1 + n]) & 0x3F);
            ++n;
        }
        // Refuses short sequences, overlong forms, surrogates and values above 0x10FFFF. The
        // continuation bytes already read are skipped with the lead: E4 B8 followed by 'a' gives
        // one U+FFFD, advances by 2 and decodes 'a' next.
        if (n < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out[count++] = kReplacement;
            i += 1 + n;
            continue;
        }
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[count++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            // A pair that begins in the last free place stores only its first half but counts
            // both, so count ends at max + 1. TextKey caps its loop at six units and needs only to
            // see that the count exceeds six.
            if (count < max)
                out[count++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            else
                ++count; // the second half exists: the text is longer than max
        } else {
            out[count++] = static_cast<char16_t>(cp);
        }
        i += 1 + extra;
    }
    return count;
}

// The code must fit in 17 bits, so a rank may be at most 0xFFFE; a larger one would spill into the
// neighbouring unit of the key. A negative rank marks a unit without one, which keeps its own
// value: 'A' becomes 0x42.
std::uint64_t UnitCode(char16_t unit)
{
    const int rank = PinyinRank(unit);
    return 1 + (rank < 0 ? std::uint64_t{unit} : 0x10000 + static_cast<std::uint64_t>(rank));
}

// Returns whether the key decides alone (the whole value is in it).
bool TextKey(const char* text, std::uint64_t key[2])
{
    // Unused places stay 0, below any unit code, so a text sorts before its own extensions. Null
    // and empty texts both leave two zero words.
    key[0] = key[1] = 0;
    if (!text)
        return true;
    // One unit more than the key holds is decoded, only to learn whether the text goes on after
    // the sixth.
    char16_t units[kKeyUnits + 1];
    const int count = LeadingUnits(text, units, kKeyUnits + 1);
    for (int i = 0; i < std::min(count, kKeyUnits); ++i) {
        const int word = i / 3;
        // The first unit of a word takes the highest bits, with shifts 34, 17 and 0, so comparing
        // words compares units from left to right. "ab" gives (0x62 << 34) | (0x63 << 17) in the
        // first word and 0 in the second.
        const int shift = kUnitBits * (2 - i % 3);
        key[word] |= UnitCode(units[i]) << shift;
    }
    return count <= kKeyUnits;
}

// Doubles as unsigned integers of the same order (no NaN reaches a row).
std::uint64_t OrderedDouble(double value)
{
    // Negative zero becomes plain zero first, since the two compare equal but differ in their
    // bits.
    const auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    // Positive values get the top bit set and so lie above all negative ones, whose bits are
    // inverted because a larger magnitude means a smaller number. -1.0, 0.0 and 1.0 become
    // 0x400FFFFFFFFFFFFF, 0x8000000000000000 and 0xBFF0000000000000.
    return (bits >> 63) ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Fills the two key words for one field and returns whether they hold its whole value. Numbers,
// dates and icons need only the first word, so the second is cleared to keep it from deciding a
// tie.
bool FieldKey(const LiteratureRow& row, int fieldId, std::uint64_t key[2])
{
    key[1] = 0;
    if (const std::int32_t* value = IntegerField(row, fieldId)) {
        // Taken as unsigned, as LiteratureRowCompare does, so -1 sorts after every non-negative
        // number.
        key[0] = static_cast<std::uint32_t>(*value);
        return true;
    }
    if (const double* date = DateField(row, fieldId)) {
        key[0] = OrderedDouble(*date);
        return true;
    }
    switch (fieldId) {
    case kFactorFieldId:
        key[0] = OrderedDouble(row.FactorValue);
        return true;
    case kReadMarkIconField:
        key[0] = static_cast<std::uint32_t>(GetIconIndex(row, 0));
        return true;
    case kAbstractIconField:
        key[0] = static_cast<std::uint32_t>(GetIconIndex(row, 1));
        return true;
    default:
        return TextKey(GetFieldText(row, fieldId), key);
    }
}

constexpr std::size_t kKeyedFields = 2;

struct SortEntry {
    LiteratureRow* row;
    // Sort field k owns words 2k and 2k + 1. Fields after the first two have no key and are
    // compared from the rows.
    std::uint64_t key[2 * kKeyedFields];
    // Bit k: key k holds its field's whole value.
    unsigned exact;
};

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How often a byte occurs in literature texts, roughly: the pattern is
// looked for by its rarest byte.
int Commonness(unsigned char c)
{
    static constexpr char kLettersByFrequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ')
        return 100;
    // 'e' scores 90, 't' 87 and so on down to 'z' with 15. Capitals need no case because the
    // pattern is folded before its bytes are scored.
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
    // Zero and negative dates give an empty string, and so does a date that FormatOleDate cannot
    // format.
    if (const double* date = DateField(row, fieldId))
        return *date > 0 ? FormatOleDate(*date).value_or(std::string()) : std::string();
    const char* text = GetFieldText(row, fieldId);
    return text ? std::string(text) : std::string();
}

// The read status is stored as a number only. A field with a text slot gets its text replaced, and
// year, volume and page totals also keep the parsed number in step with it. An id with neither
// leaves the row unchanged.
void SetFieldText(LiteratureRow& row, int fieldId, std::string_view text, RecordArena& arena)
{
    if (fieldId == kFieldReadStatus) {
        row.ReadStatus = ColumnInteger(text.data(), text.size());
        return;
    }
    const int slot = RowTextSlot(fieldId);
    if (slot < 0)
        return;
    const std::int32_t number = ColumnInteger(text.data(), text.size());
    if (fieldId == kFieldPubYear)
        row.PubYear = number;
    else if (fieldId == kFieldTotalVol)
        row.TotalVol = number;
    else if (fieldId == kFieldTotalPage)
        row.TotalPage = number;
    ReplaceText(row, slot, text, arena);
}

int GetIconIndex(const LiteratureRow& row, int kind)
{
    if (kind == 0) {
        const auto status = static_cast<std::uint32_t>(row.ReadStatus);
        // Status 0 to 2 maps to itself, 8 to 22, 9 to 23 and the others to status + 5, so 3 gives
        // 8.
        int base;
        if (status <= 2)
            base = static_cast<int>(status);
        else if (status == 8)
            base = 22;
        else if (status == 9)
            base = 23;
        else
            base = static_cast<int>(status + 5);
        // Icons 22 and 23 have no favourite variant. The others move up: 0 to 2 become 3 to 5, and
        // 8 becomes 13.
        if (!row.Favourite || base == 22 || base == 23)
            return base;
        return base <= 2 ? base + 3 : base + 5;
    }
    if (kind == 1) {
        const char* abstract = GetFieldText(row, kFieldAbstract);
        // 7 with an abstract, 6 without. Full text turns these into 19 and 18, a free link into 21
        // and 20; full text is tested first and wins when both flags are set.
        const int base = abstract && *abstract ? 7 : 6;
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
        return Sign(a.FactorValue, b.FactorValue);
    case kAbstractIconField:
        return GetIconIndex(a, 1) - GetIconIndex(b, 1);
    case kReadMarkIconField:
        return GetIconIndex(a, 0) - GetIconIndex(b, 0);
    default:
        break;
    }
    const char* x = GetFieldText(a, fieldId);
    const char* y = GetFieldText(b, fieldId);
    // A missing text sorts before a present one, and two missing texts are equal; ComparePinyin
    // gets only real pointers.
    if (!x || !y)
        return (x ? 1 : 0) - (y ? 1 : 0);
    return ComparePinyin(x, y);
}

void SortRows(std::vector<LiteratureRow*>& rows, std::span<const RowSortKey> keys)
{
    if (keys.empty() || rows.size() < 2)
        return;
    // The keys are built before the sort starts, so the comparisons work on finished words and go
    // back to the rows only for an undecided tie or a third or later sort field.
    const std::size_t keyed = std::min(keys.size(), kKeyedFields);
    std::vector<SortEntry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SortEntry& entry = entries[i];
        entry.row = rows[i];
        entry.exact = 0;
        for (std::size_t k = 0; k < keyed; ++k)
            if (FieldKey(*entry.row, keys[k].fieldId, entry.key + 2 * k))
                entry.exact |= 1u << k;
    }
    const auto compareKey = [&](const SortEntry& a, const SortEntry& b, std::size_t k) {
        if (k < keyed) {
            const std::uint64_t* x = a.key + 2 * k;
            const std::uint64_t* y = b.key + 2 * k;
            if (x[0] != y[0])
                return x[0] < y[0] ? -1 : 1;
            if (x[1] != y[1])
                return x[1] < y[1] ? -1 : 1;
            // Equal words settle the tie only if both rows are exact. A six-unit text and a longer
            // one with the same beginning have equal keys but still need the full comparison.
            if (a.exact & b.exact & (1u << k))
                return 0;
        }
        return LiteratureRowCompare(*a.row, *b.row, keys[k].fieldId);
    };
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int order = compareKey(a, b, k);
            if (order != 0)
                return keys[k].ascending ? order < 0 : order > 0;
        }
        // Full ties must answer false both ways, as std::sort requires. It is not a stable sort,
        // so such rows may change places.
        return false;
    });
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
        // With <= the last of several equally rare bytes wins. In "the cat" the 'c' scores lowest
        // with 57, so the anchor is 4; in a text of the bytes E4 B8 AD it is 2, the later of the
        // two continuation bytes.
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

// Looks for the anchor byte with memchr and compares the whole pattern only around a hit, ignoring
// the case of ASCII letters alone. A null text never matches, not even an empty pattern, which any
// other text does.
bool SearchPattern::FoundIn(const char* text) const
{
    if (!text)
        return false;
    if (folded_.empty())
        return true;
    const std::size_t length = std::strlen(text);
    const std::size_t size = folded_.size();
    if (length < size)
        return false;
    const auto matchesAt = [&](const char* start) {
        for (std::size_t i = 0; i < size; ++i)
            if (FoldAscii(start[i]) != folded_[i])
                return false;
        return true;
    };
    // Candidate starts run from `text` to `last`; the anchor byte of a match
    // lies `anchor_` bytes after its start.
    const char* from = text + anchor_;
    // One past the last place where the anchor can lie. With length 10, size 3 and anchor 1 the
    // hits run from 1 to 8 and the starts from 0 to 7, so matchesAt stays inside the text.
    const char* end = text + (length - size) + anchor_ + 1;
    const auto next = [&](const char* at, char c) {
        return static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(end - at)));
    };
    const char* lower = next(from, anchorLower_);
    const char* upper = anchorUpper_ == anchorLower_ ? nullptr : next(from, anchorUpper_);
    while (lower || upper) {
        // Both letter cases have their own cursor, and the nearer hit is tried first. Only the
        // cursor just used moves on, so the other case is not scanned again.
        const bool takeLower = lower && (!upper || lower < upper);
        const char* hit = takeLower ? lower : upper;
        if (matchesAt(hit - anchor_))
            return true;
        if (takeLower)
            lower = hit + 1 < end ? next(hit + 1, anchorLower_) : nullptr;
        else
            upper = hit + 1 < end ? next(hit + 1, anchorUpper_) : nullptr;
    }
    return false;
}

bool MatchesSearchText(const LiteratureRow& row, const SearchPattern& pattern)
{
    const auto searched = [&](int first, int last) {
        for (int id = first; id <= last; ++id)
            if (pattern.FoundIn(row.Text(RowTextSlot(id))))
                return true;
        return false;
    };
    // Each field is searched by itself, so a match cannot span two of them. The ranges take in
    // year, volume and page totals, which are found through their text and not their number; 53
    // and 59 to 74 are left out.
    return searched(7, 52) || searched(54, 58) || searched(75, 75);
}
