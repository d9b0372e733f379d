// Task runs with the engine's test plug-in on databases made from the
// template: a search strategy saved as the plug-in's task, run by the
// schedule or at once, its records imported, the task's row and history
// written, the events and the notices.

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include <thread>

#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "FolIO/ICollections.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IRows.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"
#include "SRC/ComErrorInfo.h"
#include "tests/support/WaitDeadline.h"

namespace FolAtUpdTest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTestPluginId = "{ACF716F1-F73F-465E-B090-E0C98364D936}";

// The events and notices of the runs, heard on the runners' threads.
class RunListener final : public CComObjectRoot<IUpdateManagerEvents>, public IUpdateNoticeSink {
 public:
  HRESULT OnAddDB(const std::string&, IUpdateDB*) override { return S_OK; }
  HRESULT OnRemoveDB(IUpdateDB*) override { return S_OK; }
  HRESULT TaskFinish(IUpdateDB*, IUpdateTask* task, std::int32_t count) override {
    return Hear("TaskFinish " + std::to_string(Id(task)) + " " + std::to_string(count));
  }
  HRESULT TaskChangeState(IUpdateDB*, IUpdateTask* task, std::int32_t state) override {
    return Hear("TaskChangeState " + std::to_string(Id(task)) + " " + std::to_string(state));
  }
  HRESULT OnUpdateStart() override { return Hear("OnUpdateStart"); }
  HRESULT OnUpdateStop() override { return Hear("OnUpdateStop"); }
  HRESULT OnError(const std::string& text) override { return Hear("OnError " + text); }

  // Runs on the firing thread at every line, after it is written down.
  std::function<void(const std::string&)> onHeard;

  void ShowUpdateNotice(const UpdateNotice& notice) override {
    std::unique_lock guard(lock_);
    notices.push_back(notice);
    changed_.notify_all();
    changed_.wait(guard, [&] { return !holdNotices_; });
  }
  void ShowSwiftleafNotice(const SwiftleafNotice& notice) override { ShowUpdateNotice(notice); }

  // Waits (up to the tests' deadline) until a line was heard `times` times;
  // the lines so far.
  std::vector<std::string> WaitFor(const std::string& line, std::ptrdiff_t times = 1) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, Folivex::Test::WaitDeadline(),
                      [&] { return std::count(heard.begin(), heard.end(), line) >= times; });
    return heard;
  }
  // Waits (up to the tests' deadline) until `count` notices came.
  void WaitForNotice(std::size_t count = 1) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [&] { return notices.size() >= count; });
  }
  void HoldNotices(bool hold) {
    std::lock_guard guard(lock_);
    holdNotices_ = hold;
    changed_.notify_all();
  }
  std::vector<UpdateNotice> Notices() {
    std::lock_guard guard(lock_);
    return notices;
  }

 private:
  static std::int32_t Id(IUpdateTask* task) {
    std::int32_t id = 0;
    if (task) task->get_ID(&id);
    return id;
  }
  HRESULT Hear(std::string line) {
    {
      std::lock_guard guard(lock_);
      heard.push_back(line);
      changed_.notify_all();
    }
    if (onHeard) onHeard(line);
    return S_OK;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> heard;
  std::vector<UpdateNotice> notices;
  bool holdNotices_ = false;
};

struct StrategyRow {
  std::string type = kSearchTaskType;
  std::string title = "心衰";
  std::int32_t state = 1;
  // The plug-in's task values; empty policy bytes when `policy` is set.
  std::vector<std::pair<std::string, std::string>> values = {};
  std::optional<std::vector<std::uint8_t>> policy = std::nullopt;
  // The saved task cut in half.
  bool cutPolicy = false;
  // The last run, an OLE date; none when 0.
  double lastTime = 0;
};

