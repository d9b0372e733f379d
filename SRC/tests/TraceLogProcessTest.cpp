// The process-wide logger, the last error text and (in
// TraceLogCatchSiteTest.cpp) the catch sites, in a program of their own: the
// process's logger picks its folder once, at its first record, so the
// program folder is set before any test runs.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "Platform/ProgramFolder.h"
#include "SRC/ErrorManager.h"
#include "SRC/TraceLog.h"
#include "SRC/TraceLogHolder.h"
#include "SRC/tests/TraceLogTestModule.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/TempProgramFolder.h"

namespace {

class ProcessFolder : public ::testing::Environment {
 public:
  void SetUp() override { home_ = std::make_unique<Folivex::Test::TempProgramFolder>(); }
  void TearDown() override { home_.reset(); }

 private:
  std::unique_ptr<Folivex::Test::TempProgramFolder> home_;
};

[[maybe_unused]] ::testing::Environment* const gProcessFolder =
    ::testing::AddGlobalTestEnvironment(new ProcessFolder);

TEST(TraceLogProcess, ModulesOfOneProcessWriteIntoOneFile) {
  ASSERT_NE(TraceLogTestModuleLookupFunction(), reinterpret_cast<void*>(&CTraceLogHolder::GetLogger))
      << "the test module shares the program's copy of the logger code";

  TRACE_LOG(TraceLevel::Warning, "%s", "程序已经运行！");
  TraceLogTestModuleLog("from the module");
  EXPECT_EQ(TraceLogTestModuleLogger(), CTraceLogHolder::GetLogger());

  const auto path = TraceLogTest::LogFilePath(getpid());
  const auto records = TraceLogTest::SplitRecords(TraceLogTest::ReadLog(path));
  const std::string program = Platform::GetExecutablePath().string();
  int seen = 0;
  for (const std::string& record : records) {
    if (record.starts_with("程序已经运行！\n")) {
      ++seen;
      EXPECT_EQ(TraceLogTest::DetailValue(record, "Level"), "Warning");
      EXPECT_TRUE(TraceLogTest::DetailValue(record, "Function")
                      .ends_with("::TraceLogProcess_ModulesOfOneProcessWriteIntoOneFile_Test::TestBody"));
    }
    if (record.starts_with("from the module\n")) {
      ++seen;
      EXPECT_EQ(TraceLogTest::DetailValue(record, "Function"), "TraceLogTestModuleLog");
    }
    // Whichever module wrote it, a record names the module that built the
    // logger: here the program, which logged first.
    EXPECT_EQ(TraceLogTest::DetailValue(record, "ModuleName"), program);
  }
  EXPECT_EQ(seen, 2) << path;
}

TEST(TraceLogProcess, ThreadsOfOneModuleFindTheSameLogger) {
  std::vector<std::thread> threads;
  std::vector<CTraceLog*> found(8);
  for (std::size_t i = 0; i < found.size(); ++i) {
    threads.emplace_back([&found, i] { found[i] = CTraceLogHolder::GetLogger(); });
  }
  for (auto& t : threads) t.join();
  for (CTraceLog* logger : found) EXPECT_EQ(logger, found[0]);
  EXPECT_NE(found[0], nullptr);
}

// Field 22 of /proc/<pid>/stat, the start of a process in clock ticks.
std::string StartTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 1));
  std::string field;
  for (int index = 3; index <= 22; ++index) fields >> field;
  return field;
}

bool ShmExists(const std::string& name) { return std::filesystem::exists("/dev/shm/" + name); }

// Objects of killed or crashed processes stay in /dev/shm: a new logger
// removes those whose process is gone and leaves those of living ones.
TEST(TraceLogProcess, ObjectsOfProcessesThatAreGoneAreRemoved) {
  ASSERT_NE(CTraceLogHolder::GetLogger(), nullptr);  // this process's object exists
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);

  const std::string prefix = "folivex_tracelog_";
  const std::string own = prefix + std::to_string(getpid()) + "_" + StartTicks(getpid());
  ASSERT_TRUE(ShmExists(own));
  struct Case {
    std::string name;
    bool kept;
  };
  const Case cases[] = {
      {prefix + std::to_string(dead) + "_" + StartTicks(getpid()), false},  // process gone
      {prefix + std::to_string(getpid()) + "_1", false},                    // pid taken by a later process
      {prefix + std::to_string(getppid()) + "_" + StartTicks(getppid()), true},  // alive
      {prefix + "not_a_logger", true},
  };
  for (const Case& c : cases) {
    const int fd = shm_open(("/" + c.name).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0) << c.name;
    close(fd);
  }
  RemoveOrphanedTraceLogObjects();
  for (const Case& c : cases) {
    EXPECT_EQ(ShmExists(c.name), c.kept) << c.name;
    shm_unlink(("/" + c.name).c_str());
  }
  EXPECT_TRUE(ShmExists(own));
}

TEST(LastErrorText, EmptyUntilStoredThenTheLatestTextFromAnyThread) {
  EXPECT_EQ(ErrorManager::GetErrorText(), "");

  SetLastErrorText("连接服务器失败：%d", 404);
  EXPECT_EQ(ErrorManager::GetErrorText(), "连接服务器失败：404");
  std::thread([] { SetLastErrorText("%s", "下载失败"); }).join();
  EXPECT_EQ(ErrorManager::GetErrorText(), "下载失败");
  EXPECT_EQ(ErrorManager::GetErrorManager().GetText(), "下载失败");

  // Writers on several threads and a reader: every text read is one that
  // was stored, whole.
  std::set<std::string> stored;
  for (int i = 0; i < 4; ++i) stored.insert(std::string(200 + i, static_cast<char>('a' + i)));
  stored.insert("下载失败");
  std::atomic<bool> done{false};
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i) {
    writers.emplace_back([i] {
      for (int n = 0; n < 2000; ++n) SetLastErrorText("%s", std::string(200 + i, static_cast<char>('a' + i)).c_str());
    });
  }
  std::thread reader([&] {
    while (!done) {
      const std::string text = ErrorManager::GetErrorText();
      if (!stored.contains(text)) {
        ADD_FAILURE() << "torn text: " << text.substr(0, 40);
        return;
      }
    }
  });
  for (auto& w : writers) w.join();
  done = true;
  reader.join();
}

}  // namespace
