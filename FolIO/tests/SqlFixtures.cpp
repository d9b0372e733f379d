/*
 * Builds database files for tests, opens them and examines them from outside. One maker goes
 * through the program's template; the others run SQL text straight through SQLite and close their
 * handle before returning, so a test opens a finished file. Failed scripts and failed opens throw,
 * while the separate sqlite3 process reports through a return value.
 */
#include "FolIO/tests/SqlFixtures.h"

#include "FolIO/DatabaseFile.h"
#include "FolIO/SqlDatabase.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace FolIO::Test {

void MakeTemplateDatabase(const std::filesystem::path& path)
{
    CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path.string());
}

void MakeVersion3Database(const std::filesystem::path& path)
{
    MakeDatabaseFromSql(path, FileBytes(Folivex::Test::SourceFolder() / "data" / "schema" / "UserTab-v3.sql"));
}

void MakeDatabaseFromSql(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string problem;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        problem = "cannot create " + path.string();
    char* message = nullptr;
    if (problem.empty() && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        problem = message ? message : "the script failed";
    // The text was copied into problem above, so it can go now. Both calls also run after a failed
    // open, as SQLite may still hand back a handle then.
    sqlite3_free(message);
    sqlite3_close(db);
    if (!problem.empty())
        throw std::runtime_error(problem);
}

CComPtr<ISqlDatabase> OpenSqlDatabase(const std::filesystem::path& path)
{
    CComPtr<ISqlDatabase> db = MakeComObject<SqlDatabase>();
    const HRESULT hr = db->Open(path.string(), "");
    EXPECT_EQ(hr, S_OK) << path;
    // EXPECT_EQ only records the failure; the throw keeps the caller from going on with a database
    // that did not open.
    if (FAILED(hr))
        ThrowIfFailed(hr, ISqlDatabase::kIID);
    return db;
}

int RunSqliteProgram(const std::filesystem::path& database, const std::string& sql, std::string* output)
{
    int said[2];
    if (pipe2(said, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(said[1], STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("sqlite3", "sqlite3", database.c_str(), sql.c_str(), static_cast<char*>(nullptr));
        // Reached only when execlp fails; the caller then gets 127 as the exit status.
        _exit(127);
    }
    // While the parent holds this write end, read never sees the end of the output. Reading comes
    // before waitpid because a child with much to say would block on a full pipe and never exit.
    close(said[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(said[0]);
    if (output)
        *output = text;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace FolIO::Test
