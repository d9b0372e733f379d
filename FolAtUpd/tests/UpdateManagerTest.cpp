// The served databases: what "AuCfg.xml" lists, what the manager serves of
// it, how it stays in step with the main program's edits, RemoveDB and
// FindDB, and the errors clients read.

#include <algorithm>
#include <cstdlib>

#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/FileBytes.h"
#include "Platform/OleDate.h"
#include "SRC/ComErrorInfo.h"
#include "SRC/tests/TraceLogTestSupport.h"

namespace FolAtUpdTest {
namespace {

// Drives the manager's list of databases from the file to the client and back. A test prepares
// "AuCfg.xml" and the database files, makes a manager, which loads the list at once, and then
// compares two views: ServedPaths for what the manager has open and ListedPaths for what the file
// says. The two may differ, because items that cannot be served stay listed, and a save merges the
// manager's databases with what others wrote into the file meanwhile. Several tests make a second
// manager on the same folder to see what really reached the disk.
class UpdateManagerTest : public UpdateServerFixture {};

TEST_F(UpdateManagerTest, ADatabaseThatCannotBeOpenedStaysListedAndIsServedOnceItCanBe) {
  const std::string a = MakeDatabase("a.fvd");
  const std::string b = (home.Path() / "usb" / "b.fvd").string();  // not plugged in
  WriteAuCfgFile({a, b});
  {
    const CComPtr<CUpdateManager> manager = NewManager();
    EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{a});
    CComPtr<IUpdateDB> found;
    // A listed file that is not served is answered like an unknown one: S_FALSE and no entry, not
    // an error.
    EXPECT_EQ(manager->FindDB(b, &found), S_FALSE);
    EXPECT_FALSE(found);
    EXPECT_EQ(manager->Save(), S_OK);
    // The save must not drop b just because its file was missing when the list was loaded. A drive
    // that is unplugged for one run would otherwise lose its place in the list.
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{a, b}));
  }
  MakeDatabase("usb/b.fvd");
  // The file exists by now, so a manager that loads the same list can open both.
  const CComPtr<CUpdateManager> again = NewManager();
  EXPECT_EQ(ServedPaths(again), (std::vector<std::string>{a, b}));
}

TEST_F(UpdateManagerTest, ListedFilesAndTheDefaultDatabase) {
  const std::string a = MakeDatabase("a.fvd");
  {
    SCOPED_TRACE("the same file twice is served once");
    WriteAuCfgFile({a, a});
    const CComPtr<CUpdateManager> manager = NewManager();
    EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{a});
    // No Save was called: loading alone already wrote the list without its second mention.
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{a});
  }
  {
    SCOPED_TRACE("no items and no default database");
    WriteAuCfgFile({});
    const std::string before = home.ReadFile("AuCfg.xml");
    const CComPtr<CUpdateManager> manager = NewManager();
    EXPECT_TRUE(ServedPaths(manager).empty());
    EXPECT_EQ(home.ReadFile("AuCfg.xml"), before) << "nothing was added: the file is not rewritten";
  }
  // Made only now, because from here on each new manager finds this file and serves it even when
  // the list does not name it. The two blocks above need it absent.
  const std::string reference = MakeDatabase("DB/Reference.fvd");
  {
    SCOPED_TRACE("the default database present and not listed");
    WriteAuCfgFile({a});
    const CComPtr<CUpdateManager> manager = NewManager();
    EXPECT_EQ(ServedPaths(manager), (std::vector<std::string>{a, reference}));
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{a, reference}));
  }
  {
    SCOPED_TRACE("no file at all");
    std::filesystem::remove(AuCfgPath());
    const CComPtr<CUpdateManager> manager = NewManager();
    // Without a list the manager starts from the default database and creates the file with it.
    EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{reference});
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{reference});
  }
  {
    SCOPED_TRACE("the default database's name in other letters names another file");
    std::string upper = reference;
    // The replacement starts 13 characters before the end, the length of "Reference.fvd", and
    // covers the 9 letters of "Reference". Folder and extension keep their case.
    upper.replace(upper.size() - std::string("Reference.fvd").size(), 9, "REFERENCE");
    WriteAuCfgFile({upper});
    const CComPtr<CUpdateManager> manager = NewManager();
    // The listed name leads to no file here, so it does not count as the default database, which
    // is added next to it. In the file the served one comes first.
    EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{reference});
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{reference, upper})) << "the missing file stays listed";
  }
}

