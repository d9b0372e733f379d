// The literature list's commands on large lists.
//
//   list_commands_bench [--benchmark_filter=...]
//
// On 1,000,000 loaded rows (DatabaseGenerator.h, every record in folder 2):
//
//   IdList        the id list of every row (select all hands it on)  (< 1 s)
//   RecordBlock   the clipboard block of 100,000 rows                 (< 1 s)
//   RemoveRows    100,000 rows out of every list                      (< 1 s)
//
// On a database of 100,000 records, each run on a fresh copy of it:
//
//   DeleteToBin   the 100,000 records of folder 2 into the recycle bin
//                 through the engine, against its floor: one plain SQLite
//                 transaction making the same rows with the engine's own
//                 statements over a bound id array (target: at most 2×)
//   PasteCut      a cut block of those 100,000 records pasted into an
//                 empty folder, the pasted rows read into the list,
//                 against its floor: one plain transaction moving the same
//                 rows with the engine's statements, then the list's own
//                 SELECT of the moved rows with every column's text touched
//
// Both sides of a run work on fresh copies of the same file, just copied
// (warm: in the page cache), in the engine's journal mode (WAL); which side
// runs first alternates from run to run. The summary gives the medians of
// the runs and one line "<work>/plain warm ratio: <median>" per comparison,
// the median of the runs' ratios.

#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/library/records/LIRecords.h"
#include "Folivex/library/records/ListQuery.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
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
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kFolder = 2;
constexpr UINT kListCountChanged = WM_USER + 136;
constexpr int kPart = 100000;

std::filesystem::path DataFolder() {
  std::filesystem::create_directories(FOLIVEX_BENCH_DATA);
  return FOLIVEX_BENCH_DATA;
}

std::filesystem::path Database(long records) {
  const auto path = DataFolder() / ("records-" + std::to_string(records) + ".fvd");
  const auto ready = DataFolder() / ("records-" + std::to_string(records) + ".ready");
  if (std::filesystem::exists(ready) && std::filesystem::exists(path)) return path;
  std::fprintf(stderr, "making %ld records in %s ...\n", records, path.c_str());
  Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records);
  std::ofstream(ready) << records << '\n';
  return path;
}

// A fresh copy of a database, for runs that change it.
std::filesystem::path FreshCopy(long records, const char* name) {
  const auto copy = DataFolder() / name;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy.string() + suffix);
  std::filesystem::copy_file(Database(records), copy);
  return copy;
}

class ListWindow : public Platform::MessageTarget {
 public:
  std::uint64_t finished = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kListCountChanged && lParam == 1) finished = wParam;
    return 0;
  }
};

struct Session {
  explicit Session(const std::filesystem::path& path) {
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(path.string(), ""));
    list = std::make_unique<CLIRecords>([this] { return database; });
    list->SetListWindow(window.GetSafeHwnd());
  }
  ~Session() { list.reset(); }
  void Show(std::int32_t folder) {
    list->LoadFolder(folder, true);
    const std::uint64_t generation = list->GetLoadGeneration();
    while (window.finished != generation) {
      Platform::DispatchPendingMessages();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  SqlConnection Sql() const {
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection));
    return SqlConnection(connection.Get());
  }

  CComPtr<IUserTable> database;
  ListWindow window;
  std::unique_ptr<CLIRecords> list;
};

std::vector<int> Rows(int count) {
  std::vector<int> rows(static_cast<std::size_t>(count));
  std::iota(rows.begin(), rows.end(), 0);
  return rows;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::map<std::string, std::vector<double>> runs;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Session& Million() {
  static Session session(Database(1000000));
  static bool shown = false;
  if (!shown) {
    session.Show(kFolder);
    shown = true;
  }
  return session;
}

void BM_IdList(benchmark::State& state) {
  Session& session = Million();
  const std::vector<int> rows = Rows(session.list->GetShownCount());
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string ids = session.list->GetIdListText(rows);
    benchmark::DoNotOptimize(ids.size());
    state.SetIterationTime(Seconds(start));
    runs["id list of 1,000,000"].push_back(Seconds(start));
  }
}

