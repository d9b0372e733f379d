/*
 * Moves, links, copies, deletes and restores records by rewriting FolderNexus rows, and carries
 * records along when whole folders are copied, merged or deleted. Operations on a list of ids
 * narrow it to records that exist, then change their rows with SQL that takes the ids as one JSON
 * array. Deletions that can take a record's last row end in DeleteOrphans, which must run after
 * the rows are gone. A recycle-bin row counts as a row there, so it keeps its record alive.
 */
#include "FolIO/RecordFiling.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/SqlRows_p.h"
#include "Platform/OleDate.h"

#include <algorithm>
#include <filesystem>

namespace FolIO {

namespace {

const char* const kIdsOf = "(SELECT value FROM json_each(?))";

// Each use adds one placeholder, so the caller must bind an IdArray at the matching place among
// the parameters. An empty array unpacks to no rows, and IN then matches nothing.
std::string In(const char* column)
{
    return std::string(column) + " IN " + kIdsOf;
}

// Sorted, each once: a set to look ids up in by bisection.
Ids SortedSet(Ids ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool Contains(const Ids& sortedSet, std::int32_t id)
{
    return std::binary_search(sortedSet.begin(), sortedSet.end(), id);
}

// The ids found in either list, each once, in the order of `ids`.
Ids KeptOf(const Ids& ids, Ids found, const Ids& alsoFound)
{
    found.insert(found.end(), alsoFound.begin(), alsoFound.end());
    const Ids present = SortedSet(std::move(found));
    // Marks by position in `present` which ids were already put out. With ids {7,3,7,9} and found
    // {3,7}, the first 7 sets taken[1], 3 sets taken[0], the second 7 is skipped as taken and 9 is
    // not found, which leaves {7,3}.
    std::vector<bool> taken(present.size());
    Ids kept;
    for (const std::int32_t id : ids) {
        const auto at = std::lower_bound(present.begin(), present.end(), id);
        if (at == present.end() || *at != id || taken[static_cast<std::size_t>(at - present.begin())])
            continue;
        taken[static_cast<std::size_t>(at - present.begin())] = true;
        kept.push_back(id);
    }
    return kept;
}

Ids Without(const Ids& ids, const Ids& excluded)
{
    const Ids drop = SortedSet(excluded);
    Ids kept;
    for (const std::int32_t id : ids)
        if (!Contains(drop, id))
            kept.push_back(id);
    return kept;
}

// The columns a copy of a record takes over: every stored one but its id.
std::string CopiedColumns()
{
    std::size_t count = 0;
    const LiteratureField* columns = StoredColumns(&count);
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
        if (columns[i].id == kFieldLiid)
            continue;
        if (!list.empty())
            list += ',';
        list += columns[i].column;
    }
    return list;
}

[[noreturn]] void Refuse(const std::string& message)
{
    throw CComError(E_INVALIDARG, message);
}

} // namespace

// The connection is kept by reference and must outlive this object; the folder tree works on the
// same one.
RecordFiling::RecordFiling(const SqlConnection& sql, AttachmentStore store)
    : sql_(sql), tree_(sql), store_(std::move(store))
{
}

Ids RecordFiling::ExistingRecords(const Ids& ids) const
{
    const Ids found = ReadIds(sql_, "SELECT LIID FROM Literature WHERE " + In("LIID"), {IdArray(ids)});
    return KeptOf(ids, found, {});
}

RecordFiling::FiledRecords RecordFiling::ExistingRecords(const Ids& ids, std::int32_t folder) const
{
    FiledRecords filed;
    // json_each yields a repeated id as often as it was given, so the result is reduced to a set.
    // Move counts on this when it compares numbers of records.
    filed.inFolder = SortedSet(ReadIds(
        sql_, "SELECT value FROM json_each(?) WHERE EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=? AND LIID=value)",
        {IdArray(ids), Variant(folder)}));
    // A record that lies in the folder exists: deleting a record takes it
    // out of every folder. Only the others are looked up among the records,
    // whose rows are large.
    const Ids others = Without(ids, filed.inFolder);
    filed.existing = KeptOf(ids, filed.inFolder, others.empty() ? Ids{} : ExistingRecords(others));
    return filed;
}

Ids RecordFiling::RecordsIn(const Ids& folders) const
{
    return ReadIds(sql_, "SELECT DISTINCT LIID FROM FolderNexus WHERE " + In("FOID") + " ORDER BY LIID",
                   {IdArray(folders)});
}

void RecordFiling::AddRow(std::int32_t folder, std::int32_t liid) const
{
    sql_.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,? "
                 "WHERE NOT EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=? AND LIID=?)",
                 {Variant(folder), Variant(liid), Variant(folder), Variant(liid)});
}