TEST_F(UpdateManagerTest, ItemsThatNameNoServableDatabaseAreKeptInTheFile) {
  // The name has the right extension and the file exists, so it is the content that must rule it
  // out.
  const std::string notDatabase = home.WriteFile("notes.fvd", "not a database").string();
  const std::string locked = MakeDatabase("locked.fvd");
  {
    // The password is set through a handle of its own, which the block closes before the manager
    // tries the file. The manager has no password to give, so this item cannot be served.
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(locked, ""));
    ThrowIfFailed(database->SetNamedValue("PWD", "secret"));
  }
  const std::string a = MakeDatabase("a.fvd");
  // Six items that fail for different reasons: no name, a relative path, a missing file behind a
  // roundabout path, a file that is no database, a locked one, and a missing file with awkward
  // characters. Their spelling must survive as it is, including the ".." and the empty item.
  const std::vector<std::string> odd = {"",
                                        "relative/a.fvd",
                                        (home.Path() / "x" / ".." / "missing.fvd").string(),
                                        notDatabase,
                                        locked,
                                        "/tmp/名字 with \"quotes\" and 100% .fvd"};
  std::vector<std::string> listed = odd;
  listed.push_back(a);
  // The list is put together by hand, with CDATA around the paths, so that quotes and other
  // characters stand in it unescaped.
  std::string text = "<AUTO_UPDATE><DATABASES>";
  for (const std::string& path : listed) text += "<ITEM><![CDATA[" + path + "]]></ITEM>";
  text += "</DATABASES></AUTO_UPDATE>";
  home.WriteFile("AuCfg.xml", text);

  const CComPtr<CUpdateManager> manager = NewManager();
  EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{a});
  ASSERT_EQ(manager->Save(), S_OK);
  // A save puts the served databases first and the others after them in their old order, so a
  // moves from the last place to the first.
  std::vector<std::string> expected = {a};
  expected.insert(expected.end(), odd.begin(), odd.end());
  EXPECT_EQ(ListedPaths(), expected);
}

TEST_F(UpdateManagerTest, TenThousandUnservableItemsAreAllKept) {
  std::vector<std::string> listed;
  // The numbers have no leading zeros, so sorting by text would put 10 before 2. The comparison
  // below therefore also shows that the order of the file is kept.
  for (int i = 0; i < 10000; ++i) listed.push_back((home.Path() / "gone" / (std::to_string(i) + ".fvd")).string());
  WriteAuCfgFile(listed);
  const CComPtr<CUpdateManager> manager = NewManager();
  EXPECT_TRUE(ServedPaths(manager).empty());
  ASSERT_EQ(manager->Save(), S_OK);
  // The whole list is compared, so a lost, doubled or moved item among the 10000 would show.
  EXPECT_EQ(ListedPaths(), listed);
}

// A list that does not load is moved aside whole and never written over;
// the server serves the databases still readable from it and the default
// database, and writes them as the new list at once, so that a server
// killed from then on serves them again.
TEST_F(UpdateManagerTest, ADamagedListIsKeptAsideAndServedAsFarAsItReads) {
  const std::string a = MakeDatabase("a.fvd");
  const std::string b = MakeDatabase("b.fvd");
  const std::string reference = MakeDatabase("DB/Reference.fvd");
  const std::string head = "<AUTO_UPDATE VERSION=\"1\"><SET LAST_UPDATE=\"2024-05-06 09:30:00\"/><DATABASES>";
  const std::string whole = head + "<ITEM>" + a + "</ITEM><ITEM>" + b + "</ITEM></DATABASES></AUTO_UPDATE>";
  // A damaged text and the databases the manager must still serve from it, the default one
  // included.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> served;
  };
  // The 30 characters cut off reach into the closing tag of the second item: the end is 33
  // characters long, 7 + 12 + 14, so "</I" is left and b does not count as readable. In the next
  // two rows just the item with the bad bytes is lost, and those around it are kept. The last two
  // give nothing, which leaves the default database.
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.size() - 30), {a, reference}},
      {"a control character in an item",
       head + "<ITEM>" + a + "</ITEM><ITEM>/x\x01y.fvd</ITEM><ITEM>" + b + "</ITEM></DATABASES></AUTO_UPDATE>",
       {a, b, reference}},
      {"GBK without a declaration",
       head + "<ITEM>/\xce\xc4\xcf\xd7.fvd</ITEM><ITEM>" + a + "</ITEM><ITEM>" + b + "</ITEM></DATABASES></AUTO_UPDATE>",
       {a, b, reference}},
      {"empty", "", {reference}},
      {"not xml", "not xml", {reference}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts without the copies that earlier rows set aside.
    for (const auto& file : std::filesystem::directory_iterator(home.Path()))
      if (file.path().extension() == ".damaged") std::filesystem::remove(file.path());
    home.WriteFile("AuCfg.xml", c.text);
    const CComPtr<CUpdateManager> manager = NewManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(ServedPaths(manager), c.served);
    EXPECT_EQ(ListedPaths(), c.served) << "the salvaged list is written once the damaged one is aside";
    // The stamp is rescued together with the items. Comparing with SalvageAuCfg also covers the
    // rows whose text has no stamp.
    EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, SalvageAuCfg(c.text).lastUpdate);
    const std::filesystem::path aside = manager->DamagedListAside();
    EXPECT_TRUE(aside.filename().string().starts_with("AuCfg.xml.")) << aside;
    EXPECT_EQ(aside.extension(), ".damaged");
    // The copy has to match byte for byte, since it is the one place where the items that could
    // not be read still exist.
    EXPECT_EQ(home.ReadFile(aside.filename().string()), c.text);
    const auto records = TraceRecordsFrom("CUpdateManager::Load");
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const std::string& record) {
      return record.find(aside.filename().string()) != std::string::npos;
    })) << "the trace names the kept file";

    // A later save works on the new list and leaves the copy alone.
    ASSERT_EQ(manager->Save(), S_OK);
    EXPECT_EQ(ListedPaths(), c.served);
    EXPECT_EQ(home.ReadFile(aside.filename().string()), c.text);
  }
}

