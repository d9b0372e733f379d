// CLIRecords: changes of single records after a load. Each one writes the
// database where needed and keeps the rows and the ten category lists in
// step, so that the list does not load again.

#include "Folivex/library/records/LIRecords.h"

#include "FolIO/FolderTree.h"
#include "FolIO/IdList.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/RecordArena.h"
#include "Folivex/library/records/RecordBlock.h"
#include "Folivex/library/records/RowMarks.h"

#include <algorithm>
#include <future>

namespace {

// Read status gets its own path throughout this file, because a change to it can also move a row
// between category lists.
constexpr int kReadStatusField = 1;
constexpr int kNoteField = 11;
// The ReadStatus value whose rows carry kRowEssence and stand in category list 3;
// SetRowReadStatusLocked keeps the three in step.
constexpr int kEssence = 2;

// Fields a batch edit may write: the read status and the record's own text
// columns. The note lives in table Note (11 would overwrite the link to it),
// and the id, the dates and the tag are the program's.
bool IsWritableField(int fieldId)
{
    return fieldId == kReadStatusField || (RowTextSlot(fieldId) >= 0 && fieldId != kNoteField);
}

// The range must stay equal to the one in the UPDATE of UpdateFieldLocked. Otherwise clearing
// marks would change different records in memory and in the database.
bool IsReadMark(int status) { return status >= 3 && status <= 7; }

// The result goes between the parentheses of an IN clause or to the engine as an id list. Callers
// turn away an empty selection first.
std::string JoinLiids(const std::vector<LiteratureRow*>& rows)
{
    std::vector<std::int32_t> ids;
    ids.reserve(rows.size());
    for (const LiteratureRow* row : rows)
        ids.push_back(row->LIID);
    return FolIO::JoinIds(ids);
}

// Takes every row of the set out of the list in one pass.
template<class Rows>
void EraseRows(Rows& list, std::vector<const LiteratureRow*> sortedRows)
{
    // The search compares pointers, so sortedRows has to be in ascending pointer order. A single
    // row meets this by itself; RemoveRows sorts its rows first.
    std::erase_if(list, [&](const LiteratureRow* row) {
        return std::binary_search(sortedRows.begin(), sortedRows.end(), row);
    });
}

void SendRepaintToFolderTree()
{
    // SendMessage returns only after the window procedure has run. Callers therefore send it after
    // the block holding lock_ has ended, since a handler that needs the lock could otherwise wait
    // for the sender forever.
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_FOLDER_TREE_REPAINT);
}

// Pairs of a row flag and the index of the list in lists_ and searchLists_ that holds the rows
// with this flag. MoveByFlags walks this table.
const std::int32_t kFlagCategories[][2] = {
    {kRowReview, 1},
    {kRowEssence, 3},
    {kRowFullText, 2},
    {kRowFreeLink, 4},
};

} // namespace

// The rows come back decoded and with their factors, but without flags, favourite marks or a place
// in any list; AppendRowsLocked adds those. Rows and texts are placed in arena_, so no other
// thread may use the arena meanwhile.
std::vector<LiteratureRow*> CLIRecords::ReadRows(const SqlConnection& connection, const ListWhere& where,
                                             const RowLayout& layout)
{
    std::vector<LiteratureRow*> rows;
    CRowDecoder decoder(*arena_, layout);
    CRowFactors factors(*arena_, &LookupJournalFactor);
    connection.ForEach(ListQuerySql(where, layout), where.Params(),
                         [&](int columns, const char* const* values, const int* lengths) {
                             // The decoder goes by the columns of the layout, so a result of
                             // another width is passed over rather than decoded wrongly.
                             if (columns == layout.ColumnCount()) {
                                 rows.push_back(decoder.Decode(values, lengths));
                                 factors.Fill(*rows.back());
                             }
                             return 1;
                         });
    return rows;
}

