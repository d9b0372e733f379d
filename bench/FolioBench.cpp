// How fast the engine makes and reads a large literature database.
//
//   folio_bench [--benchmark_filter=...]
//
// A generator writes N records with the sizes of real ones (Chinese and
// English titles, author lists, journals, abstracts of 1-2 KB) into a
// database made from the template. The read benchmarks load every record's
// 62 list columns joined with its note, as the literature list does on each
// folder change: once through the engine's ExecuteForEach on a worker
// connection and once through the plain SQLite API, with the same work per
// value. The engine's read must stay within 1.3 times the plain one.
//
// After the benchmarks, the two reads run side by side: both connections
// opened once and kept open, five runs whose order alternates, each side
// timed (wall and whole-process CPU). The summary prints the medians, the
// machine's load and "list-read/plain warm ratio: <median>" (warm: both
// connections open, the file in the page cache). The floor: the same
// SELECT through the plain SQLite API into the same row sink.

#include "FolIO/SqlDatabase.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kListSelect =
    "SELECT Literature.LIID,Literature.ReadStatus,Literature.ModifyTime,Literature.CreateTime,Literature.ReadTime,"
    "Literature.LITag,Literature.Type,Literature.Title,Literature.TITrans,Literature.Abstract,Literature.ABTrans,"
    "Literature.Theme,Literature.ThemeTrans,Literature.Keyword,Literature.KWTrans,Literature.Author,"
    "Literature.AuthorTrans,Literature.AuthorAddress,Literature.EMail,Literature.AuthorIntro,Literature.Editor,"
    "Literature.EditorTrans,Literature.Magazine,Literature.MagazineAB,Literature.MagazineAlias,"
    "Literature.MagazineTrans,Literature.PubYear,Literature.TotalVol,Literature.Vol,Literature.Issue,"
    "Literature.PageNum,Literature.TotalPage,Literature.Version,Literature.PubPlace,Literature.PubPlaceTrans,"
    "Literature.Publisher,Literature.PublisherTrans,Literature.PubDate,Literature.City,Literature.Translator,"
    "Literature.WorksType,Literature.Language,Literature.PubType,Literature.CarrierType,Literature.PubPeriod,"
    "Literature.AccessTime,Literature.DBName,Literature.DBProvider,Literature.Refs,Literature.ISSN,"
    "Literature.AccessNum,Literature.Label,Literature.Custom1,Literature.Custom2,Literature.Custom3,"
    "Literature.Custom4,Literature.Custom5,Literature.DOI,Literature.BerefCount,Literature.RefCount,"
    "Literature.Remark,Note.Content FROM Literature LEFT JOIN Note ON Literature.NOID=Note.NOID "
    "WHERE Literature.LIID IN (SELECT FolderNexus.LIID FROM FolderNexus WHERE FolderNexus.FOID=2)";

std::filesystem::path BenchFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / "folio_bench";
    std::filesystem::create_directories(folder);
    return folder;
}

void MakeDatabase(const std::filesystem::path& path, long records)
{
    Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records);
}

// The database of a size, made once per run.
const std::filesystem::path& SharedDatabase(long records)
{
    static std::map<long, std::filesystem::path> made;
    auto found = made.find(records);
    if (found == made.end()) {
        const auto path = BenchFolder() / ("read-" + std::to_string(records) + ".fvd");
        MakeDatabase(path, records);
        found = made.emplace(records, path).first;
    }
    return found->second;
}

// The same work per value in both readers: what a list row keeps.
struct RowSink {
    std::size_t bytes = 0;
    long rows = 0;

    void Take(int columns, const char* const* values, const int* lengths)
    {
        for (int i = 0; i < columns; ++i)
            if (values[i])
                bytes += static_cast<std::size_t>(lengths[i]) + static_cast<unsigned char>(values[i][0]);
        ++rows;
    }
};