class UpdateRunTest : public UpdateServerFixture {
 protected:
  // A database with one folder and one task a row of `rows` each, the test
  // plug-in installed, and a manager that serves it with a listener.
  void Serve(const std::vector<StrategyRow>& rows, const std::string& passStart = "") {
    const std::filesystem::path plugins = home.Path() / "Plugins";
    std::filesystem::create_directories(plugins);
    // A test may have put it there to save strategies first.
    std::filesystem::copy_file(FOLATUPD_TEST_PLUGIN, plugins / "TestPlugin.ipm",
                               std::filesystem::copy_options::skip_existing);
    path = MakeDatabase("库/runs.fvd");
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(path, ""));
    CComPtr<ILIFolder> root;
    ThrowIfFailed(database->GetFolder(1, &root));
    ThrowIfFailed(root->AddChildFolder("心衰更新", &folder));
    ThrowIfFailed(folder->GetId(&folderId));
    CComPtr<IImportManage> importManage;
    ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage));
    ThrowIfFailed(importManage->SetProgramFolder(home.Path().string()));
    for (const StrategyRow& strategy : rows) {
      std::vector<std::uint8_t> bytes;
      if (strategy.policy) {
        bytes = *strategy.policy;
      } else {
        CComPtr<IPluginTask> task;
        ThrowIfFailed(importManage->CreateTask(Variant(kTestPluginId), database.Get(), &task));
        ThrowIfFailed(task->SetTargetFolder(folder.Get()));
        for (const auto& [name, value] : strategy.values) ThrowIfFailed(task->PutValue(name, Variant(value)));
        const CComPtr<CMemoryStream> stream = CMemoryStream::Create();
        ThrowIfFailed(task->SavePolicy(stream.Get()));
        bytes = stream->Bytes();
        if (strategy.cutPolicy) bytes.resize(bytes.size() / 2);
      }
      CComPtr<IAutoUpdateRow> row;
      ThrowIfFailed(database->NewAutoUpdateRow(&row));
      ThrowIfFailed(row->PutField(1, Variant(strategy.type)));
      ThrowIfFailed(row->PutField(2, Variant(strategy.title)));
      ThrowIfFailed(row->PutField(5, Variant(strategy.state)));
      ThrowIfFailed(row->PutField(6, Variant(std::move(bytes))));
      if (strategy.lastTime > 0) ThrowIfFailed(row->PutField(4, Variant::Date(strategy.lastTime)));
      ThrowIfFailed(row->Save());
    }
    WriteAuCfgFile({path});
    if (!passStart.empty()) {
      home.WriteFile("AuCfg.xml", "<AUTO_UPDATE VERSION=\"1\"><SET LAST_UPDATE=\"2024-05-06 09:30:00\" PASS_START=\"" +
                                      passStart + "\"/><DATABASES><ITEM>" + path + "</ITEM></DATABASES></AUTO_UPDATE>");
    }
    manager = NewManager();
    ASSERT_TRUE(manager);
    // Only the passes a test starts.
    manager->put_UseAutoUpdate(VARIANT_FALSE);
    listener = MakeComObject<RunListener>();
    manager->Advise(listener.Get(), &cookie);
    manager->SetNoticeSink(listener.Get());
    CComPtr<IUpdateDB> entry;
    ASSERT_EQ(manager->FindDB(path, &entry), S_OK);
    CComPtr<IUpdateTaskCollection> collection;
    entry->get_UpdateTasks(&collection);
    std::int32_t count = 0;
    collection->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUpdateTask> task;
      collection->get_Item(i, &task);
      tasks.push_back(task);
    }
  }
  void TearDown() override {
    if (!manager) return;
    manager->Stop();
    manager->Unadvise(cookie);
    manager->SetNoticeSink(nullptr);
  }

  static std::int32_t Id(IUpdateTask* task) {
    std::int32_t id = 0;
    task->get_ID(&id);
    return id;
  }
  std::string Line(const char* event, IUpdateTask* task, std::int32_t value) const {
    return std::string(event) + " " + std::to_string(Id(task)) + " " + std::to_string(value);
  }
  // The task's folder and the folders below it, where the plug-in files
  // one of its records.
  std::int32_t RecordsInFolder() const {
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(folder->GetRecords("", 1, &records));
    std::int32_t count = 0;
    records->GetCount(&count);
    return count;
  }
  std::vector<CComPtr<IUpdateHistoryRow>> History(IUpdateTask* task) const {
    CComPtr<IUnknownCollection> rows;
    ThrowIfFailed(database->GetUpdateHistory("UPID=" + std::to_string(Id(task)) + ";", &rows));
    std::int32_t count = 0;
    rows->get_Count(&count);
    std::vector<CComPtr<IUpdateHistoryRow>> found;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      rows->get_Item(i, &item);
      CComPtr<IUpdateHistoryRow> row;
      item->QueryInterface(IUpdateHistoryRow::kIID, reinterpret_cast<void**>(&row));
      found.push_back(row);
    }
    return found;
  }
  static Variant Field(IUpdateHistoryRow* row, std::int32_t field) {
    Variant value;
    row->GetField(field, &value);
    return value;
  }
  static Variant LastTime(IUpdateTask* task) {
    Variant value;
    task->get_LastTime(&value);
    return value;
  }
  // Waits until "AuCfg.xml" names no pass under way.
  AuCfgContent WaitForPassEnd() const {
    std::optional<AuCfgContent> content;
    Folivex::Test::PollUntil([&] {
      content = ReadAuCfg(AuCfgPath());
      return content && content->passStart == 0;
    });
    EXPECT_TRUE(content && content->passStart == 0)
        << "after " << Folivex::Test::WaitDeadline().count()
        << " s the file still names a pass under way: " << home.ReadFile("AuCfg.xml");
    return content.value_or(AuCfgContent{});
  }
  void RunNow(IUpdateTask* task) {
    IUpdateTask* const list[] = {task};
    ASSERT_EQ(manager->UpdateTasks(list, 1), S_OK);
  }

  std::string path;
  CComPtr<IUserTable> database;
  CComPtr<ILIFolder> folder;
  std::int32_t folderId = 0;
  CComPtr<CUpdateManager> manager;
  CComPtr<RunListener> listener;
  DWORD cookie = 0;
  std::vector<CComPtr<IUpdateTask>> tasks;
};

