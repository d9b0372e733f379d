// The schedule settings read from "Config.xml", and how "AuCfg.xml" is
// written: whole or not at all, and never past another writer's lock.

#include <signal.h>
#include <sys/resource.h>

#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "SRC/FileLock.h"

namespace FolAtUpdTest {
namespace {

// Checks how the manager's two files behave at their edges. Settings are read through a manager
// made after "Config.xml" is in place, so the file has to be written first. The list is checked
// twice: WriteAuCfg and ReadAuCfg are called directly for the round trip and for a write that
// breaks off, and then a live manager meets a lock that the test itself holds. The fixture's home
// folder is the state these steps share, and the old bytes of "AuCfg.xml" are kept in a string to
// show that a refused write changed nothing.
class UpdateConfigTest : public UpdateServerFixture {};

// One row of the settings table: the text of the file and the values the getters must then give.
// The numbers are the manager's own, so a time is in minutes after midnight.
struct ConfigCase {
  const char* label;
  const char* file;  // null: no "Config.xml"
  bool use;
  int cycle;
  int week;
  int time;
  int oneCount;
  bool showTip;
};

TEST_F(UpdateConfigTest, ScheduleSettingsWithTheirDefaultsAndChecks) {
  // A value out of range gives the default and is not cut to the nearest limit: 1439 is the last
  // minute of the day and is kept, while 1440 gives 540. A time with a colon is turned into
  // minutes, so 23:59 is 23 * 60 + 59 = 1439. Numbers are read from their leading digits, so "3d"
  // is 3 and "abc" is 0, and that 0 is a valid time which replaces 540. For the switches, a
  // missing attribute means true, but "0" and even "1" read as false.
  const ConfigCase cases[] = {
      // Without a readable file every setting has its default.
      {"no file", nullptr, true, 0, 1, 540, 50, true},
      {"empty file", "", true, 0, 1, 540, 50, true},
      {"not XML", "CONFIG UPDATE", true, 0, 1, 540, 50, true},
      {"another root", "<OTHER><UPDATE CYCLE=\"2\"/></OTHER>", true, 0, 1, 540, 50, true},
      {"no UPDATE element", "<CONFIG/>", true, 0, 1, 540, 50, true},
      {"all set", "<CONFIG><UPDATE USE=\"FALSE\" CYCLE=\"3\" WEEK=\"5\" TIME=\"1439\" UPRANGE=\"20\" SHOWTIP=\"false\"/></CONFIG>",
       false, 3, 5, 1439, 20, false},
      {"week 7 kept", "<CONFIG><UPDATE WEEK=\"7\"/></CONFIG>", true, 0, 7, 540, 50, true},
      {"week 8", "<CONFIG><UPDATE WEEK=\"8\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"week -1", "<CONFIG><UPDATE WEEK=\"-1\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time 1500", "<CONFIG><UPDATE TIME=\"1500\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time 1440", "<CONFIG><UPDATE TIME=\"1440\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time -1", "<CONFIG><UPDATE TIME=\"-1\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time too big for a number", "<CONFIG><UPDATE TIME=\"99999999999\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"cycle 4", "<CONFIG><UPDATE CYCLE=\"4\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time as hours and minutes", "<CONFIG><UPDATE TIME=\"9:00\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time 23:59", "<CONFIG><UPDATE TIME=\" 23:59\"/></CONFIG>", true, 0, 1, 1439, 50, true},
      {"time 24:00", "<CONFIG><UPDATE TIME=\"24:00\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"time 9:60", "<CONFIG><UPDATE TIME=\"9:60\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"letters in numbers", "<CONFIG><UPDATE CYCLE=\"x2\" WEEK=\"3d\" TIME=\"abc\"/></CONFIG>", true, 0, 3, 0, 50, true},
      {"use true", "<CONFIG><UPDATE USE=\"true\" SHOWTIP=\"TRUE\"/></CONFIG>", true, 0, 1, 540, 50, true},
      {"use 0", "<CONFIG><UPDATE USE=\"0\" SHOWTIP=\"1\"/></CONFIG>", false, 0, 1, 540, 50, false},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A row without a file must not find the one an earlier row wrote.
    std::filesystem::remove(home.Path() / "Config.xml");
    if (c.file) home.WriteFile("Config.xml", c.file);
    const CComPtr<CUpdateManager> manager = NewManager();
    ASSERT_TRUE(manager);
    VARIANT_BOOL use = 0, showTip = 0;
    // -9 is expected by no row, so a getter that answers S_OK without storing a value is noticed.
    std::int32_t cycle = -9, week = -9, time = -9, oneCount = -9;
    EXPECT_EQ(manager->get_UseAutoUpdate(&use), S_OK);
    EXPECT_EQ(manager->get_Cycle(&cycle), S_OK);
    EXPECT_EQ(manager->get_Week(&week), S_OK);
    EXPECT_EQ(manager->get_Time(&time), S_OK);
    EXPECT_EQ(manager->get_OneCount(&oneCount), S_OK);
    EXPECT_EQ(manager->get_ShowUpdateTip(&showTip), S_OK);
    EXPECT_EQ(use, c.use ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(cycle, c.cycle);
    EXPECT_EQ(week, c.week);
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(oneCount, c.oneCount);
    EXPECT_EQ(showTip, c.showTip ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

TEST_F(UpdateConfigTest, WrittenListIsReadBackWithItsStampAndBlankedControlCharacters) {
  AuCfgContent content;
  content.version = 3;
  // The whole part counts days from 1899-12-30 and the fraction is the time of day: 0.375 * 24 = 9
  // hours.
  content.lastUpdate = 45418.375;  // 2024-05-06 09:00:00
  // The second path mixes a control character, which XML 1.0 cannot hold, with markup characters
  // and a quote, which can be escaped. The first should come back as one blank, the others
  // unchanged.
  content.databases = {"/库/a.fvd", "/x/b\x01<&>\".fvd"};
  ASSERT_EQ(WriteAuCfg(AuCfgPath(), content, [](const std::string&) { return true; }), AuCfgWrite::Written);
  const std::string text = home.ReadFile("AuCfg.xml");
  EXPECT_NE(text.find("LAST_UPDATE=\"2024-05-06 09:00:00\""), std::string::npos) << text;
  const std::optional<AuCfgContent> read = ReadAuCfg(AuCfgPath());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->version, 3);
  EXPECT_DOUBLE_EQ(read->lastUpdate, 45418.375);
  EXPECT_EQ(read->databases, (std::vector<std::string>{"/库/a.fvd", "/x/b <&>\".fvd"}));

  // The main program's mark that an update is due reads as never.
  home.WriteFile("AuCfg.xml", "<AUTO_UPDATE><SET LAST_UPDATE=\"1899-12-30 00:00:00\"/></AUTO_UPDATE>");
  // 1899-12-30 00:00:00 is day zero of this date format, so the parsed stamp is exactly 0. The
  // text has no VERSION either, which reads as 1.
  EXPECT_EQ(ReadAuCfg(AuCfgPath())->lastUpdate, 0);
  EXPECT_EQ(ReadAuCfg(AuCfgPath())->version, 1);
}

TEST_F(UpdateConfigTest, AFailedWriteLeavesTheOldFileWhole) {
  WriteAuCfgFile({"/old/a.fvd", "/old/b.fvd"});
  const std::string old = home.ReadFile("AuCfg.xml");
  AuCfgContent content;
  // 200 paths of 100 characters make at least 20000 bytes, far above the limit of 1000 set below.
  content.databases.assign(200, std::string(100, 'n'));

  // A file size limit below the new file's makes the write fail half-way.
  struct sigaction ignore {}, previous {};
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored the write call returns an error instead, and that is what WriteAuCfg has to
  // handle.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Just the soft limit is lowered. The hard limit stays as it was, so the saved value can be put
  // back without special rights.
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  const AuCfgWrite result = WriteAuCfg(AuCfgPath(), content, [](const std::string&) { return true; });
  // The limit holds for the whole process, so it is lifted before any check can fail and print or
  // end the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(result, AuCfgWrite::WriteFailed);
  EXPECT_EQ(home.ReadFile("AuCfg.xml"), old);
}

TEST_F(UpdateConfigTest, AManagerThatCannotTakeTheLockFailsItsSaveItsAddAndItsRemoveAndLeavesTheFile) {
  WriteAuCfgFile({});
  const CComPtr<CUpdateManager> manager = NewManager();
  ASSERT_TRUE(manager);
  const std::string served = MakeDatabase("served.fvd");
  // Added while the lock is still free, so this database is both served and listed before the
  // refusals begin.
  ASSERT_EQ(manager->AddDB(served, nullptr), S_OK);
  const std::string old = home.ReadFile("AuCfg.xml");
  {
    // Another writer (the main program) holds the lock and does not let go.
    const CFileLock other(home.Path() / "AuCfg.xml.lock");
    ASSERT_TRUE(other.Held());
    // Takes away error info left by earlier calls, so that what is read after Save belongs to
    // Save.
    TakeErrorInfo();
    EXPECT_EQ(manager->Save(), E_FAIL);
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "Exception[0x80004005]:数据库列表“AuCfg.xml”未保存：另一个程序一直占用着“" +
                                     AuCfgPath().string() + ".lock”");

    // An add that cannot be written into the list is not done: the
    // database is not served, and its listeners hear it leave again.
    const std::string a = MakeDatabase("a.fvd");
    const CComPtr<RecordingSink> sink = MakeComObject<RecordingSink>();
    DWORD cookie = 0;
    ASSERT_EQ(manager->Advise(sink.Get(), &cookie), S_OK);
    CComPtr<IUpdateDB> entry;
    EXPECT_EQ(manager->AddDB(a, &entry), E_FAIL);
    EXPECT_FALSE(entry);
    const std::optional<ErrorInfo> refused = TakeErrorInfo();
    ASSERT_TRUE(refused);
    // The add fails in the same locked write as Save did, so the client reads the same reason,
    // with the name of the lock file in it.
    EXPECT_EQ(refused->description, info->description);
    EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{served});
    EXPECT_EQ(sink->heard, (std::vector<std::string>{"OnAddDB " + a, "OnRemoveDB " + a}));

    // Nor is a removal: the database stays served, and its listeners hear
    // it come back.
    sink->heard.clear();
    EXPECT_EQ(manager->RemoveDB(Variant(served)), E_FAIL);
    const std::optional<ErrorInfo> kept = TakeErrorInfo();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->description, info->description);
    EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{served});
    // The events mirror those of the refused add: the change is announced first, and its undoing
    // is announced once the write has failed.
    EXPECT_EQ(sink->heard, (std::vector<std::string>{"OnRemoveDB " + served, "OnAddDB " + served}));
    manager->Unadvise(cookie);
  }
  EXPECT_EQ(home.ReadFile("AuCfg.xml"), old);
  // The lock ended with the block above. The same manager can save and remove again, so the
  // refusals left nothing behind that blocks later writes.
  EXPECT_EQ(manager->Save(), S_OK) << "once the lock is free";
  EXPECT_EQ(manager->RemoveDB(Variant(served)), S_OK);
  EXPECT_TRUE(ServedPaths(manager).empty());
}

}  // namespace
}  // namespace FolAtUpdTest
