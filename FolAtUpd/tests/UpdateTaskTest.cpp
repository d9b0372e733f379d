// The tasks of a served database: the rows' fields with their type rules,
// adding, finding and deleting, which tasks the schedule may choose, and a
// task a client keeps after its database left the manager.

#include <cmath>
#include <functional>

#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "FolIO/ICollections.h"
#include "FolIO/IRows.h"
#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"

namespace FolAtUpdTest {
namespace {

// Serves one database with four tasks, freshly made for each test, and the tests address them by
// position: 0 is an enabled search, 1 usage statistics, 2 a search with State 0, 3 a literature
// alert. A changed row order in SetUp therefore changes what the tests check.
class UpdateTaskTest : public UpdateServerFixture {
 protected:
  void SetUp() override {
    path = MakeDatabase("库/tasks.fvd", {{kSearchTaskType, "心衰", 1},
                                         {kUsageStatisticsTaskType, "使用统计", 1},
                                         {kSearchTaskType, "停用", 0},
                                         {kLiteratureAlertTaskType, "学术更新", 1}});
    // AuCfg.xml has to exist before NewManager runs: no AddDB call follows, so the file's list is
    // how FindDB comes to know the path.
    WriteAuCfgFile({path});
    manager = NewManager();
    ASSERT_EQ(manager->FindDB(path, &entry), S_OK);
  }

  std::vector<CComPtr<IUpdateTask>> Tasks() const { return TasksOf(entry); }

  // Takes the database as a parameter so that a test can list the tasks of an entry other than the
  // fixture's. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
  static std::vector<CComPtr<IUpdateTask>> TasksOf(IUpdateDB* database) {
    CComPtr<IUpdateTaskCollection> tasks;
    EXPECT_EQ(database->get_UpdateTasks(&tasks), S_OK);
    std::int32_t count = 0;
    tasks->get_Count(&count);
    std::vector<CComPtr<IUpdateTask>> items;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUpdateTask> task;
      EXPECT_EQ(tasks->get_Item(i, &task), S_OK);
      items.push_back(task);
    }
    return items;
  }

  static std::string Title(IUpdateTask* task) {
    std::string title;
    EXPECT_EQ(task->get_Title(&title), S_OK);
    return title;
  }

  static std::int32_t Id(IUpdateTask* task) {
    std::int32_t id = 0;
    EXPECT_EQ(task->get_ID(&id), S_OK);
    return id;
  }

  static bool CanUpdate(IUpdateTask* task) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). An out value left unwritten reads as
    // false here, so the tests that expect true would notice it.
    VARIANT_BOOL can = 7;
    EXPECT_EQ(task->CanUpdate(&can), S_OK);
    return can == VARIANT_TRUE;
  }

  std::string path;
  CComPtr<CUpdateManager> manager;
  CComPtr<IUpdateDB> entry;
};

