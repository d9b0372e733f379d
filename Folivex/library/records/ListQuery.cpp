/*
 * Builds the SQL that loads the literature list, and the conditions that narrow it. A condition
 * travels as a ListWhere: SQL text with ? placeholders, the values for them in the same order, and
 * optionally a table that drives the join. The folder, id and virtual-node builders give a text
 * that begins with WHERE, while the two text filters give a bracketed term that Narrowed appends
 * with AND. ListSql then puts the parts into one SELECT, and Params supplies the values to bind.
 * An empty ListWhere means no restriction, not that nothing matches.
 */
#include "Folivex/library/records/ListQuery.h"

#include <charconv>

#include "FolIO/ILIFolder.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/LikePattern.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/library/records/LiteratureRow.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int kAbstractField = 9;

// Fields the quick filter leaves out: numbers, dates and the attachment and
// label fields, which are not text columns of the record.
constexpr std::string_view kUnfilteredFields[] = {
    "Type",  "PubYear",          "TotalVol", "PageNum", "TotalPage", "PubDate",   "AccessTime",
    "ExAllFolder", "ExFullFile", "ExUrl",    "ExCorrelatedFile",   "ExImage",   "ClassLabel",
};

bool IsUnfiltered(std::string_view name)
{
    for (const std::string_view skipped : kUnfilteredFields)
        if (name == skipped)
            return true;
    return false;
}


// The column of the record layout a template's field name stands for, in
// the layout's own spelling; empty for a name it does not know.
std::string ColumnOf(const std::string& name)
{
    if (name == "Fund")
        return name; // a column of the record that the list does not load
    // Going from name to id and back gives the layout's spelling, so the template's own text never
    // reaches the SQL.
    const int id = GetFieldIdByName(name);
    if (id < 0)
        return {};
    const auto column = GetFieldNameById(id);
    return column ? std::string(*column) : std::string();
}

std::string JoinedIds(const std::vector<std::int32_t>& ids) { return FolIO::JoinIds(ids); }

} // namespace

SqlParams ListWhere::Params() const
{
    SqlParams params;
    params.reserve(values.size());
    for (const auto& value : values)
        params.emplace_back(value);
    return params;
}

namespace {

// The driving table is written first because SQLite keeps the order of a CROSS JOIN: it walks the
// few driver rows and looks up Literature for each. A placeholder in the driver therefore comes
// before those in the condition, and its value must come first too.
std::string ListSql(const std::string& columns, const ListWhere& where)
{
    std::string sql = "SELECT " + columns + " FROM ";
    if (!where.driver.empty())
        sql += where.driver + " CROSS JOIN ";
    sql += "Literature LEFT JOIN Note ON Literature.NOID=Note.NOID";
    if (!where.empty())
        sql += ' ' + where.text;
    return sql;
}

} // namespace

std::string ListQuerySql(const ListWhere& where, const RowLayout& layout) { return ListSql(layout.Columns(), where); }

// Shares ListSql with ListQuerySql, so the same condition selects the same records and takes the
// same values.
std::string ListIdsSql(const ListWhere& where) { return ListSql("Literature.LIID", where); }

ListWhere SearchTextWhere(std::string_view text, const RowLayout& searchedInMemory)
{
    // Text after a NUL is dropped; without one, find gives npos and the whole text stays.
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return {};
    // The engine's ContainsText takes the ASCII letters of either case and
    // no other, as the in-memory search does, and tests every field in one
    // call.
    //
    // The abstract is tested first, by itself: it holds most of a record's
    // text, so most records that hold the text at all hold it there, and the
    // engine reads the other columns only for the records it did not find
    // in the abstract.
    std::vector<std::string> columns;
    const RowLayout& whole = RowLayout::Whole();
    for (int position = 0; position < whole.Count(); ++position) {
        const int slot = whole.Slot(position);
        // Columns that the in-memory layout keeps are left out here, so the caller has to search
        // those itself.
        if (IsSearchedSlot(slot) && !searchedInMemory.Keeps(slot))
            columns.emplace_back(RowSlotColumn(slot));
    }
    if (columns.empty())
        return {};
    const std::string abstract = RowSlotColumn(RowTextSlot(kAbstractField));
    const auto first = std::find(columns.begin(), columns.end(), abstract);
    ListWhere filter{"(", {}, {}};
    // Splitting needs a second column, or the general call below would be left with none. Abstract
    // and one other column X give "(ContainsText(?,abstract) OR ContainsText(?,X))" with the text
    // bound twice; the abstract alone gives a single call with one value.
    if (first != columns.end() && columns.size() > 1) {
        filter.text += "ContainsText(?," + abstract + ") OR ";
        filter.values.emplace_back(text);
        columns.erase(first);
    }
    filter.text += "ContainsText(?";
    filter.values.emplace_back(text);
    for (const std::string& column : columns)
        (filter.text += ',') += column;
    filter.text += "))";
    return filter;
}

