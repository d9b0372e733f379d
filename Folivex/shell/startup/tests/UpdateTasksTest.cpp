// The default database's auto-update rows at start and the usage-statistics
// run at close, over real database files, a real "SwiftleafConfig.xml" and
// "AuCfg.xml", the real import manager with a plug-in library for both task
// kinds, and an auto-update server in the test's process.

#include "Folivex/shell/startup/FolivexAppUpdateTasks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "FolIO/IUserTable.h"
#include "Folivex/core/tests/FakeUpdateServer.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace FolivexAppUpdateTasks;
using OpenDatabaseTest::ExecSql;
using OpenDatabaseTest::QueryText;

// The edition of the test's splash picture: MD5 of "edition A splash".
constexpr const char* kSplash = "edition A splash";
// Config() gives this hash to its first version, so it and kSplash have to change together;
// otherwise no version in the file belongs to the picture.
constexpr const char* kEditionA = "F040DA6E8EAE2FDDB51E098D8460049F";

std::string Config(const std::string& editionA, const std::string& appendA = "append='true'") {
  return "<config><versionList>"
         "<version versionMd5='" + std::string(kEditionA) + "' " + appendA + ">" + editionA + "</version>"
         "<version versionMd5='0123456789ABCDEF0123456789ABCDEF' append='true'>"
         "<swiftleaf folderUrl='http://b/other' fileUrl='f' caption='B' swiftleafId='9'/></version>"
         "</versionList></config>";
}

// `pad` puts blanks around the URLs, which the append pass trims.
std::string Sub(const std::string& url, const std::string& caption, const std::string& id = "1", bool pad = false) {
  const std::string blank = pad ? " " : "";
  return "<swiftleaf folderUrl='" + blank + url + blank + "' fileUrl='" + blank + "http://file/" + caption + blank +
         "' caption='" + caption + "' swiftleafId='" + id + "'/>";
}

class UpdateTasksTest : public ::testing::Test {
 protected:
  // Everything the start-up steps read from the program folder is in place before the database is
  // opened. The DATABASES list starts out empty, so an ITEM found in it later was put there by the
  // code under test. "SwiftleafConfig.xml" is left out on purpose, since each test writes the one
  // it needs.
  void SetUp() override {
    home_.CopyFromBuild("Template.xml");
    fs::create_directories(home_.Path() / "Plugins");
    fs::copy_file(UPDATE_TASK_PLUGINS, home_.Path() / "Plugins" / "UpdateTaskPlugins.ipm");
    fs::create_directories(home_.Path() / "DB");
    OpenDatabaseTest::MakeVersion4Database(Db());
    home_.WriteFile("face/Welcome.bmp", kSplash);
    home_.WriteFile("AuCfg.xml", "<AUTO_UPDATE><SET LAST_UPDATE='x'/><DATABASES/></AUTO_UPDATE>");
    Open();
  }

  void Open() {
    // Releases the previous object before CreateInstance writes a new one into the pointer.
    database_ = nullptr;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database_));
    ThrowIfFailed(database_->Open(Db().string(), ""));
  }

  fs::path Db() const { return home_.Path() / "DB" / "Reference.fvd"; }
  std::string Query(const std::string& sql) const { return QueryText(Db(), sql).value_or("<none>"); }
  // column counts from zero while the table's columns count from one, so column 0 reads Content1.
  // A missing row and a NULL column both come back as an empty string.
  std::string Column(const char* key, int column) const {
    return Query("SELECT ifnull((SELECT Content" + std::to_string(column + 1) + " FROM Sysinfo WHERE SID='" + key +
                 "'),'')");
  }
  std::string Slots(const char* key) const {
    std::string text;
    for (int i = 0; i < kSwiftleafSlots; ++i) text += (i ? "|" : "") + Column(key, i);
    return text;
  }
  // Each row's title and the kind whose plug-in wrote its policy.
  std::string Rows() const {
    // The inner SELECT puts the rows in UPID order before they are joined, giving for example
    // "two:alert,three:alert". A policy that neither test plug-in wrote shows as "?", and an empty
    // table gives an empty string.
    return Query("SELECT ifnull(group_concat(Title || ':' || CASE WHEN instr(Policy, 'policy alert') THEN 'alert' "
                 "WHEN instr(Policy, 'policy gather') THEN 'gather' ELSE '?' END, ','), '') FROM "
                 "(SELECT * FROM AutoUpdate ORDER BY UPID)");
  }
  // Everything the steps may change, for "nothing changed".
  std::string State() const {
    // Puts slots, row ids, rows, both flags and the configuration file into one string, so a
    // single comparison before and after a call finds a change in whichever of them it happened.
    return Slots("Swiftleaf") + "/" + Slots("SwiftleafAtUpdID") + "/" + Rows() + "/" +
           Query("SELECT ifnull(group_concat(SID || '=' || ifnull(Content1,''), ','), '') FROM Sysinfo WHERE SID "
                 "IN ('SwiftleafUpdateTitle','FolGather')") +
           "/" + home_.ReadFile("AuCfg.xml");
  }
  void Subscribe(const std::vector<std::string>& urls) {
    for (std::size_t i = 0; i < urls.size(); ++i)
      ASSERT_EQ(AppendSwiftleafTask(database_.Get(), "7", "old " + urls[i], urls[i], "", static_cast<int>(i)), 1);
    // With the flag at 0 the next sync still takes titles from the configuration; once it is 1
    // they stay as they are.
    ExecSql(Db(), "UPDATE Sysinfo SET Content1='0' WHERE SID='SwiftleafUpdateTitle'");
  }

  Folivex::Test::TempProgramFolder home_;
  CComPtr<IUserTable> database_;
};

