#pragma once
// CLIRecords: the in-memory record set behind the literature list.
//
// It loads the records that one list request selects from the current
// database into compact rows (LiteratureRow, one arena per load), marks each
// row (review, essence, full text, free full-text link, favourite, impact
// factor, class labels) and keeps them in five category lists, which the
// category tabs of the literature panel show: 0 "所有" every row, 1 "综述"
// reviews, 2 "全文" with a full text, 3 "精华" essence, 4 "免费全文链接" with
// a free full-text link. A second set of five lists holds the rows that a
// text search found among the loaded ones: in their texts when they keep
// them all, else in the database (rows told the list's columns keep those
// texts only). One list is current: the one the list window shows.
//
// Loading and searching run on one worker thread at a time. A load reads on
// the engine's worker connections (read-only, beside the program's own) and
// hands its rows over in batches: after the first 20, so that the list shows
// records at once, then after every 1000, and at the end. Each batch is
// completed (impact factors, attachment marks, favourites) before it joins
// the lists, on a second thread while the reading goes on
// (CBatchCompleter). At the end the class labels of all rows come from one
// grouped query, the current list is sorted by its remembered order and the
// counts are announced.
//
// The worker never touches a window. Progress goes out as posted messages
// through the window-message layer: WM_LIST_COUNT_CHANGED to the list window
// (wParam the load's generation, lParam 1 at the end of a load or search),
// WM_CATEGORY_COUNT to the literature panel (window 28) with the five
// counts at the end (-1, -1 when a new load resets them), and
// WM_SEARCH_COUNT to the window that asked for the load, once, with the
// number of records loaded.
//
// A new load replaces the running one: it sets the running worker's stop
// flag, interrupts its statements and waits for it, and every batch is
// merged only while its load's generation is still the current one, so no
// row of an earlier load reaches the lists of a later one.
//
// Threads: every public operation runs on the user-interface thread, but a
// sort (SortCurrentList, SortBy) may run on a worker of its own while that
// thread waits for it and asks the set nothing meanwhile. One lock guards
// the rows, the lists and the flags for all threads; the readers below take
// it and hand out copies. Row pointers (GetRow, FindLoadedRow) stay valid
// until the next query load; read their fields under Lock().

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/library/records/ListQuery.h"
#include "Folivex/library/records/LiteratureRow.h"
#include "Folivex/library/records/RecordArena.h"
#include "Folivex/library/records/RecordFields.h"
#include "Folivex/library/records/RowMarks.h"
#include "Platform/ComPtr.h"
#include "Platform/WindowMessages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

inline constexpr int kCategoryCount = 5;

// A list of rows; a million take 8 MB, given back when the list is freed.
using RowList = MappedVector<LiteratureRow*>;

// What a paste asks the main frame to remember for its undo command.
struct PasteUndo {
    // 0 records copied into folder A (ids: the copies), 1 records moved from
    // folder B into folder A; -1 nothing to undo (the undo's ids are emptied).
    int kind = -1;
    std::int32_t folderA = 0;
    std::int32_t folderB = 0;
    std::vector<std::int32_t> ids;
    // Some records of a moved block no longer lay in its source folder
    // (deleted or moved since the cut) and stayed where they are.
    bool stale = false;
};

class CLIRecords {
public:
    // The current database; the system manager's when not given.
    using DatabaseSource = std::function<CComPtr<IUserTable>()>;

    explicit CLIRecords(DatabaseSource database = {});
    virtual ~CLIRecords();
    CLIRecords(const CLIRecords&) = delete;
    CLIRecords& operator=(const CLIRecords&) = delete;

    // The window that receives WM_LIST_COUNT_CHANGED.
    void SetListWindow(HWND window);
    // The fields the list shows (field ids; the icon columns and others that
    // are no text are welcome and change nothing). Rows keep these texts,
    // those of the order and those every row needs (RowLayout::Keeping);
    // the rest are read from the database when asked for. Until this is
    // called rows keep every text. Loaded rows that lack a newly shown text
    // are read again at once.
    void SetListColumns(const std::vector<int>& fieldIds);
    // The window that receives WM_SEARCH_COUNT when the next load (or the
    // announcement of the rows already loaded) ends; null for none.
    void SetNotifyWindow(HWND window);

    // --- loading ----------------------------------------------------------

