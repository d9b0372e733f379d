/*
 * Keeps the rows of one literature list, which a worker thread loads or searches while other
 * threads read, sort and switch the lists under lock_. Each load or search goes through Load,
 * whose Reset stops the worker and raises generation_, so that a replaced run can merge nothing
 * more. Query rows pass from the decoder through CBatchCompleter to MergeBatch, which puts them
 * into loaded_ and lists_; a search fills searchLists_ with pointers to the same rows. The rows
 * lie in arena_, which is reused only once the worker has ended. Windows hear of progress through
 * posted messages.
 */
#include "Folivex/library/records/LIRecords.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/BatchCompleter.h"
#include "Folivex/library/records/ListCommandStates.h"
#include "Folivex/library/records/RecordArena.h"
#include "Folivex/library/records/RowMarks.h"
#include "SRC/CatchSite.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>

namespace {

// The first batch is small so that the list shows records at once; later
// batches are large so that a big load costs few completion queries and
// list refreshes.
constexpr std::size_t kFirstBatch = 20;
constexpr std::size_t kBatch = 1000;
// The search takes the lock for this many rows at a time, so that the user
// interface never waits long for it.
constexpr std::size_t kSearchStride = 256;
// A search in the database reads in parts of this many records at least.
constexpr std::size_t kSearchRowsPerPart = 10000;

// Second key of the sorts: rows equal in the chosen field follow in the order of this one.
constexpr int kTitleField = 7;

// Puts a comma before an id only when the text already holds something, so it can also go on with
// a list: ids 5 and 9 give "5,9", and added to "3" they give "3,5,9".
void AppendIds(std::string& text, const std::vector<LiteratureRow*>& rows)
{
    for (const LiteratureRow* row : rows) {
        if (!text.empty())
            text += ',';
        text += std::to_string(row->LIID);
    }
}

bool ByLiid(const LiteratureRow* a, const LiteratureRow* b) { return a->LIID < b->LIID; }

// Empties a vector and gives its memory back: `rows = {}` would take the
// initializer-list assignment, which keeps the capacity.
void FreeRows(RowList& rows) { RowList().swap(rows); }

// A function that WorkQuery runs after the class labels are read and before FinishLoad. It has a
// mutex of its own because it is shared by all record sets, whose lock_ could not guard it.
struct LoadEndHook {
    std::mutex mutex;
    std::function<void(const std::atomic<bool>&)> hook;
};

// A local static is built at the first call, so the hook can be set from any start-up code without
// regard to the order in which globals are built.
LoadEndHook& TheLoadEndHook()
{
    static LoadEndHook hook;
    return hook;
}

} // namespace

// What one worker run needs, shared by the user-interface thread (which stops
// it) and the worker.
struct CLIRecords::LoadJob {
    // The value of generation_ when the run was started. Merging and finishing compare the two
    // under lock_ and do nothing if they differ.
    std::uint64_t generation = 0;
    bool search = false;
    // A query load.
    std::string sql;
    SqlParams params;
    // In a search this is set only when the rows leave out some texts; null tells WorkSearch that
    // looking through the rows is enough.
    CComPtr<ISqlDatabase> database;
    std::string favouriteIds;
    RecordArena* arena = nullptr;
    // Points to a layout kept in namedLayouts_, which is cleared only after the worker has been
    // stopped.
    const RowLayout* layout = nullptr;
    // A search.
    SearchPattern pattern;
    // A copy of the pointers in loaded_, taken when the search starts, so that positions in it
    // stay the same from one locked stride to the next even if loaded_ is sorted meanwhile.
    RowList rows;

    // Atomic because it is set from outside the worker and read there between rows, without a
    // lock.
    std::atomic<bool> stop{false};
    // The load failed and has said so. Set under the record set's lock with
    // the announcement: a window that heard it and asks again at once must
    // not find the load still under way, though its thread has not ended yet.
    bool failed = false;

