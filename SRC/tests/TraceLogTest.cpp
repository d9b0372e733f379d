// The logger as an object: record layout, the file it writes, the purge of
// old files, concurrent writers and a folder it cannot write.

#include "SRC/TraceLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "Platform/TextCodec.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

namespace {

// Given to CTraceLog instead of the real process id. It becomes the last part of the file name, so
// LogFilePath(kProcessId) leads to the file a test has written.
constexpr int kProcessId = 4242;
const std::string kModule = "/opt/folivex/libRss.so";

// FormatRecord yields UTF-16; as UTF-8 the record can be compared with plain literals.
std::string Record(const CTraceLog& log, const TraceLogLocation& location, std::string_view message) {
  return Platform::Utf16ToUtf8(log.FormatRecord(location, message));
}

// The record with its time of day replaced by "T", which it cannot know.
std::string WithoutTime(std::string record) {
  // The pattern wants exactly hh:mm:ss.mmm between the tab and the line feed, so a Time line of
  // any other shape stays as it is and fails the comparison.
  return std::regex_replace(record, std::regex("\tTime=[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\n"), "\tTime=T\n");
}

// The expected record is put together from expectedMessage, the Time, Level, ThreadId and
// ModuleName lines that all cases share, and expectedTail, which includes the empty line that
// closes the record.
struct LayoutCase {
  const char* label;
  std::string message;
  TraceLogLocation location;
  std::string expectedMessage;
  std::string expectedTail;  // the lines after ModuleName
};

TEST(TraceLogRecord, LaysOutMessageAndDetailLines) {
  // FormatRecord runs on the test's own thread, so one id serves all cases.
  const std::string thread = std::to_string(gettid());
  const LayoutCase cases[] = {
      {"full location", "Database opened",
       {"SRC/SysManager.cpp", 120, "CSysManager::OpenDatabase", TraceLevel::Info},
       "Database opened\n",
       "\tFileLine=SRC/SysManager.cpp(120)\n\tFunction=CSysManager::OpenDatabase\n\n"},
      {"message ending in a line feed gets no second one", "Done\n",
       {"a.cpp", 1, "F", TraceLevel::Error},
       "Done\n",
       "\tFileLine=a.cpp(1)\n\tFunction=F\n\n"},
      {"empty message gives an empty first line", "", {"a.cpp", 2, "F", TraceLevel::Warning}, "\n",
       "\tFileLine=a.cpp(2)\n\tFunction=F\n\n"},
      {"no file, no function", "x", {nullptr, 7, nullptr, TraceLevel::Fatal}, "x\n", "\n"},
      {"empty file and function count as none", "x", {"", 7, "", TraceLevel::Fatal}, "x\n", "\n"},
      {"function without file", "x", {nullptr, 0, "COperateConfig::Save", TraceLevel::Exception}, "x\n",
       "\tFunction=COperateConfig::Save\n\n"},
      {"a compiler signature prints its qualified name", "x",
       {"b.cpp", 3, "bool COperateConfig::Save(int) const", TraceLevel::Debug}, "x\n",
       "\tFileLine=b.cpp(3)\n\tFunction=COperateConfig::Save\n\n"},
      {"Chinese text", "程序已经运行！", {nullptr, 0, nullptr, TraceLevel::Warning}, "程序已经运行！\n", "\n"},
  };
  const CTraceLog log(kProcessId, kModule);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string expected = c.expectedMessage + "\tTime=T\n\tLevel=" + TraceLevelName(c.location.level) +
                                 "\n\tThreadId=" + thread + "\n\tModuleName=" + kModule + "\n" + c.expectedTail;
    EXPECT_EQ(WithoutTime(Record(log, c.location, c.message)), expected);
  }
}

TEST(TraceLogRecord, LevelNames) {
  const char* names[] = {"Fatal", "Exception", "Unexpected", "Error",    "Warning",
                         "Info",  "Debug",     "CallEnter",  "CallLeave"};
  // The names stand in the numeric order of TraceLevel, 0 for Fatal up to 8 for CallLeave, so a
  // level inserted in between shifts every name after it.
  for (int level = 0; level <= 8; ++level) EXPECT_STREQ(TraceLevelName(static_cast<TraceLevel>(level)), names[level]);
  // 9 is the first value past the last level; it gives an empty string, not null.
  EXPECT_STREQ(TraceLevelName(static_cast<TraceLevel>(9)), "");
}

TEST(TraceLogRecord, LongMessageIsCutAndRecordStaysWithinItsLimit) {
  const CTraceLog log(kProcessId, kModule);
  const std::u16string record = log.FormatRecord({"f.cpp", 1, "F", TraceLevel::Info}, std::string(5000, 'a'));
  // Of the 5000 letters 4094 are kept, so the first other character stands at index 4094. It is
  // the line feed, which is still added after a cut message.
  EXPECT_EQ(record.find_first_not_of(u'a'), 4094u);
  EXPECT_EQ(record.substr(4094, 7), u"\n\tTime=");

  // A detail line that does not fit is cut at the record's end, and the
  // closing empty line no longer fits either.
  const CTraceLog hugeModule(kProcessId, "/" + std::string(9000, 'm'));
  const std::u16string cut = hugeModule.FormatRecord({"f.cpp", 1, "F", TraceLevel::Info}, std::string(5000, 'a'));
  // A record holds at most kRecordLimit - 1 units. The 9001 characters of the module path run past
  // that, so the text ends in the middle of the path.
  EXPECT_EQ(cut.size(), CTraceLog::kRecordLimit - 1);
  EXPECT_EQ(cut.back(), u'm');
}