TEST_F(UpdateRunTest, AScheduledPassImportsWritesTheRowAndHistoryAndAsksForANotice) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  const double before = OleDateNow();
  ASSERT_EQ(manager->Start(), S_OK);
  const std::vector<std::string> heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  EXPECT_EQ(heard, (std::vector<std::string>{"OnUpdateStart", Line("TaskChangeState", task, 2),
                                             Line("TaskFinish", task, 3), Line("TaskChangeState", task, 3)}));
  EXPECT_EQ(RecordsInFolder(), 3);
  const Variant lastTime = LastTime(task);
  ASSERT_EQ(lastTime.Type(), VT_DATE);
  EXPECT_GE(lastTime.DoubleValue(), before - 1.0 / 86400);

  const auto history = History(task);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(Field(history[0].Get(), 1).IntValue(), Id(task));
  EXPECT_EQ(Field(history[0].Get(), 4).IntValue(), 3);
  EXPECT_EQ(Field(history[0].Get(), 5).IntValue(), folderId);
  const std::string ids = Field(history[0].Get(), 6).StringValue();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), 2) << ids;

  const auto notices = listener->Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "心衰");
  EXPECT_EQ(notices[0].count, 3);
  EXPECT_EQ(notices[0].resultText, ids);
  EXPECT_EQ(notices[0].databaseFile, path);
  bool finished = false;
  VARIANT_BOOL isFinish = VARIANT_FALSE;
  task->get_IsFinish(&isFinish);
  finished = isFinish != VARIANT_FALSE;
  EXPECT_TRUE(finished);
}

// OneCount 0 asks the search for no record.
TEST_F(UpdateRunTest, ARunThatImportsNothingAsksForANoticeOnlyWhenTheUserStartedIt) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  manager->put_OneCount(0);
  ASSERT_EQ(manager->Start(), S_OK);
  listener->WaitFor(Line("TaskChangeState", task, 3));
  EXPECT_TRUE(listener->Notices().empty());
  EXPECT_TRUE(History(task).empty());

  RunNow(task);
  listener->WaitForNotice();
  const auto notices = listener->Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].count, 0);
  EXPECT_TRUE(History(task).empty());
}