    // A connection the run reads on, so that a stop can interrupt it.
    void AddConnection(CComPtr<ISqlDatabase> connection)
    {
        std::lock_guard guard(mutex_);
        connections_.push_back(std::move(connection));
    }
    // Makes the statements the run is reading stop.
    void Interrupt()
    {
        std::lock_guard guard(mutex_);
        for (const auto& connection : connections_)
            connection->Interrupt();
    }
    void Finish()
    {
        // The run's last step. The connections are let go under the same mutex that Interrupt
        // takes, so a late interrupt finds none to act on.
        std::lock_guard guard(mutex_);
        connections_.clear();
        finished_ = true;
        done_.notify_all();
    }
    bool WaitFinished(std::chrono::milliseconds timeout)
    {
        std::unique_lock guard(mutex_);
        // False when the time ran out. The predicate is tested before waiting, so a worker that
        // finished earlier is seen although its notification has gone by.
        return done_.wait_for(guard, timeout, [this] { return finished_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::vector<CComPtr<ISqlDatabase>> connections_;
};

CLIRecords::CLIRecords(DatabaseSource database)
    : database_(std::move(database)), arena_(std::make_unique<RecordArena>())
{
    // The default source asks the system manager at each use instead of once here, so a database
    // opened or changed later is the one that gets read.
    if (!database_)
        database_ = [] { return GetSysManager()->GetDatabase(); };
}

// The worker uses the lock, the lists and the arena, so it must have ended before they are
// destroyed; a std::thread destroyed while joinable would also end the program.
CLIRecords::~CLIRecords() { StopWorker(); }

void CLIRecords::SetListWindow(HWND window)
{
    std::lock_guard guard(lock_);
    listWindow_ = window;
}

// The window is told once: the next finished or failed run posts it a count and then forgets it,
// so it has to be set again for each run it waits for.
void CLIRecords::SetNotifyWindow(HWND window)
{
    std::lock_guard guard(lock_);
    notifyWindow_ = window;
}

void CLIRecords::SetListColumns(const std::vector<int>& fieldIds)
{
    bool reload = false;
    {
        std::lock_guard guard(lock_);
        shownFields_ = fieldIds;
        // The field the current list is sorted by counts as wanted too, even if no column shows
        // it, because a later sort needs its text in the rows.
        const RowSortKey key = current_ ? RowSortKey{current_->sortField, current_->ascending} : RowSortKey{};
        UpdateLayoutLocked({&key, 1});
        // Three cases: rows already loaded are widened where they lie; a running load whose rows
        // lack a wanted text is started again below; and a load whose rows keep all that is wanted
        // goes on undisturbed.
        if (loadedFlag_ || searchMode_)
            WidenRowsLocked();
        else
            reload = job_ && !job_->failed && rowLayout_ && !layout_.Within(*rowLayout_);
    }
    // A load under way reads its rows without the new texts: it starts again.
    if (reload)
        Load(false, {});
}

// Works out which texts rows should keep: those of the shown columns and of the sort keys. It
// changes only the wish in layout_; the rows follow in WidenRowsLocked or with the next load.
void CLIRecords::UpdateLayoutLocked(std::span<const RowSortKey> keys)
{
    // Until columns have been set, layout_ stays as it is.
    if (!shownFields_)
        return;
    std::vector<int> fields = *shownFields_;
    for (const RowSortKey& key : keys)
        fields.push_back(key.fieldId);
    layout_ = RowLayout::Keeping(fields);
}

const RowLayout& CLIRecords::RowLayoutLocked()
{
    // Built at the first call after rowLayout_ was set to null and then handed out unchanged, so
    // that all rows of one load are decoded alike even if layout_ changes meanwhile.
    if (!rowLayout_) {
        if (!sharedTexts_ && !layout_.IsWhole())
            sharedTexts_ = std::make_unique<SharedTexts>(*arena_);
        RowLayout layout = layout_;
        layout.SetShared(sharedTexts_.get());
        rowLayout_ = &NameLayoutLocked(layout);
    }
    return *rowLayout_;
}

// Layouts already handed out are kept until the next load or Clear, because a search job goes on
// using the one it started with after WidenRowsLocked has named a wider one. Each sits behind a
// unique_ptr, so growth of the vector does not move it and the returned reference stays good.
const RowLayout& CLIRecords::NameLayoutLocked(const RowLayout& layout)
{
    namedLayouts_.push_back(std::make_unique<NamedRowLayout>(layout));
    return namedLayouts_.back()->Layout();
}

void CLIRecords::WidenRowsLocked()
{
    if (!rowLayout_ || layout_.Within(*rowLayout_))
        return;
    // No rows yet: those read next take the wanted layout.
    if (loaded_.empty()) {
        rowLayout_ = nullptr;
        return;
    }
    // A wider layout for the rows, with what they keep now: a narrower one
    // is left to the next load.
    RowLayout joined = RowLayout::Joined(*rowLayout_, layout_);
    // The widened rows go on using the shared texts that the rows were first decoded with.
    joined.SetShared(rowLayout_->Shared());
    rowLayout_ = &NameLayoutLocked(joined);
    // The merge below moves through loaded_ in one direction only, so the rows must be in rising
    // LIID order first.
    SortLoadedByIdLocked();
    std::vector<std::int32_t> ids;
    ids.reserve(loaded_.size());
    for (const LiteratureRow* row : loaded_)
        ids.push_back(row->LIID);
    const ListWhere where = IdArrayWhere(std::move(ids));
    CRowDecoder decoder(*arena_, *rowLayout_);
    // Both in LIID order: one pass.
    auto next = loaded_.begin();
    Connection().ForEach(ListQuerySql(where, *rowLayout_), where.Params(),
                         [&](int columns, const char* const* values, const int* lengths) {
                             // Returning 0 from the callback ends the read, 1 asks for the next
                             // record. Values in another number of columns cannot be matched to
                             // the layout's slots.
                             if (columns != rowLayout_->ColumnCount())
                                 return 0;
                             const std::int32_t liid = ColumnInteger(values[0], static_cast<std::size_t>(lengths[0]));
                             // Passes over rows whose record the query did not return. With rows
                             // 3, 5, 9 and answers 5, 9, the first answer skips 3, is decoded into
                             // row 5 and leaves next at 9, where the second answer finds it.
                             while (next != loaded_.end() && (*next)->LIID < liid)
                                 ++next;
                             for (; next != loaded_.end() && (*next)->LIID == liid; ++next)
                                 decoder.DecodeInto(**next, values, lengths);
                             return 1;
                         });
    AnnounceChangeLocked();
}

// Gets the connection afresh at each call and throws when no database is open, so callers need no
// null check but must expect an exception.
SqlConnection CLIRecords::Connection() const
{
    const CComPtr<IUserTable> database = database_();
    if (!database)
        ThrowIfFailed(E_POINTER, "no database is open");
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
    return SqlConnection(connection.Get());
}

// --- loading ---------------------------------------------------------------

void CLIRecords::LoadFolder(std::int32_t folderId, bool force)
{
    const ListWhere where = FolderWhere(folderId);
    {
        std::lock_guard guard(lock_);
        // The node is compared as well as the query. If both match, rows already loaded are
        // announced again and a load under way is left to finish; force reads anew in either case.
        if (!force && sourceNode_ == folderId && query_ == where && AnnounceLoadedLocked())
            return;
        sourceNode_ = folderId;
        query_ = where;
    }
    // The probe is a query answered before the rows are read; Load takes an answer below 1 as an
    // empty folder.
    Load(false, FolderProbe(folderId));
}

void CLIRecords::LoadIdList(const std::string& idsOrSubQuery, bool force)
{
    LoadWhere(IdListWhere(idsOrSubQuery), force);
}

// Unlike LoadFolder this leaves sourceNode_ alone, so the node last set stays in force for lists
// that are not folders.
void CLIRecords::LoadWhere(const ListWhere& where, bool force)
{
    {
        std::lock_guard guard(lock_);
        if (!force && query_ == where && AnnounceLoadedLocked())
            return;
        query_ = where;
    }
    Load(false, {});
}

// Has no shortcut for a query that is already loaded: each call reads again, after the caller's
// probe if one is given.
void CLIRecords::LoadQuery(const ListWhere& where, const std::string& probe)
{
    {
        std::lock_guard guard(lock_);
        query_ = where;
    }
    Load(false, probe);
}

void CLIRecords::Reload()
{
    bool nothing;
    {
        std::lock_guard guard(lock_);
        // Without a query there is nothing to read again. Clear then still announces an empty,
        // finished list, so a waiting window gets its answer.
        nothing = query_.empty();
    }
    if (nothing)
        Clear();
    else
        Load(false, {});
}

void CLIRecords::Clear()
{
    // Must come before the memory is released: the worker writes rows into the arena, and Reset
    // returns only when it has ended.
    Reset(false);
    std::lock_guard guard(lock_);
    ReleaseMemoryLocked();
    sourceNode_ = 0;
    query_ = {};
    // An empty list counts as loaded; otherwise SetSearchText would refuse texts as it does during
    // a load.
    loadedFlag_ = true;
    AnnounceFinishedLocked();
}

// Common start of loads and searches. keepRows makes it a search over the rows already loaded;
// otherwise the rows are dropped and query_ is read. It may throw on the calling thread, before
// any worker runs, if no database is open or the probe fails.
void CLIRecords::Load(bool keepRows, const std::string& probe)
{
    Reset(keepRows);
    auto job = std::make_shared<LoadJob>();
    {
        std::lock_guard guard(lock_);
        job->generation = generation_;
        // Reset has just set searchMode_ from keepRows, so this tells a search from a query load.
        if (searchMode_) {
            job->search = true;
            job->pattern = search_;
            job->rows = loaded_;
            job->layout = &RowLayoutLocked();
            // Rows that leave out texts cannot answer a search alone; the worker then also needs a
            // database to look in.
            if (!job->layout->IsWhole())
                job->database = CComPtr<ISqlDatabase>(Connection().Get());
            StartWorker(std::move(job));
            return;
        }
        loadedFlag_ = false;
        // The pages of the last load are written over, not asked for anew.
        arena_->Rewind();
        // Forgotten before RowLayoutLocked is called below, so that it builds a layout from the
        // columns wanted now. The shared texts go too, because they were made on the arena that
        // has just been rewound.
        rowLayout_ = nullptr;
        namedLayouts_.clear();
        sharedTexts_.reset();
        job->arena = arena_.get();
        job->layout = &RowLayoutLocked();
        job->sql = ListQuerySql(query_, *job->layout);
        job->params = query_.Params();
    }
    const SqlConnection database = Connection();
    if (!probe.empty()) {
        const std::string answer = database.Scalar(probe);
        // For an answer of 0 the load ends here as finished and empty, without a worker thread or
        // connections for it.
        if (ColumnInteger(answer.c_str(), answer.size()) < 1) {
            std::lock_guard guard(lock_);
            loadedFlag_ = true;
            AnnounceFinishedLocked();
            return;
        }
    }
    job->favouriteIds = FavouriteFolderIds(database_());
    job->database = CComPtr<ISqlDatabase>(database.Get());
    // Taken again only now: the connection, the probe and the favourite folders were read without
    // it.
    std::lock_guard guard(lock_);
    favouriteIds_ = job->favouriteIds;
    StartWorker(std::move(job));
}

void CLIRecords::Reset(bool keepRows)
{
    // The worker completes batches under the lock: stop it first.
    StopWorker();
    std::lock_guard guard(lock_);
    // From here on a batch or an ending that carries the old generation is refused. The rise in
    // rowChanges_ likewise makes the marks kept by FindSelectionMarks out of date.
    ++generation_;
    ++rowChanges_;
    if (!keepRows) {
        loaded_.clear();
        loadedSorted_ = true;
        // A sortField of -1 means no chosen order: at the end of a load or search the current list
        // is then left in the order its rows were appended.
        lists_[0].sortField = -1;
        lists_[0].ascending = true;
        for (CategoryList& list : lists_)
            list.rows.clear();
    }
    // Search results are emptied in both cases, since they point to rows that are about to be
    // searched anew or replaced.
    for (CategoryList& list : searchLists_)
        list.rows.clear();
    searchMode_ = keepRows;
    // The two sets of lists are separate, so the pointer to the shown list has to move whenever
    // the mode changes.
    current_ = &(searchMode_ ? searchLists_ : lists_)[category_];
    PostMessage(GetRegisteredWindow(WindowNumbers::LiteratureDlg), WM_CATEGORY_COUNT, static_cast<WPARAM>(-1), -1);
    PostMessage(listWindow_, WM_LIST_COUNT_CHANGED, generation_, 0);
}

// worker_ must not be joinable here, as assigning over a running std::thread ends the program;
// Load makes sure of it by calling Reset first. The thread holds its own reference to the job, and
// Finish is what StopWorker waits for.
void CLIRecords::StartWorker(std::shared_ptr<LoadJob> job)
{
    job_ = job;
    worker_ = std::thread([this, job] {
        if (job->search)
            WorkSearch(*job);
        else
            WorkQuery(*job);
        job->Finish();
    });
}

// Must be called without lock_: a worker waiting for it to merge a batch could never finish, and
// the loop below would not end.
void CLIRecords::StopWorker()
{
    if (!worker_.joinable())
        return;
    // Set before the first interrupt, so that a worker whose statement is broken off finds the
    // flag and takes it for a stop, not for a failure to report.
    job_->stop = true;
    // The interrupt only reaches a statement that runs at that moment; the
    // worker may be about to start the next one, so it is repeated until the
    // worker has seen its stop flag.
    do
        job_->Interrupt();
    while (!job_->WaitFinished(std::chrono::milliseconds(20)));
    worker_.join();
    job_.reset();
}

// An empty text leaves the search and shows the loaded lists again; any other starts a search over
// the rows in memory, which are kept.
void CLIRecords::SetSearchText(const std::string& text)
{
    if (text.empty()) {
        StopWorker();
        {
            std::lock_guard guard(lock_);
            searchMode_ = false;
            search_ = SearchPattern();
        }
        // Moves current_ from the search lists back to the loaded list of the same category, since
        // searchMode_ has just changed.
        SelectCategoryAgain();
        std::lock_guard guard(lock_);
        AnnounceFinishedLocked();
        return;
    }
    {
        std::lock_guard guard(lock_);
        // Only a finished load can be searched, because the job copies loaded_ once at its start
        // and would miss rows merged later. A text given earlier is not remembered.
        if (!loadedFlag_)
            return;
        search_ = SearchPattern(text);
    }
    Load(true, {});
}

void CLIRecords::SelectCategory(int category)
{
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        category_ = category;
        if (category >= 0 && category < kCategoryCount) {
            CategoryList* list = &(searchMode_ ? searchLists_ : lists_)[category];
            // Compares the lists and not the category numbers: leaving a search keeps the category
            // but still changes the list, and the window has to hear of it.
            changed = list != current_;
            current_ = list;
        }
    }
    // Runs after the lock has been released, so what it calls is free to take lock_ itself.
    if (changed)
        OnCurrentListChanged();
}

void CLIRecords::SelectCategoryAgain()
{
    int category;
    {
        std::lock_guard guard(lock_);
        category = category_;
    }
    SelectCategory(category);
}

bool CLIRecords::IsLoaded() const
{
    std::lock_guard guard(lock_);
    return loadedFlag_;
}

bool CLIRecords::IsSearchMode() const
{
    std::lock_guard guard(lock_);
    return searchMode_;
}

// Rises with every Reset. The WM_LIST_COUNT_CHANGED messages carry the same number in WPARAM, so a
// receiver can tell one that belongs to an earlier load.
std::uint64_t CLIRecords::GetLoadGeneration() const
{
    std::lock_guard guard(lock_);
    return generation_;
}

std::int32_t CLIRecords::GetSourceNodeCode() const
{
    std::lock_guard guard(lock_);
    return sourceNode_;
}

// Changes only the node and loads nothing. LoadFolder compares this value, so another code here
// makes its next call read the folder again even if the query is the same.
void CLIRecords::SetSourceNodeCode(std::int32_t code)
{
    std::lock_guard guard(lock_);
    sourceNode_ = code;
}

int CLIRecords::GetCurrentCategory() const
{
    std::lock_guard guard(lock_);
    return category_;
}

void CLIRecords::ReleaseMemoryLocked()
{
    // An empty list holds no memory: the rows' arena and the lists' room go
    // back to the system, not just to the allocator.
    arena_->Release();
    // Layouts and shared texts go along with the rows that were decoded by them. The worker must
    // have ended, because its job points to one of these layouts.
    rowLayout_ = nullptr;
    namedLayouts_.clear();
    sharedTexts_.reset();
    FreeRows(loaded_);
    for (CategoryList& list : lists_)
        FreeRows(list.rows);
    for (CategoryList& list : searchLists_)
        FreeRows(list.rows);
    malloc_trim(0);
}

// --- announcements ---------------------------------------------------------

void CLIRecords::AnnounceCountsLocked()
{
    // Every change of rows is announced.
    ++rowChanges_;
    const HWND panel = GetRegisteredWindow(WindowNumbers::LiteratureDlg);
    // One message for each category, with the category in WPARAM and its count in LPARAM; during a
    // search the counts are those of the matches.
    for (int category = 0; category < kCategoryCount; ++category)
        PostMessage(panel, WM_CATEGORY_COUNT, static_cast<WPARAM>(category),
                    static_cast<LPARAM>((searchMode_ ? searchLists_ : lists_)[category].rows.size()));
}

// The last argument of WM_LIST_COUNT_CHANGED is 1 here and 0 while a run is still adding rows,
// which is how the list window tells the end from progress. Failed runs end here too.
void CLIRecords::AnnounceFinishedLocked()
{
    AnnounceCountsLocked();
    PostMessage(listWindow_, WM_LIST_COUNT_CHANGED, generation_, 1);
    if (notifyWindow_) {
        PostMessage(notifyWindow_, WM_SEARCH_COUNT, loaded_.size(), 0);
        notifyWindow_ = HWND();
    }
}

// True means that the caller need not start a load, because the rows are there and have been
// announced or a running load will announce them. False asks for a load.
bool CLIRecords::AnnounceLoadedLocked()
{
    if (loadedFlag_) {
        AnnounceFinishedLocked();
        return true;
    }
    // A load of it under way announces itself when it ends; one that failed
    // is read again.
    return job_ && !job_->failed;
}

void CLIRecords::AnnounceChangeLocked()
{
    AnnounceCountsLocked();
    PostMessage(listWindow_, WM_LIST_COUNT_CHANGED, generation_, 0);
}

// --- the worker ------------------------------------------------------------

namespace {

// Throws the kept exception again to learn its type, which decides the wording and the clause of
// the report. CComError is tried first, so it is reported with its own text.
void ReportWorkerFailure(const CatchSite& site, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CComError& error) {
        ReportCaughtFailure(site, FormatComErrorText(error), kComErrorClause);
    } catch (const std::exception& error) {
        ReportCaughtFailure(site, FormatStdExceptionMessage(error), kStdExceptionClause);
    }
}

} // namespace

// The reading side of a load: this thread decodes rows and queues them in batches, the completer's
// thread fills them in and merges them. The end of the load, with sorting and class labels, is
// done here once the completer has finished.
void CLIRecords::WorkQuery(LoadJob& job)
{
    try {
        CComPtr<ISqlDatabase> reading;
        // Two connections, because the completer runs its queries on its own thread while the list
        // query is still being read here.
        CComPtr<ISqlDatabase> completing;
        ThrowIfFailed(job.database->OpenWorkerConnection(&reading), ISqlDatabase::kIID);
        ThrowIfFailed(job.database->OpenWorkerConnection(&completing), ISqlDatabase::kIID);
        job.AddConnection(reading);
        job.AddConnection(completing);
        // A stop that came before the connections were added had nothing to interrupt, so the flag
        // is looked at once more before any statement runs.
        if (job.stop)
            return;
        const SqlConnection connection(reading);
        // The read passes each page once: a page cache of the default size
        // would only stay behind in the thread's heap after the load.
        for (const CComPtr<ISqlDatabase>& worker : {reading, completing})
            SqlConnection(worker).Execute("PRAGMA cache_size=-512");
        CBatchCompleter completer(completing, *job.arena, job.favouriteIds,
                                  [&](std::vector<LiteratureRow*>& batch) { return MergeBatch(job, batch); });
        // Held in an optional so that it can be ended before FinishLoad trims the arena, and not
        // only at the end of the block.
        std::optional<CRowDecoder> decoder(std::in_place, *job.arena, *job.layout, true);
        std::vector<LiteratureRow*> pending;
        pending.reserve(kBatch);
        // Switches to the large size after the first batch: 2500 rows go out as 20, 1000, 1000 and
        // 480.
        std::size_t batchSize = kFirstBatch;
        // The callback only notes the count and ends the read; the error is raised after ForEach
        // has returned.
        int wrongColumns = 0;
        std::int32_t lastLiid = 0;
        connection.ForEach(job.sql, job.params, [&](int columns, const char* const* values, const int* lengths) {
            if (job.stop || completer.Stopped())
                return 0;
            if (columns != job.layout->ColumnCount()) {
                wrongColumns = columns;
                return 0;
            }
            // A record filed twice in the folder that drives the read.
            const std::int32_t liid = ColumnInteger(values[0], static_cast<std::size_t>(lengths[0]));
            // Compares only with the row before, which is enough because a repeated record follows
            // at once: 4, 4, 7 gives rows 4 and 7. The start value 0 relies on no record having
            // that id.
            if (liid == lastLiid)
                return 1;
            lastLiid = liid;
            pending.push_back(decoder->Decode(values, lengths));
            if (pending.size() == batchSize) {
                completer.Add(std::move(pending));
                // A moved-from vector has no promised content, so the next batch starts from a new
                // one.
                pending = {};
                pending.reserve(kBatch);
                batchSize = kBatch;
            }
            return 1;
        });
        // A completer that stopped by failing says why in Finish.
        if (job.stop)
            return;
        if (wrongColumns)
            ThrowIfFailed(E_UNEXPECTED, "the list query gave " + std::to_string(wrongColumns) + " columns");
        // The rest that did not fill a batch; Add ignores it if it is empty. Finish then waits for
        // the queue to run dry and throws what the completer failed with, which ends up in the
        // handler below.
        completer.Add(std::move(pending));
        completer.Finish();
        // What the decoder took for rows and did not fill goes back, for the
        // load's end to give to the system.
        decoder.reset();
        if (job.stop || completer.Stopped())
            return;
        // With no rows loaded the range stays 0 to -1, which holds no id, so no labels are found.
        std::int32_t first = 0;
        std::int32_t last = -1;
        {
            std::lock_guard guard(lock_);
            // Puts the smallest and the largest id at the ends of loaded_, from which the range is
            // taken. The labels themselves are read after the lock has been released.
            SortLoadedByIdLocked();
            if (!loaded_.empty()) {
                first = loaded_.front()->LIID;
                last = loaded_.back()->LIID;
            }
        }
        const auto labels = ReadClassLabels(connection, first, last);
        std::function<void(const std::atomic<bool>&)> hook;
        {
            std::lock_guard guard(TheLoadEndHook().mutex);
            // Copied out so that the hook runs without its mutex: it may take long, and
            // SetLoadEndHook must not have to wait for it.
            hook = TheLoadEndHook().hook;
        }
        if (hook)
            hook(job.stop);
        if (!job.stop)
            FinishLoad(job, labels);
    } catch (...) {
        // A stop interrupts the statement being read, which can surface here as an exception; it
        // is no failure, and whoever stopped the run needs no announcement from it.
        if (job.stop)
            return;
        ReportWorkerFailure(CATCH_SITE(nullptr), std::current_exception());
        AnnounceFailedLoad(job);
    }
}

void CLIRecords::AnnounceFailedLoad(LoadJob& job)
{
    // The rows of the batches read so far stay; the window waiting for the
    // load is told, so that it does not wait for ever.
    std::lock_guard guard(lock_);
    // A run that has been replaced stays silent, since the windows now wait for its successor.
    if (job.generation != generation_)
        return;
    job.failed = true;
    AnnounceFinishedLocked();
}

// Runs on the completer's thread, once for each completed batch. False tells the completer to
// stop, and through Stopped() the reading ends as well.
bool CLIRecords::MergeBatch(LoadJob& job, std::vector<LiteratureRow*>& batch)
{
    std::lock_guard guard(lock_);
    if (job.stop || job.generation != generation_)
        return false;
    if (batch.empty())
        return true;
    for (LiteratureRow* row : batch) {
        // Only notes that the order was broken, for example by row 35 after row 40; sorting waits
        // until someone needs it, so that a load does not sort after each batch.
        if (!loaded_.empty() && row->LIID < loaded_.back()->LIID)
            loadedSorted_ = false;
        loaded_.push_back(row);
        AppendByFlags(lists_, row);
    }
    ++rowChanges_;
    batch.clear();
    PostMessage(listWindow_, WM_LIST_COUNT_CHANGED, generation_, 0);
    return true;
}

void CLIRecords::FinishLoad(LoadJob& job, const ClassLabels& labels)
{
    std::lock_guard guard(lock_);
    if (job.generation != generation_)
        return;
    // FindLoadedLocked below can then find each labelled row by a binary search.
    SortLoadedByIdLocked();
    // What this load did not reach is more than a load of its size needs.
    arena_->Trim();
    // The labels were read for a range of ids, so some may belong to records outside the list:
    // with rows 3 and 9, a label of record 5 finds no row and is passed over.
    for (const auto& [liid, titles] : labels)
        if (LiteratureRow* row = FindLoadedLocked(liid))
            row->ClassLabel = arena_->CopyText(titles);
    // Batches were appended as they came, so an order chosen before or during the load is applied
    // only now, to the list being shown.
    if (current_ && current_->sortField != -1) {
        const RowSortKey keys[] = {{current_->sortField, current_->ascending}, {kTitleField, current_->ascending}};
        SortRows(current_->rows, keys);
        ++orderChanges_;
    }
    loadedFlag_ = true;
    AnnounceFinishedLocked();
}

void CLIRecords::WorkSearch(LoadJob& job)
{
    try {
        // A row is found in the texts it keeps, and the rows that keep every
        // text are searched there alone. The others' records are searched in
        // the database too, for the rest of their texts, while this thread
        // looks through the rows: the database search reads every record of
        // the list, so a large list is searched there in parts of
        // neighbouring ids, each on a connection and a thread of its own.
        const std::size_t count = job.rows.size();
        // An empty filter means that the database has nothing to add. Then no ids are collected,
        // parts becomes 0, and no connection is opened.
        const ListWhere filter = job.database ? SearchTextWhere(job.pattern.Text(), *job.layout) : ListWhere();
        MappedVector<std::int32_t> ids;
        if (!filter.empty()) {
            ids.reserve(count);
            for (std::size_t start = 0; start < count; start += kSearchStride) {
                std::lock_guard guard(lock_);
                for (std::size_t i = start; i < std::min(count, start + kSearchStride); ++i)
                    ids.push_back(job.rows[i]->LIID);
            }
            // The loaded rows are in LIID order once a load has finished.
            if (!std::is_sorted(ids.begin(), ids.end()))
                std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        }
        // hardware_concurrency may answer 0 when it does not know; at least 1 keeps the bounds of
        // the clamp below in order.
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        // With 8 cores, 4000 ids give 0, raised to 1 part; 35000 give 3; 200000 give 20, cut to 8.
        const std::size_t parts = ids.empty() ? 0 : std::clamp<std::size_t>(ids.size() / kSearchRowsPerPart, 1, cores);
        std::vector<CComPtr<ISqlDatabase>> readers(parts);
        // Opened before any thread starts, so that a failure goes straight to the handler below,
        // and added to the job so that a stop reaches each of them.
        for (CComPtr<ISqlDatabase>& reader : readers) {
            ThrowIfFailed(job.database->OpenWorkerConnection(&reader), ISqlDatabase::kIID);
            job.AddConnection(reader);
        }
        if (job.stop)
            return;
        // One slot for each part: a thread writes only to its own, so neither the ids nor the
        // failures need a lock.
        std::vector<MappedVector<std::int32_t>> partFound(parts);
        std::vector<std::exception_ptr> failures(parts);
        MappedVector<std::uint8_t> inMemory(count);
        {
            // The jthreads are joined when this block ends, so the results are complete after it.
            // The search through the rows is inside the block in order to run at the same time.
            std::vector<std::jthread> threads;
            for (std::size_t part = 0; part < parts; ++part) {
                // The products share out the remainder without gap or overlap: 25001 ids in 2
                // parts are cut at 0, 12500 and 25001.
                const std::span<const std::int32_t> partIds(ids.data() + ids.size() * part / parts,
                                                            ids.data() + ids.size() * (part + 1) / parts);
                threads.emplace_back([&, part, partIds] {
                    // An exception that left the thread's function would end the program, so it is
                    // kept here and thrown again on the worker after the join.
                    try {
                        // The records between the ids a range reads are not
                        // looked up below.
                        const ListWhere where = Narrowed(IdRangeWhere(partIds), filter);
                        SqlConnection(readers[part]).ForEach(
                            ListIdsSql(where), where.Params(), [&](int, const char* const* values, const int* lengths) {
                                if (job.stop)
                                    return 0;
                                partFound[part].push_back(
                                    ColumnInteger(values[0], static_cast<std::size_t>(lengths[0])));
                                return 1;
                            });
                    } catch (...) {
                        failures[part] = std::current_exception();
                    }
                });
            }
            for (std::size_t start = 0; start < count && !job.stop; start += kSearchStride) {
                std::lock_guard guard(lock_);
                for (std::size_t i = start; i < std::min(count, start + kSearchStride); ++i)
                    inMemory[i] = MatchesSearchText(*job.rows[i], job.pattern);
            }
        }
        // Looked at before the failures, because an interrupted part may have left an exception
        // that is only the mark of the stop.
        if (job.stop)
            return;
        for (const std::exception_ptr& failure : failures)
            if (failure)
                std::rethrow_exception(failure);
        MappedVector<std::int32_t> found;
        for (const auto& part : partFound)
            found.insert(found.end(), part.begin(), part.end());
        // The parts cover rising ranges and are joined in that order, so the ids are normally
        // sorted already and the check saves the sort. The lookup below needs them sorted.
        if (!std::is_sorted(found.begin(), found.end()))
            std::sort(found.begin(), found.end());
        std::vector<LiteratureRow*> pending;
        pending.reserve(kBatch);
        std::size_t batchSize = kFirstBatch;
        // Rows in LIID order meet the ids found one after another.
        auto next = found.begin();
        for (std::size_t start = 0; start < count; start += kSearchStride) {
            if (job.stop)
                return;
            const std::size_t end = std::min(count, start + kSearchStride);
            {
                std::lock_guard guard(lock_);
                for (std::size_t i = start; i < end; ++i) {
                    const std::int32_t liid = job.rows[i]->LIID;
                    // A row whose id lies before next needs a new binary search, so rows out of
                    // order are still found. With ids 4 and 9 found, rows 4, 7, 9 only move
                    // forward; a row 2 after them goes back to 4 and does not match.
                    if (next == found.end() || *next > liid)
                        next = std::lower_bound(found.begin(), found.end(), liid);
                    while (next != found.end() && *next < liid)
                        ++next;
                    if (inMemory[i] || (next != found.end() && *next == liid))
                        pending.push_back(job.rows[i]);
                }
            }
            // Tested after a whole stride, so a batch can be larger than its size: 19 rows left
            // over and a stride of 256 matches make a first batch of 275.
            if (pending.size() >= batchSize) {
                if (!FlushSearchMatches(job, pending))
                    return;
                batchSize = kBatch;
            }
        }
        // The last matches, often fewer than a batch; with none at all the flush still answers
        // true and the search goes on to announce its end.
        if (job.stop || !FlushSearchMatches(job, pending))
            return;
        std::lock_guard guard(lock_);
        if (job.generation != generation_)
            return;
        // Matches come in the order of the rows searched, so the sort chosen for the current list
        // is applied once all of them are in.
        if (current_ && current_->sortField != -1) {
            const RowSortKey keys[] = {{current_->sortField, current_->ascending}, {kTitleField, current_->ascending}};
            SortRows(current_->rows, keys);
            ++orderChanges_;
        }
        AnnounceFinishedLocked();
    } catch (...) {
        if (job.stop)
            return;
        ReportWorkerFailure(CATCH_SITE(nullptr), std::current_exception());
        AnnounceFailedLoad(job);
    }
}

// Does its work on the caller's thread and connection and changes no list. The result keeps the
// order of the rows given, and a row given twice is judged twice.
std::vector<LiteratureRow*> CLIRecords::SearchMatches(const SqlConnection& connection, const SearchPattern& pattern,
                                                      std::span<LiteratureRow* const> rows) const
{
    // As the worker's search: the rows' own texts first, the database for
    // the rest of the texts of the records not found there.
    std::vector<bool> inMemory(rows.size());
    std::vector<std::int32_t> ids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        inMemory[i] = MatchesSearchText(*rows[i], pattern);
        if (!inMemory[i])
            ids.push_back(rows[i]->LIID);
    }
    // The first row's layout is taken for all, so the rows passed in must share one. Without a
    // layout only the texts in the rows are searched.
    const RowLayout* layout = rows.empty() ? nullptr : rows.front()->Layout();
    const ListWhere filter = ids.empty() || !layout ? ListWhere() : SearchTextWhere(pattern.Text(), *layout);
    std::vector<std::int32_t> found;
    if (!filter.empty()) {
        const ListWhere where = Narrowed(IdArrayWhere(ids), filter);
        connection.ForEach(ListIdsSql(where), where.Params(), [&](int, const char* const* values, const int* lengths) {
            found.push_back(ColumnInteger(values[0], static_cast<std::size_t>(lengths[0])));
            return 1;
        });
        // The binary_search below needs the ids in order.
        std::sort(found.begin(), found.end());
    }
    std::vector<LiteratureRow*> matches;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (inMemory[i] || std::binary_search(found.begin(), found.end(), rows[i]->LIID))
            matches.push_back(rows[i]);
    return matches;
}