// Writes the database only; the caller brings the rows in memory in line. An unknown or unwritable
// field and an empty selection do nothing, and nothing is reported back. The caller holds lock_.
void CLIRecords::UpdateFieldLocked(const std::vector<LiteratureRow*>& rows, int fieldId, const std::string& value)
{
    const auto column = GetFieldNameById(fieldId);
    if (!column || !IsWritableField(fieldId) || rows.empty())
        return;
    const std::string ids = JoinLiids(rows);
    // The value -1 clears the custom marks: 3 to 7 become 1 and other states stay. Of records with
    // 5, 2 and 0, only the first changes.
    if (fieldId == kReadStatusField && value == "-1") {
        Connection().Execute("UPDATE Literature SET ReadStatus=1 WHERE LIID IN (" + ids +
                             ") AND ReadStatus>=3 AND ReadStatus<=7");
        return;
    }
    // A column name cannot be bound, so it comes from the field table and not from the caller. The
    // value is bound, which keeps quotes in a text from ending the statement.
    Connection().Execute("UPDATE Literature SET " + std::string(*column) + "=? WHERE LIID IN (" + ids + ")",
                         {Variant(value)});
}

// With keepMemory only the database changes, and the rows keep what they show.
void CLIRecords::UpdateField(std::span<const int> rows, int fieldId, const std::string& value, bool keepMemory)
{
    bool repaint = false;
    {
        std::lock_guard guard(lock_);
        if (!loadedFlag_)
            return;
        const auto found = RowsLocked(rows);
        UpdateFieldLocked(found, fieldId, value);
        // UpdateFieldLocked does not say whether it wrote, so its conditions are repeated here.
        // Without them the rows would take a value that the database refused.
        if (keepMemory || !IsWritableField(fieldId) || !GetFieldNameById(fieldId))
            return;
        for (LiteratureRow* row : found) {
            // SetFieldText would change only the number; this path also moves the row into or out
            // of the essence list.
            if (fieldId == kReadStatusField)
                repaint |= SetRowReadStatusLocked(*row, ColumnInteger(value.c_str(), value.size()));
            else
                SetFieldText(*row, fieldId, value, *arena_);
        }
        AnnounceChangeLocked();
    }
    if (repaint)
        SendRepaintToFolderTree();
}

// Changes memory only and tells whether anything changed, so that callers announce and repaint
// only when needed. With -1 a row at 5 goes to 1, while a row at 2 is left alone and gives false.
// The caller holds lock_.
bool CLIRecords::SetRowReadStatusLocked(LiteratureRow& row, int value)
{
    if (row.ReadStatus == value || (value == -1 && !IsReadMark(row.ReadStatus)))
        return false;
    const int status = value == -1 ? 1 : value;
    // The old state is taken down before the new one is set up. A row going from 2 to 4 loses the
    // flag and its place in list 3 here, and the next block does not apply.
    if (row.ReadStatus == kEssence) {
        row.Flags &= ~kRowEssence;
        EraseRows(lists_[3].rows, {&row});
        if (searchMode_)
            EraseRows(searchLists_[3].rows, {&row});
    }
    // An unchanged status has returned above, so a row that is already essence does not get here
    // and is not listed twice.
    if (status == kEssence) {
        row.Flags |= kRowEssence;
        lists_[3].rows.push_back(&row);
        if (searchMode_)
            searchLists_[3].rows.push_back(&row);
    }
    row.ReadStatus = status;
    return true;
}

// For a status that needs no writing here: the row and the lists change, the database does not. A
// null row is ignored.
void CLIRecords::SetRowReadStatus(const LiteratureRow* row, int value)
{
    if (!row)
        return;
    {
        std::lock_guard guard(lock_);
        // Callers hold rows as pointers to const, while the set's own lists hold them as
        // changeable; the cast goes back to that under the lock.
        if (!SetRowReadStatusLocked(*const_cast<LiteratureRow*>(row), value))
            return;
        AnnounceChangeLocked();
    }
    SendRepaintToFolderTree();
}

void CLIRecords::SetReadStatus(std::span<const int> rows, int value)
{
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        if (!current_ || !loadedFlag_)
            return;
        const auto found = RowsLocked(rows);
        // The database goes first. If the statement throws, the rows and lists still show the old
        // state.
        UpdateFieldLocked(found, kReadStatusField, std::to_string(value));
        for (LiteratureRow* row : found)
            changed |= SetRowReadStatusLocked(*row, value);
        if (changed)
            AnnounceChangeLocked();
    }
    if (changed)
        SendRepaintToFolderTree();
}