void RecordFiling::AddRows(std::int32_t folder, const Ids& liids) const
{
    if (liids.empty())
        return;
    // Ordering by key, the position in the array, inserts the rows in list order. The test sees
    // the rows from before the statement and would not catch an id standing twice in `liids`, so
    // callers must pass distinct ids.
    sql_.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,value FROM json_each(?) "
                 "WHERE NOT EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=? AND LIID=value) ORDER BY key",
                 {Variant(folder), IdArray(liids), Variant(folder)});
}

void RecordFiling::RecycleRows(const Ids& liids, const Ids& folders) const
{
    if (liids.empty() || folders.empty())
        return;
    // Writes a bin row for each row found, with its folder in FromFOID: record 12 in folders 5 and
    // 8 gets (99,12,5) and (99,12,8). The last test avoids a second bin row for the same record
    // and folder. The delete must come afterwards, as this statement reads the rows it removes.
    sql_.Execute("INSERT INTO FolderNexus(FOID,LIID,FromFOID) SELECT DISTINCT ?,n.LIID,n.FOID FROM FolderNexus n "
                 "WHERE n." + In("LIID") + " AND n." + In("FOID") + " AND NOT EXISTS(SELECT 1 FROM FolderNexus b "
                 "WHERE b.FOID=? AND b.LIID=n.LIID AND b.FromFOID=n.FOID)",
                 {Variant(kRecycleBinFolder), IdArray(liids), IdArray(folders), Variant(kRecycleBinFolder)});
    DeleteRows(liids, folders);
}

void RecordFiling::DeleteRows(const Ids& liids, const Ids& folders) const
{
    if (liids.empty() || folders.empty())
        return;
    sql_.Execute("DELETE FROM FolderNexus WHERE " + In("LIID") + " AND " + In("FOID"),
                 {IdArray(liids), IdArray(folders)});
}

void RecordFiling::DeleteOrphans(const Ids& liids)
{
    if (liids.empty())
        return;
    DeleteRecords(ReadIds(sql_, "SELECT value FROM json_each(?) WHERE value NOT IN (SELECT LIID FROM FolderNexus)",
                          {IdArray(liids)}));
}

void RecordFiling::DeleteRecords(const Ids& liids)
{
    if (liids.empty())
        return;
    const Variant ids = IdArray(liids);
    std::vector<std::string> keptFiles;
    sql_.ForEach("SELECT Link FROM Adjunct WHERE " + In("LIID") + " AND (Tag & ?)<>0",
                 {ids, Variant(kAdjunctSaveToDB)}, [&](int, const char* const* values, const int*) {
                     if (values[0])
                         keptFiles.emplace_back(values[0]);
                     return 1;
                 });
    sql_.Execute("DELETE FROM Adjunct WHERE " + In("LIID"), {ids});
    for (std::string& name : keptFiles)
        store_.RemoveWhenCommitted(sql_, std::move(name));
    // A note belongs to a record by its own LIID or by the record's NOID. The second way reads
    // Literature, so the notes must go before the records.
    sql_.Execute("DELETE FROM Note WHERE " + In("LIID") + " OR NOID IN (SELECT NOID FROM Literature WHERE " +
                     In("LIID") + ")",
                 {ids, ids});
    sql_.Execute("DELETE FROM ClassLabelNexus WHERE " + In("LIID"), {ids});
    sql_.Execute("DELETE FROM FolderNexus WHERE " + In("LIID"), {ids});
    sql_.Execute("DELETE FROM Literature WHERE " + In("LIID"), {ids});
}