// The search's counterpart of MergeBatch. loaded_ is not touched, as the matches are rows it
// already holds.
bool CLIRecords::FlushSearchMatches(LoadJob& job, std::vector<LiteratureRow*>& matches)
{
    std::lock_guard guard(lock_);
    if (job.stop || job.generation != generation_)
        return false;
    if (matches.empty())
        return true;
    for (LiteratureRow* row : matches)
        AppendByFlags(searchLists_, row);
    ++rowChanges_;
    matches.clear();
    PostMessage(listWindow_, WM_LIST_COUNT_CHANGED, generation_, 0);
    return true;
}

// --- lists -----------------------------------------------------------------

void CLIRecords::AppendByFlags(CategoryList* lists, LiteratureRow* row)
{
    // The first list takes every row; the others overlap, so a row flagged both kRowReview and
    // kRowFullText stands in lists 0, 1 and 2.
    lists[0].rows.push_back(row);
    if (row->Flags & kRowReview)
        lists[1].rows.push_back(row);
    if (row->Flags & kRowFullText)
        lists[2].rows.push_back(row);
    if (row->Flags & kRowEssence)
        lists[3].rows.push_back(row);
    if (row->Flags & kRowFreeLink)
        lists[4].rows.push_back(row);
}

// Sorts only if a merge has broken the order, and leaves rows of equal id in the order they came.
// The lists for display are not changed.
void CLIRecords::SortLoadedByIdLocked()
{
    if (!loadedSorted_) {
        std::stable_sort(loaded_.begin(), loaded_.end(), ByLiid);
        loadedSorted_ = true;
    }
}