    // The records of a folder. Without force, a folder that is loaded already
    // is only announced again (category counts, WM_SEARCH_COUNT); nothing is
    // read. An empty folder starts no worker.
    void LoadFolder(std::int32_t folderId, bool force);
    // The records of an id list ("12,15,7") or of a sub-query that yields
    // LIIDs and has passed CheckReadOnlyWhere. Without force, the same text
    // as the loaded one is only announced again. Keeps the source node code.
    void LoadIdList(const std::string& idsOrSubQuery, bool force);
    // The records of a WHERE clause; the same rule for force. Keeps the
    // source node code.
    void LoadWhere(const ListWhere& where, bool force);
    // Always loads: the records of a WHERE clause, after the probe (an SQL
    // text whose answer below 1 means there is nothing to read; empty for
    // none). Keeps the source node code.
    void LoadQuery(const ListWhere& where, const std::string& probe);
    // The current query again (after an undo).
    void Reload();
    // Empties the list: source node code 0, counts 0. The rows' memory goes
    // back to the system.
    void Clear();
    // A text starts a search among the loaded rows (only once the load has
    // finished); the empty text ends the search and shows the loaded rows.
    void SetSearchText(const std::string& text);
    // Makes a category list (0-4) current; the search's list in search mode.
    void SelectCategory(int category);

    bool IsLoaded() const;
    bool IsSearchMode() const;
    // The number of the present load: the wParam of its WM_LIST_COUNT_CHANGED.
    std::uint64_t GetLoadGeneration() const;
    // The folder id or virtual-node code whose records are shown; 0 for
    // none (an id list, a search, an empty list).
    std::int32_t GetSourceNodeCode() const;
    void SetSourceNodeCode(std::int32_t code);
    int GetCurrentCategory() const;

    // --- reading: row indices are those of the current list ----------------

    std::unique_lock<std::mutex> Lock() const { return std::unique_lock(lock_); }
    // 0 for an index out of range.
    std::int32_t GetRecordId(int row) const;
    const LiteratureRow* GetRow(int row) const;
    int GetShownCount() const;
    // The size of a category's list (the search's in search mode).
    int GetCategoryCount(int category) const;
    int GetLoadedCount() const;
    const LiteratureRow* FindLoadedRow(std::int32_t liid) const;
    // The index of the record in the current list from `start` on; -1 when
    // it is not there.
    int FindRowIndex(std::int32_t liid) const { return FindRowIndexFrom(liid, 0); }
    int FindRowIndexFrom(std::int32_t liid, int start) const;
    // The LIIDs of the valid indices, in their order.
    std::vector<std::int32_t> GetRecordIds(std::span<const int> rows) const;
    // The same joined by ","; empty for none.
    std::string GetIdListText(std::span<const int> rows) const;
    void CollectRows(std::span<const int> rows, std::vector<std::int32_t>& ids) const;
    bool AnyFavourite(std::span<const int> rows, bool value) const;
    // What the command states need to know of the selected rows.
    struct SelectionMarks {
        bool anyFavourite = false;
        bool anyNotFavourite = false;
        // A title without a CJK ideograph, and whether the first row has one.
        bool anyLatinTitle = false;
        bool firstLatinTitle = false;
    };
    // The marks of the rows that `next` walks (next(-1) first, then
    // next(row) until it gives -1; every row of the current list when
    // `next` is empty). One walk under one lock, titles read in place; it
    // ends as soon as every mark is known. `selection` names the selection
    // `next` walks (its owner's count of the selection's changes): the marks
    // are kept until the rows change or another selection is asked about,
    // so the states asked after every event walk nothing while neither
    // changes, whatever the selection's shape.
    SelectionMarks FindSelectionMarks(const std::function<int(int row)>& next, std::uint64_t selection) const;
    bool SelectionContains(std::span<const int> rows, std::int32_t liid) const;
    // The field as the list shows it (FormatFieldText), from the database
    // when the row does not keep it; empty for a row that does not exist.
    std::string GetRowFieldText(int row, int fieldId) const;
    std::string GetRecordFieldText(std::int32_t liid, int fieldId) const;
    int GetRowIconIndex(int row, int kind) const;

    // --- order -------------------------------------------------------------

    // Sorts the current list by the keys and remembers the first one. Rows
    // that do not keep a key's text are read again with it first.
    void SortCurrentList(std::span<const RowSortKey> keys);
    // By a field, then by title in the same direction.
    void SortBy(int fieldId, bool ascending);
    // The current list's remembered order (field -1: load order).
    RowSortKey GetCurrentSort() const;
    // Remembers an order without sorting: the load under way applies it.
    void SetCurrentSort(const RowSortKey& key);
    // Moves on each time the rows of the current list are put in an order:
    // a sort, and the end of a load or search that sorts the rows it listed
    // already. A window that shows rows by their places knows from it that
    // the row it made current holds another record now.
    std::uint64_t GetOrderChanges() const;

