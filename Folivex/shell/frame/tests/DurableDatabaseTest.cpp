// The program, a process of its own, on a library database in a folder of
// its own: the user opens 打开数据库's file dialog on that folder and cancels
// it, another program (the sqlite3 command-line program) reads the database,
// the user saves a record and the program is killed. The record is in the
// database. The dialog reads the files it lists in the program's process;
// had that dropped the program's locks, the other program would have taken
// the database for unused, folded the log into the file and deleted it, and
// the record would have gone to the deleted log.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FolIO/tests/SqlFixtures.h"
#include "Folivex/shell/frame/tests/StartEnvironment.h"
#include "tests/support/EventWait.h"
#include "tests/support/PrivateBus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using FolIO::Test::RunSqliteProgram;

class DurableDatabaseTest : public testing::Test, protected Folivex::Test::StartEnvironment {
 protected:
  ~DurableDatabaseTest() override {
    Kill();
    for (const int fd : {reports_, orders_})
      if (fd >= 0) close(fd);
  }

  // Starts the program on `database` in the database's folder.
  bool Spawn(const fs::path& database) {
    int reports[2];
    int orders[2];
    if (pipe2(reports, O_CLOEXEC) != 0 || pipe2(orders, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, reports[1], 3);
    posix_spawn_file_actions_adddup2(&actions, orders[0], 4);
    posix_spawn_file_actions_addchdir_np(&actions, database.parent_path().c_str());
    const std::string program = DURABILITY_CHILD;
    const std::string file = database.filename().string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    const bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(reports[1]);
    close(orders[0]);
    reports_ = reports[0];
    orders_ = orders[1];
    return spawned;
  }

  // The next step the program reports; 0 when it ended or reported none
  // within the wait's deadline.
  char NextStep() {
    pollfd ready{reports_, POLLIN, 0};
    const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(Folivex::Test::WaitDeadline());
    char step = 0;
    if (poll(&ready, 1, static_cast<int>(deadline.count())) != 1 || read(reports_, &step, 1) != 1) return 0;
    return step;
  }

  bool Order() { return write(orders_, "s", 1) == 1; }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  Folivex::Test::PrivateBus bus_;
  pid_t pid_ = -1;
  int reports_ = -1;
  int orders_ = -1;
};

TEST_F(DurableDatabaseTest, ARecordSavedAfterTheFileDialogAndAnotherProgramsReadSurvivesAKill) {
  const fs::path database = folder_.Path() / "lib" / "test.fvd";
  fs::create_directories(database.parent_path());
  FolIO::Test::MakeTemplateDatabase(database);
  ASSERT_TRUE(Spawn(database));
  ASSERT_EQ(NextStep(), 'r') << "the program did not start, or its file dialog did not read the database, its "
                                "-wal and its -shm in their folder";

  EXPECT_EQ(RunSqliteProgram(database, "SELECT count(*) FROM Literature"), 0);
  EXPECT_TRUE(fs::exists(database.string() + "-wal"))
      << "the sqlite3 program took the database for unused and deleted the log the program writes to";

  ASSERT_TRUE(Order());
  ASSERT_EQ(NextStep(), 's') << "the program did not save the record";
  Kill();

  std::string count;
  EXPECT_EQ(RunSqliteProgram(database, "SELECT count(*) FROM Literature WHERE Title='对话框之后的题录'", &count), 0);
  EXPECT_EQ(count, "1\n") << "the record saved before the kill is lost";
}

}  // namespace