template<class Action>
void RecordFiling::ForRowsLeaving(const FiledRecords& records, std::int32_t folder, Action&& action) const
{
    action(records.inFolder, Ids{folder});
    const Ids shown = Without(records.existing, records.inFolder);
    if (shown.empty())
        return;
    Ids below = tree_.Below(folder);
    // Seen from a folder outside the bin, bin rows are earlier deletions; taking them along would
    // lose the folder they came from. Inside the bin the folders below belong to it too, so none
    // is left out.
    if (!tree_.InRecycleBin(folder))
        below = Without(below, tree_.Subtree(kRecycleBinFolder));
    action(shown, below);
}

void RecordFiling::RequireFilingTarget(std::int32_t to) const
{
    tree_.Require(to);
    if (tree_.InRecycleBin(to))
        Refuse("不能把题录放入回收站里的文件夹：" + std::to_string(to));
}

bool RecordFiling::Move(const Ids& ids, std::int32_t from, std::int32_t to)
{
    tree_.Require(from);
    tree_.Require(to);
    if (from == to)
        return true;
    // A plain row in the bin would not say where the record came from, so this becomes a deletion,
    // which notes the folder in FromFOID.
    if (to == kRecycleBinFolder) {
        Delete(ids, from, kDeleteToRecycleBin);
        return true;
    }
    RequireFilingTarget(to);
    FiledRecords records = ExistingRecords(ids, from);
    // A record deleted, or moved elsewhere, since the ids were taken is no
    // longer the source's to give: it stays where it is now.
    Ids stillThere = records.inFolder;
    if (from != kRecycleBinFolder) {
        // Records shown in `from` through a subfolder count as there if they still have a row
        // below it. For a move out of the recycle bin, just the records lying directly in folder
        // 99 count.
        const Ids shown = Without(records.existing, records.inFolder);
        if (!shown.empty()) {
            Ids below = tree_.Below(from);
            if (!tree_.InRecycleBin(from))
                below = Without(below, tree_.Subtree(kRecycleBinFolder));
            const Ids belowRecords = below.empty() ? Ids{} : RecordsIn(below);
            for (const std::int32_t liid : KeptOf(shown, belowRecords, {}))
                stillThere.push_back(liid);
        }
    }
    // Compares distinct ids: for {4,4,9} with 9 filed elsewhere since, `stillThere` is {4} against
    // {4,9}, so the result is false. Counting against `ids` rather than `existing` makes a deleted
    // record give false too.
    const bool all = stillThere.size() == SortedSet(ids).size();
    records.existing = KeptOf(records.existing, stillThere, {});
    if (from == kRecycleBinFolder) {
        // Undoing a deletion from `to` takes back exactly that deletion;
        // other recycle-bin rows of the record stay restorable.
        for (const std::int32_t liid : records.existing) {
            // With bin rows from folders 5 and 8, a move to 5 deletes the row from 5 and keeps the
            // one from 8. A move to 6 matches neither, so both go.
            const std::string fromTarget = sql_.Scalar(
                "SELECT EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=? AND LIID=? AND FromFOID=?)",
                {Variant(kRecycleBinFolder), Variant(liid), Variant(to)});
            if (fromTarget == "1")
                sql_.Execute("DELETE FROM FolderNexus WHERE FOID=? AND LIID=? AND FromFOID=?",
                             {Variant(kRecycleBinFolder), Variant(liid), Variant(to)});
            else
                sql_.Execute("DELETE FROM FolderNexus WHERE FOID=? AND LIID=?",
                             {Variant(kRecycleBinFolder), Variant(liid)});
        }
    } else {
        // The old rows go before the new ones are added: `to` may lie below `from`, and a later
        // delete would then take the new row as well.
        ForRowsLeaving(records, from, [&](const Ids& leaving, const Ids& folders) { DeleteRows(leaving, folders); });
    }
    AddRows(to, records.existing);
    return all;
}