TEST_F(UpdateTasksTest, NothingChangesWithoutPictureOrConfiguration) {
  Subscribe({"http://a/1"});
  const std::string before = State();
  EXPECT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 0) << "no configuration";
  // Cut off in the middle of a tag, so the file exists but cannot be parsed.
  home_.WriteFile("SwiftleafConfig.xml", "<config><versionList");
  EXPECT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 0) << "malformed configuration";
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/2", "two")));
  // Removed only after a well-formed configuration is in place, so the missing picture alone
  // accounts for this 0.
  fs::remove(home_.Path() / "face" / "Welcome.bmp");
  EXPECT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 0) << "no picture";
  EXPECT_EQ(SyncSwiftleafSubscriptions(nullptr), 0);
  EXPECT_EQ(State(), before);
}

TEST_F(UpdateTasksTest, ListEndsAtTheFirstEmptyColumn) {
  // The third column holds a URL that must not be returned, because the empty second column
  // already ends the list.
  ExecSql(Db(), "INSERT OR REPLACE INTO Sysinfo VALUES('Swiftleaf','http://a/1','','http://a/3',NULL,NULL)");
  EXPECT_EQ(ReadSwiftleafList(database_.Get()), std::vector<std::string>{"http://a/1"});
}

TEST_F(UpdateTasksTest, UnlistedSubscriptionIsDeletedAndTheLaterSlotsMoveDown) {
  Subscribe({"http://a/gone", "http://a/2", "http://a/3"});
  // Taken before the sync, since the expected value is built from it: the first id is cut off and
  // a bar added at the end, so ids "4|5|6||" would become "5|6|||".
  const std::string ids = Slots("SwiftleafAtUpdID");
  // Without the append attribute the sync only deletes and retitles, which keeps the append pass
  // out of the results below.
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/2", "two") + Sub("http://a/3", "three"), ""));
  EXPECT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Slots("Swiftleaf"), "http://a/2|http://a/3|||");
  EXPECT_EQ(Slots("SwiftleafAtUpdID"), ids.substr(ids.find('|') + 1) + "|") << "the ids move with their URLs";
  EXPECT_EQ(Rows(), "two:alert,three:alert") << "retitled; the policy is the alert plug-in's";
  EXPECT_EQ(Column("SwiftleafUpdateTitle", 0), "1");
  EXPECT_EQ(home_.ReadFile("AuCfg.xml"), "<AUTO_UPDATE><SET LAST_UPDATE='x'/><DATABASES/></AUTO_UPDATE>")
      << "nothing appended, nothing registered";
}

TEST_F(UpdateTasksTest, UrlNoXmlFileCanHoldIsListedNowhere) {
  // Found by fuzzing: a control character made the query invalid, and the
  // whole start-up step was lost.
  Subscribe({"http://a/\x1f", "http://a/2"});
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/2", "two"), ""));
  // The first URL holds a control character that XML 1.0 does not allow, so no configuration can
  // list it. It has to be dropped as unlisted, and the sync must still go on to the second one.
  EXPECT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Slots("Swiftleaf"), "http://a/2||||");
}

