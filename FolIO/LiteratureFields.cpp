/*
 * Holds the table that links field ids, column names and storage kinds, and answers lookups on it.
 * Both FindField overloads search the stored columns first and then the derived fields, returning
 * a copy of the entry. StoredColumns exposes just the first table, so code that reads whole rows
 * does not meet a name without a column behind it. All of it is constant data, so no call depends
 * on an earlier one.
 */
#include "FolIO/LiteratureFields.h"

#include <array>
#include <cctype>
#include <utility>

namespace FolIO {

namespace {

using S = FieldStorage;

// In the order of the `Literature` table; LIID first.
constexpr std::array<LiteratureField, 78> kStoredColumns{{
    {0, "LIID", S::Integer},          {1, "ReadStatus", S::Integer},    {2, "ModifyTime", S::Date},
    {3, "CreateTime", S::Date},       {4, "ReadTime", S::Date},         {5, "LITag", S::Integer},
    {6, "Type", S::Text},             {7, "Title", S::Text},            {8, "TITrans", S::Text},
    {9, "Abstract", S::Text},         {10, "ABTrans", S::Text},         {12, "Theme", S::Text},
    {13, "ThemeTrans", S::Text},      {14, "Keyword", S::Text},         {15, "KWTrans", S::Text},
    {16, "Author", S::Text},          {17, "AuthorTrans", S::Text},     {18, "AuthorAddress", S::Text},
    {19, "EMail", S::Text},           {20, "AuthorIntro", S::Text},     {21, "Editor", S::Text},
    {22, "EditorTrans", S::Text},     {23, "Magazine", S::Text},        {24, "MagazineAB", S::Text},
    {25, "MagazineAlias", S::Text},   {26, "MagazineTrans", S::Text},   {27, "PubYear", S::Integer},
    {28, "TotalVol", S::Integer},     {29, "Vol", S::Text},             {30, "Issue", S::Text},
    {31, "PageNum", S::Text},         {32, "TotalPage", S::Integer},    {33, "Version", S::Text},
    {34, "PubPlace", S::Text},        {35, "PubPlaceTrans", S::Text},   {36, "Publisher", S::Text},
    {37, "PublisherTrans", S::Text},  {38, "PubDate", S::Text},         {39, "City", S::Text},
    {40, "Translator", S::Text},      {41, "WorksType", S::Text},       {42, "Language", S::Text},
    {43, "PubType", S::Text},         {44, "CarrierType", S::Text},     {45, "PubPeriod", S::Text},
    {46, "AccessTime", S::Text},      {47, "DBName", S::Text},          {48, "DBProvider", S::Text},
    {49, "Refs", S::Text},            {50, "ISSN", S::Text},            {51, "AccessNum", S::Text},
    {52, "Label", S::Text},           {54, "Custom1", S::Text},         {55, "Custom2", S::Text},
    {56, "Custom3", S::Text},         {57, "Custom4", S::Text},         {58, "Custom5", S::Text},
    {59, "FmtTitle", S::Text},        {60, "FmtTITrans", S::Text},      {61, "FmtAbstract", S::Text},
    {62, "FmtABTrans", S::Text},      {63, "FmtTheme", S::Text},        {64, "FmtThemeTrans", S::Text},
    {65, "FmtKeyword", S::Text},      {66, "FmtKWTrans", S::Text},      {67, "FmtAuthor", S::Text},
    {68, "FmtAuthorTrans", S::Text},  {69, "FmtRefs", S::Text},         {70, "FmtCustom1", S::Text},
    {71, "FmtCustom2", S::Text},      {72, "FmtCustom3", S::Text},      {73, "FmtCustom4", S::Text},
    {74, "FmtCustom5", S::Text},      {75, "DOI", S::Text},             {76, "BerefCount", S::Integer},
    {77, "RefCount", S::Integer},     {78, "Remark", S::Text},          {53, "Fund", S::Text},
}};

// These entries carry a name but no `Literature` column of that name to read as a plain value; the
// storage kind tells the caller where the content comes from. Moving one into the table above
// would put its name among the columns that StoredColumns reports.
constexpr std::array<LiteratureField, 6> kDerivedFields{{
    {11, "NOID", S::Note},
    {80, "ExFullFile", S::Attachments},
    {81, "ExCorrelatedFile", S::Attachments},
    {82, "ExUrl", S::Attachments},
    {83, "ExImage", S::Attachments},
    {84, "ExAllFolder", S::Folders},
}};

// Folds the case of single bytes, which suits the ASCII names in the tables. The cast matters
// because tolower is undefined for negative values, and a byte of a non-ASCII name can be negative
// as a plain char.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<LiteratureField> FindField(std::int32_t id)
{
    // The id cannot serve as an index: 11 is missing from this table, so position 11 holds id 12,
    // and 53 stands at the end.
    for (const auto& field : kStoredColumns)
        if (field.id == id)
            return field;
    for (const auto& field : kDerivedFields)
        if (field.id == id)
            return field;
    return std::nullopt;
}

std::optional<LiteratureField> FindField(std::string_view name)
{
    // "doi" finds id 75 and "exurl" finds id 82. An empty name matches nothing, since the lengths
    // differ from every entry.
    for (const auto& field : kStoredColumns)
        if (SameName(field.column, name))
            return field;
    for (const auto& field : kDerivedFields)
        if (SameName(field.column, name))
            return field;
    return std::nullopt;
}

std::int32_t FormattedCompanion(std::int32_t id)
{
    // The pairs are listed because no fixed offset links them: 10 goes to 62 but 12 to 63, and 17
    // to 68 but 49 to 69. A new formatted column needs a pair here as well as its entry in the
    // stored table.
    constexpr std::pair<std::int32_t, std::int32_t> kCompanions[] = {
        {7, 59},  {8, 60},  {9, 61},  {10, 62}, {12, 63}, {13, 64}, {14, 65}, {15, 66},
        {16, 67}, {17, 68}, {49, 69}, {54, 70}, {55, 71}, {56, 72}, {57, 73}, {58, 74},
    };
    for (const auto& [field, companion] : kCompanions)
        if (field == id)
            return companion;
    // Zero can mean "none" because id 0 is LIID, which is not a companion of any field.
    return 0;
}

// The pointer refers to static data that the caller must not free, and `count` must point to a
// variable. Entries are found by position, from 0 to count - 1; the field id has to be taken from
// the entry itself.
const LiteratureField* StoredColumns(std::size_t* count)
{
    *count = kStoredColumns.size();
    return kStoredColumns.data();
}

} // namespace FolIO
