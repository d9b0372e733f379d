// How fast the statistics page counts, against plain SQLite doing the same
// reading.
//
//   statistics_bench [--benchmark_filter=...]
//
// Counting: the six dimensions of the basic analysis over the whole library
// and over a folder that holds half of it, each run the engine's counting
// (AnalyzeCounter: the group-by, splitting at ";", one count per distinct
// value of a record) followed by plain SQLite running the same six GROUP BY
// statements and reading every row. The chart's LoadItems over 100,000
// record ids (the count over a bound id list and the chart's order and
// scale) against the plain GROUP BY over the same ids. Writing a 200-row
// picture of the chart (drawing it and writing the BMP). Five runs each;
// the summary prints medians and the engine/plain ratio of each run's pair,
// and ends with a line "statistics/plain <case> ratio: <median>" per case.
//
// Databases of generated records are made once and kept in the build tree;
// the 1,000,000-record one takes minutes to make. The picture needs a
// display: run under xvfb-run.

#include "FolIO/FolderTree.h"
#include "FolIO/IdList.h"
#include "FolIO/SqlDatabase.h"
#include "Folivex/tools/statistics/AnalyzeChartModel.h"
#include "Folivex/tools/statistics/AnalyzeChartView.h"
#include "Folivex/tools/statistics/AnalyzeCounter.h"
#include "Platform/ComObject.h"
#include "bench/DatabaseGenerator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Analyze::Ids;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The generated library and the id of its folder holding every second
// record.
struct Library {
    std::filesystem::path path;
    std::int32_t halfFolder = 0;
};

Library Database(long records)
{
    const std::filesystem::path folder = FOLIVEX_BENCH_DATA;
    std::filesystem::create_directories(folder);
    const auto path = folder / ("statistics-" + std::to_string(records) + ".fvd");
    const auto ready = folder / ("statistics-" + std::to_string(records) + ".ready");
    if (!std::filesystem::exists(ready) || !std::filesystem::exists(path)) {
        std::fprintf(stderr, "making %ld records in %s ...\n", records, path.c_str());
        Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records);
        CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
        ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
        const SqlConnection sql{CComPtr<ISqlDatabase>(database)};
        sql.Execute("INSERT INTO Folder(Name,ParentID) VALUES('半数',1)");
        sql.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,LIID FROM Literature WHERE LIID%2=0",
                    {Variant(static_cast<std::int32_t>(sql.LastInsertId()))});
        database->Close();
        std::ofstream(ready) << records << '\n';
    }
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    const SqlConnection sql{CComPtr<ISqlDatabase>(database)};
    Library library{path, std::stoi(sql.Scalar("SELECT FOID FROM Folder WHERE Name='半数'"))};
    database->Close();
    return library;
}

SqlConnection Engine(const std::filesystem::path& path)
{
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    return SqlConnection{CComPtr<ISqlDatabase>(database)};
}

sqlite3* OpenPlain(const std::filesystem::path& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

// One GROUP BY statement with an optional bound id array, every row read.
std::size_t PlainGroupBy(sqlite3* db, const std::string& sql, const std::string& bound)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (!bound.empty())
        sqlite3_bind_text(statement, 1, bound.c_str(), static_cast<int>(bound.size()), SQLITE_STATIC);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        bytes += static_cast<std::size_t>(sqlite3_column_int(statement, 0));
        const unsigned char* text = sqlite3_column_text(statement, 1);
        bytes += text ? static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)) : 0;
    }
    sqlite3_finalize(statement);
    return bytes;
}

std::string Array(const Ids& ids) { return FolIO::IdArray(ids).StringValue(); }

struct Runs {
    std::vector<double> engine;
    std::vector<double> plain;
    std::size_t values = 0;
};
std::map<std::string, Runs> runs;