TEST_F(UpdateTasksTest, TitlesFollowTheFileOnlyUntilTheyWereSetOnce) {
  Subscribe({"http://a/1"});
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/1", "first"), ""));
  ASSERT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Rows(), "first:alert");
  // The title changes in the file only after the first sync has set the flag, so the row has to
  // keep "first".
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/1", "second"), ""));
  ASSERT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Rows(), "first:alert");
}

TEST_F(UpdateTasksTest, AppendsEachListedUrlOnceUpToFiveSlotsAndRegistersTheDatabase) {
  // The first URL comes twice, once with blanks around it and once without, and must count as one
  // after trimming. The loop adds six more, which makes seven different URLs for five slots, so
  // the last two find no room.
  std::string subs = Sub("http://a/1", "one", "11", true) + Sub("http://a/1", "one again");
  for (int i = 2; i <= 7; ++i) subs += Sub("http://a/" + std::to_string(i), "s" + std::to_string(i), "1", true);
  home_.WriteFile("SwiftleafConfig.xml", Config(subs));
  ASSERT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Slots("Swiftleaf"), "http://a/1|http://a/2|http://a/3|http://a/4|http://a/5") << "trimmed, no sixth";
  EXPECT_EQ(Rows(), "one:alert,s2:alert,s3:alert,s4:alert,s5:alert");
  EXPECT_EQ(Query("SELECT count(DISTINCT TYPE) FROM AutoUpdate WHERE TYPE='" + std::string(kSwiftleafPluginId) + "'"),
            "1");
  // The database is entered under its full path, which is how a later run can tell that it is
  // already listed.
  EXPECT_NE(home_.ReadFile("AuCfg.xml").find("<ITEM>" + Db().string() + "</ITEM>"), std::string::npos);

  ASSERT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Query("SELECT count(*) FROM AutoUpdate"), "5") << "a second start appends nothing";
}

TEST_F(UpdateTasksTest, EditionWithoutAppendGainsNothing) {
  // An explicit 'false' is tested here; other tests leave the attribute out. The sync still
  // returns 1, because having nothing to append is no failure.
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/1", "one"), "append='false'"));
  const std::string before = Rows();
  ASSERT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Slots("Swiftleaf"), "||||");
}

TEST_F(UpdateTasksTest, SlotsThatNameNoLiveRowAreRefused) {
  Subscribe({"http://a/1", "http://a/2"});
  // Read before the loop, because the first case deletes this very row and the later ones
  // overwrite the slot's id.
  const std::string upid = Column("SwiftleafAtUpdID", 0);
  struct Case {
    const char* label;
    std::string sql;
  };
  // The cases run on the same database and build on each other: the row stays deleted while the
  // slot's id is then changed. If the crafted id were pasted into a WHERE clause it would match
  // each row, and the State() comparison would show it.
  const Case cases[] = {
      {"a gone row", "DELETE FROM AutoUpdate WHERE UPID=" + upid},
      {"a crafted UPID", "UPDATE Sysinfo SET Content1='1 OR 1=1' WHERE SID='SwiftleafAtUpdID'"},
      {"no UPID", "UPDATE Sysinfo SET Content1='0' WHERE SID='SwiftleafAtUpdID'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExecSql(Db(), c.sql);
    // Taken after the case's own SQL, so only the two calls below can make a difference.
    const std::string before = State();
    EXPECT_EQ(ModifySwiftleafTitle(database_.Get(), 0, "new"), 0);
    EXPECT_EQ(DelSwiftleafTask(database_.Get(), 0), 0);
    EXPECT_EQ(State(), before);
  }
  // Slots count from zero, so 4 is the last one and 5 is already out of range.
  EXPECT_EQ(DelSwiftleafTask(database_.Get(), 5), 0) << "no sixth slot";
  EXPECT_EQ(AppendSwiftleafTask(database_.Get(), "1", "c", "http://a/6", "", 5), 0);

  // The first slot cannot be deleted: the next start keeps it in place and
  // still deletes the unlisted second one.
  home_.WriteFile("SwiftleafConfig.xml", Config("", ""));
  ASSERT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Slots("Swiftleaf"), "http://a/1||||");
}

