// How the literature list's record set copes with large folders.
//
//   record_set_bench [--benchmark_filter=...]
//
// Databases of 100,000 and 1,000,000 generated records (DatabaseGenerator.h:
// every record in folder 2, every tenth with a note) are made once and kept
// in the build tree, with some records marked as the list marks them: full
// texts, free links, favourites, class labels and reviews. Each benchmark
// shows folder 2 as the list does:
//
//   FirstRows   until the first 20 rows are in the list      (target 50 ms)
//   FullLoad    five runs, each a plain read of the same SELECT through
//               SQLite (the columns of the list's rows: those a new user's
//               list shows, with the texts every row keeps; every column's
//               text touched, on one connection kept open through the
//               runs) and the list's load of the folder
//               until it has ended, with every mark; which runs first
//               alternates. The figure is the median of the five runs'
//               ratios (target 1.3; 1.5 with busy threads). The second
//               argument is the number of threads that keep cores busy
//               beside both reads (four: a machine where other programs
//               run). Without busy threads, five first loads are timed as
//               well, each into a fresh list on a newly opened database
//               beside a plain read on a newly opened connection, in
//               alternating order: what the user waits for after the
//               program starts. A fresh list's rows go into memory the
//               process never touched, so the floor of a first load is a
//               plain read that keeps every text it reads in memory as
//               fresh (mapped 1 MB at a time): `list first/plain` (target
//               1.3). `list first/cold plain` sets the first loads beside
//               the plain read that keeps nothing, `list first/warm plain`
//               beside the warm plain read of the runs (target 1.5).
//   SortTitle   all rows by title in pinyin order             (< 1 s at 1,000,000)
//   Search      the search for a word among the loaded rows; the rows keep
//               the shown texts only, so it looks through those and runs as
//               SQL over the other searched texts of the records
//                                                            (< 1 s at 1,000,000)
//
// FullLoad keeps one list for its warm runs, as the program does when the
// user goes from folder to folder: the rows' memory of one load is reused by
// the next. Before the runs, a first load into the fresh list gives the memory
// the loaded rows take (the process's resident growth, against the bytes of
// the column texts they hold: target 1.3), and the resident memory after
// Clear against before that load (target within 10 %), also as the
// megabytes kept of those the load took, by kind of memory and with the
// share SQLite's own allocations (the open connections' page caches) hold.
// A summary of the figures follows the table.

#include "FolIO/ISysTable.h"
#include "FolIO/SqlDatabase.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/library/records/RecordFields.h"
#include "Folivex/library/records/LIRecords.h"
#include "Folivex/library/records/ListQuery.h"
#include "Platform/ClassRegistry.h"
#include "Platform/WindowMessages.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kFolder = 2;
constexpr UINT kListCountChanged = WM_USER + 136;

// The marks the generator does not make, spread over the records as a
// working library has them.
constexpr const char* kMarks = R"(
INSERT INTO Adjunct(TableID,LIID,Title,Link,Tag) SELECT 1,LIID,'全文','fulltext.pdf',1 FROM Literature WHERE LIID%10=0;
INSERT INTO Adjunct(TableID,LIID,Title,Link,Tag) SELECT 1,LIID,'链接','https://example.org/',8195 FROM Literature
  WHERE LIID%25=3;
INSERT INTO FolderNexus(FOID,LIID) SELECT 5,LIID FROM Literature WHERE LIID%40=0;
INSERT INTO ClassLabel(Title,LabelIndex) VALUES('待读',1);
INSERT INTO ClassLabel(Title,LabelIndex) VALUES('重要',2);
INSERT INTO ClassLabelNexus(CLID,LIID) SELECT 1,LIID FROM Literature WHERE LIID%15=0;
INSERT INTO ClassLabelNexus(CLID,LIID) SELECT 2,LIID FROM Literature WHERE LIID%45=0;
UPDATE Literature SET PubType='Review', ReadStatus=LIID%3 WHERE LIID%12=0;
)";

// The columns a new user's list shows ("Config.xml"): the two icons, then
// the type, title, authors, journal, year and impact factor.
std::vector<int> ShownColumns()
{
    std::vector<int> columns{kReadMarkIconField, kAbstractIconField};
    for (const char* name : {"Type", "Title", "Author", "Magazine", "PubYear"})
        columns.push_back(GetFieldIdByName(name));
    columns.push_back(kFactorFieldId);
    return columns;
}