LiteratureRow* CLIRecords::FindLoadedLocked(std::int32_t liid) const
{
    // During a load rows may stand out of order, where a binary search could miss one, so they are
    // looked through one by one.
    if (!loadedSorted_) {
        const auto found = std::find_if(loaded_.begin(), loaded_.end(), [&](auto* row) { return row->LIID == liid; });
        return found == loaded_.end() ? nullptr : *found;
    }
    const auto found = std::lower_bound(loaded_.begin(), loaded_.end(), liid,
                                        [](const LiteratureRow* row, std::int32_t id) { return row->LIID < id; });
    return found != loaded_.end() && (*found)->LIID == liid ? *found : nullptr;
}

// Null when no list is current or the index lies outside it, for instance one that a window still
// holds from a longer list.
const LiteratureRow* CLIRecords::RowLocked(int row) const
{
    if (!current_ || row < 0 || static_cast<std::size_t>(row) >= current_->rows.size())
        return nullptr;
    return current_->rows[static_cast<std::size_t>(row)];
}

// Indices without a row are left out, so the result can be shorter than the input and its
// positions need not match.
std::vector<LiteratureRow*> CLIRecords::RowsLocked(std::span<const int> rows) const
{
    std::vector<LiteratureRow*> found;
    found.reserve(rows.size());
    for (const int index : rows)
        if (const LiteratureRow* row = RowLocked(index))
            found.push_back(const_cast<LiteratureRow*>(row));
    return found;
}