void BM_CreateDatabase(benchmark::State& state)
{
    const auto path = BenchFolder() / "create.fvd";
    for (auto _ : state)
        MakeDatabase(path, state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}

long ReadEngine(ISqlDatabase* worker, RowSink& sink)
{
    const SqlRowCallback row = [](void* context, int columns, const char* const* values, const int* lengths) {
        static_cast<RowSink*>(context)->Take(columns, values, lengths);
        return 1;
    };
    ThrowIfFailed(worker->ExecuteForEach(kListSelect, row, &sink), ISqlDatabase::kIID);
    return sink.rows;
}

long ReadPlain(sqlite3* db, RowSink& sink)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kListSelect, -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    std::vector<const char*> values(static_cast<std::size_t>(columns));
    std::vector<int> lengths(static_cast<std::size_t>(columns));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            values[static_cast<std::size_t>(i)] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            lengths[static_cast<std::size_t>(i)] = sqlite3_column_bytes(stmt, i);
        }
        sink.Take(columns, values.data(), lengths.data());
    }
    sqlite3_finalize(stmt);
    return sink.rows;
}

CComPtr<ISqlDatabase> OpenWorker(const std::filesystem::path& path, CComPtr<SqlDatabase>& database)
{
    database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    CComPtr<ISqlDatabase> worker;
    ThrowIfFailed(database->OpenWorkerConnection(&worker), ISqlDatabase::kIID);
    return worker;
}

void BM_ReadListEngine(benchmark::State& state)
{
    const auto& path = SharedDatabase(state.range(0));
    CComPtr<SqlDatabase> database;
    CComPtr<ISqlDatabase> worker = OpenWorker(path, database);
    for (auto _ : state) {
        RowSink sink;
        ReadEngine(worker.Get(), sink);
        benchmark::DoNotOptimize(sink.bytes);
        if (sink.rows != state.range(0))
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadListPlainSqlite(benchmark::State& state)
{
    const auto& path = SharedDatabase(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        RowSink sink;
        ReadPlain(db, sink);
        benchmark::DoNotOptimize(sink.bytes);
        if (sink.rows != state.range(0))
            state.SkipWithError("rows missing");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The two reads side by side, each connection open throughout.
int CompareReads(long records)
{
    const auto& path = SharedDatabase(records);
    CComPtr<SqlDatabase> database;
    CComPtr<ISqlDatabase> worker = OpenWorker(path, database);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> engineMs, plainMs, engineCpu, plainCpu, ratios;
    for (int run = 0; run < 5; ++run) {
        RowSink engineSink, plainSink;
        const auto engine = [&] { return ReadEngine(worker.Get(), engineSink); };
        const auto plain = [&] { return ReadPlain(db, plainSink); };
        Bench::Side e, p;
        Bench::Alternate(
            run, [&] { e = Bench::Measure(engine); }, [&] { p = Bench::Measure(plain); });
        if (e.count != records || p.count != records || engineSink.bytes != plainSink.bytes) {
            std::fprintf(stderr, "run %d: the engine read %ld rows, plain SQLite %ld; the values differ\n", run,
                         e.count, p.count);
            sqlite3_close(db);
            return 1;
        }
        std::printf("run %d (%s first): engine %.0f ms (cpu %.0f), plain %.0f ms (cpu %.0f)\n", run,
                    run % 2 == 0 ? "engine" : "plain", e.ms, e.cpuMs, p.ms, p.cpuMs);
        engineMs.push_back(e.ms);
        plainMs.push_back(p.ms);
        engineCpu.push_back(e.cpuMs);
        plainCpu.push_back(p.cpuMs);
        ratios.push_back(e.ms / p.ms);
    }
    sqlite3_close(db);
    std::printf("\nSummary: the list's columns of %ld records, median of 5 runs, %s\n", records,
                Bench::LoadText().c_str());
    std::printf("  engine (worker connection)  %8.0f ms  cpu %8.0f ms\n", Bench::Median(engineMs),
                Bench::Median(engineCpu));
    std::printf("  plain SQLite                %8.0f ms  cpu %8.0f ms\n", Bench::Median(plainMs),
                Bench::Median(plainCpu));
    Bench::PrintRatio("list-read/plain warm", ratios);
    return 0;
}

BENCHMARK(BM_CreateDatabase)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListEngine)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListPlainSqlite)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int result = CompareReads(100000);
    std::filesystem::remove_all(BenchFolder());
    return result;
}
