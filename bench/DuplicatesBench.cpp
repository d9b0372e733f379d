// How fast the duplicate search finds the planted duplicates of a large
// library, beside its floor: plain SQLite running the search's own grouping
// statement over the same folded key and cutting its rows into groups.
//
//   duplicates_bench [--benchmark_filter=...]
//
// Databases of 100,000 and 1,000,000 generated records with planted copies
// (DatabaseGenerator.h: every twentieth record copies an earlier one's
// title, authors and year exactly, in other letter case, with ignored
// symbols, or with a kept hyphen) are made once and kept in the build tree.
//
//   Search     the whole search (statement, rows, cut into groups) on the
//              engine's connection beside the floor: the same statement
//              (the rows of the live library whose key another record
//              shares, grouped and ordered by the key, RemoveBlank
//              registered alike) on a plain SQLite connection, every row
//              read into plain C++ records and cut where the key's bytes
//              change. Both connections stay open; each side runs once
//              untimed first (warm: the file is in the page cache and both
//              sides' groups are checked against the planted ones, a
//              mismatch fails the benchmark), then five timed runs whose
//              order alternates. The first argument is the number of
//              records, the second the fields (1 Title, 3 Title, Author,
//              PubYear), the third the fold mode (0 or 3). Counters: the
//              search's and the floor's median milliseconds and the median
//              of the runs' ratios (goal: under 1 s at 100,000 and a ratio
//              within 1.3).
//   GroupBy    the bare "GROUP BY ... HAVING COUNT(*)>1" over the same key
//              and scope, for scale; no ratio.
//   AutoRemove the automatic removal (latest kept) of every group found at
//              100,000 into the recycle bin, on a fresh copy of the file.
//
// The summary after the benchmarks prints the load and one line
// "duplicates/plain warm <records>/<fields>/<fold> ratio: <median>" per
// search.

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

// A record as the floor keeps it: what the search keeps of a row, in
// plain C++ types.
struct PlainRecord {
    std::int32_t id = 0;
    std::string title;
    double sortTime = 0;
    double createTime = 0;
    std::vector<std::string> key;
};