void RecordFiling::Link(const Ids& ids, std::int32_t to)
{
    RequireFilingTarget(to);
    AddRows(to, ExistingRecords(ids));
}

Ids RecordFiling::Copy(const Ids& ids, std::int32_t to, bool withFiles)
{
    RequireFilingTarget(to);
    Ids copies;
    // A missing id gives no copy and a repeated one gives a single copy, so the result can be
    // shorter than `ids`.
    for (const std::int32_t liid : ExistingRecords(ids))
        copies.push_back(CopyRecord(liid, to, withFiles));
    return copies;
}

std::int32_t RecordFiling::CopyRecord(std::int32_t liid, std::int32_t to, bool withFiles)
{
    static const std::string columns = CopiedColumns();
    sql_.Execute("INSERT INTO Literature(" + columns + ") SELECT " + columns + " FROM Literature WHERE LIID=?",
                 {Variant(liid)});
    const auto copy = static_cast<std::int32_t>(sql_.LastInsertId());
    const Variant now = Variant::Date(OleDateNow());
    // NOID is cleared because a value taken over would name the original's note, and DeleteRecords
    // on the copy would then delete that note.
    sql_.Execute("UPDATE Literature SET CreateTime=?,ModifyTime=?,NOID=NULL WHERE LIID=?", {now, now, Variant(copy)});

    const std::string note = sql_.Scalar("SELECT Note.NOID FROM Note JOIN Literature ON Literature.NOID=Note.NOID "
                                         "WHERE Literature.LIID=?",
                                         {Variant(liid)});
    if (!note.empty()) {
        sql_.Execute("INSERT INTO Note(LIID,Content,FmtContent) SELECT ?,Content,FmtContent FROM Note WHERE NOID=?",
                     {Variant(copy), Variant(std::stoi(note))});
        sql_.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(sql_.LastInsertId()), Variant(copy)});
    }
    CopyAdjuncts(liid, copy, withFiles);
    sql_.Execute("INSERT INTO ClassLabelNexus(CLID,LIID) SELECT CLID,? FROM ClassLabelNexus WHERE LIID=? "
                 "ORDER BY CLNID",
                 {Variant(copy), Variant(liid)});
    AddRow(to, copy);
    return copy;
}

void RecordFiling::CopyAdjuncts(std::int32_t from, std::int32_t to, bool withFiles)
{
    struct Row {
        std::string title, link, describe;
        std::int32_t tag = 0;
    };
    // The rows are gathered first because the loop below inserts into the table being read.
    std::vector<Row> rows;
    sql_.ForEach("SELECT Title,Link,Describe,Tag FROM Adjunct WHERE TableID=1 AND LIID=? ORDER BY ADID",
                 {Variant(from)}, [&](int, const char* const* values, const int*) {
                     rows.push_back({values[0] ? values[0] : "", values[1] ? values[1] : "",
                                     values[2] ? values[2] : "", values[3] ? std::stoi(values[3]) : 0});
                     return 1;
                 });
    for (Row& row : rows) {
        const std::int32_t kind = row.tag & kAdjunctKindMask;
        if (!withFiles && (kind == kAdjunctFullText || kind == kAdjunctPicture))
            continue;
        // A file in the store is duplicated, because DeleteRecords removes the file along with its
        // record and would otherwise take it from the other one. Links without this flag are
        // copied as text.
        if (row.tag & kAdjunctSaveToDB) {
            std::filesystem::path source;
            try {
                source = store_.PathOf(row.link);
            } catch (const CComError&) {
                continue; // a damaged name is not carried over
            }
            // A copy whose file went missing keeps pointing at the same name.
            if (std::filesystem::is_regular_file(source)) {
                row.link = store_.StoreFile(source, row.link);
                // After a rollback no row would name the new file, so it has to go.
                store_.RemoveUnlessCommitted(sql_, row.link);
            }
        }
        sql_.Execute("INSERT INTO Adjunct(TableID,LIID,Title,Link,Describe,Tag) VALUES(1,?,?,?,?,?)",
                     {Variant(to), Variant(row.title), Variant(row.link), Variant(row.describe), Variant(row.tag)});
    }
}

