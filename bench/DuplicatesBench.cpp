// How fast the duplicate search finds the planted duplicates of a large
// library, beside plain SQLite running the same statement.
//
//   duplicates_bench [--benchmark_filter=...]
//
// Databases of 100,000 and 1,000,000 generated records with planted copies
// (DatabaseGenerator.h: every twentieth record copies an earlier one's
// title, authors and year exactly, in other letter case, with ignored
// symbols, or with a kept hyphen) are made once and kept in the build tree.
//
//   Search     five runs, each of the whole search (statement, rows, cut
//              into groups) on the engine's connection and of the plain
//              grouping statement on a plain SQLite connection (RemoveBlank
//              registered alike): the rows of the live library whose key
//              is among those "GROUP BY <key> HAVING COUNT(*)>1" finds,
//              ordered by the key, every row stepped and every column read.
//              Both connections stay open through the runs; which side
//              runs first alternates. The first argument is the number of
//              records, the second the fields (1 Title, 3 Title, Author,
//              PubYear), the third the fold mode (0 or 3). Counters: the
//              search's and the plain statement's median milliseconds and
//              the median of the runs' ratios (target: under 1 s at 100,000
//              and a ratio within 1.3). The groups found are checked against
//              the planted ones; a mismatch fails the benchmark.
//   GroupBy    the bare "GROUP BY ... HAVING COUNT(*)>1" over the same key.
//
// The summary after the benchmarks prints the load and one line
// "duplicates/plain <records>/<fields>/<fold> ratio: <median>" per search.
//   AutoRemove the automatic removal (latest kept) of every group found at
//              100,000 into the recycle bin, on a fresh copy of the file.

#include "FolIO/FolderTree.h"
#include "FolIO/IUserTable.h"
#include "FolIO/SqlDatabase.h"
#include "FolIO/SqlFunctions.h"
#include "Folivex/tools/duplicates/RepeatRemoval.h"
#include "Folivex/tools/duplicates/RepeatSearch.h"
#include "Platform/ClassRegistry.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Partition = std::set<std::set<std::int32_t>>;

std::filesystem::path DataFolder()
{
    std::filesystem::create_directories(FOLIVEX_BENCH_DATA);
    return FOLIVEX_BENCH_DATA;
}

std::filesystem::path Database(long records)
{
    const auto path = DataFolder() / ("duplicates-" + std::to_string(records) + ".fvd");
    const auto ready = DataFolder() / ("duplicates-" + std::to_string(records) + ".ready");
    if (std::filesystem::exists(ready) && std::filesystem::exists(path))
        return path;
    Bench::MakeDuplicateDatabase(FOLIVEX_USER_TEMPLATE, path, records);
    std::ofstream(ready) << "made\n";
    return path;
}

std::vector<std::string> Fields(int count)
{
    return count == 1 ? std::vector<std::string>{"Title"} : std::vector<std::string>{"Title", "Author", "PubYear"};
}

// The groups the planted copies make under a fold mode: a copy matches its
// source when it is exact, or its change is folded away; copies of one
// source with the same change that is not folded away match each other.
Partition PlantedGroups(long records, int foldMode)
{
    std::map<std::pair<long, int>, std::set<std::int32_t>> classes;
    for (const Bench::PlantedCopy& copy : Bench::PlantedCopies(records)) {
        int cls = static_cast<int>(copy.kind);
        if (copy.kind == Bench::PlantedKind::Exact || (copy.kind == Bench::PlantedKind::Case && (foldMode & 2)) ||
            (copy.kind == Bench::PlantedKind::Symbols && (foldMode & 1)))
            cls = 0;
        auto& members = classes[{copy.source, cls}];
        if (cls == 0)
            members.insert(static_cast<std::int32_t>(copy.source + 1));
        members.insert(static_cast<std::int32_t>(copy.copy + 1));
    }
    Partition groups;
    for (const auto& [key, members] : classes)
        if (members.size() > 1)
            groups.insert(members);
    return groups;
}

Partition AsPartition(const std::vector<RepeatGroup>& groups)
{
    Partition partition;
    for (const RepeatGroup& group : groups) {
        std::set<std::int32_t> ids;
        for (const RepeatRecord& record : group)
            ids.insert(record.LIID);
        partition.insert(ids);
    }
    return partition;
}

CComPtr<ISqlDatabase> OpenEngine(const std::filesystem::path& path)
{
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    return CComPtr<ISqlDatabase>(database);
}