// --- reading ---------------------------------------------------------------

std::int32_t CLIRecords::GetRecordId(int row) const
{
    std::lock_guard guard(lock_);
    const LiteratureRow* found = RowLocked(row);
    // 0 stands for no such row.
    return found ? found->LIID : 0;
}

// The lock covers only the lookup. The row lies in the arena, so the pointer must not be used
// after the next load or Clear, which reuse or release that memory.
const LiteratureRow* CLIRecords::GetRow(int row) const
{
    std::lock_guard guard(lock_);
    return RowLocked(row);
}

int CLIRecords::GetShownCount() const
{
    std::lock_guard guard(lock_);
    return current_ ? static_cast<int>(current_->rows.size()) : 0;
}

int CLIRecords::GetCategoryCount(int category) const
{
    if (category < 0 || category >= kCategoryCount)
        return 0;
    std::lock_guard guard(lock_);
    return static_cast<int>((searchMode_ ? searchLists_ : lists_)[category].rows.size());
}

// Counts the loaded rows, also while a search shows fewer.
int CLIRecords::GetLoadedCount() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(loaded_.size());
}

const LiteratureRow* CLIRecords::FindLoadedRow(std::int32_t liid) const
{
    std::lock_guard guard(lock_);
    return FindLoadedLocked(liid);
}