    // Runs on a load's worker once its rows are read and listed, before the
    // load's end puts them in order and announces it; `stop` is set when a
    // newer load replaces this one. A test's load ends when its hook returns.
    static void SetLoadEndHook(std::function<void(const std::atomic<bool>& stop)> hook);

    // --- changes of loaded records (written through to the database) ------

    // Writes one field of the rows' records (1 ReadStatus, texts 6 to 58
    // but 11 and 53, 75 to 78) and, unless keepMemory, the rows. Value -1 for
    // field 1 puts the read marks 3 to 7 back to read. Only after a load.
    void UpdateField(std::span<const int> rows, int fieldId, const std::string& value, bool keepMemory);
    void SetReadStatus(std::span<const int> rows, int value);
    // One loaded row's read status in memory (-1: read marks back to read).
    void SetRowReadStatus(const LiteratureRow* row, int value);
    // Takes the PDF update's states 8 and 9 of the rows from the database.
    void RefreshReadStatus(std::span<const int> rows);
    // Links the records into a favourites folder, or takes them out of the
    // favourites, and sets the rows' favourite marks.
    void SetFavourite(std::span<const int> rows, std::int32_t folderId, bool add);
    // Reads a loaded record's attachment marks (full text, free full-text
    // link) again after its attachments changed.
    void RefreshAdjunctMarks(std::int32_t liid);
    // Takes rows out of every list (after a delete, a move or a restore).
    void RemoveRows(std::span<const int> rows);
    // Reads a loaded record again after it was saved.
    void ReloadRecord(std::int32_t liid);
    // Reads a newly saved record and adds it.
    void AddRecord(std::int32_t liid);
    // Reads records and adds them (after a paste).
    void AppendRecords(const std::string& ids);
    // Files the records of a block into folder `target` (0: the folder the
    // list shows) and adds to the list those it files into the folder it
    // shows: operation 1 copies (flag: with full texts), 3 as the block's
    // mode says (a drag block, mode 0, writes nothing), 4 moves, 5 links;
    // others only show them. Records moved into the folder they came from
    // stay as they are. A block of another database, or one whose size does
    // not match its count, is refused with CComError E_INVALIDARG. Returns
    // what to undo.
    PasteUndo PasteRecords(std::span<const std::uint8_t> block, int operation, std::uint8_t flag,
                           std::int32_t target = 0);
    // The record block of the rows for the clipboard or a drag; nothing when
    // there are no rows, or for a cut (mode 2) from a list of no folder.
    std::optional<std::vector<std::uint8_t>> BuildClipboardData(std::span<const int> rows, std::int32_t mode,
                                                               std::uint8_t flag) const;
    // Looks every loaded row's impact factor up again.
    void RefreshFactors();
    // Reads the class-label texts of every loaded row again (after the
    // class-label dialog). Only after a load.
    void LoadClassLabels();

protected:
    // The current list was replaced (user-interface thread).
    virtual void OnCurrentListChanged() {}

private:
    struct CategoryList {
        int sortField = -1;
        bool ascending = true;
        RowList rows;
    };
    struct LoadJob;

    // Loading (user-interface thread).
    void Load(bool keepRows, const std::string& probe);
    void Reset(bool keepRows);
    void StartWorker(std::shared_ptr<LoadJob> job);
    void StopWorker();
    void SelectCategoryAgain();
    SqlConnection Connection() const;
    // The layout of the rows of the present load.
    const RowLayout& RowLayoutLocked();
    // A layout the rows of the present load can name.
    const RowLayout& NameLayoutLocked(const RowLayout& layout);
    // The wanted layout: the shown fields and the current order's keys.
    void UpdateLayoutLocked(std::span<const RowSortKey> keys);
    // Reads every loaded row again when it lacks a text the wanted layout
    // keeps (a load under way starts again instead).
    void WidenRowsLocked();
    // The text of a field the row does not keep, from the database.
    std::string ReadFieldText(std::int32_t liid, int fieldId) const;
    std::string FieldTextLocked(const LiteratureRow& row, int fieldId) const;
    // Which of the rows the present search finds: in their texts when they
    // keep every text, else through the database.
    std::vector<LiteratureRow*> SearchMatches(const SqlConnection& connection, const SearchPattern& pattern,
                                              std::span<LiteratureRow* const> rows) const;
    void ReleaseMemoryLocked();

