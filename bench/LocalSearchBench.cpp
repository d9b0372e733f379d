// How fast the advanced local search turns its settings into the ids of the
// records found, against plain SQLite running the same SQL with the same
// values (and the engine's SQL functions), and how soon the list then shows
// the first 20 hits.
//
//   local_search_bench [--benchmark_filter=...] [--benchmark_min_time=...]
//
// Databases of generated records (DatabaseGenerator.h, with read states,
// favourites, full texts, labels and records in the recycle bin) are made
// once and kept in the build tree. Each search case runs five times; each
// run is the engine's search (settings -> query -> ids, through its
// read-only statement) and the plain SQLite run of the same statement on a
// connection of its own, both connections kept open across the runs, in an
// order that alternates from run to run. After the engine's search the
// list loads the hits; the plain run waits until that load has ended. The
// figures are medians of the runs: the ratio engine/plain (target 1.2) and
// the time from the settings to the first 20 hits shown by the list's
// record set. The summary ends with one line
// "local search/plain warm <records>/<search> ratio: <median>" per case
// (warm: both connections open and the file in the page cache).

#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/SqlFunctions.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/records/LIRecords.h"
#include "Folivex/tools/search/LocalSearchSql.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "Platform/WindowMessages.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path Database(long records)
{
    const std::filesystem::path folder = FOLIVEX_BENCH_DATA;
    std::filesystem::create_directories(folder);
    const auto path = folder / ("search-" + std::to_string(records) + ".fvd");
    const auto ready = folder / ("search-" + std::to_string(records) + ".ready");
    if (std::filesystem::exists(ready) && std::filesystem::exists(path))
        return path;
    std::fprintf(stderr, "making %ld records in %s ...\n", records, path.c_str());
    Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records);
    Bench::AddLibraryMarks(path);
    std::ofstream(ready) << records << '\n';
    return path;
}

CComPtr<ITemplate> GeneralType()
{
    static CComPtr<ITemplate> type = [] {
        CComPtr<ITemplates> templates;
        ThrowIfFailed(CreateInstance(CLSID_Templates, &templates));
        ThrowIfFailed(templates->Load(Variant((std::filesystem::path(FOLIVEX_PROGRAM) / "Template.xml").string())));
        CComPtr<ITemplate> general;
        ThrowIfFailed(templates->GetTemplate(Variant(FormatGuid(kGeneralTemplateGuid)), &general));
        return general;
    }();
    return type;
}

std::vector<SearchGridRow> Rows(SearchGridRow row)
{
    std::vector<SearchGridRow> rows = {{"", "所有字段", "模糊", ""}, {"与", "主题词", "模糊", ""},
                                       {"与", "标题", "模糊", ""},   {"与", "期刊名称", "模糊", ""},
                                       {"与", "摘要", "模糊", ""}};
    rows[row.Connector.empty() ? 0 : 2] = row;
    return rows;
}

// The four searches, by argument.
LocalSearchValues Settings(int search)
{
    LocalSearchValues values;
    switch (search) {
    case 0:  // a fuzzy term in all fields
        values.Rows = Rows({"", "所有字段", "模糊", "stroke"});
        break;
    case 1:  // an exact author
        values.Rows = Rows({"", "作者", "精确", "Smith J"});
        break;
    case 2:  // a title term with years and full text
        values.Rows = Rows({"与", "标题", "模糊", "coronary"});
        values.PubYears = true;
        values.YearFrom = "2005";
        values.YearTo = "2015";
        values.FullText = true;
        break;
    default:  // an expression
        values.Rows = Rows({"", "所有字段", "模糊", ""});
        values.ExpressionMode = true;
        values.Expression = "PubYear>2010 AND Magazine='JAMA'";
        break;
    }
    return values;
}

const char* const kSearchNames[] = {"fuzzy all fields", "exact author", "title+years+full text", "expression"};

// A plain SQLite connection with the engine's SQL functions, kept open
// across the runs as the engine's is.
sqlite3* OpenPlain(const std::filesystem::path& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    FolIO::RegisterSqlFunctions(db);
    return db;
}

