/*
 * Starts real child programs and checks what CProcess and the process search report about them.
 * Many tests run a helper program whose first argument chooses its action, wait for it up to
 * kDeadline, and only then read the exit code. Results that CProcess cannot confirm about itself
 * are checked from outside, through files the child writes or through /proc. The search tests look
 * for the id of their own child, so other programs of the same name on the machine do not matter.
 */
#include "Platform/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Platform::CProcess;

namespace {

// Far longer than any of these programs needs: only a hang reaches it.
const auto kDeadline = Folivex::Test::WaitDeadline();

bool Contains(const std::vector<pid_t>& ids, pid_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Reads the state letter that follows the program name in /proc/<id>/stat. The name stands in
// parentheses and may itself hold a closing one, so the last one counts: in "12 (a) b) Z 1" it is
// the one after b, and two places on is Z. A file that is missing or cut short gives '?'.
char ProcessState(pid_t id) {
  std::ifstream in("/proc/" + std::to_string(id) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

TEST(ProcessTest, ExitCodesAreReported) {
  // Started without arguments, the helper still starts well and ends with 1, so a bad command line
  // shows in the exit code and not as a failed Start.
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {"success", {"exit", "0"}, 0},
      {"failure", {"exit", "7"}, 7},
      {"bad command line", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CProcess child;
    ASSERT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, c.arguments)) << child.Error();
    ASSERT_TRUE(child.Wait(kDeadline));
    EXPECT_EQ(child.ExitCode(), c.exitCode);
    EXPECT_FALSE(child.IsRunning());
  }
}

TEST(ProcessTest, ArgumentsArriveAsGivenWithoutAShell) {
  Folivex::Test::TempProgramFolder folder;
  const fs::path out = folder.Path() / "args.txt";
  const fs::path marker = folder.Path() / "marker";
  // Each word would be split, expanded, run or dropped if a shell or a joined command line came
  // between. The marker file would exist if the $(touch ...) text had been executed.
  const std::vector<std::string> words{"/quiteupdate", "two words", "\"quoted\"", "$(touch " + marker.string() + ")",
                                       "; rm -rf ~", "中文", ""};
  std::vector<std::string> arguments{"write-args", out.string()};
  arguments.insert(arguments.end(), words.begin(), words.end());

  CProcess child;
  ASSERT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, arguments)) << child.Error();
  ASSERT_TRUE(child.Wait(kDeadline));
  ASSERT_EQ(child.ExitCode(), 0);

  std::ifstream in(out);
  std::vector<std::string> received;
  // One line stands for one argument. The empty last argument counts only because its line is
  // ended too, as getline gives no line for nothing after the final newline.
  for (std::string line; std::getline(in, line);) received.push_back(line);
  EXPECT_EQ(received, words);
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ProcessTest, RunsInTheWorkingFolder) {
  Folivex::Test::TempProgramFolder folder;
  CProcess child;
  ASSERT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, {"check-folder", folder.Path().string()}, folder.Path()));
  ASSERT_TRUE(child.Wait(kDeadline));
  EXPECT_EQ(child.ExitCode(), 0);
}