TEST_F(UpdateRunTest, AUsageStatisticsTaskRunsButWritesNoHistoryAndAsksForNoNotice) {
  Serve({{.type = kUsageStatisticsTaskType, .title = "使用统计"}});
  IUpdateTask* const task = tasks.at(0).Get();
  RunNow(task);
  const auto heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  EXPECT_NE(std::find(heard.begin(), heard.end(), Line("TaskFinish", task, 0)), heard.end());
  EXPECT_EQ(LastTime(task).Type(), VT_DATE);
  EXPECT_TRUE(History(task).empty());
  EXPECT_TRUE(listener->Notices().empty());
}

TEST_F(UpdateRunTest, TasksSwitchedOffAreNotQueued) {
  Serve({{.title = "停用", .state = 0}, {.title = "也停用", .state = 0}});
  IUpdateTask* const list[] = {tasks.at(0).Get(), nullptr, tasks.at(1).Get()};
  ASSERT_EQ(manager->UpdateTasks(list, 3), S_OK);
  EXPECT_EQ(manager->UpdateTasks(nullptr, 1), E_POINTER);
  EXPECT_EQ(manager->UpdateTasks(list, -1), E_INVALIDARG);
  for (IUpdateTask* task : {tasks[0].Get(), tasks[1].Get()}) {
    VARIANT_BOOL initiative = VARIANT_TRUE;
    task->get_Initiative(&initiative);
    EXPECT_EQ(initiative, VARIANT_FALSE);
  }
  // Stopping tasks that never ran reports them finished and nothing else.
  ASSERT_EQ(manager->StopTasks(list, 3), S_OK);
  const auto heard = listener->WaitFor(Line("TaskChangeState", tasks[1].Get(), 3));
  EXPECT_EQ(heard, (std::vector<std::string>{Line("TaskChangeState", tasks[0].Get(), 3),
                                             Line("TaskChangeState", tasks[1].Get(), 3)}));
  EXPECT_EQ(RecordsInFolder(), 0);
}

// The pass waits at its notice, so it still runs when Start comes again.
TEST_F(UpdateRunTest, StartWhileThePassRunsStartsNoSecondPass) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  listener->HoldNotices(true);
  ASSERT_EQ(manager->Start(), S_OK);
  listener->WaitForNotice();
  double last = 0;
  manager->get_LastUpdateTime(&last);
  std::int32_t threads = 0;
  EXPECT_EQ(manager->get_ThreadCount(&threads), S_OK);
  EXPECT_EQ(threads, 1);
  ASSERT_EQ(manager->Start(), S_OK);
  double again = 0;
  manager->get_LastUpdateTime(&again);
  EXPECT_EQ(again, last);
  listener->HoldNotices(false);
  const auto heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnUpdateStart"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Line("TaskChangeState", task, 2)), 1);
}

// The database leaves the server while its task's run waits at its notice:
// the run ends on the entry it holds, and the task is stopped.
TEST_F(UpdateRunTest, ADatabaseRemovedWhileItsTaskRunsEndsTheRunCleanly) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  listener->HoldNotices(true);
  ASSERT_EQ(manager->Start(), S_OK);
  listener->WaitForNotice();
  ASSERT_EQ(manager->RemoveDB(Variant(path)), S_OK);
  listener->HoldNotices(false);
  const auto heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& line) { return line.starts_with("OnError"); }), 0);
  ASSERT_EQ(manager->Stop(), S_OK);
  CComPtr<IUpdateDB> gone;
  EXPECT_EQ(task->get_UpdateDB(&gone), E_FAIL);
  EXPECT_EQ(History(task).size(), 1u);
}

// The user deletes the database while its task runs (the run waits at its
// notice, its connection open): once the run ended, nothing of the file's
// log is left beside its name, where a backup copied back would read it.
TEST_F(UpdateRunTest, ADatabaseDeletedWhileItsTaskRunsLeavesNoLogBesideItsName) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  // The test's own connection would keep the log open.
  folder = nullptr;
  database = nullptr;
  listener->HoldNotices(true);
  RunNow(task);
  listener->WaitForNotice();
  ASSERT_TRUE(std::filesystem::exists(path + "-wal")) << "the run's connection is not open";
  std::filesystem::remove(path);
  listener->HoldNotices(false);
  listener->WaitFor(Line("TaskChangeState", task, 3));
  ASSERT_EQ(manager->Stop(), S_OK);
  for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
}