// The last server was stopped after it set the damaged list aside and
// before it wrote the new one: the next start reads the newest kept copy,
// says so, serves what it gives and writes it as the list.
TEST_F(UpdateManagerTest, AStartWithoutAListReadsTheNewestKeptDamagedOne) {
  const std::string a = MakeDatabase("a.fvd");
  const std::string b = MakeDatabase("b.fvd");
  const std::string reference = MakeDatabase("DB/Reference.fvd");
  // Builds a list that breaks off inside its second item: not loadable as XML, but with one
  // complete item and a stamp to rescue.
  const auto cut = [](const std::string& path) {
    return "<AUTO_UPDATE VERSION=\"1\"><SET LAST_UPDATE=\"2024-05-06 09:30:00\"/><DATABASES><ITEM>" + path +
           "</ITEM><ITEM>/x/cu";
  };
  // The older copy names b and the newer one a, so the served list tells which was read. The newer
  // one has the later time in its name and is also written last.
  home.WriteFile("AuCfg.xml.20240101-080000.damaged", cut(b));
  const std::string newest = "AuCfg.xml.20240506-093000.damaged";
  home.WriteFile(newest, cut(a));

  const CComPtr<CUpdateManager> manager = NewManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(ServedPaths(manager), (std::vector<std::string>{a, reference}));
  EXPECT_EQ(ListedPaths(), (std::vector<std::string>{a, reference}));
  // The stamp comes from the copy too, so the new list does not start with a time of its own.
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, ParseOleDateText("2024-05-06 09:30:00").value());
  // The manager reports the copy it read. It does not set another one aside, as there was no
  // current list to move.
  EXPECT_EQ(manager->DamagedListAside().filename(), newest);
  const auto records = TraceRecordsFrom("CUpdateManager::Load");
  EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                          [&](const std::string& record) { return record.find(newest) != std::string::npos; }))
      << "the trace names the copy read";
  EXPECT_NE(manager->TakeListNote().find(newest), std::string::npos);
  EXPECT_EQ(home.ReadFile(newest), cut(a)) << "the kept copy stays as it was";
}

// One file, however its name is written, is served once: the list that
// names it twice serves it once and is written without the second, and
// AddDB of a served file answers its entry without a second one.
TEST_F(UpdateManagerTest, AFileIsServedOnceHoweverItsNameIsWritten) {
  const std::string a = MakeDatabase("x/A.fvd");
  const std::string dotted = (home.Path() / "x" / "." / "A.fvd").string();
  const std::string roundabout = (home.Path() / "x" / ".." / "x" / "A.fvd").string();
  const std::string hardLink = (home.Path() / "x" / "hard.fvd").string();
  const std::string symbolicLink = (home.Path() / "symbolic.fvd").string();
  // A hard link is a second name with equal rights to the same file. Tidying up the path cannot
  // show that, so the files themselves have to be compared.
  std::filesystem::create_hard_link(a, hardLink);
  std::filesystem::create_symlink(a, symbolicLink);
  WriteAuCfgFile({a, dotted, hardLink, a});
  const CComPtr<CUpdateManager> manager = NewManager();
  ASSERT_TRUE(manager);
  EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{a});
  // The first spelling in the list is the one that stays, and the others are gone from the file
  // without a Save.
  EXPECT_EQ(ListedPaths(), std::vector<std::string>{a});

  // The sink listens from here on, so that a repeated AddDB which announced a new database would
  // be caught.
  const CComPtr<RecordingSink> sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(manager->Advise(sink.Get(), &cookie), S_OK);
  CComPtr<IUpdateDB> served;
  ASSERT_EQ(manager->FindDB(a, &served), S_OK);
  for (const std::string& name : {a, dotted, roundabout, hardLink, symbolicLink}) {
    SCOPED_TRACE(name);
    CComPtr<IUpdateDB> entry;
    ASSERT_EQ(manager->AddDB(name, &entry), S_OK);
    // The objects are compared, not their names: a second entry for the same file would have the
    // right content but another address.
    EXPECT_EQ(entry.Get(), served.Get());
    CComPtr<IUpdateDB> found;
    ASSERT_EQ(manager->FindDB(name, &found), S_OK);
    EXPECT_EQ(found.Get(), served.Get());
  }
  manager->Unadvise(cookie);
  EXPECT_TRUE(sink->heard.empty());
  EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{a});
  // The adds under other names did not bring those names into the list.
  EXPECT_EQ(ListedPaths(), std::vector<std::string>{a});
  EXPECT_EQ(manager->RemoveDB(Variant(hardLink)), S_OK) << "another name of the served file removes it";
  EXPECT_TRUE(ServedPaths(manager).empty());
}