TEST_F(UpdateTasksTest, UsageStatisticsRowIsMadeOnceAndRegisteredOnce) {
  // The database is listed from the start, so comparing the whole file afterwards would reveal a
  // second entry for it.
  home_.WriteFile("AuCfg.xml", "<AUTO_UPDATE><DATABASES><ITEM>" + Db().string() + "</ITEM></DATABASES></AUTO_UPDATE>");
  const std::string auCfg = home_.ReadFile("AuCfg.xml");
  EXPECT_EQ(RegisterFolGatherTask(database_.Get()), 1);
  EXPECT_EQ(Rows(), "使用统计:gather");
  EXPECT_EQ(Column("FolGather", 0), "1");
  EXPECT_EQ(home_.ReadFile("AuCfg.xml"), auCfg) << "listed already";
  // The repeated call also returns 1: an existing row counts as success, and Rows() shows that
  // none was added.
  EXPECT_EQ(RegisterFolGatherTask(database_.Get()), 1);
  EXPECT_EQ(Rows(), "使用统计:gather");
  EXPECT_EQ(RegisterFolGatherTask(nullptr), 0);
}

TEST_F(UpdateTasksTest, MissingPluginWritesNothing) {
  fs::remove_all(home_.Path() / "Plugins");
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/1", "one")));
  const std::string auCfg = home_.ReadFile("AuCfg.xml");
  // A missing plug-in does not show in the return value, which is 1 for both calls. The slots, the
  // rows and the flag have to be checked instead.
  EXPECT_EQ(RegisterFolGatherTask(database_.Get()), 1);
  EXPECT_EQ(SyncSwiftleafSubscriptions(database_.Get()), 1);
  EXPECT_EQ(Slots("Swiftleaf") + "/" + Slots("SwiftleafAtUpdID"), "||||/||||");
  EXPECT_EQ(Rows(), "");
  // A successful registration sets this to "1"; left empty, it does not stop a later start from
  // making the row.
  EXPECT_EQ(Column("FolGather", 0), "") << "tried again at the next start";
  EXPECT_EQ(home_.ReadFile("AuCfg.xml"), auCfg);
}

TEST_F(UpdateTasksTest, PrepareDefaultDatabaseRunsBothStepsOnTheDefaultFile) {
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/1", "one")));
  // Drops the fixture's own connection, so the call has to find and open the default file by
  // itself.
  database_ = nullptr;
  EXPECT_EQ(PrepareDefaultDatabase(), 1);
  // Rows come in UPID order, so this also shows that the subscriptions are handled before the
  // usage statistics.
  EXPECT_EQ(Rows(), "one:alert,使用统计:gather");
  {
    // The block releases this table before the next call opens the same file.
    CComPtr<IUserTable> table;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &table));
    ThrowIfFailed(table->Open(Db().string(), ""));
    ThrowIfFailed(table->SetNamedValue("PWD", "秘密"));
  }
  EXPECT_EQ(PrepareDefaultDatabase(), 0) << "a database with a password is left alone";
  fs::remove(Db());
  EXPECT_EQ(PrepareDefaultDatabase(), 0);
}