// Another program moves a new file over the served one before the task
// runs: the run files nothing (the old file is gone once the server closes
// it, and the task is not the new file's) and says why.
TEST_F(UpdateRunTest, ARunOfATaskWhoseFileWasReplacedFilesNothingAndSaysWhy) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  std::filesystem::rename(MakeDatabase("库/other.fvd"), path);
  RunNow(task);
  const auto heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  std::vector<std::string> errors;
  for (const std::string& line : heard)
    if (line.starts_with("OnError ")) errors.push_back(line);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("数据库文件“" + path + "”已被另一个文件替换"), std::string::npos) << errors[0];
  EXPECT_EQ(RecordsInFolder(), 0) << "records filed into the replaced file";
  EXPECT_TRUE(History(task).empty());
  EXPECT_EQ(LastTime(task).DoubleValue(), 0);
}

// The plug-in cancels its own search, as a stop during the run does.
TEST_F(UpdateRunTest, AStoppedRunFinishesWithNothingWrittenAndNoError) {
  Serve({{.values = {{"__DefField_All__", "cancel"}}}});
  IUpdateTask* const task = tasks.at(0).Get();
  RunNow(task);
  const auto heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  EXPECT_EQ(heard, (std::vector<std::string>{Line("TaskChangeState", task, 2), Line("TaskFinish", task, 0),
                                             Line("TaskChangeState", task, 3)}));
  EXPECT_EQ(LastTime(task).DoubleValue(), 0);
  EXPECT_TRUE(History(task).empty());
  EXPECT_EQ(RecordsInFolder(), 0);
}

// Strategies that cannot run: each ends with OnError and a trace record,
// its row untouched, and the pass goes on to the next task.
TEST_F(UpdateRunTest, StrategiesThatCannotRunReportTheirErrors) {
  const std::string unknown = "{00000000-1111-2222-3333-444444444444}";
  Serve({{.title = "空", .policy = std::vector<std::uint8_t>{}},
         {.title = "截断", .cutPolicy = true},
         {.title = "未知", .policy = std::vector<std::uint8_t>(unknown.begin(), unknown.end())},
         {.title = "正常"}});
  ASSERT_EQ(manager->Start(), S_OK);
  const auto heard = listener->WaitFor(Line("TaskChangeState", tasks.at(3).Get(), 3));
  std::vector<std::string> errors;
  for (const std::string& line : heard)
    if (line.starts_with("OnError ")) errors.push_back(line);
  ASSERT_EQ(errors.size(), 3u);
  for (const std::string& error : errors) EXPECT_TRUE(error.starts_with("OnError Exception[0x")) << error;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(LastTime(tasks[i].Get()).DoubleValue(), 0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), Line("TaskChangeState", tasks[i].Get(), 3)), 1);
  }
  EXPECT_EQ(RecordsInFolder(), 3);
  EXPECT_GE(TraceRecordsFrom("CUpdateTask::RunTask").size(), 3u);
}