void BM_CountSixDimensions(benchmark::State& state)
{
    const long records = state.range(0);
    const bool half = state.range(1) == 1;
    const Library library = Database(records);
    const SqlConnection sql = Engine(library.path);
    const Analyze::AnalyzeCounter counter(sql);
    const Ids scope = half ? Ids{library.halfFolder} : Ids{};
    sqlite3* plain = OpenPlain(library.path);
    Runs& figures = runs[std::to_string(records) + (half ? " half folder" : " whole library")];
    for (auto _ : state) {
        const auto start = Clock::now();
        std::size_t values = 0;
        for (const Analyze::StatisticsDimension& dimension : Analyze::kDimensions)
            values += counter.CountDimension(dimension, scope, {}).size();
        const double engine = Seconds(start);
        state.SetIterationTime(engine);
        figures.engine.push_back(engine);
        figures.values = values;

        const auto plainStart = Clock::now();
        for (const Analyze::StatisticsDimension& dimension : Analyze::kDimensions) {
            const std::string column = dimension.column;
            std::string statement = "SELECT COUNT(" + column + ")," + column + " FROM Literature WHERE " + column +
                                    "!='' AND " + column + " NOT NULL";
            if (half)
                statement += " AND LIID IN (SELECT LIID FROM FolderNexus WHERE FOID IN (SELECT value FROM "
                             "json_each(?)))";
            benchmark::DoNotOptimize(PlainGroupBy(plain, statement + " GROUP BY " + column, half ? Array(scope) : ""));
        }
        figures.plain.push_back(Seconds(plainStart));
    }
    sqlite3_close(plain);
    state.counters["values"] = static_cast<double>(figures.values);
}

void BM_ChartLoadItems(benchmark::State& state)
{
    const Library library = Database(100000);
    const SqlConnection sql = Engine(library.path);
    const Analyze::AnalyzeCounter counter(sql);
    Ids ids;
    sql.ForEach("SELECT LIID FROM Literature ORDER BY LIID LIMIT 100000", {}, [&](int, const char* const* v, const int*) {
        ids.push_back(std::stoi(v[0]));
        return 1;
    });
    sqlite3* plain = OpenPlain(library.path);
    Runs& figures = runs["chart LoadItems, 100000 ids (作者)"];
    const Analyze::StatisticsDimension& author = *Analyze::DimensionByField(16);
    for (auto _ : state) {
        const auto start = Clock::now();
        Analyze::DimensionResults counted = counter.CountRecords(author, ids, {});
        std::vector<Analyze::ChartItem> items;
        items.reserve(counted.size());
        for (Analyze::DimensionResult& result : counted)
            items.push_back({std::move(result.value), result.count});
        Analyze::AnalyzeChartModel model;
        model.SetItems(std::move(items), false);
        model.Refresh();
        const double engine = Seconds(start);
        state.SetIterationTime(engine);
        figures.engine.push_back(engine);
        figures.values = model.Items().size();

        const auto plainStart = Clock::now();
        benchmark::DoNotOptimize(PlainGroupBy(plain,
                                              "SELECT COUNT(Author),Author FROM Literature WHERE ROWID IN (SELECT value "
                                              "FROM json_each(?)) AND Author!='' AND Author NOT NULL GROUP BY Author",
                                              Array(ids)));
        figures.plain.push_back(Seconds(plainStart));
    }
    sqlite3_close(plain);
}

void BM_SavePicture200Rows(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(600, 800));
    auto* chart = new CAnalyzeChartView(frame);
    std::vector<Analyze::ChartItem> items;
    for (int i = 0; i < 250; ++i)
        items.push_back({"作者" + std::to_string(i), 1 + i % 97});
    chart->GetModel().ReplaceItems(items);
    chart->RefreshChart();
    const auto path = std::filesystem::temp_directory_path() / "statistics-bench-chart.bmp";
    Runs& figures = runs["picture of 200 rows (of 250)"];
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!chart->SavePicture(path))
            state.SkipWithError("the picture was not written");
        const double engine = Seconds(start);
        state.SetIterationTime(engine);
        figures.engine.push_back(engine);
        figures.values = 200;
    }
    std::filesystem::remove(path);
    frame->Destroy();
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
    std::printf("\n%-40s %5s %8s %10s %10s %13s\n", "case", "runs", "values", "engine ms", "plain ms",
                "engine/plain");
    for (const auto& [name, r] : runs) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < r.engine.size() && i < r.plain.size(); ++i)
            ratios.push_back(r.engine[i] / r.plain[i]);
        std::printf("%-40s %5zu %8zu %10.1f %10.1f %13.2f\n", name.c_str(), r.engine.size(), r.values,
                    Median(r.engine) * 1e3, Median(r.plain) * 1e3, Median(ratios));
    }
    for (const auto& [name, r] : runs) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < r.engine.size() && i < r.plain.size(); ++i)
            ratios.push_back(r.engine[i] / r.plain[i]);
        std::printf("statistics/plain %s ratio: %.2f\n", name.c_str(), Median(ratios));
    }
}

} // namespace

BENCHMARK(BM_CountSixDimensions)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"records", "half"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartLoadItems)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePicture200Rows)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    const std::string loadAtStart = LoadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary(loadAtStart);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