TEST_F(UpdateTaskTest, TasksInTheEnginesOrderWithTheirFields) {
  const auto tasks = Tasks();
  ASSERT_EQ(tasks.size(), 4u);
  std::vector<std::string> titles;
  for (const auto& task : tasks) titles.push_back(Title(task));
  EXPECT_EQ(titles, (std::vector<std::string>{"心衰", "使用统计", "停用", "学术更新"}));
  std::string type;
  EXPECT_EQ(tasks[1]->get_Type(&type), S_OK);
  EXPECT_EQ(type, kUsageStatisticsTaskType);
  // 9, like emTRSRunning below, differs from the expected result, so a getter that returns S_OK
  // without writing anything fails the test.
  std::int32_t state = 9;
  EXPECT_EQ(tasks[2]->get_State(&state), S_OK);
  EXPECT_EQ(state, 0);
  TaskRunState run = emTRSRunning;
  EXPECT_EQ(tasks[0]->get_RunState(&run), S_OK);
  EXPECT_EQ(run, emTRSStopped);
  CComPtr<IUpdateDB> owner;
  EXPECT_EQ(tasks[0]->get_UpdateDB(&owner), S_OK);
  EXPECT_EQ(owner.Get(), entry.Get());
  CComPtr<IDispatch> record;
  ASSERT_EQ(tasks[0]->get_Record(&record), S_OK);
  EXPECT_TRUE(record.QueryInterface<IAutoUpdateRow>());

  CComPtr<IUpdateTask> found;
  // Both lookups must return the very object the collection lists, not an equal copy, hence the
  // pointer comparison.
  EXPECT_EQ(entry->FindTask(static_cast<std::uint32_t>(Id(tasks[3])), &found), S_OK);
  EXPECT_EQ(found.Get(), tasks[3].Get());
  // Cleared so that the next check cannot pass on the pointer left by the previous lookup.
  found = nullptr;
  EXPECT_EQ(manager->FindTask(path, static_cast<std::uint32_t>(Id(tasks[3])), &found), S_OK);
  EXPECT_EQ(found.Get(), tasks[3].Get());
  found = nullptr;
  // An unknown id is S_OK with a null pointer on the entry, so callers must test the pointer. The
  // manager's calls below answer S_FALSE when the task or the path is unknown.
  EXPECT_EQ(entry->FindTask(987654, &found), S_OK) << "no task of that id";
  EXPECT_FALSE(found);
  EXPECT_EQ(manager->RemoveTask(path, 987654), S_FALSE);
  EXPECT_EQ(manager->RemoveTask("/nowhere.fvd", 1), S_FALSE);
  EXPECT_EQ(manager->FindTask("/nowhere.fvd", 1, &found), S_FALSE);
}

TEST_F(UpdateTaskTest, LastTimeTakesOnlyDates) {
  const CComPtr<IUpdateTask> task = Tasks()[0];
  Variant before;
  ASSERT_EQ(task->get_LastTime(&before), S_OK);
  // The refused values are a date as text, a plain double, an empty value and an integer. The
  // double 45418.5 is the same number as the date accepted below (noon on 6 May 2024), so the
  // variant's type decides, not its content.
  for (const Variant& wrong : {Variant("2024-05-06 09:00:00"), Variant(45418.5), Variant(), Variant(3)}) {
    EXPECT_EQ(task->put_LastTime(wrong), E_INVALIDARG);
    Variant now;
    task->get_LastTime(&now);
    EXPECT_EQ(now, before);
  }
  EXPECT_EQ(task->put_LastTime(Variant::Date(45418.5)), S_OK);
  ASSERT_EQ(task->Submit(), S_OK);
  // Reload and a new fetch of the task make the comparison run against what the database stored,
  // not against the value just put.
  ASSERT_EQ(entry->Reload(), S_OK);
  Variant stored;
  ASSERT_EQ(Tasks()[0]->get_LastTime(&stored), S_OK);
  EXPECT_EQ(stored, Variant::Date(45418.5));
}

TEST_F(UpdateTaskTest, PolicyBytesRoundTrip) {
  const CComPtr<IUpdateTask> task = Tasks()[0];
  // Reads the policy with a single Read of at most 4096 bytes and trims the buffer to the count
  // returned; a longer policy would be cut off here.
  const auto bytesOf = [](IUpdateTask* t) {
    CComPtr<IStream> stream;
    EXPECT_EQ(t->get_Policy(&stream), S_OK);
    std::vector<std::uint8_t> bytes(4096);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
  };
  EXPECT_TRUE(bytesOf(task).empty()) << "an empty field gives an empty stream";

  // Zero bytes at both ends, 0xFF and "%s" are bytes that handling as C strings, as UTF-8 or as a
  // format string would cut or change.
  const std::vector<std::uint8_t> policy{0, 1, 0xFF, '%', 's', 0};
  const CComPtr<CMemoryStream> stream = CMemoryStream::Create(policy);
  stream->Seek(0, STREAM_SEEK_END, nullptr);  // read from its start whatever its position
  EXPECT_EQ(task->put_Policy(stream), S_OK);
  EXPECT_EQ(task->put_Policy(nullptr), E_INVALIDARG);
  ASSERT_EQ(task->Submit(), S_OK);
  ASSERT_EQ(entry->Reload(), S_OK);
  EXPECT_EQ(bytesOf(Tasks()[0]), policy);

  // An empty stream is a valid value and clears the field, unlike the null pointer refused above.
  // There is no Submit here, so the check covers the value held by the served task.
  EXPECT_EQ(Tasks()[0]->put_Policy(CMemoryStream::Create()), S_OK);
  EXPECT_TRUE(bytesOf(Tasks()[0]).empty());
}