// Searches the list as it is shown, from start to the end without going round to the beginning. A
// negative start means the first row; -1 means not found.
int CLIRecords::FindRowIndexFrom(std::int32_t liid, int start) const
{
    std::lock_guard guard(lock_);
    if (!current_)
        return -1;
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < current_->rows.size(); ++i)
        if (current_->rows[i]->LIID == liid)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::int32_t> CLIRecords::GetRecordIds(std::span<const int> rows) const
{
    std::vector<std::int32_t> ids;
    CollectRows(rows, ids);
    return ids;
}

std::string CLIRecords::GetIdListText(std::span<const int> rows) const
{
    std::lock_guard guard(lock_);
    std::string text;
    AppendIds(text, RowsLocked(rows));
    return text;
}

void CLIRecords::CollectRows(std::span<const int> rows, std::vector<std::int32_t>& ids) const
{
    std::lock_guard guard(lock_);
    // Emptied first, so a vector can be used again from call to call without old ids staying in
    // it.
    ids.clear();
    for (const LiteratureRow* row : RowsLocked(rows))
        ids.push_back(row->LIID);
}

bool CLIRecords::AnyFavourite(std::span<const int> rows, bool value) const
{
    std::lock_guard guard(lock_);
    const auto found = RowsLocked(rows);
    return std::any_of(found.begin(), found.end(), [&](const LiteratureRow* row) { return row->Favourite == value; });
}