// The titles of a served database's tasks, in list order.
std::vector<std::string> TaskTitles(IUpdateDB* database) {
  std::vector<std::string> titles;
  CComPtr<IUpdateTaskCollection> tasks;
  // EXPECT is used since the fatal ASSERT macros need a function that returns void, and this one
  // returns the titles.
  EXPECT_EQ(database->get_UpdateTasks(&tasks), S_OK);
  std::int32_t count = 0;
  tasks->get_Count(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUpdateTask> task;
    EXPECT_EQ(tasks->get_Item(i, &task), S_OK);
    std::string title;
    task->get_Title(&title);
    titles.push_back(title);
  }
  return titles;
}

// Another program moves a new file over a served one. A task read from the
// old file is not written into it (no name leads there any more, and it is
// gone once the server closes it): it is refused with the reason. The next
// call that names the file serves the new file and its tasks; a file that is
// gone altogether is refused with the reason.
TEST_F(UpdateManagerTest, AFileReplacedUnderItsNameIsServedFromTheNewFileAndNothingGoesIntoTheOld) {
  const std::string a = MakeDatabase("a.fvd", {{kSearchTaskType, "旧文件的任务"}});
  const std::string b = MakeDatabase("b.fvd", {{kSearchTaskType, "新文件的任务"}});
  WriteAuCfgFile({a});
  {
    const CComPtr<CUpdateManager> manager = NewManager();
    ASSERT_TRUE(manager);
    CComPtr<IUpdateDB> entry;
    ASSERT_EQ(manager->FindDB(a, &entry), S_OK);
    CComPtr<IUpdateTaskCollection> tasks;
    ASSERT_EQ(entry->get_UpdateTasks(&tasks), S_OK);
    CComPtr<IUpdateTask> old;
    ASSERT_EQ(tasks->get_Item(0, &old), S_OK);

    // The rename puts the new file under the name in one step, while the server still holds the
    // old one open. Both exist for now, and just the new one can be reached by name.
    std::filesystem::rename(b, a);
    // Changing the title works because it touches the task object alone. The file comes into play
    // with Submit, so the refusal is expected there.
    ASSERT_EQ(old->put_Title("改过的标题"), S_OK);
    TakeErrorInfo();
    EXPECT_EQ(old->Submit(), E_FAIL);
    std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("数据库文件“" + a + "”已被另一个文件替换"), std::string::npos)
        << info->description;

    CComPtr<IUpdateDB> again;
    ASSERT_EQ(manager->FindDB(a, &again), S_OK);
    // The entry the client already holds is kept and turned to the new file, so pointers handed
    // out earlier stay in use.
    EXPECT_EQ(again.Get(), entry.Get());
    EXPECT_EQ(TaskTitles(again.Get()), std::vector<std::string>{"新文件的任务"});
    CComPtr<IUpdateTask> added;
    ASSERT_EQ(again->AddTask(kSearchTaskType, "加上的任务", &added), S_OK);
    EXPECT_EQ(added->Submit(), S_OK);
  }
  {
    // A new manager reads from disk, which proves that the added task went into the new file and
    // not into the one that was replaced.
    const CComPtr<CUpdateManager> manager = NewManager();
    CComPtr<IUpdateDB> entry;
    ASSERT_EQ(manager->FindDB(a, &entry), S_OK);
    EXPECT_EQ(TaskTitles(entry.Get()), (std::vector<std::string>{"新文件的任务", "加上的任务"}));

    std::filesystem::remove(a);
    TakeErrorInfo();
    CComPtr<IUpdateDB> gone;
    // The database is served but its file is gone, so this is an error with a reason, unlike a
    // name the manager does not know, which gives S_FALSE.
    EXPECT_EQ(manager->FindDB(a, &gone), E_FAIL);
    EXPECT_FALSE(gone);
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("数据库文件“" + a + "”已被删除或移走"), std::string::npos) << info->description;
    EXPECT_EQ(manager->RemoveDB(Variant(a)), S_OK) << "a file that is gone can still be taken off the list";
  }
}

