/*
 * Derives the marks of rows from the row itself and from other tables, in bulk queries instead of
 * one query per row. MarkRows sorts a copy of the rows by LIID, resets their flags, and then lets
 * each result of a query find its rows by binary search. The favourite marks follow in a second
 * query with the same id condition, and only when folder ids are given. ReadClassLabels stands
 * apart: it returns texts by LIID and relies on the order of its query to group them.
 */
#include "Folivex/library/records/RowMarks.h"

#include "SRC/Utility.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPubTypeSlot = RowTextSlot(43);

bool IsReview(const LiteratureRow& row)
{
    const char* pubType = row.Text(kPubTypeSlot);
    // A missing PubType is no review. The Chinese word is compared byte by byte, as letter case
    // plays no part in it.
    return pubType && (FindStringNoCase(pubType, "review") || std::strstr(pubType, "综述"));
}

std::int32_t Integer(const char* const* values, const int* lengths, int column)
{
    return ColumnInteger(values[column], static_cast<std::size_t>(lengths[column]));
}

// Calls f for every row of that LIID in rows sorted by LIID.
template<class F>
void ForEachRowOf(const std::vector<LiteratureRow*>& byLiid, std::int32_t liid, F&& f)
{
    // Goes on while the LIID stays the same, so several rows of one record are all marked, and a
    // record without a row here is skipped.
    auto at = std::lower_bound(byLiid.begin(), byLiid.end(), liid,
                               [](const LiteratureRow* row, std::int32_t id) { return row->LIID < id; });
    for (; at != byLiid.end() && (*at)->LIID == liid; ++at)
        f(**at);
}

} // namespace

void MarkRows(const SqlConnection& database, const std::vector<LiteratureRow*>& rows,
              const std::string& favouriteFolderIds)
{
    if (rows.empty())
        return;
    // A copy is sorted, so the caller's order of rows stays as it was.
    std::vector<LiteratureRow*> byLiid = rows;
    std::sort(byLiid.begin(), byLiid.end(), [](const LiteratureRow* a, const LiteratureRow* b) {
        return a->LIID < b->LIID;
    });
    // Assigned and not added: a mark whose attachment is gone disappears, because the query below
    // sets only those that still exist.
    for (LiteratureRow* row : byLiid)
        row->Flags = (IsReview(*row) ? kRowReview : 0) | (row->ReadStatus == 2 ? kRowEssence : 0);

    // A batch of a folder holds neighbouring ids as a rule: then one range
    // of each index is read, by a statement prepared once per load. Ids far
    // apart go as a list bound as one value. Rows of other records in the
    // range are skipped.
    const std::int64_t first = byLiid.front()->LIID;
    const std::int64_t last = byLiid.back()->LIID;
    // Dense means a span below four times the number of rows. For 100 rows starting at 1, a last
    // id of 400 is still a range (399 < 400), while 401 is not. The 64-bit ids keep the
    // subtraction from overflowing.
    const bool dense = last - first < 4 * static_cast<std::int64_t>(byLiid.size());
    std::string ids;
    SqlParams params;
    if (dense) {
        ids = "BETWEEN ? AND ?";
        params = {Variant(first), Variant(last)};
    } else {
        std::string array = "[";
        for (const LiteratureRow* row : byLiid)
            array += (array.size() > 1 ? "," : "") + std::to_string(row->LIID);
        ids = "IN (SELECT value FROM json_each(?))";
        params = {Variant(array + "]")};
    }

    database.ForEach("SELECT LIID, Tag FROM Adjunct WHERE TableID=1 AND LIID " + ids, params,
                     [&](int, const char* const* values, const int* lengths) {
                         const std::int32_t tag = Integer(values, lengths, 1);
                         std::int32_t flag = 0;
                         // The low four bits of the tag are the kind. 0x2003 is a free link, a
                         // plain 3 gives no mark, and for kind 1 the higher bits do not matter.
                         if ((tag & 0xF) == 1)
                             flag = kRowFullText;
                         else if ((tag & 0xF) == 3 && (tag & 0x2000))
                             flag = kRowFreeLink;
                         if (flag)
                             ForEachRowOf(byLiid, Integer(values, lengths, 0),
                                          [&](LiteratureRow& row) { row.Flags |= flag; });
                         return 1;
                     });
    if (favouriteFolderIds.empty())
        return;
    // Cleared first, because the query returns only records that are in one of the folders.
    for (LiteratureRow* row : byLiid)
        row->Favourite = false;
    database.ForEach("SELECT LIID FROM FolderNexus WHERE LIID " + ids + " AND FOID IN (" + favouriteFolderIds + ")",
                     params, [&](int, const char* const* values, const int* lengths) {
                         ForEachRowOf(byLiid, Integer(values, lengths, 0),
                                      [](LiteratureRow& row) { row.Favourite = true; });
                         return 1;
                     });
}

ClassLabels ReadClassLabels(const SqlConnection& database, std::int32_t first, std::int32_t last)
{
    ClassLabels labels;
    database.ForEach("SELECT DISTINCT ClassLabelNexus.LIID, ClassLabel.CLID, ClassLabel.Title FROM ClassLabelNexus "
                     "JOIN ClassLabel ON ClassLabel.CLID=ClassLabelNexus.CLID "
                     "WHERE ClassLabelNexus.LIID BETWEEN ? AND ? ORDER BY ClassLabelNexus.LIID, ClassLabel.CLID",
                     {Variant(first), Variant(last)}, [&](int, const char* const* values, const int* lengths) {
                         const std::int32_t liid = Integer(values, lengths, 0);
                         const std::string_view title =
                             values[2] ? std::string_view(values[2], static_cast<std::size_t>(lengths[2]))
                                       : std::string_view();
                         // Results come ordered by LIID, so comparing with the last entry is
                         // enough. (7, A), (7, B), (9, C) become 7 with "A,B" and 9 with "C".
                         if (labels.empty() || labels.back().first != liid)
                             labels.emplace_back(liid, std::string(title));
                         else
                             (labels.back().second += ',') += title;
                         return 1;
                     });
    return labels;
}