// A task started on its own that cannot run is refused at once with the
// reason, in the user's words; nothing is queued. One that can runs.
TEST_F(UpdateRunTest, ATaskStartedOnItsOwnThatCannotRunIsRefusedWithTheReason) {
  const std::string unknown = "{00000000-1111-2222-3333-444444444444}";
  std::filesystem::create_directories(home.Path() / "Plugins");
  std::filesystem::copy_file(FOLATUPD_TEST_PLUGIN, home.Path() / "Plugins" / "TestPlugin.ipm");
  CComPtr<IImportManage> importManage;
  ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage));
  ThrowIfFailed(importManage->SetProgramFolder(home.Path().string()));
  CComPtr<IPluginTask> missing;
  ThrowIfFailed(importManage->CreateTask(Variant(kTestPluginId), nullptr, &missing));
  ThrowIfFailed(missing->PutValue("__DefField_Title__", Variant("心衰")));
  const CComPtr<CMemoryStream> missingPolicy = CMemoryStream::Create();
  ThrowIfFailed(missing->SavePolicy(missingPolicy.Get()));
  std::vector<std::uint8_t> noPlugin = missingPolicy->Bytes();
  // The same strategy naming a plug-in this machine does not have.
  const std::string id = kTestPluginId;
  const auto at = std::search(noPlugin.begin(), noPlugin.end(), id.begin(), id.end());
  ASSERT_NE(at, noPlugin.end());
  std::copy(unknown.begin(), unknown.end(), at);
  Serve({{.title = "停用", .state = 0},
         {.title = "空", .policy = std::vector<std::uint8_t>{}},
         {.title = "没有插件", .policy = noPlugin},
         {.title = "正常"}});
  const struct {
    const char* label;
    std::size_t task;
    const char* reason;
  } refused[] = {
      {"switched off", 0, "已停用"},
      {"no strategy", 1, "保存的导入任务已损坏或不是导入任务"},
      {"no plug-in for the strategy", 2, "本机没有安装这项工作所需的插件"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    TakeErrorInfo();
    EXPECT_EQ(tasks.at(c.task)->Start(), E_FAIL);
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find(c.reason), std::string::npos) << info->description;
    VARIANT_BOOL initiative = VARIANT_TRUE;
    tasks[c.task]->get_Initiative(&initiative);
    EXPECT_EQ(initiative, VARIANT_FALSE) << "queued";
  }
  IUpdateTask* const runs = tasks.at(3).Get();
  ASSERT_EQ(runs->Start(), S_OK);
  const auto heard = listener->WaitFor(Line("TaskChangeState", runs, 3));
  EXPECT_EQ(heard, (std::vector<std::string>{Line("TaskChangeState", runs, 2), Line("TaskFinish", runs, 3),
                                             Line("TaskChangeState", runs, 3)}));
}

// The user saves a new strategy, to run from the start of time, while the
// task's run is under way: the run writes its history but leaves the row
// with what the user saved.
TEST_F(UpdateRunTest, AStrategySavedDuringARunIsKept) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  const std::string name = "新策略";
  std::vector<std::uint8_t> edited(sizeof(std::uint32_t) + name.size());
  const auto size = static_cast<std::uint32_t>(name.size());
  std::memcpy(edited.data(), &size, sizeof size);
  std::memcpy(edited.data() + sizeof size, name.data(), name.size());
  HRESULT submitted = E_FAIL;
  listener->onHeard = [&](const std::string& line) {
    if (line != Line("TaskChangeState", task, 2)) return;
    task->put_LastTime(Variant::Date(0));
    task->put_Policy(CMemoryStream::Create(edited).Get());
    submitted = task->Submit();
  };
  RunNow(task);
  listener->WaitFor(Line("TaskChangeState", task, 3));
  listener->onHeard = nullptr;
  EXPECT_EQ(submitted, S_OK);
  EXPECT_EQ(History(task).size(), 1u) << "the run's own result is kept";

  CComPtr<IUnknownCollection> rows;
  ASSERT_EQ(database->GetAutoUpdateRows(&rows), S_OK);
  CComPtr<IUnknown> item;
  ASSERT_EQ(rows->get_Item(0, &item), S_OK);
  CComPtr<IAutoUpdateRow> row;
  ASSERT_EQ(item->QueryInterface(IAutoUpdateRow::kIID, reinterpret_cast<void**>(&row)), S_OK);
  Variant stored;
  ASSERT_EQ(row->GetField(6, &stored), S_OK);
  EXPECT_EQ(stored.Bytes(), edited);
  ASSERT_EQ(row->GetField(4, &stored), S_OK);
  EXPECT_EQ(stored.DoubleValue(), 0);
  EXPECT_EQ(LastTime(task).DoubleValue(), 0);
  EXPECT_GE(TraceRecordsFrom("CUpdateTask::StoreRunResult").size(), 1u);
}