// An empty next stands for every row of the list. Otherwise next(-1) gives the first selected
// index, next(i) the one after i, and a negative value ends the walk. It is called with lock_
// held, so it must not wait for a thread that needs the lock.
CLIRecords::SelectionMarks CLIRecords::FindSelectionMarks(const std::function<int(int row)>& next,
                                                          std::uint64_t selection) const
{
    // With no current list or no selected row, the marks are returned as they are built here.
    SelectionMarks marks;
    bool first = true;
    // A title is looked at where the row keeps it, without a copy (a Chinese
    // title answers at its first character), and the database only for a
    // row that does not keep it.
    const auto note = [&](const LiteratureRow& row) {
        (row.Favourite ? marks.anyFavourite : marks.anyNotFavourite) = true;
        if (!marks.anyLatinTitle) {
            const char* kept = GetFieldText(row, kTitleField);
            const bool cjk = kept ? ListCommandStates::ContainsCjkIdeograph(kept)
                                  : ListCommandStates::ContainsCjkIdeograph(FieldTextLocked(row, kTitleField).c_str());
            if (!cjk) {
                marks.anyLatinTitle = true;
                // True only if the very first row looked at has such a title, since first is
                // cleared after each row.
                marks.firstLatinTitle = first;
            }
        }
        first = false;
        // Once all three are set no further row can change the answer, so the walk ends there and
        // a large selection is rarely read through.
        return marks.anyFavourite && marks.anyNotFavourite && marks.anyLatinTitle;
    };
    std::lock_guard guard(lock_);
    if (!current_)
        return marks;
    const bool everyRow = !next;
    // The kept answer holds only for the same list with unchanged rows, and for a selection only
    // under the same number, so callers must pass a new number whenever the selection changes.
    if (keptMarks_ && keptMarks_->list == current_ && keptMarks_->changes == rowChanges_ &&
        keptMarks_->everyRow == everyRow && (everyRow || keptMarks_->selection == selection))
        return keptMarks_->marks;
    if (everyRow) {
        for (const LiteratureRow* row : current_->rows)
            if (note(*row))
                break;
    } else {
        for (int index = next(-1); index >= 0; index = next(index))
            if (const LiteratureRow* row = RowLocked(index); row && note(*row))
                break;
    }
    keptMarks_ = KeptMarks{current_, rowChanges_, everyRow, selection, marks};
    return marks;
}