// A database the server may not write, marked so before it is added or
// while it is served: AddDB and each write are refused with the reason, in
// the user's words, and the file keeps what it had. A file or folder without
// any write permission counts as read-only also for root, who may write it.
TEST_F(UpdateManagerTest, ADatabaseMarkedReadOnlyIsRefusedWithTheReason) {
  namespace fs = std::filesystem;
  // The reason is the part of the message that follows the path, which is why it begins with the
  // closing quotation mark.
  const struct {
    const char* label;
    const char* folder;
    bool markFolder;
    std::string reason;
  } cases[] = {
      {"the file marked read-only", "file", false, "”是只读文件，自动更新不能写入"},
      {"its folder marked read-only", "folder", true, "”所在的文件夹不允许写入"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The two rows use folders of their own, so the second starts with fresh files. One database
    // is served before the marking and the other added after it, which covers both moments.
    const std::string added = MakeDatabase(fs::path(c.folder) / "added.fvd", {{kSearchTaskType, "原有"}});
    const std::string served = MakeDatabase(fs::path(c.folder) / "served.fvd", {{kSearchTaskType, "原有"}});
    WriteAuCfgFile({served});
    const CComPtr<CUpdateManager> manager = NewManager();
    CComPtr<IUpdateDB> entry;
    ASSERT_EQ(manager->FindDB(served, &entry), S_OK);
    const fs::path marked = c.markFolder ? fs::path(served).parent_path() : fs::path(served);
    // Kept to be put back below, since later steps need the folder or file writable again.
    const fs::perms writable = fs::status(marked).permissions();
    fs::permissions(marked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // In the folder row one mark covers both databases. In the file row the second file needs its
    // own.
    if (!c.markFolder)
      fs::permissions(added, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);

    TakeErrorInfo();
    EXPECT_EQ(manager->AddDB(added, nullptr), E_FAIL);
    std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("数据库文件“" + added + c.reason), std::string::npos) << info->description;

    CComPtr<IUpdateTask> task;
    // Adding a task succeeds even now, as nothing is written before Submit.
    ASSERT_EQ(entry->AddTask(kSearchTaskType, "新任务", &task), S_OK);
    EXPECT_EQ(task->Submit(), E_FAIL);
    info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("数据库文件“" + served + c.reason), std::string::npos) << info->description;
    fs::permissions(marked, writable);
    fs::permissions(added, fs::perms::owner_write, fs::perm_options::add);
    // Reload reads the file again and drops the task that was refused. The original title alone
    // shows that nothing of it was stored.
    ASSERT_EQ(entry->Reload(), S_OK);
    EXPECT_EQ(TaskTitles(entry.Get()), std::vector<std::string>{"原有"});
  }
}

// The main program marks an update due in the file while the server runs:
// the server's writes keep the mark instead of their own stamp.
TEST_F(UpdateManagerTest, SavesKeepTheMainProgramsMarkOfAnUpdateDue) {
  const std::string a = MakeDatabase("a.fvd");
  WriteAuCfgFile({a});
  const CComPtr<CUpdateManager> manager = NewManager();
  // An ordinary save first, to show that without the mark the stamp is not zero.
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_NE(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0);
  home.WriteFile("AuCfg.xml", "<AUTO_UPDATE VERSION=\"1\"><SET LAST_UPDATE=\"1899-12-30 00:00:00\"/><DATABASES><ITEM>" +
                                  a + "</ITEM></DATABASES></AUTO_UPDATE>");
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0);
  // Starts at -1 so that the expected 0 has to come from the getter.
  double last = -1;
  manager->get_LastUpdateTime(&last);
  EXPECT_EQ(last, 0) << "the schedule counts from the mark too";
}

TEST_F(UpdateManagerTest, SavesKeepWhatTheMainProgramAddedAndDropWhatWasRemoved) {
  const std::string a = MakeDatabase("a.fvd");
  const std::string b = MakeDatabase("b.fvd");
  WriteAuCfgFile({a});
  const CComPtr<CUpdateManager> manager = NewManager();
  // The main program lists a database while the server runs.
  WriteAuCfgFile({a, "/elsewhere/registered.fvd"});
  ASSERT_EQ(manager->AddDB(b, nullptr), S_OK);
  // The manager's own databases come first and the foreign path after them, although it was in the
  // file before b was added.
  EXPECT_EQ(ListedPaths(), (std::vector<std::string>{a, b, "/elsewhere/registered.fvd"}));

  ASSERT_EQ(manager->RemoveDB(Variant(0)), S_OK);
  // Index 0 again: once a is gone, b has moved up to its place.
  ASSERT_EQ(manager->RemoveDB(Variant(0)), S_OK);
  // The two removed paths are still in the file when the save merges it, and must not be taken for
  // additions by someone else.
  EXPECT_EQ(ListedPaths(), std::vector<std::string>{"/elsewhere/registered.fvd"});
  EXPECT_TRUE(ServedPaths(manager).empty());

  // With the file gone there is nothing to merge. The foreign path does not come back from the
  // manager's memory.
  std::filesystem::remove(AuCfgPath());
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_TRUE(ListedPaths().empty()) << "the last database removed: an empty DATABASES";
  EXPECT_NE(home.ReadFile("AuCfg.xml").find("DATABASES"), std::string::npos);
}