// The user saves a task while its run is under way, as the bus's
// SubmitTask saves it (every field given, the strategy as it was): a new
// title takes nothing from the run, whose last time and history are stored;
// a new last time is the user's and stays. The title is saved either way.
TEST_F(UpdateRunTest, ASaveDuringARunKeepsTheRunsLastTimeUnlessItSetsAnother) {
  const double before = ParseOleDateText("2024-05-06 09:30:00").value();
  const double usersTime = ParseOleDateText("2020-01-01 00:00:00").value();
  struct Case {
    const char* label;
    bool newLastTime;
  };
  const Case cases[] = {{"a new title, the last time as it was", false}, {"a new title and a new last time", true}};
  Serve({{.title = "甲", .values = {{"__DefField_Title__", "心衰文献甲"}}, .lastTime = before},
         {.title = "乙", .values = {{"__DefField_Title__", "心衰文献乙"}}, .lastTime = before}});
  CComPtr<IUnknown> connection;
  ASSERT_EQ(database->GetConnection(&connection), S_OK);
  const SqlConnection other(connection.Get());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.label);
    IUpdateTask* const task = tasks.at(i).Get();
    const std::string title = std::string("改名") + std::to_string(i);
    HRESULT submitted = E_FAIL;
    listener->onHeard = [&](const std::string& line) {
      if (line != Line("TaskChangeState", task, 2)) return;
      Variant last;
      CComPtr<IStream> policy;
      task->get_LastTime(&last);
      task->get_Policy(&policy);
      task->put_Title(title);
      task->put_Description("");
      task->put_LastTime(c.newLastTime ? Variant::Date(usersTime) : last);
      task->put_State(1);
      task->put_Policy(policy.Get());
      submitted = task->Submit();
    };
    RunNow(task);
    listener->WaitFor(Line("TaskChangeState", task, 3));
    listener->onHeard = nullptr;
    EXPECT_EQ(submitted, S_OK);
    const auto history = History(task);
    ASSERT_EQ(history.size(), 1u) << "the run's own result is kept";
    const double ranAt = Field(history[0].Get(), 2).DoubleValue();
    const double expected = c.newLastTime ? usersTime : ranAt;
    const std::string where = " FROM AutoUpdate WHERE UPID=" + std::to_string(Id(task));
    EXPECT_EQ(other.Scalar("SELECT LastTime=?" + where, {Variant(expected)}), "1") << "the stored last time";
    EXPECT_EQ(other.Scalar("SELECT Title" + where), title);
    EXPECT_EQ(LastTime(task).DoubleValue(), expected);
    std::string shown;
    task->get_Title(&shown);
    EXPECT_EQ(shown, title);
  }
}

// The history row cannot be written (another program's trigger refuses
// it, as a kill between the two writes would leave it): the run's last
// time is not stored either, so that the next run covers the same span and
// writes both.
TEST_F(UpdateRunTest, ARunStoresItsLastTimeOnlyWithItsHistory) {
  Serve({{}});
  IUpdateTask* const task = tasks.at(0).Get();
  CComPtr<IUnknown> connection;
  ASSERT_EQ(database->GetConnection(&connection), S_OK);
  const SqlConnection other(connection.Get());
  const std::string storedLastTime = "SELECT quote(LastTime) FROM AutoUpdate WHERE UPID=" + std::to_string(Id(task));
  const std::string before = other.Scalar(storedLastTime);
  other.Execute("CREATE TRIGGER RefuseHistory BEFORE INSERT ON AtUpdHistory BEGIN SELECT RAISE(ABORT, 'refused'); END");

  RunNow(task);
  const auto heard = listener->WaitFor(Line("TaskChangeState", task, 3));
  const auto isError = [](const std::string& line) { return line.starts_with("OnError"); };
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(), isError), 1);
  EXPECT_EQ(other.Scalar(storedLastTime), before);
  EXPECT_EQ(LastTime(task).DoubleValue(), 0);
  EXPECT_TRUE(History(task).empty());

  other.Execute("DROP TRIGGER RefuseHistory");
  RunNow(task);
  listener->WaitFor(Line("TaskChangeState", task, 3), 2);
  EXPECT_NE(other.Scalar(storedLastTime), before);
  EXPECT_GT(LastTime(task).DoubleValue(), 0);
  EXPECT_EQ(History(task).size(), 1u);
}

