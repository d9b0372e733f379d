// How fast the batch replace changes one field of a whole library, and how
// much memory it takes, beside plain SQLite doing the same replacement.
//
//   batch_bench [records] [runs]        (defaults 100000 and 5)
//
// A database of generated records (DatabaseGenerator.h) is made once and
// kept in the build tree. Each run copies it twice (not timed) and times,
// in an order that alternates from run to run:
//   batch  the batch replace of "a" by "A" (letter case counting) in 标题
//          over the whole database, as the dialog runs it (CBatchRun:
//          ids gathered, then each record loaded, changed and stored in one
//          transaction);
//   plain  the floor: one plain UPDATE writing what the batch writes to each
//          record that holds an "a" (the replaced title, its emptied
//          formatted companion and the modify time), in one transaction, on
//          a connection of its own in the engine's journal mode (WAL). Both
//          sides change the same rows; a different count fails the run.
// Resident memory is sampled every 5 ms during each side; its growth over
// the level before the side started is reported. The summary prints the
// medians, the machine's load and one line "batch/plain warm ratio: <median>"
// (warm: each copy just written, in the page cache).

#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/tools/batch/BatchReplaceRules.h"
#include "Folivex/tools/batch/BatchRun.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {


std::filesystem::path Database(long records) {
  const std::filesystem::path folder = FOLIVEX_BENCH_DATA;
  std::filesystem::create_directories(folder);
  const auto path = folder / ("batch-" + std::to_string(records) + ".fvd");
  const auto ready = folder / ("batch-" + std::to_string(records) + ".ready");
  if (std::filesystem::exists(ready) && std::filesystem::exists(path)) return path;
  std::fprintf(stderr, "making %ld records in %s ...\n", records, path.c_str());
  Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records);
  std::ofstream(ready) << records << '\n';
  return path;
}

std::filesystem::path FreshCopy(const std::filesystem::path& from, const char* name) {
  const auto copy = from.parent_path() / name;
  for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(copy.string() + side);
  std::filesystem::copy_file(from, copy);
  return copy;
}

class NoProgress final : public IBatchProgress {
 public:
  void SetProgressText(const std::string&) override {}
  void SetProgress(int) override {}
};

long BatchReplace(const std::filesystem::path& path) {
  CComPtr<IUserTable> database;
  ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
  ThrowIfFailed(database->Open(path.string(), ""));
  BatchReplaceRequest request;
  request.field = "Title";
  request.find = "a";
  request.replace = "A";
  request.options.matchCase = true;
  NoProgress progress;
  CBatchRun run(database, nullptr, &progress, nullptr);
  run.Prepare(kScopeDatabase);
  run.Write(request.field, "批量替换：", [&](ILIRecord& record) { return ComputeBatchReplace(request, record); });
  const long written = run.Written();
  return written;
}

long PlainReplace(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);  // as the engine writes
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (sqlite3_exec(db, "UPDATE Literature SET Title=replace(Title,'a','A'),FmtTitle='',"
                   "ModifyTime=julianday('now')-2415018.5 WHERE instr(Title,'a')>0", nullptr,
                   nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  const long changed = sqlite3_changes(db);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const long records = argc > 1 ? std::atol(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const auto source = Database(records);
  std::vector<double> batchMs, plainMs, ratios, batchMb, plainMb;
  for (int r = 0; r < runs; ++r) {
    const auto batchCopy = FreshCopy(source, "batch-run.fvd");
    const auto plainCopy = FreshCopy(source, "plain-run.fvd");
    Bench::Side batch, plain;
    Bench::Alternate(
        r, [&] { batch = Bench::Measure([&] { return BatchReplace(batchCopy); }); },
        [&] { plain = Bench::Measure([&] { return PlainReplace(plainCopy); }); });
    if (batch.count != plain.count) {
      std::fprintf(stderr, "run %d: the batch replace changed %ld records, plain SQLite %ld\n", r, batch.count,
                   plain.count);
      return 1;
    }
    std::printf("run %d (%s first): batch %.0f ms (+%.1f MB), plain %.0f ms (+%.1f MB), %ld records changed\n", r,
                r % 2 == 0 ? "batch" : "plain", batch.ms, batch.peakGrowthMb, plain.ms, plain.peakGrowthMb,
                batch.count);
    batchMs.push_back(batch.ms);
    plainMs.push_back(plain.ms);
    ratios.push_back(batch.ms / plain.ms);
    batchMb.push_back(batch.peakGrowthMb);
    plainMb.push_back(plain.peakGrowthMb);
  }
  std::printf("\nSummary: %ld records, median of %d runs, %s\n", records, runs, Bench::LoadText().c_str());
  std::printf("  batch replace  %8.0f ms  resident growth %6.1f MB\n", Bench::Median(batchMs), Bench::Median(batchMb));
  std::printf("  plain UPDATE   %8.0f ms  resident growth %6.1f MB\n", Bench::Median(plainMs), Bench::Median(plainMb));
  Bench::PrintRatio("batch/plain warm", ratios);
  return 0;
}