TEST(ProcessTest, ProgramsThatCannotStartAreReported) {
  Folivex::Test::TempProgramFolder folder;
  const fs::path notExecutable = folder.WriteFile("ZeDurura.exe", "MZ");
  // The length of 3 keeps the zero byte in "a\0b"; built from the bare literal, the string would
  // be just "a". A program's arguments end at their first zero, so such a text could not arrive
  // whole and has to be refused.
  const struct {
    const char* label;
    fs::path program;
    std::vector<std::string> arguments;
    fs::path workingFolder;
  } cases[] = {
      {"missing file", folder.Path() / "ZeDurura.exe.missing", {}, {}},
      {"not in PATH", "no-such-program-here", {}, {}},
      {"not executable", notExecutable, {}, {}},
      {"missing working folder", FOLIVEX_PLATFORM_CHILD, {"exit", "0"}, folder.Path() / "missing"},
      {"zero in an argument", FOLIVEX_PLATFORM_CHILD, {std::string("a\0b", 3)}, {}},
      {"no program", "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CProcess child;
    EXPECT_FALSE(child.Start(c.program, c.arguments, c.workingFolder));
    EXPECT_FALSE(child.Error().empty());
    EXPECT_FALSE(child.IsRunning());
  }
}

TEST(ProcessTest, RunningProgramIsFoundByItsName) {
  CProcess sleeper;
  ASSERT_TRUE(sleeper.Start("sleep", {"60"})) << sleeper.Error();
  // A zero timeout only asks: false means the child has not ended, and it stays usable for the
  // later Wait.
  EXPECT_FALSE(sleeper.Wait(0ms));
  EXPECT_TRUE(sleeper.IsRunning());

  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"sleep", true},      {"SLEEP", true},  {"sleep.exe", true}, {"Sleep.EXE", true},
      {"slee", false},      {"sleep.ex", false}, {"sleeper", false}, {"", false},
      {"/usr/bin/sleep", false},
  };
  // The whole name must match, without regard to case and with an optional .exe ending. Part of a
  // name, a path or an empty name finds nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Contains(Platform::FindProcessesByName(c.name), sleeper.Id()), c.found);
  }
  EXPECT_TRUE(Platform::IsProcessRunning("Sleep.exe"));

  ASSERT_EQ(::kill(sleeper.Id(), SIGKILL), 0);
  ASSERT_TRUE(sleeper.Wait(kDeadline));
  // Death by a signal is reported as a shell does it, 128 plus the signal number: 128 + 9 = 137
  // for SIGKILL.
  EXPECT_EQ(sleeper.ExitCode(), 128 + SIGKILL);
  EXPECT_FALSE(Contains(Platform::FindProcessesByName("sleep"), sleeper.Id()));
}

TEST(ProcessTest, EndedButUnreapedProgramIsNotRunning) {
  CProcess child;
  ASSERT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, {"exit", "0"}));
  // The child stays a zombie until it is waited for; watch /proc for that.
  ASSERT_TRUE(Folivex::Test::PollUntil([&] { return ProcessState(child.Id()) == 'Z'; }))
      << "state " << ProcessState(child.Id());
  // A zombie keeps its /proc entry and its name, so the search has to look at the state as well.
  EXPECT_FALSE(Contains(Platform::FindProcessesByName("platform_child"), child.Id()));
  ASSERT_TRUE(child.Wait(kDeadline));
}

TEST(ProcessTest, ProgramLeftRunningIsReapedWhenItEnds) {
  pid_t id = -1;
  {
    CProcess child;
    ASSERT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, {"exit", "0"}));
    id = child.Id();
  }
  // The object went out of scope without a Wait. The /proc entry disappears only when the ended
  // child has been reaped, so its absence shows that this still happened.
  EXPECT_TRUE(Folivex::Test::PollUntil([&] { return !fs::exists("/proc/" + std::to_string(id)); }))
      << "left as a zombie";
}

// A process that ends while its files are read makes the read fail (ESRCH);
// reading memory at address 0 fails the same way, every time (EIO). A
// process search must see an ended process, not an exception.
TEST(ProcessTest, AFailingProcFileReadGivesWhatWasRead) {
  // The starting text differs from the expected empty one, so the next check cannot pass without
  // the assignment.
  std::string text = "unchanged";
  EXPECT_NO_THROW(text = Platform::ReadProcFile("/proc/self/mem"));
  EXPECT_EQ(text, "");
  EXPECT_EQ(Platform::ReadProcFile("/proc/0/stat"), "") << "no such process";
  EXPECT_NE(Platform::ReadProcFile("/proc/self/stat").find(std::to_string(getpid()) + " ("), std::string::npos);
}

}  // namespace