ListWhere FolderWhere(std::int32_t folderId)
{
    return {"WHERE FolderNexus.FOID=" + std::to_string(folderId) + " AND Literature.LIID=FolderNexus.LIID", {},
            "FolderNexus"};
}

std::string FolderProbe(std::int32_t folderId)
{
    return "SELECT EXISTS(SELECT ROWID FROM FolderNexus WHERE FolderNexus.FOID=" + std::to_string(folderId) + ")";
}

ListWhere FoldersWhere(const std::vector<std::int32_t>& folderIds)
{
    // One folder can use the join. Several go through IN, because a join would return a record
    // once for each of the folders it is filed in.
    if (folderIds.size() == 1)
        return FolderWhere(folderIds.front());
    return {"WHERE Literature.LIID IN (SELECT FolderNexus.LIID FROM FolderNexus WHERE FolderNexus.FOID IN (" +
                JoinedIds(folderIds) + "))",
            {},
            {}};
}

std::string FoldersProbe(const std::vector<std::int32_t>& folderIds)
{
    if (folderIds.size() == 1)
        return FolderProbe(folderIds.front());
    return "SELECT EXISTS(SELECT ROWID FROM FolderNexus WHERE FolderNexus.FOID IN (" + JoinedIds(folderIds) + "))";
}

// The argument becomes part of the SQL as it stands, so it must be a comma-separated id list or a
// SELECT of one column.
ListWhere IdListWhere(const std::string& idsOrSubQuery)
{
    return {"WHERE Literature.LIID IN (" + idsOrSubQuery + ")", {}, {}};
}

ListWhere IdArrayWhere(std::vector<std::int32_t> ids)
{
    // json_each yields a row per array element, so a repeated id would list its record twice:
    // 7,3,7 becomes [3,7]. The array is bound as one value, which keeps the SQL text the same for
    // any number of ids.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return {"WHERE Literature.LIID=json_each.value", {'[' + JoinedIds(ids) + ']'}, "json_each(?)"};
}

// Needs ascending ids without duplicates, since the first and last are taken as the bounds and the
// size as the number of different ids.
ListWhere IdRangeWhere(std::span<const std::int32_t> sortedIds)
{
    if (sortedIds.empty())
        return IdArrayWhere({});
    const std::int64_t first = sortedIds.front();
    const std::int64_t last = sortedIds.back();
    // A range is used when the ids fill at least half of their span. For 10, 11, 13 the test is 6
    // < 4, so the result is BETWEEN 10 AND 13, which also lets record 12 through; the caller must
    // expect such extras. For 10, 20 it is 4 < 11, so the exact array is used. The 64-bit type
    // keeps the span from overflowing.
    if (static_cast<std::int64_t>(sortedIds.size()) * 2 < last - first + 1)
        return IdArrayWhere({sortedIds.begin(), sortedIds.end()});
    return {"WHERE Literature.LIID BETWEEN " + std::to_string(first) + " AND " + std::to_string(last), {}, {}};
}

std::string IdListText(const std::vector<std::int32_t>& ids) { return JoinedIds(ids); }

double SevenDaysAgo(double now) { return now - 7.0; }