TEST_F(UpdateTaskTest, WhichTasksTheScheduleMayChoose) {
  const auto tasks = Tasks();
  EXPECT_TRUE(CanUpdate(tasks[0]));
  EXPECT_FALSE(CanUpdate(tasks[1])) << "usage statistics";
  EXPECT_FALSE(CanUpdate(tasks[2])) << "State 0";
  EXPECT_TRUE(CanUpdate(tasks[3])) << "literature alert";

  // The usage-statistics type in other letters.
  ASSERT_EQ(tasks[3]->put_Type("{44fd7dc7-181a-455C-8EB1-b38612b22ad0}"), S_OK);
  EXPECT_FALSE(CanUpdate(tasks[3]));

  CComPtr<ITask> next;
  // Task 3 has just become a usage-statistics task, so task 0 is the one candidate left and the
  // result does not depend on how the manager orders its choices.
  ASSERT_EQ(manager->GetNextTask(&next), S_OK);
  // GetNextTask hands out an ITask, so task 0 is queried for the same interface before the
  // pointers are compared.
  EXPECT_EQ(next.Get(), tasks[0].QueryInterface<ITask>().Get());
  // The task handed out is taken: no second worker gets it.
  VARIANT_BOOL has = VARIANT_TRUE;
  EXPECT_EQ(manager->HasTask(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);

  // A queued task waits: not chosen again, and its listeners hear it.
  const CComPtr<RecordingSink> sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  // The sink is connected after GetNextTask, so the single line expected below can come only from
  // MarkWaiting. The 1 at the end of that line is the state passed with the event.
  ASSERT_EQ(manager->Advise(sink, &cookie), S_OK);
  ASSERT_EQ(next->MarkWaiting(), S_OK);
  EXPECT_EQ(sink->heard, std::vector<std::string>{"TaskChangeState " + path + " " + std::to_string(Id(tasks[0])) + " 1"});
  TaskRunState run = emTRSStopped;
  tasks[0]->get_RunState(&run);
  EXPECT_EQ(run, emTRSWaiting);
  EXPECT_FALSE(CanUpdate(tasks[0]));
  next = nullptr;
  EXPECT_EQ(manager->GetNextTask(&next), S_FALSE);
  EXPECT_FALSE(next);
  EXPECT_EQ(manager->HasTask(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
  EXPECT_EQ(manager->GetNextTask(nullptr), E_POINTER);
  // Starts as true, so the check also proves that QueryFinished writes its answer: a waiting task
  // is not finished.
  VARIANT_BOOL finished = VARIANT_TRUE;
  EXPECT_EQ(tasks[0].QueryInterface<ITask>()->QueryFinished(&finished), S_OK);
  EXPECT_EQ(finished, VARIANT_FALSE);
}

TEST_F(UpdateTaskTest, AddedTasksAreStoredBySubmitAndDeletedWithTheirRows) {
  CComPtr<IUpdateTask> added;
  // The quotes and the percent sign in the title must come back unchanged after Submit and Reload.
  ASSERT_EQ(entry->AddTask(kSearchTaskType, "新任务 \"100%\"", &added), S_OK);
  ASSERT_EQ(added->put_State(1), S_OK);
  ASSERT_EQ(added->Submit(), S_OK);
  // The id is read after Submit, when the row has been stored and must have a positive number; the
  // lookups below rely on it.
  const std::int32_t id = Id(added);
  EXPECT_GT(id, 0);
  ASSERT_EQ(entry->Reload(), S_OK);
  CComPtr<IUpdateTask> found;
  ASSERT_EQ(entry->FindTask(static_cast<std::uint32_t>(id), &found), S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(Title(found), "新任务 \"100%\"");
  EXPECT_EQ(Tasks().size(), 5u);

  // The history as the main program writes it, through its own connection.
  CComPtr<IUserTable> database;
  ASSERT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
  ASSERT_EQ(database->Open(path, ""), S_OK);
  const auto addHistory = [&](std::int32_t task) {
    CComPtr<IUpdateHistoryRow> run;
    ASSERT_EQ(database->NewUpdateHistoryRow(&run), S_OK);
    // Field 1 holds the id of the task the run belongs to, which is what the UPID filter in
    // historyOf selects by.
    run->PutField(1, Variant(task));
    run->PutField(2, Variant::Date(45000));
    run->PutField(4, Variant(1));
    ASSERT_EQ(run->Save(), S_OK);
  };
  // The count starts at -1, so a query that yields no collection differs from one that finds no
  // rows, which gives 0.
  const auto historyOf = [&](std::int32_t task) {
    CComPtr<IUnknownCollection> rows;
    EXPECT_EQ(database->GetUpdateHistory("UPID=" + std::to_string(task) + ";", &rows), S_OK);
    std::int32_t count = -1;
    if (rows) rows->get_Count(&count);
    return count;
  };
  // A second task gets a history row as well, to show that the deletion removes rows by task and
  // does not empty the table.
  const std::int32_t kept = Id(Tasks()[0]);
  addHistory(id);
  addHistory(kept);
  ASSERT_EQ(historyOf(id), 1);

  ASSERT_EQ(entry->DeleteTask(found), S_OK);
  EXPECT_EQ(Tasks().size(), 4u);
  EXPECT_EQ(historyOf(id), 0) << "the deleted task's history goes with it";
  EXPECT_EQ(historyOf(kept), 1);
  ASSERT_EQ(entry->Reload(), S_OK);
  found = nullptr;
  EXPECT_EQ(entry->FindTask(static_cast<std::uint32_t>(id), &found), S_OK);
  EXPECT_FALSE(found) << "the row is gone from the database";

  const std::int32_t first = Id(Tasks()[0]);
  // The other way to delete, by path and id through the manager. One of the four remaining tasks
  // goes, and three are left after Reload.
  EXPECT_EQ(manager->RemoveTask(path, static_cast<std::uint32_t>(first)), S_OK);
  ASSERT_EQ(entry->Reload(), S_OK);
  EXPECT_EQ(Tasks().size(), 3u);
  // found is null at this point: it was cleared above and FindTask left it empty. DeleteTask must
  // accept that with S_OK.
  EXPECT_EQ(entry->DeleteTask(found), S_OK) << "a task not listed changes nothing";
  EXPECT_EQ(entry->AddTask("x", "y", nullptr), E_POINTER);
}

// A Submit the database refuses (another program holds the write lock; a
// value the table does not take) lists no new task and leaves an existing
// one as it was stored, in the server and in the file.
TEST_F(UpdateTaskTest, AFailedSubmitLeavesNoTrace) {
  CComPtr<IUnknown> served;
  // The busy timeout belongs to a single connection, so it has to be set on the one the server
  // itself uses; a connection opened by the test would not affect Submit.
  ASSERT_EQ(entry->get_Database(&served), S_OK);
  CComPtr<IUnknown> servedConnection;
  ASSERT_EQ(served.QueryInterface<IUserTable>()->GetConnection(&servedConnection), S_OK);
  // The lock is refused at once instead of after the busy wait.
  ASSERT_EQ(SqlConnection(servedConnection.Get())->SetBusyTimeout(0), S_OK);
  CComPtr<IUserTable> other;
  ASSERT_EQ(CreateInstance(CLSID_UserTable, &other), S_OK);
  ASSERT_EQ(other->Open(path, ""), S_OK);
  CComPtr<IUnknown> otherConnection;
  ASSERT_EQ(other->GetConnection(&otherConnection), S_OK);
  const SqlConnection otherSql(otherConnection.Get());

  // The two flags give four cases: a new or a stored task, refused because of the lock or because
  // of the value. Each round must leave the database as it found it, since the next one starts
  // from the same rows.
  struct Case {
    const char* name;
    bool added;
    bool locked;
  };
  for (const Case& c : {Case{"new task, file locked", true, true}, Case{"new task, no last time", true, false},
                        Case{"stored task, file locked", false, true}, Case{"stored task, no last time", false, false}}) {
    SCOPED_TRACE(c.name);
    const std::vector<CComPtr<IUpdateTask>> before = Tasks();
    CComPtr<IUpdateTask> task;
    if (c.added)
      ASSERT_EQ(entry->AddTask(kSearchTaskType, "新任务", &task), S_OK);
    else
      task = before[0];
    EXPECT_EQ(Tasks().size(), before.size()) << "a task is listed once it is stored";
    ASSERT_EQ(task->put_Title("改过"), S_OK);
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_EQ(task->put_Policy(CMemoryStream::Create(bytes).Get()), S_OK);
    if (!c.locked) {
      // NaN still has the date type, so put_LastTime accepts it and the refusal comes only when
      // Submit writes the row.
      ASSERT_EQ(task->put_LastTime(Variant::Date(std::nan(""))), S_OK);
    }
    // BEGIN IMMEDIATE takes the write lock at once without changing anything. The rollback after
    // Submit frees it again, before the Reload and the next case.
    if (c.locked) otherSql.Execute("BEGIN IMMEDIATE");
    EXPECT_TRUE(FAILED(task->Submit()));
    if (c.locked) otherSql.Execute("ROLLBACK");

    EXPECT_EQ(Tasks().size(), before.size());
    if (!c.added) {
      EXPECT_EQ(Title(task), "心衰") << "the stored values are back";
      CComPtr<IStream> policy;
      ASSERT_EQ(task->get_Policy(&policy), S_OK);
      STATSTG stat;
      policy->Stat(&stat, STATFLAG_NONAME);
      // The refused policy had 3 bytes, so a stream of another size shows that it was not kept.
      EXPECT_NE(stat.cbSize, bytes.size());
    }
    ASSERT_EQ(entry->Reload(), S_OK);
    const std::vector<CComPtr<IUpdateTask>> stored = Tasks();
    ASSERT_EQ(stored.size(), before.size());
    EXPECT_EQ(Title(stored[0]), "心衰");
  }
}

TEST_F(UpdateTaskTest, ATaskKeptAfterItsDatabaseLeftAnswersFailure) {
  const CComPtr<IUpdateTask> task = Tasks()[0];
  ASSERT_EQ(manager->RemoveDB(Variant(0)), S_OK);
  // The fixture's own pointer to the entry is dropped too, so that the test itself no longer holds
  // the database when the task is asked for it.
  entry = nullptr;
  CComPtr<IUpdateDB> owner;
  EXPECT_EQ(task->get_UpdateDB(&owner), E_FAIL);
  EXPECT_FALSE(owner);
  EXPECT_EQ(task->Delete(), E_FAIL);
  EXPECT_EQ(task->Start(), E_FAIL);
  EXPECT_EQ(task->Stop(), E_FAIL);
  EXPECT_EQ(task.QueryInterface<ITask>()->MarkWaiting(), S_OK) << "nobody to tell";
  EXPECT_EQ(Title(task), "心衰") << "the row object itself stays readable";

  // The same after the manager itself is gone.
  ASSERT_EQ(manager->AddDB(path, &owner), S_OK);
  // The task is taken from the newly added entry, because entry is null by now. Once manager and
  // owner are released, it is the one server object the test still holds.
  const CComPtr<IUpdateTask> other = TasksOf(owner)[0];
  manager = nullptr;
  owner = nullptr;
  EXPECT_EQ(other->Delete(), E_FAIL);
}

}  // namespace
}  // namespace FolAtUpdTest
