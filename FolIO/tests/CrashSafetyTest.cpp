// A process killed in the middle of a change leaves a database that is whole
// and holds either the state before the change or the state after it.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/tests/SqlFixtures.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using FolIO::Test::RunSqliteProgram;

// Starts the child on the database, waits until it has reported `steps`
// steps and kills it with SIGKILL.
void KillChildAfter(const std::filesystem::path& database, const char* mode, int steps)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(FOLIO_CRASH_CHILD, FOLIO_CRASH_CHILD, database.c_str(), mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    int seen = 0;
    char step;
    while (seen < steps && read(pipeFds[0], &step, 1) == 1)
        ++seen;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_EQ(seen, steps) << "the child ended before it was killed";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = folder_.Path() / "crash.fvd";
        FolIO::Test::MakeTemplateDatabase(path_);
        CComPtr<ISqlDatabase> db = FolIO::Test::OpenSqlDatabase(path_);
        ASSERT_EQ(db->Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<10) "
                              "INSERT INTO Literature(Title) SELECT '已有题录' FROM n"),
                  S_OK);
    }

    // The record count after an integrity check of the file that the killed
    // process left.
    long CountAfterCheck()
    {
        CComPtr<ISqlDatabase> db = FolIO::Test::OpenSqlDatabase(path_);
        std::string check;
        EXPECT_EQ(db->ExecuteScalar("PRAGMA integrity_check", &check), S_OK);
        EXPECT_EQ(check, "ok");
        std::string count;
        EXPECT_EQ(db->ExecuteScalar("SELECT count(*) FROM Literature", &count), S_OK);
        return std::stol(count);
    }

    Folivex::Test::TempProgramFolder folder_;
    std::filesystem::path path_;
};

TEST_F(CrashSafetyTest, KillInsideALargeTransactionKeepsTheOldState)
{
    // 20,000 uncommitted rows of 1.5 KB: more than SQLite keeps in memory,
    // so the change has reached the file's log when the process dies.
    KillChildAfter(path_, "transaction", 20);
    std::error_code error;
    EXPECT_GT(std::filesystem::file_size(path_.string() + "-wal", error), 1u << 20)
        << "the unfinished change must have reached the file for the test to mean anything";
    EXPECT_EQ(RunSqliteProgram(path_, "INSERT INTO Literature(Title) VALUES('其后的题录')"), 0)
        << "the killed process's locks must go with it";
    EXPECT_EQ(CountAfterCheck(), 11);
}

TEST_F(CrashSafetyTest, KillBetweenAndDuringTextsKeepsWholeTexts)
{
    for (const int steps : {1, 3, 7}) {
        SCOPED_TRACE(steps);
        const long before = CountAfterCheck();
        KillChildAfter(path_, "batches", steps);
        const long after = CountAfterCheck();
        EXPECT_GE(after - before, steps * 500L);
        EXPECT_EQ((after - before) % 500, 0) << "a text of 500 inserts lands whole or not at all";
    }
}

// Another program (a backup tool, the command-line shell, the auto-update
// server) reads the database while the engine has it open. POSIX drops all
// of a process's record locks on a file when it closes any descriptor of it:
// a file dialog that sniffs the database, its "-wal" and "-shm" in the
// program's process made the engine lose its share lock, the other program
// then took itself for the last user, folded the log into the file and
// deleted it, and what the engine saved afterwards went to a deleted log.
// The other reader is SQLite in the test's process (the engine's locks) and
// the sqlite3 program (record locks).
TEST_F(CrashSafetyTest, ARecordSavedAfterAnotherProgramReadSurvivesAKill)
{
    const struct {
        const char* childMode;
        bool sqliteProgram;
    } cases[] = {
        {"save-after", false},
        {"save-after-outside-close", false},
        {"save-after-outside-close", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.childMode) + (c.sqliteProgram ? ", the sqlite3 program reads" : ""));
        int toChild[2];
        int fromChild[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(fromChild), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
                close(fd);
            execl(FOLIO_CRASH_CHILD, FOLIO_CRASH_CHILD, path_.c_str(), c.childMode, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        char step;
        ASSERT_EQ(read(fromChild[0], &step, 1), 1) << "the engine did not open the database";

        if (c.sqliteProgram) {
            EXPECT_EQ(RunSqliteProgram(path_, "SELECT count(*) FROM Literature"), 0);
        } else {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM Literature", nullptr, nullptr, nullptr), SQLITE_OK);
            EXPECT_EQ(sqlite3_close(other), SQLITE_OK);
        }
        EXPECT_TRUE(std::filesystem::exists(path_.string() + "-wal"))
            << "the other program deleted the log the engine writes to";

        ASSERT_EQ(write(toChild[1], "s", 1), 1);
        const bool saved = read(fromChild[0], &step, 1) == 1;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(toChild[1]);
        close(fromChild[0]);
        ASSERT_TRUE(saved) << "the engine did not save";

        CComPtr<ISqlDatabase> db = FolIO::Test::OpenSqlDatabase(path_);
        std::string count;
        ASSERT_EQ(db->ExecuteScalar("SELECT count(*) FROM Literature WHERE Title='保存后的题录'", &count), S_OK);
        EXPECT_EQ(count, "1");
        ASSERT_EQ(db->Execute("DELETE FROM Literature WHERE Title='保存后的题录'"), S_OK);
    }
}

// The sqlite3 program and the engine see each other's write locks, however
// often something else in the engine's process opened and closed the file.
TEST_F(CrashSafetyTest, TheSqliteProgramAndTheEngineSeeEachOthersLocks)
{
    CComPtr<ISqlDatabase> db = FolIO::Test::OpenSqlDatabase(path_);
    ASSERT_EQ(db->SetBusyTimeout(0), S_OK);
    ASSERT_EQ(db->BeginTrans(), S_OK);
    for (const char* suffix : {"", "-wal", "-shm"})
        close(open((path_.string() + suffix).c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_NE(RunSqliteProgram(path_, "INSERT INTO Literature(Title) VALUES('外部题录')"), 0)
        << "the sqlite3 program wrote past the engine's write lock";
    ASSERT_EQ(db->CommitTrans(), S_OK);

    // The program holds its write lock until its standard input ends.
    int toProgram[2];
    int fromProgram[2];
    ASSERT_EQ(pipe(toProgram), 0);
    ASSERT_EQ(pipe(fromProgram), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        dup2(toProgram[0], STDIN_FILENO);
        dup2(fromProgram[1], STDOUT_FILENO);
        for (const int fd : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]})
            close(fd);
        execlp("sqlite3", "sqlite3", path_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toProgram[0]);
    close(fromProgram[1]);
    const std::string script = "BEGIN IMMEDIATE;\n.print held\n";
    ASSERT_EQ(write(toProgram[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    std::string said;
    char c;
    while (said.find("held\n") == std::string::npos && read(fromProgram[0], &c, 1) == 1)
        said += c;
    ASSERT_NE(said.find("held\n"), std::string::npos) << "the sqlite3 program said: " << said;
    EXPECT_TRUE(FAILED(db->Execute("INSERT INTO Literature(Title) VALUES('引擎题录')")))
        << "the engine wrote past the sqlite3 program's write lock";
    close(toProgram[1]);
    int status = 0;
    waitpid(program, &status, 0);
    close(fromProgram[0]);
    EXPECT_EQ(db->Execute("INSERT INTO Literature(Title) VALUES('引擎题录')"), S_OK);
}

} // namespace