// The start writes into the default database: a file the check refuses
// keeps every byte and gets nothing beside it, as root too.
TEST_F(UpdateTasksTest, PrepareDefaultDatabaseLeavesARefusedFileUntouched) {
  // Gives the sync something to append, so a run that got past the check would change the file.
  home_.WriteFile("SwiftleafConfig.xml", Config(Sub("http://a/1", "one")));
  database_ = nullptr;
  const struct {
    const char* label;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"damaged", OpenDatabaseTest::MakeDamagedDatabase},
      {"read-only",
       [](const fs::path& path) {
         OpenDatabaseTest::MakeVersion4Database(path);
         // Mode bits do not keep root from writing, so in a root run the refusal cannot rest on a
         // failed write.
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
      {"no database", [](const fs::path& path) { std::ofstream(path) << "TY  - JOUR"; }},
  };
  for (const auto& c : cases) {
    // The old file is removed rather than overwritten, because the read-only one left by the
    // second case could not be opened for writing by an ordinary user.
    fs::remove(Db());
    c.make(Db());
    const std::string before = home_.ReadFile("DB/Reference.fvd");
    EXPECT_EQ(PrepareDefaultDatabase(), 0) << c.label;
    EXPECT_EQ(home_.ReadFile("DB/Reference.fvd"), before) << c.label;
    // SQLite puts its write-ahead log, shared memory and rollback journal beside the database
    // under these suffixes, so one of them would show that the file had been opened for more than
    // a look.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(Db().string() + suffix)) << c.label << suffix;
  }
}

// --- usage statistics at close ---------------------------------------------

class GatherTest : public UpdateTasksTest {
 protected:
  // The server is handed over as a function, so a test can tell from serverAsked_ whether it was
  // fetched at all. That function captures the fixture, so a context must not outlive its test.
  GatherContext Context() {
    GatherContext context;
    context.openDatabase = database_;
    context.getServer = [this] {
      ++serverAsked_;
      return CComPtr<IUpdateManager>(server_.Get());
    };
    context.userFolder = home_.Path() / "user";
    fs::create_directories(context.userFolder);
    return context;
  }
  void AddTask(std::int32_t id, TaskRunState state) {
    // The id has to be the UPID of a row in AutoUpdate, since that is how the tests tie a server
    // task to its row.
    server_->database->tasks.emplace_back(MakeComObject<FakeUpdate::Task>(id, state));
  }
  fs::path IdFile() const { return home_.Path() / "user" / "Folivex_UserID.ini"; }

  CComPtr<FakeUpdate::Server> server_ = MakeComObject<FakeUpdate::Server>();
  int serverAsked_ = 0;
};

TEST_F(GatherTest, NoUsageRowNoFileNoContact) {
  EXPECT_EQ(StartGatherTask(Context()), 1);
  EXPECT_FALSE(fs::exists(IdFile()));
  // Without a usage row the server is not even asked for, and the run still returns 1.
  EXPECT_EQ(serverAsked_, 0);
  EXPECT_TRUE(server_->log.empty());
}

TEST_F(GatherTest, OnlyStoppedUsageTasksAreStarted) {
  ASSERT_EQ(RegisterFolGatherTask(database_.Get()), 1);
  // RegisterFolGatherTask makes its row only once, so the second usage row has to be appended
  // directly.
  ASSERT_EQ(AppendFolGatherTask(database_.Get(), "", "", "", "", ""), 1);
  Subscribe({"http://a/1"});
  const std::string gather = Query("SELECT group_concat(UPID) FROM AutoUpdate WHERE Title='使用统计'");
  // The query returns both ids as one text, such as "1,2", which is split at the comma. It does
  // not matter which comes first, as the two differ only in the state given to them below.
  const std::string first = gather.substr(0, gather.find(','));
  const std::string second = gather.substr(gather.find(',') + 1);
  const std::string alert = Column("SwiftleafAtUpdID", 0);
  // Stopped like the second usage task, but belonging to a subscription, so it must not appear in
  // the log.
  AddTask(std::stoi(alert), emTRSStopped);
  AddTask(std::stoi(first), emTRSRunning);
  AddTask(std::stoi(second), emTRSStopped);

  EXPECT_EQ(StartGatherTask(Context()), 1);
  const std::string path = Db().string();
  // The server does not know the database yet, so a failed FindDB is followed by AddDB.
  // UpdateTasks then names only the stopped usage task, not the running one.
  EXPECT_EQ(server_->log, (std::vector<std::string>{"FindDB " + path, "AddDB " + path, "UpdateTasks " + second}));
  EXPECT_EQ(home_.ReadFile("user/Folivex_UserID.ini"), "[Folivex]\r\nUserID=11826064718225870612\r\n");
}

TEST_F(GatherTest, AnotherOpenDatabaseMeansTheDefaultFileIsRead) {
  ASSERT_EQ(RegisterFolGatherTask(database_.Get()), 1);
  const std::string upid = Query("SELECT UPID FROM AutoUpdate");
  AddTask(std::stoi(upid), emTRSStopped);
  OpenDatabaseTest::MakeVersion4Database(home_.Path() / "other.fvd");
  GatherContext context = Context();
  // Empties the copied pointer before CreateInstance fills it; database_ keeps its own reference
  // to the default database.
  context.openDatabase = nullptr;
  ThrowIfFailed(CreateInstance(CLSID_UserTable, &context.openDatabase));
  ThrowIfFailed(context.openDatabase->Open((home_.Path() / "other.fvd").string(), ""));
  // Makes the server know the default file already, which is why the log below goes from FindDB to
  // UpdateTasks without AddDB.
  server_->servedPath = Db().string();
  EXPECT_EQ(StartGatherTask(context), 1);
  EXPECT_EQ(server_->log, (std::vector<std::string>{"FindDB " + Db().string(), "UpdateTasks " + upid}));

  context.getServer = [] { return CComPtr<IUpdateManager>(); };
  EXPECT_EQ(StartGatherTask(context), 0) << "no server";
  // Both pointers are let go before the file is removed. The missing file then gives 0, unlike a
  // database that merely has no usage row, which gives 1.
  database_ = nullptr;
  context.openDatabase = nullptr;
  fs::remove(Db());
  EXPECT_EQ(StartGatherTask(context), 0) << "no default database";
}

}  // namespace