void RecordFiling::Delete(const Ids& ids, std::int32_t folder, std::int32_t mode)
{
    if (mode != kDeleteToRecycleBin && mode != kDeleteForGood && mode != kDeleteFromFolderOnly)
        Refuse("删除方式无效：" + std::to_string(mode));
    const FiledRecords records = ExistingRecords(ids, folder);
    const Ids& liids = records.existing;
    if (folder == 0) {
        if (mode != kDeleteForGood)
            Refuse("从所有文件夹删除的题录只能彻底删除");
        DeleteRecords(liids);
        return;
    }
    tree_.Require(folder);
    // Takes away the folder's own rows, not those of subfolders. A record with no other row is
    // still deleted, as DeleteOrphans finds it in no folder.
    if (mode == kDeleteFromFolderOnly) {
        DeleteRows(liids, {folder});
        DeleteOrphans(liids);
        return;
    }
    if (mode == kDeleteToRecycleBin) {
        // Records of the recycle bin are there already.
        if (!tree_.InRecycleBin(folder))
            ForRowsLeaving(records, folder,
                           [&](const Ids& leaving, const Ids& folders) { RecycleRows(leaving, folders); });
        return;
    }
    // Takes the records out here and deletes those left without a row: one filed in 5 and 8 and
    // deleted from 5 lives on in 8.
    ForRowsLeaving(records, folder, [&](const Ids& leaving, const Ids& folders) { DeleteRows(leaving, folders); });
    DeleteOrphans(liids);
}

bool RecordFiling::Restore(const Ids& ids, std::int32_t folder)
{
    struct Row {
        std::int32_t fnid, liid, from;
    };
    std::vector<Row> rows;
    // A missing FromFOID is read as 0, which the loop treats as having no folder to go back to.
    std::string query = "SELECT FNID,LIID,IFNULL(FromFOID,0) FROM FolderNexus WHERE FOID=? AND " + In("LIID");
    SqlParams params{Variant(kRecycleBinFolder), IdArray(ExistingRecords(ids))};
    if (folder != -1) {
        query += " AND FromFOID=?";
        params.emplace_back(folder);
    }
    sql_.ForEach(query + " ORDER BY FNID", params, [&](int, const char* const* values, const int*) {
        rows.push_back({std::stoi(values[0]), std::stoi(values[1]), std::stoi(values[2])});
        return 1;
    });
    bool all = true;
    for (const Row& row : rows) {
        // A record whose folder is gone (or lies in the recycle bin itself)
        // stays in the recycle bin rather than land somewhere unasked.
        if (row.from <= 0 || !tree_.Exists(row.from) || tree_.InRecycleBin(row.from)) {
            all = false;
            continue;
        }
        AddRow(row.from, row.liid);
        // Deletes by FNID, so the record's bin rows from other folders stay restorable.
        sql_.Execute("DELETE FROM FolderNexus WHERE FNID=?", {Variant(row.fnid)});
    }
    return all;
}

Ids RecordFiling::UnlinkFavourites(const Ids& ids)
{
    const Ids favourites = tree_.Subtree(kFavouritesFolder);
    const Ids liids = ExistingRecords(ids);
    // A record kept only among the favourites would be left in no folder:
    // it goes to the recycle bin instead, from where it can come back.
    const Ids onlyFavourite = ReadIds(
        sql_, "SELECT value FROM json_each(?) WHERE NOT EXISTS(SELECT 1 FROM FolderNexus WHERE LIID=value AND NOT " +
                  In("FOID") + ")",
        {IdArray(liids), IdArray(favourites)});
    RecycleRows(onlyFavourite, favourites);
    DeleteRows(Without(liids, onlyFavourite), favourites);
    return onlyFavourite;
}