// The same statement and values through plain SQLite.
std::vector<std::int32_t> PlainSearch(sqlite3* db, const LocalSearchQuery& query)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, query.Sql.c_str(), -1, &stmt, nullptr);
    for (std::size_t i = 0; i < query.Params.size(); ++i) {
        const Variant& value = query.Params[i];
        const int index = static_cast<int>(i) + 1;
        if (value.Type() == VT_BSTR)
            sqlite3_bind_text(stmt, index, value.StringValue().c_str(), -1, SQLITE_TRANSIENT);
        else if (value.Type() == VT_R8)
            sqlite3_bind_double(stmt, index, value.DoubleValue());
        else
            sqlite3_bind_int64(stmt, index, value.IntValue());
    }
    std::vector<std::int32_t> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    return ids;
}

// The list window: notes which loads have ended.
class ListWindow : public Platform::MessageTarget {
public:
    std::uint64_t finished = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LIST_COUNT_CHANGED && lParam == 1)
            finished = wParam;
        return 0;
    }
};

struct Runs {
    std::vector<double> engine;
    std::vector<double> plain;
    std::vector<double> firstRows;
    std::size_t hits = 0;
};
std::map<std::pair<long, int>, Runs> runs;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using Bench::Median;

std::vector<double> Ratios(const Runs& r)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < r.engine.size(); ++i)
        ratios.push_back(r.engine[i] / r.plain[i]);
    return ratios;
}

void BM_LocalSearch(benchmark::State& state)
{
    const long records = state.range(0);
    const int search = static_cast<int>(state.range(1));
    const auto path = Database(records);
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(path.string(), ""));
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection));
    const SqlConnection sql(connection.Get());
    ListWindow window;
    CLIRecords list([&] { return database; });
    list.SetListWindow(window.GetSafeHwnd());
    const LocalSearchValues values = Settings(search);
    Runs& figures = runs[{records, search}];
    sqlite3* plain = OpenPlain(path);
    // The plain side's statement, the same every run.
    const LocalSearchBuild planned = LocalSearchSql(GeneralType().Get(), database.Get()).Build(values);
    std::size_t run = 0;
    for (auto _ : state) {
        std::vector<std::int32_t> ids, plainIds;
        double engine = 0, firstRows = 0;
        const auto runEngine = [&] {
            const auto start = Clock::now();
            const LocalSearchSql builder(GeneralType().Get(), database.Get());
            const LocalSearchBuild build = builder.Build(values);
            ids = RunLocalSearch(sql.Get(), build.Query);
            engine = Seconds(start);
            list.LoadIdList(FolIO::JoinIds(ids), true);
            const int wanted = static_cast<int>(std::min<std::size_t>(20, ids.size()));
            while (list.GetShownCount() < wanted)
                std::this_thread::yield();
            firstRows = Seconds(start);
            // The list's load goes on in the background: it ends before the
            // plain side runs.
            const std::uint64_t generation = list.GetLoadGeneration();
            while (window.finished != generation) {
                Platform::DispatchPendingMessages();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
        const auto runPlain = [&] {
            const auto start = Clock::now();
            plainIds = PlainSearch(plain, planned.Query);
            figures.plain.push_back(Seconds(start));
        };
        Bench::Alternate(run++, runEngine, runPlain);
        state.SetIterationTime(engine);
        figures.engine.push_back(engine);
        figures.firstRows.push_back(firstRows);
        figures.hits = ids.size();
        if (plainIds != ids)
            state.SkipWithError("the plain run found other records");
        list.Clear();
        Platform::DispatchPendingMessages();
    }
    sqlite3_close(plain);
    state.counters["hits"] = static_cast<double>(figures.hits);
}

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
    std::printf("\n%10s %-24s %5s %8s %10s %10s %13s %14s\n", "records", "search", "runs", "hits", "engine ms",
                "plain ms", "engine/plain", "first 20 ms");
    for (const auto& [key, r] : runs) {
        const std::vector<double> ratios = Ratios(r);
        std::printf("%10ld %-24s %5zu %8zu %10.1f %10.1f %13.2f %14.1f\n", key.first, kSearchNames[key.second],
                    r.engine.size(), r.hits, Median(r.engine) * 1e3, Median(r.plain) * 1e3, Median(ratios),
                    Median(r.firstRows) * 1e3);
    }
    for (const auto& [key, r] : runs)
        Bench::PrintRatio(("local search/plain warm " + std::to_string(key.first) + "/" + std::to_string(key.second)).c_str(),
                          Ratios(r));
}

} // namespace

BENCHMARK(BM_LocalSearch)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2, 3}})
    ->ArgNames({"records", "search"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!wxInitialize())
        return 1;
    const std::string loadAtStart = LoadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary(loadAtStart);
    wxUninitialize();
    return 0;
}
