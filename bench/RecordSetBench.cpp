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
//   FullLoad    until the load has ended, with every mark     (1.5 × PlainRead)
//   PlainRead   the same SELECT through plain SQLite, every column's text touched
//   SortTitle   all rows by title in pinyin order             (< 1 s at 1,000,000)
//   Search      the in-memory search for a word               (< 1 s at 1,000,000)
//
// FullLoad also reports the memory the loaded rows take (the process's
// resident growth) against the bytes of the column texts they hold
// (target 1.5). A summary of the ratios follows the table.

#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/library/LIRecords.h"
#include "Folivex/library/ListQuery.h"
#include "FolIO/ISysTable.h"
#include "FolIO/SqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "Platform/WindowMessages.h"
#include "bench/DatabaseGenerator.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>
#include <wx/init.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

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

std::size_t ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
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
    double fullLoad = 0;
    double plainRead = 0;
    double rowBytes = 0;
    double textBytes = 0;
    double sort = 0;
    double search = 0;
};
std::map<long, Figures> figures;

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

void BM_FullLoad(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        Session session(state.range(0));
        malloc_trim(0);
        const std::size_t before = ResidentBytes();
        const auto start = Clock::now();
        session.LoadFolder();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        figures[state.range(0)].rowBytes = static_cast<double>(ResidentBytes()) - static_cast<double>(before);
        if (session.list->GetLoadedCount() != state.range(0))
            state.SkipWithError("records missing");
    }
    figures[state.range(0)].fullLoad = total / static_cast<double>(state.iterations());
    state.counters["row_MB"] = figures[state.range(0)].rowBytes / 1e6;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string sql = ListQuerySql(FolderWhere(kFolder));
    sqlite3* db = nullptr;
    sqlite3_open_v2(Database(state.range(0)).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    double total = 0;
    std::size_t textBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        textBytes = 0;
        std::size_t checksum = 0;
        long rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                if (!text)
                    continue;
                textBytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
                checksum += text[0];
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(checksum);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (rows != state.range(0))
            state.SkipWithError("records missing");
    }
    sqlite3_close(db);
    figures[state.range(0)].plainRead = total / static_cast<double>(state.iterations());
    figures[state.range(0)].textBytes = static_cast<double>(textBytes);
    state.counters["text_MB"] = static_cast<double>(textBytes) / 1e6;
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
BENCHMARK(BM_PlainRead)->Arg(100000)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->Arg(100000)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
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

void PrintSummary()
{
    if (figures.empty())
        return;
    std::printf("\n%10s %12s %12s %10s %10s %10s %10s\n", "records", "first 20 ms", "load/plain", "memory", "sort ms",
                "search ms", "load ms");
    for (const auto& [records, f] : figures)
        std::printf("%10ld %12.1f %12.2f %10.2f %10.0f %10.0f %10.0f\n", records, f.firstRows * 1e3,
                    f.plainRead > 0 ? f.fullLoad / f.plainRead : 0, f.textBytes > 0 ? f.rowBytes / f.textBytes : 0,
                    f.sort * 1e3, f.search * 1e3, f.fullLoad * 1e3);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    wxUninitialize();
    return 0;
}