TEST(TraceLogRecord, CutDoesNotSplitASurrogatePair) {
  const CTraceLog log(kProcessId, kModule);
  // 4093 letters and then characters outside the BMP: the pair that would
  // straddle the limit is dropped whole.
  const std::u16string record =
      log.FormatRecord({}, std::string(4093, 'a') + "\U0001F600\U0001F600");
  // The message may take 4094 units. After 4093 letters one unit is free, but the emoji needs two,
  // so the line feed follows at index 4093 and no lone half is left.
  EXPECT_EQ(record.substr(4093, 1), u"\n");
}

TEST(TraceLogRecord, InvalidUtf8KeepsTheRestOfTheMessage) {
  const CTraceLog log(kProcessId, kModule);
  // 0xB5 is a UTF-8 continuation byte without a lead byte. It turns into U+FFFD, the bytes EF BF
  // BD, and the text on both sides of it survives.
  const std::string record = Record(log, {}, "bad \xB5 byte");
  EXPECT_EQ(record.substr(0, record.find('\n')), "bad \xEF\xBF\xBD byte");
}

TEST(TraceLogQualifiedName, TakesClassAndMethodOutOfSignatures) {
  // Return type, parameters, trailing const and the "[with T = int]" note drop out, while template
  // arguments within the name stay. Spaces inside angle brackets do not begin the name: the one in
  // "std::allocator<int> >" belongs to the return type, and the result is "Ns::CList<T>::Items".
  const std::pair<const char*, const char*> cases[] = {
      {"COperateConfig::Save", "COperateConfig::Save"},
      {"bool COperateConfig::Save(int) const", "COperateConfig::Save"},
      {"static void Ns::CFoo::Bar(std::map<int, int>)", "Ns::CFoo::Bar"},
      {"std::vector<int, std::allocator<int> > Ns::CList<T>::Items() [with T = int]", "Ns::CList<T>::Items"},
      {"const char* CFoo::Name()", "CFoo::Name"},
      {"int main()", "main"},
  };
  for (const auto& [signature, expected] : cases) EXPECT_EQ(QualifiedFunctionName(signature), expected) << signature;
}

class TraceLogFile : public ::testing::Test {
 protected:
  // googletest builds the fixture anew for each test, so every test gets a program folder of its
  // own.
  TempProgramFolder home_;
};

TEST_F(TraceLogFile, IsNamedAfterProgramDateAndProcessAndBeginsWithBom) {
  const std::string date = TraceLogTest::LocalDateText();
  {
    CTraceLog log(kProcessId, kModule);
    log.WriteRecord({"a.cpp", 5, "F", TraceLevel::Error}, "first");
    log.WriteRecord({"a.cpp", 6, "F", TraceLevel::Error}, "second");
  }
  // The path is spelled out here rather than taken from LogFilePath, so that the naming scheme is
  // checked against something other than the helper the remaining tests use.
  const fs::path file = home_.Path() / "Log" /
                        (Platform::GetExecutableBaseName() + "_" + date + "_" + std::to_string(kProcessId) + ".log");
  ASSERT_TRUE(fs::exists(file)) << file;
  const std::string bytes = TraceLogTest::ReadBytes(file);
  ASSERT_GE(bytes.size(), 2u);
  // The UTF-16 little-endian byte-order mark. ReadLog skips the first two bytes without looking at
  // them, hence the check on the raw bytes.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const auto records = TraceLogTest::SplitRecords(TraceLogTest::ReadLog(file));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(0, 6), "first\n");
  EXPECT_EQ(TraceLogTest::DetailValue(records[1], "FileLine"), "a.cpp(6)");
  EXPECT_EQ(TraceLogTest::DetailValue(records[1], "ModuleName"), kModule);
}

TEST_F(TraceLogFile, AnEarlierFileOfTheSameNameIsEmptied) {
  // WriteFile takes a path relative to the program folder, so the folder is stripped from the full
  // path first.
  const fs::path file = home_.WriteFile(TraceLogTest::LogFilePath(kProcessId).lexically_relative(home_.Path()),
                                        "left by an earlier process with this id");
  CTraceLog log(kProcessId, kModule);
  log.WriteRecord({}, "new");
  // The new record is the first text after the mark, so the old content was dropped and not
  // appended to.
  EXPECT_EQ(TraceLogTest::ReadLog(file).substr(0, 4), "new\n");
}