// The opposite direction of SetReadStatus: states that were written to the database elsewhere are
// taken over into the rows.
void CLIRecords::RefreshReadStatus(std::span<const int> rows)
{
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        if (!current_ || !loadedFlag_)
            return;
        const auto found = RowsLocked(rows);
        if (found.empty())
            return;
        Connection().ForEach("SELECT LIID, ReadStatus FROM Literature WHERE LIID IN (" + JoinLiids(found) + ")", {},
                             [&](int, const char* const* values, const int* lengths) {
                                 const std::int32_t liid = ColumnInteger(values[0], static_cast<std::size_t>(lengths[0]));
                                 const std::int32_t status =
                                     ColumnInteger(values[1], static_cast<std::size_t>(lengths[1]));
                                 // Only the states 8 and 9 of the PDF update are taken over. A row
                                 // whose record holds any other state keeps what it has in memory.
                                 if (status != 8 && status != 9)
                                     return 1;
                                 // The query returns records in an order of its own, so each
                                 // result is matched to its row by LIID and not by position.
                                 for (LiteratureRow* row : found)
                                     if (row->LIID == liid)
                                         changed |= SetRowReadStatusLocked(*row, status);
                                 return 1;
                             });
        if (changed)
            AnnounceChangeLocked();
    }
    if (changed)
        SendRepaintToFolderTree();
}

// The folder counts only when adding. Removal passes just the record ids to the engine, whatever
// folderId holds.
void CLIRecords::SetFavourite(std::span<const int> rows, std::int32_t folderId, bool add)
{
    std::lock_guard guard(lock_);
    if (!loadedFlag_)
        return;
    const auto found = RowsLocked(rows);
    if (found.empty())
        return;
    const CComPtr<IUserTable> database = database_();
    // ThrowIfFailed leaves by exception on E_POINTER, so the null pointer is not used below.
    if (!database)
        ThrowIfFailed(E_POINTER, "no database is open");
    const std::string ids = JoinLiids(found);
    if (add)
        ThrowIfFailed(database->LinkRecords(ids, folderId), IUserTable::kIID);
    else
        ThrowIfFailed(database->UnlinkFavourites(ids), IUserTable::kIID);
    // Reached only when the engine call succeeded, so the marks do not run ahead of the database.
    for (LiteratureRow* row : found)
        row->Favourite = add;
    AnnounceChangeLocked();
}

void CLIRecords::RefreshAdjunctMarks(std::int32_t liid)
{
    std::lock_guard guard(lock_);
    LiteratureRow* row = FindLoadedLocked(liid);
    if (!row)
        return;
    // MarkRows assigns the flags anew, so the old ones are kept to work out which lists the row
    // has to leave or enter.
    const std::int32_t oldFlags = row->Flags;
    // The empty folder list leaves the favourite mark untouched, as only flags are of interest
    // here.
    MarkRows(Connection(), {row}, {});
    if (row->Flags == oldFlags)
        return;
    // While a search is on, a row may enter a category of the search lists only if it is in search
    // list 0 already.
    const bool matched = searchMode_ && std::find(searchLists_[0].rows.begin(), searchLists_[0].rows.end(), row) !=
                                            searchLists_[0].rows.end();
    MoveByFlags(*row, oldFlags, matched);
    AnnounceChangeLocked();
}

// Takes the rows out of the lists only; the database is not touched, so deleting or moving the
// records is up to the caller.
void CLIRecords::RemoveRows(std::span<const int> rows)
{
    {
        std::lock_guard guard(lock_);
        if (!current_)
            return;
        // The positions are turned into row pointers before anything is erased, because each
        // erasure shifts the positions behind it.
        const auto found = RowsLocked(rows);
        std::vector<const LiteratureRow*> removed(found.begin(), found.end());
        std::sort(removed.begin(), removed.end());
        EraseRows(loaded_, removed);
        for (CategoryList& list : lists_)
            EraseRows(list.rows, removed);
        if (searchMode_)
            for (CategoryList& list : searchLists_)
                EraseRows(list.rows, removed);
        AnnounceChangeLocked();
    }
    SendRepaintToFolderTree();
}

