// The process-wide logger, the last error text and (in
// TraceLogCatchSiteTest.cpp) the catch sites, in a program of their own: the
// process's logger picks its folder once, at its first record, so the
// program folder is set before any test runs.

#include <gtest/gtest.h>
#include <unistd.h>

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