// The layout of the list's rows, which the plain read selects too.
const RowLayout& ShownLayout()
{
    static const RowLayout layout = RowLayout::Keeping(ShownColumns());
    return layout;
}

std::filesystem::path DataFolder()
{
    std::filesystem::create_directories(FOLIVEX_BENCH_DATA);
    return FOLIVEX_BENCH_DATA;
}

// The database of a size, made on the first run and kept: making the
// million records takes minutes.
std::filesystem::path Database(long records)
{
    const auto path = DataFolder() / ("records-" + std::to_string(records) + ".fvd");
    const auto ready = DataFolder() / ("records-" + std::to_string(records) + ".ready");
    if (std::filesystem::exists(ready) && std::filesystem::exists(path))
        return path;
    std::fprintf(stderr, "making %ld records in %s ...\n", records, path.c_str());
    Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records);
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    ThrowIfFailed(database->Execute(kMarks), ISqlDatabase::kIID);
    database->Close();
    std::ofstream(ready) << records << '\n';
    return path;
}

// The list window: notes which loads have ended.
class ListWindow : public Platform::MessageTarget {
public:
    std::uint64_t finished = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kListCountChanged && lParam == 1)
            finished = wParam;
        return 0;
    }
};

// One open database with a record set over it.
struct Session {
    explicit Session(long records)
    {
        ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
        ThrowIfFailed(database->Open(Database(records).string(), ""));
        list = std::make_unique<CLIRecords>([this] { return database; });
        list->SetListWindow(window.GetSafeHwnd());
        list->SetListColumns(ShownColumns());
    }
    ~Session() { list.reset(); }

    void WaitUntilEnded()
    {
        const std::uint64_t generation = list->GetLoadGeneration();
        while (window.finished != generation) {
            Platform::DispatchPendingMessages();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    void LoadFolder()
    {
        list->LoadFolder(kFolder, true);
        WaitUntilEnded();
    }

    CComPtr<IUserTable> database;
    ListWindow window;
    std::unique_ptr<CLIRecords> list;
};

// Figures for the summary, by record count.
struct Figures {
    double firstRows = 0;
    double firstLoad = 0;
    double rowBytes = 0;
    double textBytes = 0;
    double residentBefore = 0;
    double residentAfterClear = 0;
    // Resident bytes by kind of mapping, before the first load, after it
    // and after Clear: what it takes, what stays, and where.
    std::map<std::string, double> kindsBefore;
    std::map<std::string, double> kindsLoaded;
    std::map<std::string, double> kindsAfterClear;
    // SQLite's allocations before the first load and after Clear.
    double sqliteBefore = 0;
    double sqliteAfterClear = 0;
    double sort = 0;
    double search = 0;
};
std::map<long, Figures> figures;

// The load against the plain read, by record count and busy threads.
struct LoadRuns {
    std::vector<double> load;
    std::vector<double> plain;
    // First loads only: the plain read that keeps its texts.
    std::vector<double> kept;
};
std::map<std::pair<long, int>, LoadRuns> loadRuns;
// The first load of a fresh list against the plain read, by record count.
std::map<long, LoadRuns> firstLoadRuns;

using Bench::Median;

std::vector<double> Ratios(const LoadRuns& runs, const std::vector<double> LoadRuns::*plain = &LoadRuns::plain)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < runs.load.size() && i < (runs.*plain).size(); ++i)
        ratios.push_back(runs.load[i] / (runs.*plain)[i]);
    return ratios;
}

// Threads that keep cores busy until they go, as other programs would.
class BusyThreads {
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                std::uint64_t x = 88172645463325252ull;
                while (!stop_.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 4096; ++k) {
                        x ^= x << 13;
                        x ^= x >> 7;
                        x ^= x << 17;
                    }
                    benchmark::DoNotOptimize(x);
                }
            });
    }
    ~BusyThreads()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_FirstRows(benchmark::State& state)
{
    Session session(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        session.list->LoadFolder(kFolder, true);
        while (session.list->GetShownCount() < 20)
            std::this_thread::yield();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        session.list->Clear();
        Platform::DispatchPendingMessages();
    }
    figures[state.range(0)].firstRows = total / static_cast<double>(state.iterations());
}