// A plain connection of SQLite alone, open for a benchmark's runs.
class PlainConnection {
public:
    explicit PlainConnection(const std::filesystem::path& path)
    {
        sqlite3_open_v2(path.string().c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        FolIO::RegisterSqlFunctions(db_);
    }
    ~PlainConnection() { sqlite3_close(db_); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    // Every row stepped, every column read.
    long Run(const std::string& statement) const
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, statement.c_str(), -1, &stmt, nullptr);
        long rows = 0;
        std::size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                if (const unsigned char* text = sqlite3_column_text(stmt, c))
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) + (text[0] != 0);
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string Key(const std::vector<std::string>& fields, int fold)
{
    std::string key;
    for (const std::string& field : fields)
        key += (key.empty() ? "" : ",") + (fold ? "RemoveBlank(" + field + "," + std::to_string(fold) + ")" : field);
    return key;
}

// The rows of the live library whose key more than one record has, in
// the key's order: what the search reads, the plain way.
std::string PlainGrouping(const std::vector<std::string>& fields, int fold)
{
    const std::string key = Key(fields, fold);
    std::string filled;
    for (const std::string& field : fields)
        filled += (filled.empty() ? "(" : " OR ") + ("COALESCE(" + (fold ? "RemoveBlank(" + field + "," + std::to_string(fold) + ")" : field) + ",'')<>''");
    filled += ")";
    const std::string live = "LIID IN(SELECT LIID FROM FolderNexus WHERE FOID NOT IN(" + FolIO::RecycleBinTreeSql() + "))";
    return "SELECT LIID,Title,ModifyTime,CreateTime," + key + " FROM Literature WHERE " + live + " AND " + filled +
           " AND (" + key + ") IN (SELECT " + key + " FROM Literature WHERE " + live + " AND " + filled +
           " GROUP BY " + key + " HAVING COUNT(*)>1) ORDER BY " + key;
}

// The summary's lines, in the order the searches ran.
std::vector<std::pair<std::string, std::vector<double>>>& SearchRatios()
{
    static std::vector<std::pair<std::string, std::vector<double>>> ratios;
    return ratios;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_Search(benchmark::State& state)
{
    const long records = state.range(0);
    const auto fields = Fields(static_cast<int>(state.range(1)));
    const int fold = static_cast<int>(state.range(2));
    const auto path = Database(records);
    const SqlConnection sql(OpenEngine(path));
    const PlainConnection plainSql(path);
    const CRepeatSearch search(fields, fold & 1, fold & 2);
    const std::string plainStatement = PlainGrouping(fields, fold);
    std::vector<double> ours;
    std::vector<double> plain;
    std::vector<double> ratios;
    bool checked = false;
    int run = 0;
    for (auto _ : state) {
        std::vector<RepeatGroup> groups;
        long plainRows = 0;
        Clock::duration searchTime{}, plainTime{};
        const auto runSearch = [&] {
            const auto start = Clock::now();
            groups = search.Run(sql, "");
            searchTime = Clock::now() - start;
        };
        const auto runPlain = [&] {
            const auto start = Clock::now();
            plainRows = plainSql.Run(plainStatement);
            plainTime = Clock::now() - start;
        };
        if (run++ % 2 == 0) {
            runSearch();
            runPlain();
        } else {
            runPlain();
            runSearch();
        }
        state.SetIterationTime(std::chrono::duration<double>(searchTime).count());
        ours.push_back(Ms(searchTime));
        plain.push_back(Ms(plainTime));
        ratios.push_back(ours.back() / plain.back());
        if (!checked) {
            checked = true;
            const Partition expected = PlantedGroups(records, fold);
            if (AsPartition(groups) != expected) {
                state.SkipWithError(("found " + std::to_string(groups.size()) + " groups, planted " +
                                     std::to_string(expected.size()))
                                        .c_str());
                break;
            }
            long rows = 0;
            for (const RepeatGroup& group : groups)
                rows += static_cast<long>(group.size());
            state.counters["groups"] = static_cast<double>(groups.size());
            state.counters["rows"] = static_cast<double>(rows);
            state.counters["plain_rows"] = static_cast<double>(plainRows);
        }
    }
    state.counters["search_ms"] = Bench::Median(ours);
    state.counters["plain_ms"] = Bench::Median(plain);
    state.counters["ratio"] = Bench::Median(ratios);
    SearchRatios().emplace_back("duplicates/plain " + std::to_string(records) + "/" + std::to_string(fields.size()) + "/" +
                                    std::to_string(fold),
                                ratios);
}

void BM_GroupBy(benchmark::State& state)
{
    const long records = state.range(0);
    const auto fields = Fields(static_cast<int>(state.range(1)));
    const int fold = static_cast<int>(state.range(2));
    const auto path = Database(records);
    const std::string key = Key(fields, fold);
    const std::string statement = "SELECT COUNT(*) FROM Literature WHERE LIID IN (SELECT LIID FROM FolderNexus WHERE "
                                  "FOID<>99) GROUP BY " + key + " HAVING COUNT(*)>1";
    const PlainConnection plainSql(path);
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(plainSql.Run(statement));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void BM_AutoRemove(benchmark::State& state)
{
    const long records = state.range(0);
    const auto source = Database(records);
    const auto copy = DataFolder() / "duplicates-removal.fvd";
    long removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        CComPtr<IUserTable> database;
        ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
        ThrowIfFailed(database->Open(copy.string(), ""));
        CComPtr<IUnknown> connection;
        ThrowIfFailed(database->GetConnection(&connection));
        CRepeatRemoval removal(CRepeatSearch({"Title", "Author", "PubYear"}, true, true).Run(SqlConnection(connection.Get()), ""));
        removal.SortNewestFirst();
        state.ResumeTiming();
        const auto start = Clock::now();
        const RemovalFlags flags;
        const auto ids = removal.PlanAutomatic(flags, [](std::int32_t) { return RecordTraits{}; });
        removed = removal.Delete(database.Get(), ids, flags.deleteToRecycle);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["removed"] = static_cast<double>(removed);
}

} // namespace

BENCHMARK(BM_Search)
    ->ArgsProduct({{100000, 1000000}, {1, 3}, {0, 3}})
    ->ArgNames({"records", "fields", "fold"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupBy)
    ->ArgsProduct({{100000, 1000000}, {1, 3}, {0, 3}})
    ->ArgNames({"records", "fields", "fold"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoRemove)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!SearchRatios().empty()) {
        std::printf("\nSummary: duplicate search beside the plain grouping statement, median of each search's runs, %s\n",
                    Bench::LoadText().c_str());
        for (const auto& [name, ratios] : SearchRatios())
            Bench::PrintRatio(name.c_str(), ratios);
    }
    return 0;
}