// Works from the difference between the old and the present flags. A row that stays a review and
// gains a full text is appended to list 2, and list 1 is not touched.
void CLIRecords::MoveByFlags(LiteratureRow& row, std::int32_t oldFlags, bool matched)
{
    for (const auto& [flag, category] : kFlagCategories) {
        const bool had = oldFlags & flag;
        const bool has = row.Flags & flag;
        if (had == has)
            continue;
        if (had) {
            // Leaving needs no look at `matched`: erasing a row that a list does not hold changes
            // nothing.
            EraseRows(lists_[category].rows, {&row});
            if (searchMode_)
                EraseRows(searchLists_[category].rows, {&row});
        } else {
            lists_[category].rows.push_back(&row);
            if (searchMode_ && matched)
                searchLists_[category].rows.push_back(&row);
        }
    }
}

// Decodes into the existing row object instead of making a new one, so the pointers in the lists
// stay right. A record not loaded is ignored.
void CLIRecords::ReloadRecord(std::int32_t liid)
{
    std::lock_guard guard(lock_);
    LiteratureRow* row = FindLoadedLocked(liid);
    if (!row)
        return;
    const SqlConnection database = Connection();
    // The row is read by the layout it was decoded with, if it has one; the current layout of the
    // set is the fallback.
    const RowLayout& layout = row->Layout() ? *row->Layout() : RowLayoutLocked();
    CRowDecoder decoder(*arena_, layout);
    database.ForEach(ListQuerySql({"WHERE Literature.LIID=" + std::to_string(liid), {}, {}}, layout), {},
                     [&](int columns, const char* const* values, const int* lengths) {
                         if (columns == layout.ColumnCount())
                             decoder.DecodeInto(*row, values, lengths);
                         return 0;
                     });
    // The factor is looked up again after decoding, since the journal or ISSN may have changed.
    CRowFactors(*arena_, &LookupJournalFactor).Fill(*row);
    const std::int32_t oldFlags = row->Flags;
    MarkRows(database, {row}, {});
    const bool matched = searchMode_ && std::find(searchLists_[0].rows.begin(), searchLists_[0].rows.end(), row) !=
                                            searchLists_[0].rows.end();
    MoveByFlags(*row, oldFlags, matched);
    AnnounceChangeLocked();
}

void CLIRecords::AddRowsLocked(std::vector<LiteratureRow*> rows)
{
    // A record already listed (pasted again, or moved into its own folder)
    // keeps its one row.
    std::vector<std::int32_t> listed;
    listed.reserve(loaded_.size());
    for (const LiteratureRow* row : loaded_)
        listed.push_back(row->LIID);
    std::sort(listed.begin(), listed.end());
    std::erase_if(rows, [&](const LiteratureRow* row) {
        if (std::binary_search(listed.begin(), listed.end(), row->LIID))
            return true;
        // Putting each accepted id into the sorted list also catches repeats within the new rows.
        // With 3 and 7 listed, rows 5, 5 and 7 leave a single 5.
        listed.insert(std::upper_bound(listed.begin(), listed.end(), row->LIID), row->LIID);
        return false;
    });
    if (rows.empty())
        return;
    // `added` marks the first new row, the border between the two parts that are merged below.
    const auto added = loaded_.insert(loaded_.end(), rows.begin(), rows.end());
    if (loadedSorted_) {
        // One merge rather than an insertion per row: a paste brings a
        // hundred thousand rows at once.
        const auto byLiid = [](const LiteratureRow* a, const LiteratureRow* b) { return a->LIID < b->LIID; };
        // Merging needs both parts sorted. The front part is so by loadedSorted_, so only the new
        // tail is sorted here.
        std::stable_sort(added, loaded_.end(), byLiid);
        std::inplace_merge(loaded_.begin(), added, loaded_.end(), byLiid);
    }
    for (LiteratureRow* row : rows)
        AppendByFlags(lists_, row);
    // New rows join the search lists only where they match the current search; the full lists have
    // received them all above.
    if (searchMode_)
        for (LiteratureRow* row : SearchMatches(Connection(), search_, rows))
            AppendByFlags(searchLists_, row);
    AnnounceChangeLocked();
}