// A column's value as GROUP BY compares it: its type, then its bytes.
std::string KeyBytes(sqlite3_stmt* stmt, int column)
{
    const int type = sqlite3_column_type(stmt, column);
    std::string bytes(1, static_cast<char>('0' + type));
    if (type == SQLITE_INTEGER)
        bytes += std::to_string(sqlite3_column_int64(stmt, column));
    else if (type == SQLITE_FLOAT)
        bytes += std::to_string(sqlite3_column_double(stmt, column));
    else if (type != SQLITE_NULL)
        bytes.append(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    return bytes;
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

    // Every row stepped, every column read; the number of rows.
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

    // The search's statement (LIID, Title, ModifyTime, CreateTime, then
    // the key's columns, ordered by the key) cut into groups of one key.
    std::vector<std::vector<PlainRecord>> Groups(const std::string& statement, std::size_t keyColumns) const
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, statement.c_str(), -1, &stmt, nullptr);
        std::vector<std::vector<PlainRecord>> groups;
        std::vector<PlainRecord> group;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            PlainRecord record;
            record.id = sqlite3_column_int(stmt, 0);
            if (const unsigned char* title = sqlite3_column_text(stmt, 1))
                record.title.assign(reinterpret_cast<const char*>(title),
                                    static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
            const double modified = sqlite3_column_double(stmt, 2);
            record.createTime = sqlite3_column_double(stmt, 3);
            record.sortTime = modified != 0 ? modified : record.createTime;
            record.key.reserve(keyColumns);
            for (std::size_t i = 0; i < keyColumns; ++i)
                record.key.push_back(KeyBytes(stmt, static_cast<int>(i + 4)));
            if (!group.empty() && group.front().key != record.key) {
                groups.push_back(std::move(group));
                group.clear();
            }
            group.push_back(std::move(record));
        }
        if (!group.empty())
            groups.push_back(std::move(group));
        sqlite3_finalize(stmt);
        return groups;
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

Partition AsPartition(const std::vector<std::vector<PlainRecord>>& groups)
{
    Partition partition;
    for (const auto& group : groups) {
        std::set<std::int32_t> ids;
        for (const PlainRecord& record : group)
            ids.insert(record.id);
        partition.insert(ids);
    }
    return partition;
}

// The summary's lines, in the order the searches ran.
std::vector<std::pair<std::string, std::vector<double>>>& SearchRatios()
{
    static std::vector<std::pair<std::string, std::vector<double>>> ratios;
    return ratios;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The groups found against the planted ones; an error text, or "".
std::string Mismatch(const char* side, const Partition& found, const Partition& planted)
{
    if (found == planted)
        return {};
    return std::string(side) + " found " + std::to_string(found.size()) + " groups, planted " +
           std::to_string(planted.size());
}

void BM_Search(benchmark::State& state)
{
    const long records = state.range(0);
    const auto fields = Fields(static_cast<int>(state.range(1)));
    const int fold = static_cast<int>(state.range(2));
    const auto path = Database(records);
    const SqlConnection sql(OpenEngine(path));
    const PlainConnection plainSql(path);
    const CRepeatSearch search(fields, fold & 1, fold & 2);
    const std::string statement = search.Statement("");
    std::vector<RepeatGroup> groups;
    std::vector<std::vector<PlainRecord>> plainGroups;
    const auto runSearch = [&] {
        const auto start = Clock::now();
        groups = search.Run(sql, "");
        return Clock::now() - start;
    };
    const auto runPlain = [&] {
        const auto start = Clock::now();
        plainGroups = plainSql.Groups(statement, fields.size());
        return Clock::now() - start;
    };

    runSearch();
    runPlain();
    const Partition planted = PlantedGroups(records, fold);
    std::string error = Mismatch("the search", AsPartition(groups), planted);
    if (error.empty())
        error = Mismatch("the floor", AsPartition(plainGroups), planted);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    long rows = 0;
    for (const RepeatGroup& group : groups)
        rows += static_cast<long>(group.size());
    state.counters["groups"] = static_cast<double>(groups.size());
    state.counters["rows"] = static_cast<double>(rows);

    std::vector<double> ours;
    std::vector<double> plain;
    std::vector<double> ratios;
    int run = 0;
    for (auto _ : state) {
        Clock::duration searchTime{}, plainTime{};
        Bench::Alternate(
            run++, [&] { searchTime = runSearch(); }, [&] { plainTime = runPlain(); });
        state.SetIterationTime(std::chrono::duration<double>(searchTime).count());
        ours.push_back(Ms(searchTime));
        plain.push_back(Ms(plainTime));
        ratios.push_back(ours.back() / plain.back());
    }
    state.counters["search_ms"] = Bench::Median(ours);
    state.counters["plain_ms"] = Bench::Median(plain);
    state.counters["ratio"] = Bench::Median(ratios);
    SearchRatios().emplace_back("duplicates/plain warm " + std::to_string(records) + "/" +
                                    std::to_string(fields.size()) + "/" + std::to_string(fold),
                                ratios);
}

void BM_GroupBy(benchmark::State& state)
{
    const long records = state.range(0);
    const auto fields = Fields(static_cast<int>(state.range(1)));
    const int fold = static_cast<int>(state.range(2));
    const auto path = Database(records);
    const std::string key = Key(fields, fold);
    const std::string statement = "SELECT COUNT(*) FROM Literature WHERE LIID IN(SELECT LIID FROM FolderNexus WHERE "
                                  "FOID NOT IN(" + FolIO::RecycleBinTreeSql() + ")) GROUP BY " + key +
                                  " HAVING COUNT(*)>1";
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
        std::printf("\nSummary: duplicate search beside plain SQLite running its statement and cutting the groups, warm, order alternated, median of each search's runs, %s\n",
                    Bench::LoadText().c_str());
        for (const auto& [name, ratios] : SearchRatios())
            Bench::PrintRatio(name.c_str(), ratios);
    }
    return 0;
}