void RecordFiling::ClearRecycleBin()
{
    const Ids bin = tree_.Subtree(kRecycleBinFolder);
    const Ids liids = RecordsIn(bin);
    sql_.Execute("DELETE FROM FolderNexus WHERE " + In("FOID"), {IdArray(bin)});
    // Folder 99 itself must stay for later deletions, hence Below and not Subtree.
    tree_.DeleteRows(tree_.Below(kRecycleBinFolder));
    DeleteOrphans(liids);
}

void RecordFiling::DeleteFolderForGood(std::int32_t folder)
{
    tree_.Require(folder);
    const Ids folders = tree_.Subtree(folder);
    const Ids liids = RecordsIn(folders);
    // Bin rows that merely name these folders in FromFOID stay and keep their records alive.
    // Restore then finds the folder gone and leaves them in the bin.
    sql_.Execute("DELETE FROM FolderNexus WHERE " + In("FOID"), {IdArray(folders)});
    tree_.DeleteRows(folders);
    DeleteOrphans(liids);
}

void RecordFiling::CopyFolder(std::int32_t source, std::int32_t target, bool withSubfolders)
{
    tree_.Require(source);
    RequireFilingTarget(target);
    // A copy into its own subtree would not end: each level would meet the subfolder just added
    // under the target as another child to copy.
    if (source == target || tree_.IsBelow(target, source))
        Refuse("不能把文件夹复制到它自己或它的子文件夹中");
    Copy(RecordsIn({source}), target, true);
    if (!withSubfolders)
        return;
    for (const std::int32_t child : tree_.Children(source)) {
        const std::string name = tree_.Read(child)->name;
        // A subfolder of the same name in the target takes the copies; of several, the first by
        // OrderNum and then FOID is used.
        const Ids same = ReadIds(sql_, "SELECT FOID FROM Folder WHERE ParentID=? AND Name=? ORDER BY OrderNum,FOID",
                                 {Variant(target), Variant(name)});
        CopyFolder(child, same.empty() ? tree_.Add(target, name) : same.front(), true);
    }
}

void RecordFiling::MergeFolder(std::int32_t source, std::int32_t target)
{
    tree_.Require(source);
    RequireFilingTarget(target);
    if (source < kFirstUserFolder)
        throw CComError(E_ACCESSDENIED, "内置文件夹不能合并到其他文件夹");
    if (source == target || tree_.IsBelow(target, source))
        Refuse("不能把文件夹合并到它自己或它的子文件夹中");
    // The records get their target rows before the source's rows go, so none ends up without a
    // folder and DeleteOrphans is not needed.
    AddRows(target, RecordsIn({source}));
    sql_.Execute("DELETE FROM FolderNexus WHERE FOID=?", {Variant(source)});
    // Deletions made from the source can still be undone: Restore puts those records into the
    // target, as the source will be gone.
    sql_.Execute("UPDATE FolderNexus SET FromFOID=? WHERE FromFOID=?", {Variant(target), Variant(source)});
    for (const std::int32_t child : tree_.Children(source)) {
        const std::string name = tree_.Read(child)->name;
        const Ids same = ReadIds(sql_, "SELECT FOID FROM Folder WHERE ParentID=? AND Name=? ORDER BY OrderNum,FOID",
                                 {Variant(target), Variant(name)});
        // A child without a namesake moves as it is; otherwise its contents go into the namesake
        // and that call deletes the child. Either way the source has no subfolder left when its
        // own row goes.
        if (same.empty())
            tree_.MoveUnder(child, target);
        else
            MergeFolder(child, same.front());
    }
    tree_.DeleteRows({source});
    tree_.Touch(target);
}

} // namespace FolIO