void BM_RecordBlock(benchmark::State& state) {
  Session& session = Million();
  const std::vector<int> rows = Rows(kPart);
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto block = session.list->BuildClipboardData(rows, 1, 0);
    benchmark::DoNotOptimize(block->size());
    state.SetIterationTime(Seconds(start));
    runs["record block of 100,000"].push_back(Seconds(start));
  }
}

void BM_RemoveRows(benchmark::State& state) {
  Session& session = Million();
  for (auto _ : state) {
    // Every other row of the first 200,000: rows spread over the list.
    std::vector<int> rows;
    for (int i = 0; i < 2 * kPart; i += 2) rows.push_back(i);
    const auto start = Clock::now();
    session.list->RemoveRows(rows);
    state.SetIterationTime(Seconds(start));
    runs["RemoveRows 100,000 of 1,000,000"].push_back(Seconds(start));
    state.PauseTiming();
    session.Show(kFolder);
    state.ResumeTiming();
  }
}

// The ids as the JSON array the engine binds.
std::string JsonIds(const std::vector<std::int32_t>& ids) {
  std::string text = "[";
  for (const std::int32_t id : ids) text += (text.size() > 1 ? "," : "") + std::to_string(id);
  return text + "]";
}

// Runs one statement with its texts bound in order.
void Execute(sqlite3* db, const char* sql, const std::vector<std::string>& texts) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  for (std::size_t i = 0; i < texts.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), texts[i].data(), static_cast<int>(texts[i].size()), SQLITE_STATIC);
  if (sqlite3_step(stmt) != SQLITE_DONE) std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
}

// The same rows as the engine's deletion into the recycle bin, with its
// statements: each record leaves folder 2 and lies in folder 99,
// remembering where it came from.
double PlainDeleteToBin(const std::filesystem::path& path, const std::vector<std::int32_t>& ids) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);  // as the engine writes
  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const std::string records = JsonIds(ids);
  Execute(db,
          "INSERT INTO FolderNexus(FOID,LIID,FromFOID) SELECT DISTINCT 99,n.LIID,n.FOID FROM FolderNexus n "
          "WHERE n.LIID IN (SELECT value FROM json_each(?1)) AND n.FOID IN (SELECT value FROM json_each(?2)) "
          "AND NOT EXISTS(SELECT 1 FROM FolderNexus b WHERE b.FOID=99 AND b.LIID=n.LIID AND b.FromFOID=n.FOID)",
          {records, "[2]"});
  Execute(db,
          "DELETE FROM FolderNexus WHERE LIID IN (SELECT value FROM json_each(?1)) "
          "AND FOID IN (SELECT value FROM json_each(?2))",
          {records, "[2]"});
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double seconds = Seconds(start);
  sqlite3_close(db);
  return seconds;
}

// The engine's move with its statements (out of folder 2, into `to`), then
// what the list shows of the moved rows.
double PlainMove(const std::filesystem::path& path, const std::vector<std::int32_t>& ids, std::int32_t to) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);  // as the engine writes
  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const std::string records = JsonIds(ids);
  const std::string target = std::to_string(to);
  Execute(db,
          "DELETE FROM FolderNexus WHERE LIID IN (SELECT value FROM json_each(?1)) "
          "AND FOID IN (SELECT value FROM json_each(?2))",
          {records, "[2]"});
  Execute(db,
          "INSERT INTO FolderNexus(FOID,LIID) SELECT ?1,value FROM json_each(?2) "
          "WHERE NOT EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=?1 AND LIID=value) ORDER BY key",
          {target, records});
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(db, ListQuerySql(FolderWhere(to)).c_str(), -1, &read, nullptr);
  const int columns = sqlite3_column_count(read);
  std::size_t checksum = 0;
  std::size_t rows = 0;
  for (; sqlite3_step(read) == SQLITE_ROW; ++rows)
    for (int i = 0; i < columns; ++i)
      if (const unsigned char* text = sqlite3_column_text(read, i)) checksum += text[0];
  sqlite3_finalize(read);
  benchmark::DoNotOptimize(checksum);
  const double seconds = Seconds(start);
  if (rows != ids.size()) std::fprintf(stderr, "the plain move read %zu rows of %zu\n", rows, ids.size());
  sqlite3_close(db);
  return seconds;
}