// The file names a pass as under way from its start until its last task
// ended, and only then stamps it as the last pass.
TEST_F(UpdateRunTest, APassIsStampedAsTheLastOneWhenItEnds) {
  Serve({{}});
  const double before = ReadAuCfg(AuCfgPath()).value().lastUpdate;
  listener->HoldNotices(true);
  ASSERT_EQ(manager->Start(), S_OK);
  listener->WaitForNotice();
  const AuCfgContent during = ReadAuCfg(AuCfgPath()).value();
  EXPECT_EQ(during.lastUpdate, before);
  double started = 0;
  manager->get_LastUpdateTime(&started);
  // The file keeps whole seconds.
  constexpr double kSecond = 1.0 / 86400;
  EXPECT_NEAR(during.passStart, started, kSecond);
  listener->HoldNotices(false);
  EXPECT_NEAR(WaitForPassEnd().lastUpdate, started, kSecond);
  EXPECT_EQ(manager->ResumeUnfinishedPass(), S_FALSE);
}

// The server was killed during a pass: of its tasks, those that ran in it
// are not run again (also the one whose run kept the last time of a
// strategy saved while it ran: its history row tells), the others run
// once, and the pass is then stamped.
TEST_F(UpdateRunTest, TheRestOfAnUnfinishedPassRunsOnceAtTheNextStart) {
  const double passStart = ParseOleDateText("2024-05-13 09:00:00").value();
  Serve({{.title = "已运行", .lastTime = passStart + 1.0 / 1440},
         {.title = "上一轮", .lastTime = passStart - 7},
         {.title = "从未运行"},
         {.title = "运行时改了策略"}},
        "2024-05-13 09:00:00");
  CComPtr<IUpdateHistoryRow> ran;
  ASSERT_EQ(database->NewUpdateHistoryRow(&ran), S_OK);
  ASSERT_EQ(ran->PutField(1, Variant(Id(tasks.at(3).Get()))), S_OK);
  ASSERT_EQ(ran->PutField(2, Variant::Date(passStart + 2.0 / 1440)), S_OK);
  ASSERT_EQ(ran->Save(), S_OK);
  double last = 0;
  manager->get_LastUpdateTime(&last);
  EXPECT_EQ(last, passStart) << "the schedule counts from the pass under way";
  ASSERT_EQ(manager->ResumeUnfinishedPass(), S_OK);
  EXPECT_EQ(WaitForPassEnd().lastUpdate, passStart);
  const auto heard = listener->WaitFor(Line("TaskChangeState", tasks.at(2).Get(), 3));
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::count(heard.begin(), heard.end(), Line("TaskChangeState", tasks[i].Get(), 2)),
              i == 0 || i == 3 ? 0 : 1)
        << "runs of task " << i;
  EXPECT_EQ(manager->ResumeUnfinishedPass(), S_FALSE);
}

// The server started from a list it could not read: the first notice
// says where the list was kept, the next ones do not.
TEST_F(UpdateRunTest, TheFirstNoticeNamesTheKeptDamagedList) {
  Serve({{.title = "第一个"}, {.title = "第二个"}});
  TearDown();
  manager = nullptr;
  const std::string whole = home.ReadFile("AuCfg.xml");
  home.WriteFile("AuCfg.xml", whole.substr(0, whole.size() - 30));
  manager = NewManager();
  ASSERT_TRUE(manager);
  manager->put_UseAutoUpdate(VARIANT_FALSE);
  manager->Advise(listener.Get(), &cookie);
  manager->SetNoticeSink(listener.Get());
  const std::filesystem::path aside = manager->DamagedListAside();
  ASSERT_FALSE(aside.empty());
  // Two tasks in one request: the queue runs them one after the other, each
  // with its notice (the same task asked again at its end event could still
  // be the queue's running one, which it skips).
  CComPtr<IUpdateTask> first, second;
  ASSERT_EQ(manager->FindTask(path, static_cast<std::uint32_t>(Id(tasks.at(0).Get())), &first), S_OK);
  ASSERT_EQ(manager->FindTask(path, static_cast<std::uint32_t>(Id(tasks.at(1).Get())), &second), S_OK);
  ASSERT_TRUE(first && second);
  IUpdateTask* const both[] = {first.Get(), second.Get()};
  ASSERT_EQ(manager->UpdateTasks(both, 2), S_OK);
  listener->WaitForNotice(2);
  const auto notices = listener->Notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].title, "第一个");
  EXPECT_NE(notices[0].listNote.find(aside.string()), std::string::npos) << notices[0].listNote;
  EXPECT_TRUE(notices[1].listNote.empty());
}

}  // namespace
}  // namespace FolAtUpdTest