void CLIRecords::AddRecord(std::int32_t liid)
{
    std::lock_guard guard(lock_);
    AppendRecordsLocked({liid});
}

void CLIRecords::AppendRecords(const std::string& ids)
{
    std::lock_guard guard(lock_);
    AppendRecordsLocked(FolIO::ParseIdList(ids));
}

void CLIRecords::AppendRecordsLocked(const std::vector<std::int32_t>& ids)
{
    if (ids.empty())
        return;
    const SqlConnection connection = Connection();
    AppendRowsLocked(connection, ReadRows(connection, IdArrayWhere(ids), RowLayoutLocked()));
}

void CLIRecords::AppendRowsLocked(const SqlConnection& connection, const std::vector<LiteratureRow*>& rows)
{
    // Marking comes before adding, because the flags decide which category lists a row is appended
    // to.
    MarkRows(connection, rows, favouriteIds_);
    AddRowsLocked(rows);
}

// Returns what is needed to undo the paste. Where nothing is done, and after a link, that is a
// default PasteUndo. A block that cannot be read or is refused throws.
PasteUndo CLIRecords::PasteRecords(std::span<const std::uint8_t> bytes, int operation, std::uint8_t flag,
                                   std::int32_t target)
{
    std::lock_guard guard(lock_);
    PasteUndo undo;
    // Target 0 stands for the folder the list shows. Without a loaded list or a source folder
    // there is nowhere to paste.
    if (target == 0) {
        if (!loadedFlag_ || sourceNode_ == 0)
            return undo;
        target = sourceNode_;
    }
    const CComPtr<IUserTable> database = database_();
    if (!database)
        ThrowIfFailed(E_POINTER, "no database is open");
    const RecordBlockReading reading = ReadRecordBlock(bytes, GetDatabaseIdentity(database));
    if (reading.status != RecordBlockStatus::kValid)
        throw CComError(E_INVALIDARG, RecordBlockRefusalText(reading.status));
    const LiteratureClipboardData& block = reading.block;
    // Operation 3 follows the mode of the block: 1 copies, 2 moves, 0 does nothing. Operation 4
    // moves whatever the mode.
    const bool moves = operation == 4 || (operation == 3 && block.mode == 2);
    // A drag block (mode 0) only lends its records to the drop; records moved
    // into the folder they came from stay as they are.
    if (block.ids.empty() || (operation == 3 && block.mode == 0) || (moves && block.sourceFolder == target))
        return undo;
    const bool shows = loadedFlag_ && target == sourceNode_;
    // A move or a link leaves the records themselves as they are: their rows
    // are read on a connection and a thread of their own while the engine
    // files them. Copies are new records and are read afterwards.
    std::future<std::vector<LiteratureRow*>> filed;
    if (shows && (moves || operation == 5)) {
        // The worker decodes into arena_, so this thread must leave the arena alone until it has
        // called get(). If filing throws, the destructor of the future still waits for the worker,
        // and does so before the lock is released.
        filed = std::async(std::launch::async,
                           [this, source = CComPtr<ISqlDatabase>(Connection().Get()), where = IdArrayWhere(block.ids),
                            layout = &RowLayoutLocked()] {
                               CComPtr<ISqlDatabase> reading;
                               ThrowIfFailed(source->OpenWorkerConnection(&reading), ISqlDatabase::kIID);
                               return ReadRows(SqlConnection(reading), where, *layout);
                           });
    }
    // The ids to show at the end: the original ones for a move or link, and the new ones once
    // `copy` has replaced them.
    std::vector<std::int32_t> shown = block.ids;
    const auto copy = [&](std::uint8_t withFiles) {
        std::string copies;
        ThrowIfFailed(database->CopyRecords(FolIO::JoinIds(block.ids), target, withFiles, &copies), IUserTable::kIID);
        shown = FolIO::ParseIdList(copies);
        undo = {0, target, 0, shown};
    };
    const auto move = [&] {
        const HRESULT hr = database->MoveRecords(FolIO::JoinIds(block.ids), block.sourceFolder, target);
        ThrowIfFailed(hr, IUserTable::kIID);
        // S_FALSE is a success code and passes ThrowIfFailed. It is kept because it means that
        // some records did not move.
        undo = {1, target, block.sourceFolder, block.ids, hr == S_FALSE};
    };
    switch (operation) {
    case 1:
        copy(flag);
        break;
    case 3:
        if (block.mode == 1)
            copy(block.flag);
        else
            move();
        break;
    case 4:
        move();
        break;
    case 5:
        ThrowIfFailed(database->LinkRecords(FolIO::JoinIds(block.ids), target), IUserTable::kIID);
        break;
    default:
        break;
    }
    if (undo.stale) {
        // The records that stayed behind are not shown, nor undone.
        if (filed.valid())
            filed.get();
        // The rows read ahead include records that stayed behind. With the future emptied, the end
        // of the method reads the corrected ids instead.
        filed = {};
        undo.ids = shown = RecordsFiledIn(target, block.ids);
    }
    if (!shows)
        return undo;
    if (filed.valid())
        AppendRowsLocked(Connection(), filed.get());
    else
        AppendRecordsLocked(shown);
    return undo;
}

