// How fast the statistics page counts, against plain SQLite doing the same
// reading.
//
//   statistics_bench [--benchmark_filter=...]
//
// Counting: the six dimensions of the basic analysis over the whole library
// (its live records) and over a folder that holds half of it, the engine's
// counting (AnalyzeCounter: the group-by, splitting at ";", one count per
// distinct value of a record) against its floor: plain SQLite running the
// same six GROUP BY statements over the same records, every row's value
// split at ";" and counted in a hash map by plain C++, the values sorted.
// The chart's LoadItems over 100,000 record ids (the count over a bound id
// list and the chart's order and scale) against the same floor over the
// same ids, sorted by count. Both sides must find the same number of
// values. Five runs each whose order alternates, connections open and the
// file in the page cache (warm). Writing a 200-row picture of the chart
// (drawing it and writing the BMP) has no floor. The summary prints medians
// and the engine/plain ratio of each run's pair, and ends with a line
// "statistics/plain warm <case> ratio: <median>" per compared case.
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
#include "bench/Summary.h"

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
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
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

using Counts = std::vector<std::pair<std::string, int>>;

// One "SELECT COUNT(x),x ... GROUP BY x" statement with an optional bound id
// array: each row's value split at ";", each part (blanks trimmed) counted
// once a row with the row's count; the parts and their counts.
Counts PlainCount(sqlite3* db, const std::string& sql, const std::string& bound)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (!bound.empty())
        sqlite3_bind_text(statement, 1, bound.c_str(), static_cast<int>(bound.size()), SQLITE_STATIC);
    std::unordered_map<std::string, int> counts;
    std::vector<std::string_view> parts;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int count = sqlite3_column_int(statement, 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (!text)
            continue;
        const std::string_view value(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)));
        parts.clear();
        for (std::size_t start = 0; start <= value.size();) {
            const std::size_t end = std::min(value.find(';', start), value.size());
            std::string_view part = value.substr(start, end - start);
            part.remove_prefix(std::min(part.find_first_not_of(" \t"), part.size()));
            part.remove_suffix(part.size() - (part.find_last_not_of(" \t") + 1));
            if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end())
                parts.push_back(part);
            start = end + 1;
        }
        for (const std::string_view part : parts)
            counts[std::string(part)] += count;
    }
    sqlite3_finalize(statement);
    return {std::make_move_iterator(counts.begin()), std::make_move_iterator(counts.end())};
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
    int run = 0;
    for (auto _ : state) {
        double engine = 0;
        std::size_t values = 0;
        std::size_t plainValues = 0;
        const auto runEngine = [&] {
            const auto start = Clock::now();
            for (const Analyze::StatisticsDimension& dimension : Analyze::kDimensions)
                values += counter.CountDimension(dimension, scope, {}).size();
            engine = Seconds(start);
        };
        const auto runPlain = [&] {
            const auto start = Clock::now();
            for (const Analyze::StatisticsDimension& dimension : Analyze::kDimensions) {
                const std::string column = dimension.column;
                std::string statement = "SELECT COUNT(" + column + ")," + column + " FROM Literature WHERE " +
                                        column + "!='' AND " + column + " NOT NULL AND LIID IN (";
                statement += half ? "SELECT LIID FROM FolderNexus WHERE FOID IN (SELECT value FROM json_each(?))"
                                  : FolIO::LiveRecordsSql();
                Counts counts = PlainCount(plain, statement + ") GROUP BY " + column, half ? Array(scope) : "");
                std::sort(counts.begin(), counts.end());
                plainValues += counts.size();
            }
            figures.plain.push_back(Seconds(start));
        };
        Bench::Alternate(run++, runEngine, runPlain);
        state.SetIterationTime(engine);
        figures.engine.push_back(engine);
        figures.values = values;
        if (plainValues != values)
            state.SkipWithError("the floor counted other values");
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
    int run = 0;
    for (auto _ : state) {
        std::size_t plainValues = 0;
        const auto runPlain = [&] {
            const auto start = Clock::now();
            Counts counts = PlainCount(plain,
                                       "SELECT COUNT(Author),Author FROM Literature WHERE ROWID IN (SELECT value "
                                       "FROM json_each(?)) AND Author!='' AND Author NOT NULL GROUP BY Author",
                                       Array(ids));
            std::sort(counts.begin(), counts.end(),
                      [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
            plainValues = counts.size();
            figures.plain.push_back(Seconds(start));
        };
        std::size_t counted = 0;
        const auto runEngine = [&] {
            const auto start = Clock::now();
            Analyze::DimensionResults results = counter.CountRecords(author, ids, {});
            counted = results.size();
            std::vector<Analyze::ChartItem> items;
            items.reserve(results.size());
            for (Analyze::DimensionResult& result : results)
                items.push_back({std::move(result.value), result.count});
            Analyze::AnalyzeChartModel model;
            model.SetItems(std::move(items), false);
            model.Refresh();
            const double engine = Seconds(start);
            state.SetIterationTime(engine);
            figures.engine.push_back(engine);
            figures.values = model.Items().size();
        };
        Bench::Alternate(run++, runEngine, runPlain);
        if (plainValues != counted)
            state.SkipWithError("the floor counted other values");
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
        if (!ratios.empty())
            std::printf("statistics/plain warm %s ratio: %.2f\n", name.c_str(), Median(ratios));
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
