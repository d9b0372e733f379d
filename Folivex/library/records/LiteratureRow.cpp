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

const int kListColumnFieldIds[kListColumnCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 56, 57, 58, 75, 76, 77, 78, 11,
};

namespace {

// Columns of the projection the decoder reads by position.
enum ListColumn : int {
    kColLiid = 0,
    kColReadStatus = 1,
    kColModifyTime = 2,
    kColCreateTime = 3,
    kColReadTime = 4,
    kColLiTag = 5,
    kColFirstText = 6,
    kColPubYear = 26,
    kColTotalVol = 27,
    kColTotalPage = 31,
};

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
    if (p < end && *p == '+')
        ++p;
    double value = 0;
    const auto [stop, error] = std::from_chars(p, end, value);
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
    if (answers.size() >= Cache::kLimit)
        answers.clear();
    const auto factor = lookup_(key, kind);
    const char* text = factor ? arena_.CopyText(*factor) : nullptr;
    answers.emplace(std::string(key), text);
    return text;
}

void CRowFactors::Fill(LiteratureRow& row)
{
    row.Factor = nullptr;
    row.FactorValue = 0;
    if (!lookup_)
        return;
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
            row.FactorValue = ColumnDouble(factor, std::strlen(factor));
            return;
        }
    }
}

namespace {

// The bytes of a row's text block: a leading zero byte (offset 0 means "no
// text"), then each text with its terminating zero.
std::size_t TextBlockSize(const char* const* values, const int* lengths)
{
    std::size_t size = 1;
    for (int column = kColFirstText; column < kListColumnCount; ++column)
        if (values[column] && lengths[column] > 0)
            size += static_cast<std::size_t>(lengths[column]) + 1;
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("record too large for the list");
    return size;
}

void FillTexts(LiteratureRow& row, char* block, const char* const* values, const int* lengths)
{
    block[0] = '\0';
    std::uint32_t offset = 1;
    for (int column = kColFirstText; column < kListColumnCount; ++column) {
        const int slot = RowTextSlot(kListColumnFieldIds[column]);
        if (!values[column] || lengths[column] <= 0) {
            row.textOffset[slot] = 0;
            continue;
        }
        const auto length = static_cast<std::size_t>(lengths[column]);
        std::memcpy(block + offset, values[column], length);
        block[offset + length] = '\0';
        row.textOffset[slot] = offset;
        offset += static_cast<std::uint32_t>(length + 1);
    }
    row.texts = block;
    row.textsSize = offset;
}

std::size_t ColumnLength(const int* lengths, int column) { return static_cast<std::size_t>(lengths[column]); }

void FillRow(LiteratureRow& row, char* block, const char* const* values, const int* lengths)
{
    row.LIID = ColumnInteger(values[kColLiid], ColumnLength(lengths, kColLiid));
    row.ReadStatus = ColumnInteger(values[kColReadStatus], ColumnLength(lengths, kColReadStatus));
    row.LITag = ColumnInteger(values[kColLiTag], ColumnLength(lengths, kColLiTag));
    row.ModifyTime = ColumnDouble(values[kColModifyTime], ColumnLength(lengths, kColModifyTime));
    row.CreateTime = ColumnDouble(values[kColCreateTime], ColumnLength(lengths, kColCreateTime));
    row.ReadTime = ColumnDouble(values[kColReadTime], ColumnLength(lengths, kColReadTime));
    row.PubYear = ColumnInteger(values[kColPubYear], ColumnLength(lengths, kColPubYear));
    row.TotalVol = ColumnInteger(values[kColTotalVol], ColumnLength(lengths, kColTotalVol));
    row.TotalPage = ColumnInteger(values[kColTotalPage], ColumnLength(lengths, kColTotalPage));
    FillTexts(row, block, values, lengths);
}

} // namespace

CRowDecoder::CRowDecoder(RecordArena& arena, bool loader) : arena_(arena)
{
    if (loader)
        run_.emplace(arena);
}

void* CRowDecoder::Allocate(std::size_t bytes) { return run_ ? run_->Allocate(bytes) : arena_.Allocate(bytes); }

void CRowDecoder::DecodeInto(LiteratureRow& row, const char* const* values, const int* lengths)
{
    FillRow(row, static_cast<char*>(Allocate(TextBlockSize(values, lengths))), values, lengths);
}

LiteratureRow* CRowDecoder::Decode(const char* const* values, const int* lengths)
{
    // The row and its texts in one allocation.
    void* memory = Allocate(sizeof(LiteratureRow) + TextBlockSize(values, lengths));
    auto* row = new (memory) LiteratureRow;
    FillRow(*row, static_cast<char*>(memory) + sizeof(LiteratureRow), values, lengths);
    return row;
}

std::optional<std::string> LookupJournalFactor(std::string_view key, int kind)
{
    return GetJournalFactorTable().Lookup(key, kind);
}