// Keeps the ids that are filed in the folder, in their given order and without repeats. If all are
// filed, 9, 4, 9 gives 9, 4: grouping merges the nines, and min(key) puts them at their first
// position.
std::vector<std::int32_t> CLIRecords::RecordsFiledIn(std::int32_t folder, const std::vector<std::int32_t>& ids) const
{
    return FolIO::ParseIdList(Connection().Scalar(
        "SELECT group_concat(value) FROM (SELECT value FROM json_each(?) WHERE EXISTS(SELECT 1 FROM FolderNexus "
        "WHERE FOID=? AND LIID=value) GROUP BY value ORDER BY min(key))",
        {FolIO::IdArray(ids), Variant(folder)}));
}

std::optional<std::vector<std::uint8_t>> CLIRecords::BuildClipboardData(std::span<const int> rows, std::int32_t mode,
                                                                       std::uint8_t flag) const
{
    LiteratureClipboardData block;
    {
        std::lock_guard guard(lock_);
        // A block of mode 2 is moved on pasting, and a move needs a folder to take the records
        // from, so a list without one gives no block.
        if (rows.empty() || (mode == 2 && sourceNode_ == 0))
            return std::nullopt;
        block.sourceFolder = sourceNode_;
        for (const LiteratureRow* row : RowsLocked(rows))
            block.ids.push_back(row->LIID);
    }
    // The identity goes into the block so that reading it on paste can compare it with the
    // database open then.
    block.database = GetDatabaseIdentity(database_());
    block.mode = mode;
    block.flag = flag;
    return WriteRecordBlock(block);
}

void CLIRecords::RefreshFactors()
{
    std::lock_guard guard(lock_);
    // By ISSN, else by the journal as abbreviation, else as title.
    const std::pair<int, int> steps[] = {{50, kFactorByIssn}, {23, kFactorByAbbreviation}, {23, kFactorByTitle}};
    for (LiteratureRow* row : loaded_) {
        std::optional<std::string> factor;
        for (const auto& [fieldId, kind] : steps) {
            const char* key = GetFieldText(*row, fieldId);
            // An empty factor counts as not found, and the next step is tried. If the ISSN is
            // unknown, the abbreviation gives "" and the title gives "4.2", the row gets "4.2".
            if (key && (factor = LookupJournalFactor(key, kind)) && !factor->empty())
                break;
            // Clears an empty result, so that after the last step the row gets null and not an
            // empty text.
            factor.reset();
        }
        row->Factor = factor ? arena_->CopyText(*factor) : nullptr;
    }
    AnnounceChangeLocked();
}