    // The worker's side.
    void WorkQuery(LoadJob& job);
    void WorkSearch(LoadJob& job);
    bool MergeBatch(LoadJob& job, std::vector<LiteratureRow*>& batch);
    bool FlushSearchMatches(LoadJob& job, std::vector<LiteratureRow*>& matches);
    void FinishLoad(LoadJob& job, const ClassLabels& labels);
    void AnnounceFailedLoad(LoadJob& job);

    // The rest run with lock_ held.
    const LiteratureRow* RowLocked(int row) const;
    std::vector<LiteratureRow*> RowsLocked(std::span<const int> rows) const;
    LiteratureRow* FindLoadedLocked(std::int32_t liid) const;
    void SortLoadedByIdLocked();
    static void AppendByFlags(CategoryList* lists, LiteratureRow* row);
    void AnnounceCountsLocked();
    void AnnounceFinishedLocked();
    // The rows of the present query are announced again, or are still
    // coming; false when they have to be read again.
    bool AnnounceLoadedLocked();
    void AnnounceChangeLocked();
    // Single records (RecordSetUpdates.cpp).
    // Safe on any thread: rows come from the arena, which locks itself.
    std::vector<LiteratureRow*> ReadRows(const SqlConnection& connection, const ListWhere& where,
                                         const RowLayout& layout);
    void UpdateFieldLocked(const std::vector<LiteratureRow*>& rows, int fieldId, const std::string& value);
    bool SetRowReadStatusLocked(LiteratureRow& row, int value);
    void MoveByFlags(LiteratureRow& row, std::int32_t oldFlags, bool matched);
    void AddRowsLocked(std::vector<LiteratureRow*> rows);
    // Those of `ids` that lie in `folder`, in their order.
    std::vector<std::int32_t> RecordsFiledIn(std::int32_t folder, const std::vector<std::int32_t>& ids) const;
    void AppendRecordsLocked(const std::vector<std::int32_t>& ids);
    // Marks rows read before and adds them to the lists.
    void AppendRowsLocked(const SqlConnection& connection, const std::vector<LiteratureRow*>& rows);

    DatabaseSource database_;
    mutable std::mutex lock_;
    // The memory of the rows of the present load.
    std::unique_ptr<RecordArena> arena_;
    // The texts rows keep: those of the shown fields (shownFields_) and of
    // the order. rowLayout_ is the layout of the rows loaded, one of the
    // layouts the rows of the arena name (namedLayouts_, which go with the
    // rows); null until rows are read after a rewind or release.
    std::optional<std::vector<int>> shownFields_;
    RowLayout layout_ = RowLayout::Whole();
    const RowLayout* rowLayout_ = nullptr;
    std::vector<std::unique_ptr<NamedRowLayout>> namedLayouts_;
    // The texts the rows of the present load share.
    std::unique_ptr<SharedTexts> sharedTexts_;
    // Sorted by LIID once a load has finished (loadedSorted_), so that single
    // records are found by bisection.
    RowList loaded_;
    bool loadedSorted_ = true;
    CategoryList lists_[kCategoryCount];
    CategoryList searchLists_[kCategoryCount];
    int category_ = 0;
    CategoryList* current_ = nullptr;
    // The last query load (or its probe) has finished.
    bool loadedFlag_ = false;
    bool searchMode_ = false;
    std::int32_t sourceNode_ = 0;
    // The WHERE clause of the present load; empty for no records.
    ListWhere query_;
    SearchPattern search_;
    std::string favouriteIds_;
    std::uint64_t generation_ = 0;
    // Moves on with every change of the rows of any list: a new row, one
    // gone, a field written, an order, a load's or a search's end.
    std::uint64_t rowChanges_ = 0;
    std::uint64_t orderChanges_ = 0;
    // The marks of the last walk: of the whole list, or of a selection.
    struct KeptMarks {
        const CategoryList* list = nullptr;
        std::uint64_t changes = 0;
        bool everyRow = false;
        std::uint64_t selection = 0;
        SelectionMarks marks;
    };
    mutable std::optional<KeptMarks> keptMarks_;
    HWND listWindow_;
    HWND notifyWindow_;

    std::thread worker_;
    std::shared_ptr<LoadJob> job_;
};
