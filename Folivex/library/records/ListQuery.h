#pragma once
// The WHERE parts of list loads: folders, virtual nodes, id lists, sub-queries
// and the quick filter.
//
// Every list load selects the columns of its rows' layout (RowLayout) of the
// records that one of these chooses, each joined with its note. What comes from
// outside never becomes SQL text: id lists are parsed into integers first, a
// quick-filter text is a bound value (with "%" and "_" escaped, so that it
// matches as it is typed), and the texts the program keeps as SQL (the last
// search's queries, local-search sub-queries) are checked to be a single
// statement that only reads (CheckReadOnlyWhere) before they are loaded.

#include "FolIO/ISqlDatabase.h"
#include "Folivex/library/records/LiteratureRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ITemplate;
struct IUserTable;

// A WHERE clause ("WHERE ...") with the values of its "?" marks, in order.
struct ListWhere {
    std::string text;
    std::vector<std::string> values;
    // A table whose rows drive the read, joined before Literature (empty:
    // Literature is read by itself).
    std::string driver;

    bool empty() const { return text.empty(); }
    SqlParams Params() const;
    friend bool operator==(const ListWhere&, const ListWhere&) = default;
};

// The list's SELECT of the layout's columns with the WHERE clause.
std::string ListQuerySql(const ListWhere& where, const RowLayout& layout = RowLayout::Whole());
// The LIIDs of the records the WHERE clause chooses.
std::string ListIdsSql(const ListWhere& where);

// The records of one folder, and the probe that tells whether it has any.
// The folder's rows in FolderNexus drive the read, so that the first records
// arrive at once however large the folder is (a sub-query would be read
// whole first); they come in LIID order, a record filed twice (the recycle
// bin keeps one row per folder it came from) in consecutive rows.
ListWhere FolderWhere(std::int32_t folderId);
std::string FolderProbe(std::int32_t folderId);
// The records of several folders (one id gives the single-folder forms).
ListWhere FoldersWhere(const std::vector<std::int32_t>& folderIds);
std::string FoldersProbe(const std::vector<std::int32_t>& folderIds);

// "WHERE Literature.LIID IN (...)" over an id list (integers joined by ",")
// or a sub-query that yields LIIDs.
ListWhere IdListWhere(const std::string& idsOrSubQuery);
// The records of parsed ids, each once, read in LIID order through one
// bound array: a paste's hundred thousand ids written into the SQL text
// would first have to be parsed as SQL.
ListWhere IdArrayWhere(std::vector<std::int32_t> ids);
// The records of sorted, distinct ids, for a search among them: when they
// fill at least half of their LIID range, every record of the range (the
// caller leaves out those between them), read in order; else IdArrayWhere.
// Reading a range costs far less than seeking each of a million records.
ListWhere IdRangeWhere(std::span<const std::int32_t> sortedIds);
// The text for IdListWhere of parsed ids.
std::string IdListText(const std::vector<std::int32_t>& ids);

// The bound the virtual nodes 52 to 54 compare with: the OLE date exactly 7
// days before `now`. Cut to whole days it would let in records of up to 8
// days ago.
double SevenDaysAgo(double now);
// The rule of virtual node 52 (modified), 53 (read) or 54 (updated
// automatically): later than `bound`; `narrowed` puts it in parentheses for
// an " AND" to follow. Empty for other codes.
ListWhere VirtualNodeWhere(std::int32_t code, double bound, bool narrowed);

// The quick filter: the text anywhere in any searchable field of the
// literature type (its field names in order; the type, year, volume, page and
// date fields, the attachment fields and the class labels are skipped, the
// note is searched through table Note). "(... OR ...)" with the text as the
// bound value of every term; empty for an empty text. Field names the record
// layout does not know are skipped.
ListWhere QuickFilterWhere(std::string_view text, ITemplate* literatureType);
// The same over a list of field names, for callers that hold them already.
ListWhere QuickFilterWhere(std::string_view text, const std::vector<std::string>& fieldNames);

// The in-memory search as SQL, for rows that do not keep every text: the
// text (up to a zero byte) in any searched text of the record
// (IsSearchedSlot) that rows of `searchedInMemory` do not keep, the ASCII
// letters of either case (the engine's ContainsText). Empty for an empty
// text and when the layout keeps every searched text.
ListWhere SearchTextWhere(std::string_view text, const RowLayout& searchedInMemory);

// `where` followed by " AND " and the filter; `where` alone for an empty
// filter.
ListWhere Narrowed(ListWhere where, const ListWhere& filter);

// Throws CComError E_ACCESSDENIED (or the engine's error for a text that is
// not SQL) unless the list query over `where` is one statement that only
// reads. Runs nothing: the check prepares the statement with no row to read.
void CheckReadOnlyWhere(const SqlConnection& database, const ListWhere& where);

// "5" and the ids of every folder below the favourites folder: the folders
// whose records show the favourite mark.
std::string FavouriteFolderIds(IUserTable* database);