// The process's resident bytes by kind of mapping: the allocator's heap,
// the stacks of threads (mappings of the default stack size right above
// their guard page: the list's own chunks come in that size too), the heaps of
// the allocator's per-thread arenas (mappings aligned to their 64 MB), other
// anonymous memory, the program's and libraries' files, and the rest.
std::map<std::string, double> ResidentByKind()
{
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    constexpr unsigned long kArenaHeap = 64ul << 20;
    std::map<std::string, double> kinds;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::string kind;
    // The end of the mapping before, when it is a guard page (no access).
    unsigned long guardEnd = 0;
    while (std::getline(smaps, line)) {
        if (line.empty())
            continue;
        if (line.find("Rss:") == 0) {
            kinds[kind] += std::atof(line.c_str() + 4) * 1024;
            continue;
        }
        // A mapping's first line: address range, flags, offset, device,
        // inode and the name, if any.
        if (line.find(':') == std::string::npos || line.find('-') > 16)
            continue;
        const std::size_t slash = line.find('/');
        const std::size_t bracket = line.find('[');
        const unsigned long start = std::stoul(line.substr(0, line.find('-')), nullptr, 16);
        const unsigned long end = std::stoul(line.substr(line.find('-') + 1), nullptr, 16);
        const bool afterGuard = guardEnd == start;
        guardEnd = line.find(" ---p ") != std::string::npos ? end : 0;
        if (slash != std::string::npos) {
            kind = "files";
        } else if (bracket != std::string::npos) {
            kind = line.substr(bracket);
        } else {
            if (stack.rlim_cur != RLIM_INFINITY && afterGuard && end - start <= stack.rlim_cur)
                kind = "thread stacks";
            else if (start % kArenaHeap == 0 && end - start <= kArenaHeap)
                kind = "thread arenas";
            else
                kind = "anonymous";
        }
    }
    return kinds;
}

// A plain SQLite connection, open for a benchmark's runs.
class PlainConnection {
public:
    explicit PlainConnection(const std::filesystem::path& database)
    {
        sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        // The engine's connections lock the file for a moment now and then
        // (opening, closing); the read waits for them as the engine does.
        sqlite3_busy_timeout(db_, 10000);
    }
    ~PlainConnection() { sqlite3_close(db_); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    // The same SELECT as the list's load (the columns of its rows), every
    // column's text touched; the
    // bytes of the texts, 0 when rows are missing. With `keep`, each text is
    // copied into memory mapped fresh 1 MB at a time, given back at the end.
    std::size_t Read(long expected, bool keep = false) const
    {
        const std::string sql = ListQuerySql(FolderWhere(kFolder), ShownLayout());
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        std::size_t textBytes = 0;
        std::size_t checksum = 0;
        long rows = 0;
        constexpr std::size_t kChunk = std::size_t{1} << 20;
        std::vector<std::pair<char*, std::size_t>> chunks;
        char* next = nullptr;
        std::size_t left = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                if (!text)
                    continue;
                const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
                textBytes += bytes;
                checksum += text[0];
                if (!keep)
                    continue;
                if (bytes + 1 > left) {
                    const std::size_t size = std::max(kChunk, bytes + 1);
                    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    if (memory == MAP_FAILED)
                        throw std::bad_alloc();
                    chunks.emplace_back(static_cast<char*>(memory), size);
                    next = static_cast<char*>(memory);
                    left = size;
                }
                std::memcpy(next, text, bytes + 1);
                next += bytes + 1;
                left -= bytes + 1;
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        for (const auto& [chunk, size] : chunks)
            munmap(chunk, size);
        benchmark::DoNotOptimize(checksum);
        return rows == expected ? textBytes : 0;
    }

private:
    sqlite3* db_ = nullptr;
};

// Five first loads, each into a fresh list on a newly opened database,
// beside a plain read on a newly opened connection and a plain read that
// keeps its texts in fresh memory; the three in an order that turns from
// run to run.
void TimeFirstLoads(long records, benchmark::State& state)
{
    LoadRuns& runs = firstLoadRuns[records];
    runs = {};
    for (std::size_t run = 0; run < 5; ++run) {
        Session fresh(records);
        const auto plainRead = [&](bool keep, std::vector<double>& into) {
            const PlainConnection plain(Database(records));
            const auto start = Clock::now();
            if (plain.Read(records, keep) == 0)
                state.SkipWithError("records missing");
            into.push_back(Seconds(start));
            malloc_trim(0);
        };
        const std::function<void()> sides[] = {
            [&] {
                const auto start = Clock::now();
                fresh.LoadFolder();
                runs.load.push_back(Seconds(start));
            },
            [&] { plainRead(false, runs.plain); },
            [&] { plainRead(true, runs.kept); },
        };
        for (std::size_t i = 0; i < 3; ++i)
            sides[(run + i) % 3]();
    }
}

void BM_FullLoad(benchmark::State& state)
{
    const long records = state.range(0);
    const int busy = static_cast<int>(state.range(1));
    const std::filesystem::path database = Database(records);
    const PlainConnection plain(database);
    Session session(records);
    Figures& f = figures[records];
    if (busy == 0) {
        // The first load into the fresh list: its memory, and what Clear
        // gives back.
        f.textBytes = static_cast<double>(plain.Read(records));
        malloc_trim(0);
        f.residentBefore = static_cast<double>(Bench::ResidentBytes());
        f.kindsBefore = ResidentByKind();
        f.sqliteBefore = static_cast<double>(sqlite3_memory_used());
        const auto start = Clock::now();
        session.LoadFolder();
        f.firstLoad = Seconds(start);
        f.rowBytes = static_cast<double>(Bench::ResidentBytes()) - f.residentBefore;
        f.kindsLoaded = ResidentByKind();
        session.list->Clear();
        Platform::DispatchPendingMessages();
        f.residentAfterClear = static_cast<double>(Bench::ResidentBytes());
        f.kindsAfterClear = ResidentByKind();
        f.sqliteAfterClear = static_cast<double>(sqlite3_memory_used());
        session.LoadFolder();
        TimeFirstLoads(records, state);
    }
    LoadRuns& runs = loadRuns[{records, busy}];
    runs = {};
    std::size_t run = 0;
    for (auto _ : state) {
        BusyThreads others(busy);
        double seconds = 0;
        Bench::Alternate(
            static_cast<long>(run++),
            [&] {
                const auto start = Clock::now();
                session.LoadFolder();
                seconds = Seconds(start);
                runs.load.push_back(seconds);
            },
            [&] {
                const auto start = Clock::now();
                if (plain.Read(records) == 0)
                    state.SkipWithError("records missing");
                runs.plain.push_back(Seconds(start));
            });
        state.SetIterationTime(seconds);
        if (session.list->GetLoadedCount() != records)
            state.SkipWithError("records missing");
    }
    state.counters["plain_ms"] = Median(runs.plain) * 1e3;
    state.counters["load_per_plain"] = Median(Ratios(runs));
}

void BM_SortTitle(benchmark::State& state)
{
    Session session(state.range(0));
    session.LoadFolder();
    double total = 0;
    bool ascending = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        session.list->SortBy(7, ascending);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        ascending = !ascending;
    }
    figures[state.range(0)].sort = total / static_cast<double>(state.iterations());
}

