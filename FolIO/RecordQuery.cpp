/*
 * Builds record collections, either from folders narrowed by an optional filter or from a given
 * list of ids. Both ask the database which records exist; the first gives them in id order, the
 * second in the order of the list.
 */
#include "FolIO/RecordQuery.h"

#include "FolIO/IUserTable.h"
#include "FolIO/RecordFilter.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"

#include <set>

namespace FolIO {

namespace {

// Without folders the scope is tree.LiveFolders(), whatever `flag` is. With flag 0 the folders
// stand as given; otherwise their subfolders are added, leaving out those of the recycle bin
// unless the folder itself lies in it.
Ids Scope(const FolderTree& tree, const Ids& folders, std::int32_t flag)
{
    if (folders.empty())
        return tree.LiveFolders();
    std::set<std::int32_t> bin;
    Ids scope;
    for (const std::int32_t folder : folders) {
        if (flag == 0) {
            scope.push_back(folder);
            continue;
        }
        const bool inBin = tree.InRecycleBin(folder);
        if (!inBin && bin.empty()) {
            const Ids binFolders = tree.Subtree(kRecycleBinFolder);
            bin.insert(binFolders.begin(), binFolders.end());
        }
        for (const std::int32_t id : tree.Subtree(folder))
            if (inBin || !bin.contains(id))
                scope.push_back(id);
    }
    return scope;
}

} // namespace

CComPtr<CLIRecordCollection> MakeRecordCollection(CUserTable* database, const Ids& folders, const std::string& filter,
                                                  std::int32_t flag)
{
    const auto wanted = ParseRecordFilter(filter);
    const SqlConnection& sql = database->Sql();
    const Ids scope = Scope(FolderTree(sql), folders, flag);
    std::string query = "SELECT DISTINCT FolderNexus.LIID FROM FolderNexus JOIN Literature "
                        "ON Literature.LIID=FolderNexus.LIID WHERE FolderNexus.FOID IN (SELECT value FROM json_each(?))";
    SqlParams params{IdArray(scope)};
    // An empty list differs from no filter: it adds the condition and so matches no record.
    if (wanted) {
        query += " AND FolderNexus.LIID IN (SELECT value FROM json_each(?))";
        params.push_back(IdArray(*wanted));
    }
    return MakeComObject<CLIRecordCollection>(database, ReadIds(sql, query + " ORDER BY FolderNexus.LIID", params));
}

CComPtr<CLIRecordCollection> MakeRecordCollection(CUserTable* database, const Ids& liids)
{
    const Ids found = ReadIds(database->Sql(), "SELECT LIID FROM Literature WHERE LIID IN (SELECT value FROM json_each(?))",
                              {IdArray(liids)});
    // The query promises no order, so the given list is walked to keep its own; an id given twice
    // stays twice.
    const std::set<std::int32_t> present(found.begin(), found.end());
    Ids kept;
    for (const std::int32_t id : liids)
        if (present.contains(id))
            kept.push_back(id);
    return MakeComObject<CLIRecordCollection>(database, std::move(kept));
}

} // namespace FolIO
