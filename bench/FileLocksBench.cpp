// What the engine's own file locks cost against SQLite's record locks.
//
//   file_locks_bench [--benchmark_filter=...]
//
// The engine takes over SQLite's open, close and fcntl calls so that its
// locks hold whatever else the process closes (FolIO/SqlFileLocks.cpp). Each
// benchmark runs with those (Own) and with SQLite's plain record locks
// (Plain), switched while no file is open:
//
//   Commit      one small write transaction on a WAL database, synchronous
//               NORMAL so that the disk does not hide the locking
//   Read        one read transaction
//   OpenClose   opening a connection, reading the schema, closing it

#include "FolIO/SqlDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

constexpr std::array<const char*, 3> kCalls = {"open", "close", "fcntl"};

// The engine's calls, taken when the program starts; SQLite's own come back
// by resetting a call.
struct Locking {
    sqlite3_vfs* unixLayer = sqlite3_vfs_find("unix");
    std::array<sqlite3_syscall_ptr, 3> own {};

    Locking()
    {
        // The engine's locks come with the engine: load it.
        CComPtr<ISqlDatabase> engine = MakeComObject<SqlDatabase>();
        for (std::size_t i = 0; i < kCalls.size(); ++i)
            own[i] = unixLayer->xGetSystemCall(unixLayer, kCalls[i]);
    }
    void Use(bool engines)
    {
        for (std::size_t i = 0; i < kCalls.size(); ++i)
            unixLayer->xSetSystemCall(unixLayer, kCalls[i], engines ? own[i] : nullptr);
    }
};

Locking& TheLocking()
{
    static Locking locking;
    return locking;
}

std::string FreshDatabase()
{
    const std::string path = (std::filesystem::temp_directory_path() / ("file-locks-bench-" + std::to_string(getpid()) + ".db")).string();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

template <class Body>
void Run(benchmark::State& state, Body body)
{
    TheLocking().Use(state.range(0) == 1);
    const std::string path = FreshDatabase();
    body(state, path);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    TheLocking().Use(true);
}

void Commit(benchmark::State& state)
{
    Run(state, [](benchmark::State& s, const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        for (auto _ : s)
            sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO t(b) VALUES('x'); COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

void Read(benchmark::State& state)
{
    Run(state, [](benchmark::State& s, const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        for (auto _ : s)
            sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
}

void OpenClose(benchmark::State& state)
{
    Run(state, [](benchmark::State& s, const std::string& path) {
        for (auto _ : s) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    });
}

} // namespace

// 1: the engine's locks (Own), 0: SQLite's record locks (Plain).
BENCHMARK(Commit)->ArgName("own")->Arg(1)->Arg(0);
BENCHMARK(Read)->ArgName("own")->Arg(1)->Arg(0);
BENCHMARK(OpenClose)->ArgName("own")->Arg(1)->Arg(0);

BENCHMARK_MAIN();