TEST_F(UpdateManagerTest, RemoveDBByIndexNameOrObject) {
  const std::string a = MakeDatabase("a.fvd");
  const std::string b = MakeDatabase("Sub/B.fvd");
  WriteAuCfgFile({a, b});
  std::string upperB = b;
  // The last five characters are "B.fvd", so the name becomes "B.FVD" and differs from the real
  // one in the extension alone.
  std::transform(upperB.end() - 5, upperB.end(), upperB.end() - 5, ::toupper);

  // A second manager on the same list has an entry for the same file a. Passing it to another
  // manager must fail, because an entry is matched as an object and not by its path.
  const CComPtr<CUpdateManager> other = NewManager();
  CComPtr<IUpdateDB> othersEntry;
  ASSERT_EQ(other->FindDB(a, &othersEntry), S_OK);

  // Tells how the argument for RemoveDB is made, once the row's manager exists, and which
  // databases are left afterwards.
  struct Case {
    const char* label;
    std::function<Variant(IUpdateManager*)> choose;
    HRESULT expected;
    std::vector<std::string> left;
  };
  // With two databases the valid indexes are 0 and 1, and integers of several widths are accepted.
  // The double, boolean and date would all turn into index 0 if they were converted, so their
  // refusal shows that the type decides. As an unsigned 64-bit value, -1 is 18446744073709551615
  // and must not wrap round to a small index.
  const Case cases[] = {
      {"index = count", [](IUpdateManager*) { return Variant(2); }, E_INVALIDARG, {a, b}},
      {"index -1", [](IUpdateManager*) { return Variant(-1); }, E_INVALIDARG, {a, b}},
      {"a double", [](IUpdateManager*) { return Variant(0.0); }, E_INVALIDARG, {a, b}},
      {"empty", [](IUpdateManager*) { return Variant(); }, E_INVALIDARG, {a, b}},
      {"a boolean", [](IUpdateManager*) { return Variant(false); }, E_INVALIDARG, {a, b}},
      {"a date", [](IUpdateManager*) { return Variant::Date(0); }, E_INVALIDARG, {a, b}},
      {"an unknown name", [](IUpdateManager*) { return Variant("/nowhere.fvd"); }, E_INVALIDARG, {a, b}},
      {"another manager's entry", [&](IUpdateManager*) { return Variant(CComPtr<IUnknown>(othersEntry.Get())); },
       E_INVALIDARG, {a, b}},
      {"a null object", [](IUpdateManager*) { return Variant(CComPtr<IUnknown>()); }, E_INVALIDARG, {a, b}},
      {"VT_UI1 index 1", [](IUpdateManager*) { return Variant::Integer(VT_UI1, 1); }, S_OK, {a}},
      {"VT_I8 index 0", [](IUpdateManager*) { return Variant::Integer(VT_I8, 0); }, S_OK, {b}},
      {"VT_UI8 too big", [](IUpdateManager*) { return Variant::Integer(VT_UI8, -1); }, E_INVALIDARG, {a, b}},
      {"a name in other letters names another file", [&](IUpdateManager*) { return Variant(upperB); }, E_INVALIDARG,
       {a, b}},
      {"another spelling of the name", [&](IUpdateManager*) { return Variant(home.Path().string() + "/Sub/../Sub/B.fvd"); },
       S_OK, {a}},
      {"the entry object", [&](IUpdateManager* manager) {
         // The entry has to come from the row's own manager, which is why the choice is a function
         // and not a fixed value.
         CComPtr<IUpdateDB> entry;
         manager->FindDB(a, &entry);
         return Variant::Dispatch(CComPtr<IUnknown>(entry.Get()));
       }, S_OK, {b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new manager loads both databases again, whatever the row before removed.
    const CComPtr<CUpdateManager> manager = NewManager();
    const Variant chosen = c.choose(manager);
    // Comes after the argument is made, so nothing that step left behind is taken for the answer
    // of RemoveDB.
    TakeErrorInfo();
    EXPECT_EQ(manager->RemoveDB(chosen), c.expected);
    EXPECT_EQ(ServedPaths(manager), c.left);
    EXPECT_EQ(ListedPaths(), c.left);
    if (c.expected == E_INVALIDARG) {
      EXPECT_FALSE(TakeErrorInfo()) << "an argument error leaves no error info";
    }
    // Puts both paths back for the manager of the next row.
    WriteAuCfgFile({a, b});
  }
}

TEST_F(UpdateManagerTest, FindDBAndThePlainValues) {
  const std::string a = MakeDatabase("a.fvd");
  WriteAuCfgFile({a});
  const CComPtr<CUpdateManager> manager = NewManager();
  CComPtr<IUpdateDB> entry;
  // An empty name is a wrong argument. A name that is merely unknown, two calls further down, is a
  // regular answer with S_FALSE.
  EXPECT_EQ(manager->FindDB("", &entry), E_INVALIDARG);
  EXPECT_EQ(manager->FindDB(a, nullptr), E_POINTER);
  EXPECT_EQ(manager->FindDB("/nowhere.fvd", &entry), S_FALSE);
  EXPECT_FALSE(entry);
  EXPECT_EQ(manager->FindDB(a, &entry), S_OK);
  std::string name;
  EXPECT_EQ(entry->get_FileName(&name), S_OK);
  EXPECT_EQ(name, a);
  CComPtr<IUnknown> database;
  ASSERT_EQ(entry->get_Database(&database), S_OK);
  // The database is handed out as a plain IUnknown, and the client asks it for the interface it
  // needs.
  EXPECT_TRUE(database.QueryInterface<IUserTable>());

  std::int32_t count = 0;
  EXPECT_EQ(manager->get_ThreadCount(&count), E_POINTER) << "no scheduled runner before the first Start";
  EXPECT_EQ(manager->put_ThreadCount(2), E_POINTER);
  EXPECT_EQ(manager->put_OneCount(20), S_OK);
  EXPECT_EQ(manager->get_OneCount(&count), S_OK);
  EXPECT_EQ(count, 20);
  // Starts as true, so the false read back must have been stored by the getter.
  VARIANT_BOOL show = VARIANT_TRUE;
  EXPECT_EQ(manager->put_ShowUpdateTip(VARIANT_FALSE), S_OK);
  EXPECT_EQ(manager->get_ShowUpdateTip(&show), S_OK);
  EXPECT_EQ(show, VARIANT_FALSE);
  double last = 0;
  EXPECT_EQ(manager->get_LastUpdateTime(&last), S_OK);
  // 9:30 is 9.5 / 24 = 0.3958333 of a day, added to the 45418 days up to that date.
  EXPECT_DOUBLE_EQ(last, 45418.395833333336) << "2024-05-06 09:30:00 from the file";
  EXPECT_EQ(manager->get_Cycle(nullptr), E_POINTER);

  CComPtr<IUpdateDBCollection> databases;
  ASSERT_EQ(manager->get_UpdateDBs(&databases), S_OK);
  CComPtr<IUpdateDB> item;
  // One database is served, so 1 is already past the end.
  EXPECT_EQ(databases->get_Item(1, &item), E_INVALIDARG);
  EXPECT_EQ(databases->get_Item(-1, &item), E_INVALIDARG);
  ASSERT_EQ(manager->RemoveDB(Variant(0)), S_OK);
  // The collection was fetched before the removal and still answers for index 0, so a client can
  // walk through it while databases come and go.
  EXPECT_EQ(databases->get_Item(0, &item), S_OK) << "a snapshot keeps its entries";
}

TEST_F(UpdateManagerTest, FailuresReachTheClientAsReadableErrors) {
  const CComPtr<CUpdateManager> manager = NewManager();
  const std::string missing = (home.Path() / "gone" / "missing.fvd").string();
  // Empties the error info, so that the description below can only come from the failed AddDB.
  TakeErrorInfo();
  CComPtr<IUpdateDB> entry;
  EXPECT_EQ(manager->AddDB(missing, &entry), E_FAIL);
  EXPECT_FALSE(entry);
  std::optional<ErrorInfo> info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->description.starts_with("Exception[0x")) << info->description;
  EXPECT_NE(info->description.find("数据库文件“" + missing + "”不存在"), std::string::npos) << info->description;
  EXPECT_TRUE(ServedPaths(manager).empty());
  // The same text must reach two places: the client through the error info, and the trace, where
  // the last record of this method starts with it.
  const std::vector<std::string> records = TraceRecordsFrom("CUpdateManager::AddDB");
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(records.back().starts_with(info->description + "[Exception:7]")) << records.back();
  EXPECT_EQ(TraceLogTest::DetailValue(records.back(), "Level"), "Exception");

  // Another failure, but of the argument kind: the code says enough and no description is set.
  EXPECT_EQ(manager->RemoveDB(Variant(1.0)), E_INVALIDARG);
  EXPECT_FALSE(TakeErrorInfo());
  EXPECT_EQ(manager->InterfaceSupportsErrorInfo(IUpdateManager::kIID), S_OK);
  // The manager answers for its own interface alone. S_FALSE tells a client not to expect error
  // info from it for the other one.
  EXPECT_EQ(manager->InterfaceSupportsErrorInfo(IUpdateDB::kIID), S_FALSE);
}

// "a.fvd" and "A.fvd" side by side are two databases: each call that names
// one finds that one alone.
TEST_F(UpdateManagerTest, NamesThatDifferInLetterCaseAreTwoDatabases) {
  const std::string lower = MakeDatabase("a.fvd");
  const std::string upper = MakeDatabase("A.fvd");
  WriteAuCfgFile({lower, upper});
  const CComPtr<CUpdateManager> manager = NewManager();
  // Both files are opened and keep their order. This needs a file system that tells upper and
  // lower case apart.
  ASSERT_EQ(ServedPaths(manager), (std::vector<std::string>{lower, upper}));
  for (const std::string& name : {lower, upper}) {
    CComPtr<IUpdateDB> entry;
    ASSERT_EQ(manager->FindDB(name, &entry), S_OK) << name;
    std::string found;
    EXPECT_EQ(entry->get_FileName(&found), S_OK);
    EXPECT_EQ(found, name);
  }
  // Removing one must leave the other both served and listed, so the match has to be exact here as
  // well.
  EXPECT_EQ(manager->RemoveDB(Variant(upper)), S_OK);
  EXPECT_EQ(ServedPaths(manager), std::vector<std::string>{lower});
  EXPECT_EQ(ListedPaths(), std::vector<std::string>{lower});
}

// A file refused as no literature database was not written before the
// refusal: another program's SQLite file keeps every byte and its journal
// mode, and nothing appears beside it.
TEST_F(UpdateManagerTest, AddingAnotherProgramsSqliteFileLeavesItsBytes) {
  const std::filesystem::path file = home.Path() / "x.sqlite";
  // The file is made with the sqlite3 command line tool, so it is a valid database that merely
  // lacks what a literature database needs. The path is in quotes for the shell.
  const std::string command = "sqlite3 '" + file.string() + "' 'create table t(a)'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The bytes are compared as a whole. The journal mode is stored in the file's header, so
  // switching it while probing the file would show up here.
  const std::optional<std::string> before = Platform::ReadFileBytes(file);
  ASSERT_TRUE(before);

  const CComPtr<CUpdateManager> manager = NewManager();
  EXPECT_TRUE(FAILED(manager->AddDB(file.string(), nullptr)));
  EXPECT_EQ(Platform::ReadFileBytes(file), before);
  // SQLite puts its write-ahead log, shared memory and rollback journal beside a database under
  // these endings.
  for (const char* side : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(std::filesystem::exists(file.string() + side)) << side;
  EXPECT_TRUE(ServedPaths(manager).empty());
}

TEST_F(UpdateManagerTest, TheCatchPatternCutsLongTextsAndKeepsPercentSigns) {
  // The description is limited to 255 characters in total. The prefix "Exception[0x80004005]:"
  // takes 22 of them, so 255 - 22 = 233 of the 300 letters remain. An error without a text of its
  // own gets the general one for its code.
  const struct {
    const char* label;
    CComError error;
    std::string expected;
  } cases[] = {
      {"no description", CComError(E_FAIL), "Exception[0x80004005]:Unspecified error"},
      {"percent signs and quotes", CComError(E_FAIL, "100% \"%s\" %n"), "Exception[0x80004005]:100% \"%s\" %n"},
      {"a long description", CComError(E_FAIL, std::string(300, 'x')),
       "Exception[0x80004005]:" + std::string(255 - 22, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Stands for any method of the server: the body throws, and RunComMethod turns the exception
    // into a return code, the error info and a trace record under the given name.
    const auto site = [&] {
      return RunComMethod(TraceLogLocation{__FILE__, __LINE__, "CUpdateDB::Reload", TraceLevel::Exception},
                          [&]() -> HRESULT { throw c.error; });
    };
    EXPECT_EQ(site(), E_FAIL);
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, c.expected);
    // "[Exception:7]" and the line end after it are 14 characters, so the comparison covers the
    // cut text and its level mark and ignores the details that follow.
    EXPECT_EQ(TraceRecordsFrom("CUpdateDB::Reload").back().substr(0, c.expected.size() + 14),
              c.expected + "[Exception:7]\n");
  }
}

}  // namespace
}  // namespace FolAtUpdTest