std::vector<std::int32_t> FolderIds(Session& session) {
  std::vector<std::int32_t> ids;
  session.Sql().ForEach("SELECT LIID FROM FolderNexus WHERE FOID=2", {}, [&](int, const char* const* v, const int*) {
    ids.push_back(std::atoi(v[0]));
    return 1;
  });
  return ids;
}

void BM_DeleteToBin(benchmark::State& state) {
  std::vector<std::int32_t> ids;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    double plain = 0;
    double engine = 0;
    const auto runPlain = [&] { plain = PlainDeleteToBin(FreshCopy(kPart, "delete-plain.fvd"), ids); };
    const auto runEngine = [&] {
      Session session(FreshCopy(kPart, "delete.fvd"));
      ids = FolderIds(session);
      std::string text;
      for (const std::int32_t id : ids) text += std::to_string(id) + ",";
      text.pop_back();
      state.ResumeTiming();
      const auto start = Clock::now();
      ThrowIfFailed(session.database->DeleteRecords(text, kFolder, kDeleteToRecycleBin));
      engine = Seconds(start);
      state.PauseTiming();
    };
    Bench::Alternate(run++, runEngine, runPlain);
    runs["delete 100,000 into the bin"].push_back(engine);
    runs["delete 100,000 into the bin (plain)"].push_back(plain);
    state.SetIterationTime(engine);
    state.ResumeTiming();
  }
}

void BM_PasteCut(benchmark::State& state) {
  std::vector<std::int32_t> ids;
  std::int32_t target = 0;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The rows and the new folder's id are those of the run before: every
    // run starts from the same file.
    double plain = 0;
    double engine = 0;
    const auto runPlain = [&] { plain = PlainMove(FreshCopy(kPart, "paste-plain.fvd"), ids, target); };
    const auto runEngine = [&] {
      Session session(FreshCopy(kPart, "paste.fvd"));
      CComPtr<ILIFolder> root, folder;
      ThrowIfFailed(session.database->GetFolder(1, &root));
      ThrowIfFailed(root->AddChildFolder("目标", &folder));
      folder->GetId(&target);
      session.Show(kFolder);
      const auto block = session.list->BuildClipboardData(Rows(session.list->GetShownCount()), 2, 0);
      ids = FolderIds(session);
      session.Show(target);
      state.ResumeTiming();
      const auto start = Clock::now();
      session.list->PasteRecords(*block, 3, 0);
      engine = Seconds(start);
      state.PauseTiming();
      if (session.list->GetShownCount() != kPart) std::fprintf(stderr, "pasted %d rows\n", session.list->GetShownCount());
    };
    Bench::Alternate(run++, runEngine, runPlain);
    runs["paste 100,000 (cut)"].push_back(engine);
    runs["paste 100,000 (cut) (plain)"].push_back(plain);
    state.SetIterationTime(engine);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_IdList)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBlock)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteToBin)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteCut)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string LoadAverage() {
  std::string one, five, fifteen;
  std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void PrintSummary(const std::string& loadAtStart) {
  std::printf("\nmachine: %u cores, load average %s at the start, %s at the end\n",
              std::thread::hardware_concurrency(), loadAtStart.c_str(), LoadAverage().c_str());
  std::printf("\n%-40s %6s %12s\n", "work", "runs", "median ms");
  for (const auto& [name, values] : runs) std::printf("%-40s %6zu %12.1f\n", name.c_str(), values.size(), Median(values) * 1e3);
  for (const char* name : {"delete 100,000 into the bin", "paste 100,000 (cut)"}) {
    const auto own = runs.find(name);
    const auto plain = runs.find(std::string(name) + " (plain)");
    if (own == runs.end() || plain == runs.end()) continue;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < own->second.size() && i < plain->second.size(); ++i)
      ratios.push_back(own->second[i] / plain->second[i]);
    std::printf("%s/plain warm ratio: %.2f\n", name, Median(ratios));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!wxInitialize()) return 1;
  const std::string loadAtStart = LoadAverage();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(loadAtStart);
  wxUninitialize();
  return 0;
}