TEST_F(TraceLogFile, FirstWritePurgesThisProgramsOldLogsOnly) {
  const std::string base = Platform::GetExecutableBaseName();
  struct Entry {
    const char* label;
    std::string name;
    bool kept;
  };
  // A file goes only if its name has this program's base name, a real date that is old enough and
  // the ending .log. The ages 9 and 11 lie on either side of the limit. 2020-02-31 would count as
  // long past if it were rolled over into March, so its survival shows that the date is rejected.
  const Entry entries[] = {
      {"11 days old", base + "_" + TraceLogTest::LocalDateText(11) + "_100.log", false},
      {"12 days old", base + "_" + TraceLogTest::LocalDateText(12) + "_101.log", false},
      {"15 days old", base + "_" + TraceLogTest::LocalDateText(15) + "_102.log", false},
      {"9 days old", base + "_" + TraceLogTest::LocalDateText(9) + "_103.log", true},
      {"today, another process", base + "_" + TraceLogTest::LocalDateText() + "_104.log", true},
      {"no date after the name", base + "_crash-report.log", true},
      {"impossible date", base + "_2020-02-31_105.log", true},
      {"another program", "FolAtUpd_" + TraceLogTest::LocalDateText(15) + "_106.log", true},
      {"not a log", base + "_" + TraceLogTest::LocalDateText(15) + "_107.txt", true},
  };
  for (const Entry& e : entries) home_.WriteFile(fs::path("Log") / e.name, "x");
  // Name, date and ending all fit an old log, so only its being a folder keeps it.
  const fs::path oldFolder = home_.Path() / "Log" / (base + "_" + TraceLogTest::LocalDateText(15) + "_dir.log");
  fs::create_directories(oldFolder);

  CTraceLog log(kProcessId, kModule);
  // The old entries must be in place before this first record, or the purge would have nothing to
  // find.
  log.WriteRecord({}, "start");

  for (const Entry& e : entries) EXPECT_EQ(fs::exists(home_.Path() / "Log" / e.name), e.kept) << e.label;
  EXPECT_TRUE(fs::exists(oldFolder)) << "a folder is not a log file";
  EXPECT_TRUE(fs::exists(TraceLogTest::LogFilePath(kProcessId)));
}

TEST_F(TraceLogFile, ConcurrentRecordsNeverInterleave) {
  constexpr int kRecordsPerThread = 300;
  {
    CTraceLog log(kProcessId, kModule);
    // Both threads write through one logger. 1500 letters stay below the 4094 at which messages
    // are cut, and as each message repeats a single letter, one foreign character in it gives
    // interleaving away.
    auto writer = [&log](char letter) {
      for (int i = 0; i < kRecordsPerThread; ++i) {
        log.WriteRecord({"t.cpp", i, "Writer", TraceLevel::Debug}, std::string(1500, letter));
      }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    // Joined inside the block, because the writers hold the logger by reference and it is
    // destroyed at the block's end.
    a.join();
    b.join();
  }
  const auto records = TraceLogTest::SplitRecords(TraceLogTest::ReadLog(TraceLogTest::LogFilePath(kProcessId)));
  // 2 * 300 = 600 records; a lost record or a damaged separator changes the count.
  ASSERT_EQ(records.size(), 2u * kRecordsPerThread);
  int perLetter[2] = {};
  for (const std::string& record : records) {
    const std::string message = record.substr(0, record.find('\n'));
    ASSERT_EQ(message.size(), 1500u);
    ASSERT_EQ(message.find_first_not_of(message[0]), std::string::npos) << "records interleaved";
    // 'a' counts in slot 0 and 'b' in slot 1; message[0] exists because the length was asserted
    // above.
    ++perLetter[message[0] - 'a'];
    ASSERT_EQ(TraceLogTest::DetailValue(record, "Function"), "Writer");
  }
  EXPECT_EQ(perLetter[0], kRecordsPerThread);
  EXPECT_EQ(perLetter[1], kRecordsPerThread);
}

TEST_F(TraceLogFile, UnwritableProgramFolderLogsNothingAndIsNotRetried) {
  // No folder can be created below a regular file, not even by root, whom permission bits would
  // not stop.
  home_.WriteFile("a-file", "x");
  const std::pair<const char*, fs::path> cases[] = {
      {"missing program folder", home_.Path() / "missing"},
      {"program folder below a file", home_.Path() / "a-file" / "folder"},
  };
  for (const auto& [label, folder] : cases) {
    SCOPED_TRACE(label);
    // Must be set before the logger writes, since the program folder is looked up through this
    // variable.
    ScopedEnv home("FOLIVEX_HOME", folder.c_str());
    CTraceLog log(kProcessId, kModule);
    log.WriteRecord({"a.cpp", 1, "F", TraceLevel::Error}, "dropped");
    EXPECT_FALSE(fs::exists(folder / "Log"));

    // Once the folder appears, the same logger still does not try again.
    std::error_code ec;
    // True only for the missing folder. Below a file the creation fails and sets ec, so that case
    // ends here.
    if (fs::create_directories(folder, ec)) {
      log.WriteRecord({"a.cpp", 2, "F", TraceLevel::Error}, "dropped too");
      EXPECT_FALSE(fs::exists(folder / "Log"));
    }
  }
}

}  // namespace