ListWhere VirtualNodeWhere(std::int32_t code, double bound, bool narrowed)
{
    // The shortest text that reads back as the same double, whatever the
    // locale.
    char text[32];
    // The shortest form of a double takes at most 24 characters, so the buffer always suffices.
    const auto written = std::to_chars(text, text + sizeof text, bound);
    const std::string d(text, written.ptr);
    std::string rule;
    switch (code) {
    case 52:
        rule = "Literature.ModifyTime > " + d + " or Literature.CreateTime > " + d;
        break;
    case 53:
        rule = "Literature.ReadStatus > 0 and Literature.ReadTime > " + d;
        break;
    case 54:
        rule = "Literature.LITag = 2 and Literature.CreateTime > " + d;
        break;
    // An unknown code gives an empty condition, which ListSql would turn into a query over all
    // records.
    default:
        return {};
    }
    // AND binds tighter than OR, so without the brackets a filter added to rule 52 would apply
    // only to its CreateTime half. Pass `narrowed` as true whenever Narrowed will be called on the
    // result.
    return {narrowed ? "WHERE (" + rule + ")" : "WHERE " + rule, {}, {}};
}

ListWhere QuickFilterWhere(std::string_view text, const std::vector<std::string>& fieldNames)
{
    if (text.empty())
        return {};
    const std::string pattern = FolIO::ContainsPattern(text);
    ListWhere filter{"(", {}, {}};
    bool first = true;
    for (const std::string& name : fieldNames) {
        if (IsUnfiltered(name))
            continue;
        std::string term;
        if (name == "NOID") {
            term = " Literature.NOID IN( SELECT NOID FROM Note WHERE Content LIKE ? ESCAPE '\\')";
        } else {
            // Only columns of the record layout, by their own spelling: a
            // template file names the fields, and its text is not SQL.
            std::string column = ColumnOf(name);
            if (column.empty())
                continue;
            term = " Literature." + column + " LIKE ? ESCAPE '\\'";
        }
        filter.text += (first ? "" : " OR") + term;
        // Each term has its own placeholder, so the pattern is added once per term, not once per
        // filter.
        filter.values.push_back(pattern);
        first = false;
    }
    // No field gave a term, so the text is still a lone bracket and must not be used.
    if (first)
        return {};
    filter.text += " )";
    return filter;
}

ListWhere QuickFilterWhere(std::string_view text, ITemplate* literatureType)
{
    if (text.empty())
        return {};
    // Checked only after the empty text has returned, so a null type is accepted when there is
    // nothing to filter.
    if (!literatureType)
        ThrowIfFailed(E_POINTER, ITemplate::kIID);
    std::int32_t count = 0;
    ThrowIfFailed(literatureType->GetFieldCount(&count), ITemplate::kIID);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ITemplateField> field;
        ThrowIfFailed(literatureType->GetField(Variant(i), &field), ITemplate::kIID);
        std::string name;
        if (field)
            ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
        names.push_back(std::move(name));
    }
    return QuickFilterWhere(text, names);
}

// `where` must already hold a WHERE clause, since only AND is added. The filter's values go behind
// the existing ones to match the placeholders. Its driver is not taken over, so a filter must not
// need one.
ListWhere Narrowed(ListWhere where, const ListWhere& filter)
{
    if (filter.empty())
        return where;
    where.text += " AND " + filter.text;
    where.values.insert(where.values.end(), filter.values.begin(), filter.values.end());
    return where;
}

void CheckReadOnlyWhere(const SqlConnection& database, const ListWhere& where)
{
    // LIMIT 0 has the engine accept or refuse the full statement without returning a row; a
    // refusal leaves as an exception.
    const std::string sql = ListQuerySql(where) + " LIMIT 0";
    CComPtr<ISqlRecordset> rows;
    ThrowIfFailed(database->QuerySelect(sql, where.Params(), &rows), ISqlDatabase::kIID);
    database->QueryDone(rows);
}

std::string FavouriteFolderIds(IUserTable* database)
{
    if (!database)
        ThrowIfFailed(E_POINTER, IUserTable::kIID);
    CComPtr<ILIFolder> favourites;
    ThrowIfFailed(database->GetBuiltInFolder(kFavouritesFolder, &favourites), IUserTable::kIID);
    std::string below;
    if (favourites)
        ThrowIfFailed(favourites->GetSubFolderIds(&below), ILIFolder::kIID);
    // The favourites folder itself comes first, so the list is never empty, even without
    // subfolders.
    std::vector<std::int32_t> ids{kFavouritesFolder};
    for (const std::int32_t id : FolIO::ParseIdList(below))
        ids.push_back(id);
    return JoinedIds(ids);
}