void BM_Search(benchmark::State& state)
{
    Session session(state.range(0));
    session.LoadFolder();
    double total = 0;
    const char* const words[] = {"cancer", "高血压"};
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        session.list->SetSearchText(words[next++ % 2]);
        session.WaitUntilEnded();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        state.counters["found"] = session.list->GetShownCount();
        session.list->SetSearchText("");
        Platform::DispatchPendingMessages();
    }
    figures[state.range(0)].search = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FirstRows)->Arg(100000)->Arg(1000000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)
    ->ArgsProduct({{100000, 1000000}, {0, 4}})
    ->ArgNames({"records", "busy"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTitle)->Arg(100000)->Arg(1000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Arg(100000)->Arg(1000000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

void LoadJournalFactors()
{
    CComPtr<ISysTable> sysTable;
    const std::filesystem::path folder = FOLIVEX_PROGRAM;
    if (FAILED(CreateInstance(CLSID_SysTable, &sysTable)) ||
        FAILED(sysTable->LoadDataFiles((folder / "Magazine.fvs").string(), (folder / "MeSH.fvs").string()))) {
        std::fprintf(stderr, "no journal data: impact factors are not looked up\n");
        return;
    }
    GetJournalFactorTable().Load(sysTable);
}

// The 1-, 5- and 15-minute load averages of the machine.
std::string LoadAverage()
{
    std::string one, five, fifteen;
    std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void PrintSummary(const std::string& loadAtStart)
{
    std::printf("\nmachine: %u cores, load average %s at the start, %s at the end\n",
                std::thread::hardware_concurrency(), loadAtStart.c_str(), LoadAverage().c_str());
    if (!figures.empty()) {
        std::printf("\n%10s %12s %14s %10s %12s %14s %10s %10s\n", "records", "first 20 ms", "first load ms",
                    "memory", "after Clear", "(MB kept of)", "sort ms", "search ms");
        for (const auto& [records, f] : figures)
            std::printf("%10ld %12.1f %14.0f %10.2f %12.2f %6.0f / %5.0f %10.0f %10.0f\n", records, f.firstRows * 1e3,
                        f.firstLoad * 1e3, f.textBytes > 0 ? f.rowBytes / f.textBytes : 0,
                        f.residentBefore > 0 ? f.residentAfterClear / f.residentBefore : 0,
                        (f.residentAfterClear - f.residentBefore) / 1e6, f.rowBytes / 1e6, f.sort * 1e3,
                        f.search * 1e3);
        for (const auto& [records, f] : figures) {
            if (f.kindsAfterClear.empty())
                continue;
            const auto printGrowth = [&](const char* what, const std::map<std::string, double>& kinds) {
                std::printf("%10ld %s (MB, by kind of memory):", records, what);
                for (const auto& [kind, bytes] : kinds) {
                    const auto before = f.kindsBefore.find(kind);
                    const double grown = bytes - (before == f.kindsBefore.end() ? 0 : before->second);
                    if (grown > 1e5 || grown < -1e5)
                        std::printf(" %s %+.1f", kind.c_str(), grown / 1e6);
                }
                std::printf("\n");
            };
            printGrowth("taken by the load", f.kindsLoaded);
            printGrowth("kept after Clear", f.kindsAfterClear);
            std::printf("%10ld SQLite's own allocations (its connections' page caches): %.1f MB before the load, "
                        "%.1f MB after Clear\n",
                        records, f.sqliteBefore / 1e6, f.sqliteAfterClear / 1e6);
            std::printf("%10s the kinds: thread arenas, heaps of the C library's per-thread allocation arenas\n"
                        "%10s the load's threads allocated in, kept by the library with what malloc_trim cannot\n"
                        "%10s give back; thread stacks, those of ended threads the library keeps for new ones;\n"
                        "%10s anonymous, other unnamed mappings, not attributed here. The rows' own chunks and\n"
                        "%10s their lists are unmapped by Clear.\n",
                        "", "", "", "", "");
        }
    }
    if (!loadRuns.empty()) {
        std::printf("\n%10s %6s %5s %9s %10s %11s %17s\n", "records", "busy", "runs", "load ms", "plain ms",
                    "load/plain", "(runs min-max)");
        for (const auto& [key, runs] : loadRuns) {
            const std::vector<double> ratios = Ratios(runs);
            if (ratios.empty())
                continue;
            const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
            std::printf("%10ld %6d %5zu %9.0f %10.0f %11.2f %8.2f - %6.2f\n", key.first, key.second, ratios.size(),
                        Median(runs.load) * 1e3, Median(runs.plain) * 1e3, Median(ratios), *low, *high);
        }
    }
    for (const auto& [records, runs] : firstLoadRuns)
        std::printf("%10ld first loads: %9.0f ms against plain %6.0f ms, plain keeping its texts in fresh memory "
                    "%6.0f ms\n",
                    records, Median(runs.load) * 1e3, Median(runs.plain) * 1e3, Median(runs.kept) * 1e3);
    for (const auto& [key, runs] : loadRuns) {
        Bench::PrintRatio(("list/plain " + std::to_string(key.first) + "/" + std::to_string(key.second)).c_str(),
                          Ratios(runs));
        if (key.second == 0 && firstLoadRuns.contains(key.first)) {
            // The floor of a first load writes the same texts into fresh
            // memory; beside it the plain read on a new connection that keeps
            // nothing, and the warm plain read of the runs above.
            Bench::PrintRatio(("list first/plain " + std::to_string(key.first)).c_str(),
                              Ratios(firstLoadRuns[key.first], &LoadRuns::kept));
            Bench::PrintRatio(("list first/cold plain " + std::to_string(key.first)).c_str(),
                              Ratios(firstLoadRuns[key.first]));
            std::vector<double> warm;
            for (const double load : firstLoadRuns[key.first].load)
                warm.push_back(load / Median(runs.plain));
            Bench::PrintRatio(("list first/warm plain " + std::to_string(key.first)).c_str(), warm);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!wxInitialize())
        return 1;
    LoadJournalFactors();
    const std::string loadAtStart = LoadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary(loadAtStart);
    wxUninitialize();
    return 0;
}