bool CLIRecords::SelectionContains(std::span<const int> rows, std::int32_t liid) const
{
    std::lock_guard guard(lock_);
    const auto found = RowsLocked(rows);
    return std::any_of(found.begin(), found.end(), [&](const LiteratureRow* row) { return row->LIID == liid; });
}

std::string CLIRecords::GetRowFieldText(int row, int fieldId) const
{
    std::lock_guard guard(lock_);
    const LiteratureRow* found = RowLocked(row);
    return found ? FieldTextLocked(*found, fieldId) : std::string();
}

std::string CLIRecords::GetRecordFieldText(std::int32_t liid, int fieldId) const
{
    std::lock_guard guard(lock_);
    const LiteratureRow* found = FindLoadedLocked(liid);
    return found ? FieldTextLocked(*found, fieldId) : std::string();
}

// A field without a text slot, or one whose text the row keeps, is formatted from the row. Only a
// text left out by the layout costs a query, made while lock_ is held.
std::string CLIRecords::FieldTextLocked(const LiteratureRow& row, int fieldId) const
{
    const int slot = RowTextSlot(fieldId);
    if (slot < 0 || row.Keeps(slot))
        return FormatFieldText(row, fieldId);
    return ReadFieldText(row.LIID, fieldId);
}

// The field must have a text slot, which FieldTextLocked has checked. A NULL column or a record
// that is gone gives an empty string.
std::string CLIRecords::ReadFieldText(std::int32_t liid, int fieldId) const
{
    // The same projection as a load's, so that the text is the one a row
    // would keep.
    const std::string sql = std::string("SELECT ") + RowSlotColumn(RowTextSlot(fieldId)) +
                            " FROM Literature LEFT JOIN Note ON Literature.NOID=Note.NOID WHERE Literature.LIID=?";
    std::string text;
    Connection().ForEach(sql, {Variant(liid)}, [&](int, const char* const* values, const int* lengths) {
        if (values[0])
            text.assign(values[0], static_cast<std::size_t>(lengths[0]));
        // One record has this id, so the read ends after the first.
        return 0;
    });
    return text;
}

int CLIRecords::GetRowIconIndex(int row, int kind) const
{
    std::lock_guard guard(lock_);
    const LiteratureRow* found = RowLocked(row);
    return found ? GetIconIndex(*found, kind) : 0;
}

// --- order -----------------------------------------------------------------

void CLIRecords::SortCurrentList(std::span<const RowSortKey> keys)
{
    std::lock_guard guard(lock_);
    if (!current_ || keys.empty())
        return;
    // The key fields join the wanted layout and the rows are widened before SortRows runs, so that
    // the texts to compare are in the rows.
    UpdateLayoutLocked(keys);
    WidenRowsLocked();
    // Only the first key is remembered. When a later load or search sorts again, it uses this one
    // and then kTitleField.
    current_->sortField = keys.front().fieldId;
    current_->ascending = keys.front().ascending;
    SortRows(current_->rows, keys);
    // The rows are the same, but another one may now come first, which the kept selection marks
    // depend on.
    ++rowChanges_;
    ++orderChanges_;
}

// The second key runs in the same direction as the first, just as in the sorts at the end of a
// load or search.
void CLIRecords::SortBy(int fieldId, bool ascending)
{
    const RowSortKey keys[] = {{fieldId, ascending}, {kTitleField, ascending}};
    SortCurrentList(keys);
}

RowSortKey CLIRecords::GetCurrentSort() const
{
    std::lock_guard guard(lock_);
    return current_ ? RowSortKey{current_->sortField, current_->ascending} : RowSortKey{};
}

void CLIRecords::SetCurrentSort(const RowSortKey& key)
{
    std::lock_guard guard(lock_);
    if (!current_)
        return;
    // The field is added to the wanted layout in any case, so that rows of later loads keep its
    // text.
    UpdateLayoutLocked({&key, 1});
    if (loadedFlag_)
        WidenRowsLocked();
    // While a load is running this is all that happens to the order; FinishLoad finds the key here
    // and sorts by it.
    current_->sortField = key.fieldId;
    current_->ascending = key.ascending;
    // A load that ended before the order was set is sorted now.
    if (loadedFlag_ && key.fieldId != -1) {
        const RowSortKey keys[] = {key, {kTitleField, key.ascending}};
        SortRows(current_->rows, keys);
        ++rowChanges_;
        ++orderChanges_;
    }
}

// Goes up with each sort of a shown list, so a caller that remembers the number can tell whether
// row positions have changed since.
std::uint64_t CLIRecords::GetOrderChanges() const
{
    std::lock_guard guard(lock_);
    return orderChanges_;
}

// One hook for the whole process, not for this record set alone. An empty function removes it, as
// WorkQuery tests it before the call.
void CLIRecords::SetLoadEndHook(std::function<void(const std::atomic<bool>& stop)> hook)
{
    std::lock_guard guard(TheLoadEndHook().mutex);
    TheLoadEndHook().hook = std::move(hook);
}

// Reads the labels again for rows already loaded, without a new load. While a load runs it does
// nothing, because the end of the load reads them anyway.
void CLIRecords::LoadClassLabels()
{
    const SqlConnection connection = Connection();
    std::lock_guard guard(lock_);
    if (!loadedFlag_ || loaded_.empty())
        return;
    // Gives the range of ids at the two ends, and lets the lookups below use the binary search.
    SortLoadedByIdLocked();
    const auto labels = ReadClassLabels(connection, loaded_.front()->LIID, loaded_.back()->LIID);
    // A record whose last label went has none now.
    for (LiteratureRow* row : loaded_)
        row->ClassLabel = nullptr;
    for (const auto& [liid, titles] : labels)
        if (LiteratureRow* row = FindLoadedLocked(liid))
            row->ClassLabel = arena_->CopyText(titles);
}
