// The main program's proxy against the real server objects over a bus of
// the test's own: the server's manager serves databases made from the
// template, the proxy reaches it through its bus name, and this thread
// plays the main program's user-interface thread that hears the events.

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

#include "FolAtUpd/UpdateManagerBus.h"
#include "FolAtUpd/UpdateManagerServer.h"
#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolAtUpd/UpdateConfigFiles.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/UpdateManagerProxy.h"
#include "Folivex/core/UpdateServerSink.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/DBusConnection.h"
#include "Platform/MemoryStream.h"
#include "Platform/WindowMessages.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;
using FolAtUpdTest::kSearchTaskType;

constexpr const char* kTestPluginId = "{ACF716F1-F73F-465E-B090-E0C98364D936}";

class TestApp final : public CComObjectRoot<IAppManager> {
 public:
  HRESULT GetProcessId(std::int32_t* id) override { return *id = 4711, S_OK; }
  HRESULT GetMainWnd(std::int32_t* window) override { return *window = 0, S_OK; }
  HRESULT GetAppPath(std::string* path) override { return *path = "/opt/FolAtUpd", S_OK; }
  HRESULT GetAppName(std::string* name) override { return *name = "自动更新服务程序", S_OK; }
  HRESULT Quit(std::int32_t, const std::string&) override { return ++quits, S_OK; }
  int quits = 0;
};

// What the proxy's sinks heard, and on which thread.
class HeardEvents final : public CComObjectRoot<IUpdateManagerEvents> {
 public:
  HRESULT OnAddDB(const std::string& path, IUpdateDB*) override { return Hear("OnAddDB " + path); }
  HRESULT OnRemoveDB(IUpdateDB* database) override {
    std::string path;
    if (database) database->get_FileName(&path);
    return Hear("OnRemoveDB " + path);
  }
  HRESULT TaskFinish(IUpdateDB*, IUpdateTask* task, std::int32_t count) override {
    return Hear("TaskFinish " + std::to_string(Id(task)) + " " + std::to_string(count));
  }
  HRESULT TaskChangeState(IUpdateDB*, IUpdateTask* task, std::int32_t state) override {
    return Hear("TaskChangeState " + std::to_string(Id(task)) + " " + std::to_string(state));
  }
  HRESULT OnUpdateStart() override { return Hear("OnUpdateStart"); }
  HRESULT OnUpdateStop() override { return Hear("OnUpdateStop"); }
  HRESULT OnError(const std::string& text) override { return Hear("OnError " + text); }

  std::vector<std::string> heard;
  std::vector<std::thread::id> threads;

 private:
  static std::int32_t Id(IUpdateTask* task) {
    std::int32_t id = 0;
    if (task) task->get_ID(&id);
    return id;
  }
  HRESULT Hear(std::string line) {
    heard.push_back(std::move(line));
    threads.push_back(std::this_thread::get_id());
    return S_OK;
  }
};

class UpdateManagerProxyTest : public FolAtUpdTest::UpdateServerFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home.Path() / "Plugins");
    std::filesystem::copy_file(FOLATUPD_TEST_PLUGIN, home.Path() / "Plugins" / "TestPlugin.ipm");
    path = MakeDatabase("库/served.fvd", {{kSearchTaskType, "心衰", 1}});
    WriteAuCfgFile({path});
    manager = NewManager();
    ASSERT_TRUE(manager);
    manager->put_UseAutoUpdate(VARIANT_FALSE);
    app = MakeComObject<TestApp>();
    server = std::make_unique<CUpdateManagerServer>(manager, app);
    ASSERT_TRUE(server->Start());
    proxy = MakeComObject<CUpdateManagerProxy>();
    events = MakeComObject<HeardEvents>();
    ASSERT_EQ(proxy->Advise(events.Get(), &cookie), S_OK);
  }
  void TearDown() override {
    if (proxy) proxy->Unadvise(cookie);
    proxy = nullptr;
    server.reset();
    if (manager) manager->Stop();
  }

  // Runs the user-interface thread's messages until `heard` answers true;
  // false when the deadline passed first.
  static bool DispatchUntil(const std::function<bool()>& heard) {
    return Folivex::Test::PollUntil([&] {
      Platform::DispatchPendingMessages();
      return heard();
    });
  }

  // Runs the user-interface thread's messages until `line` was heard; the
  // failure lists what was heard instead.
  ::testing::AssertionResult Hears(const std::string& line) {
    if (DispatchUntil([&] { return std::ranges::find(events->heard, line) != events->heard.end(); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << line << "\" among " << ::testing::PrintToString(events->heard);
  }

  std::vector<CComPtr<IUpdateTask>> TasksOf(IUpdateDB* database) {
    CComPtr<IUpdateTaskCollection> collection;
    EXPECT_EQ(database->get_UpdateTasks(&collection), S_OK);
    std::int32_t count = 0;
    if (collection) collection->get_Count(&count);
    std::vector<CComPtr<IUpdateTask>> tasks;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUpdateTask> task;
      collection->get_Item(i, &task);
      tasks.push_back(task);
    }
    return tasks;
  }

  Folivex::Test::PrivateBus bus;
  std::string path;
  CComPtr<CUpdateManager> manager;
  CComPtr<TestApp> app;
  std::unique_ptr<CUpdateManagerServer> server;
  CComPtr<CUpdateManagerProxy> proxy;
  CComPtr<HeardEvents> events;
  DWORD cookie = 0;
};

TEST_F(UpdateManagerProxyTest, DatabasesAndTasksMakeTheRoundTrip) {
  // A second database added through the proxy is served and announced.
  const std::string second = MakeDatabase("库/second.fvd");
  CComPtr<IUpdateDB> added;
  ASSERT_EQ(proxy->AddDB(second, &added), S_OK);
  CComPtr<IUpdateDB> found;
  EXPECT_EQ(proxy->FindDB(second, &found), S_OK);
  EXPECT_TRUE(Hears("OnAddDB " + second));
  CComPtr<IUpdateDB> none;
  EXPECT_EQ(proxy->FindDB((home.Path() / "other.fvd").string(), &none), S_FALSE);
  EXPECT_FALSE(none);
  CComPtr<IUpdateDBCollection> databases;
  ASSERT_EQ(proxy->get_UpdateDBs(&databases), S_OK);
  std::int32_t count = 0;
  databases->get_Count(&count);
  EXPECT_EQ(count, 2);

  // The served task, listed with its fields.
  CComPtr<IUpdateDB> served;
  ASSERT_EQ(proxy->FindDB(path, &served), S_OK);
  auto tasks = TasksOf(served.Get());
  ASSERT_EQ(tasks.size(), 1u);
  std::string title;
  tasks[0]->get_Title(&title);
  EXPECT_EQ(title, "心衰");

  // A new task: its row is made by Submit, which answers its id.
  CComPtr<IUpdateTask> task;
  ASSERT_EQ(served->AddTask(kSearchTaskType, "肺癌", &task), S_OK);
  const std::vector<std::uint8_t> strategy{1, 2, 0, 255, 3};
  task->put_Description("每周");
  task->put_Policy(CMemoryStream::Create(strategy).Get());
  ASSERT_EQ(task->Submit(), S_OK);
  std::int32_t id = 0;
  task->get_ID(&id);
  ASSERT_GT(id, 0);

  // An existing task: a setter changes the copy only, Submit sends it.
  task->put_Title("肺癌新");
  CComPtr<IUpdateTask> again;
  ASSERT_EQ(proxy->FindTask(path, id, &again), S_OK);
  again->get_Title(&title);
  EXPECT_EQ(title, "肺癌");
  ASSERT_EQ(task->Submit(), S_OK);
  again = nullptr;
  ASSERT_EQ(proxy->FindTask(path, id, &again), S_OK);
  again->get_Title(&title);
  EXPECT_EQ(title, "肺癌新");
  std::string description;
  again->get_Description(&description);
  EXPECT_EQ(description, "每周");
  // The strategy the server stored, fetched as bytes.
  CComPtr<IStream> policy;
  ASSERT_EQ(again->get_Policy(&policy), S_OK);
  EXPECT_EQ(static_cast<CMemoryStream*>(policy.Get())->Bytes(), strategy);
  EXPECT_EQ(TasksOf(served.Get()).size(), 2u);
  // The schedule's choice as the server makes it: never a switched-off task.
  for (const std::int32_t state : {0, 1}) {
    task->put_State(state);
    ASSERT_EQ(task->Submit(), S_OK);
    VARIANT_BOOL update = VARIANT_TRUE;
    ASSERT_EQ(task->CanUpdate(&update), S_OK);
    EXPECT_EQ(update, state ? VARIANT_TRUE : VARIANT_FALSE) << state;
  }
  // The task's row, as this process reads the database.
  CComPtr<IDispatch> record;
  ASSERT_EQ(task->get_Record(&record), S_OK);
  const CComQIPtr<IAutoUpdateRow> row(record.Get());
  ASSERT_TRUE(row);
  Variant rowTitle;
  row->GetField(2, &rowTitle);
  EXPECT_EQ(rowTitle.StringValue(), "肺癌新");

  EXPECT_EQ(proxy->RemoveTask(path, id), S_OK);
  record = nullptr;
  EXPECT_TRUE(FAILED(task->get_Record(&record)));
  EXPECT_FALSE(record);
  VARIANT_BOOL update = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(task->CanUpdate(&update))) << "the task is gone";
  again = nullptr;
  EXPECT_EQ(proxy->FindTask(path, id, &again), S_FALSE);
  EXPECT_EQ(proxy->RemoveTask((home.Path() / "other.fvd").string(), id), S_FALSE);

  // Settings and the application.
  ASSERT_EQ(proxy->SetPolicyTimer(1, 3, 600), S_OK);
  std::int32_t cycle = 0, week = 0, time = 0;
  proxy->get_Cycle(&cycle);
  proxy->get_Week(&week);
  proxy->get_Time(&time);
  EXPECT_EQ(std::tuple(cycle, week, time), std::tuple(1, 3, 600));
  std::string name;
  proxy->GetAppName(&name);
  EXPECT_EQ(name, "自动更新服务程序");
  std::int32_t window = -1;
  proxy->GetMainWnd(&window);
  EXPECT_EQ(window, 0);

  ASSERT_EQ(proxy->RemoveDB(Variant(second)), S_OK);
  EXPECT_TRUE(Hears("OnRemoveDB " + second));
}

// "a.fvd" and "A.fvd" side by side are two databases over the bus too: each
// one's tasks are its own, and removing the one by its name leaves the other.
TEST_F(UpdateManagerProxyTest, NamesThatDifferInLetterCaseAreTwoDatabases) {
  const std::string lower = MakeDatabase("库/a.fvd", {{kSearchTaskType, "心衰", 1}});
  const std::string upper = MakeDatabase("库/A.fvd");
  for (const std::string& name : {lower, upper}) {
    CComPtr<IUpdateDB> added;
    ASSERT_EQ(proxy->AddDB(name, &added), S_OK) << name;
  }
  const auto titlesOf = [&](const std::string& name) {
    CComPtr<IUpdateDB> found;
    EXPECT_EQ(proxy->FindDB(name, &found), S_OK) << name;
    std::vector<std::string> titles;
    if (!found) return titles;
    for (const CComPtr<IUpdateTask>& task : TasksOf(found.Get())) {
      std::string title;
      task->get_Title(&title);
      titles.push_back(title);
    }
    return titles;
  };
  EXPECT_EQ(titlesOf(lower), std::vector<std::string>{"心衰"});
  EXPECT_EQ(titlesOf(upper), std::vector<std::string>{});

  ASSERT_EQ(proxy->RemoveDB(Variant(upper)), S_OK);
  CComPtr<IUpdateDB> kept;
  EXPECT_EQ(proxy->FindDB(lower, &kept), S_OK) << "removing A.fvd removed a.fvd";
  CComPtr<IUpdateDB> removed;
  EXPECT_EQ(proxy->FindDB(upper, &removed), S_FALSE);
}

TEST_F(UpdateManagerProxyTest, ARunsEventsArriveOnTheUserInterfaceThread) {
  // A task of the engine's test plug-in, stored through the proxy.
  CComPtr<IUserTable> database;
  ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
  ThrowIfFailed(database->Open(path, ""));
  CComPtr<ILIFolder> root, folder;
  ThrowIfFailed(database->GetFolder(1, &root));
  ThrowIfFailed(root->AddChildFolder("更新", &folder));
  CComPtr<IImportManage> importManage;
  ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage));
  ThrowIfFailed(importManage->SetProgramFolder(home.Path().string()));
  CComPtr<IPluginTask> plugin;
  ThrowIfFailed(importManage->CreateTask(Variant(kTestPluginId), database.Get(), &plugin));
  ThrowIfFailed(plugin->SetTargetFolder(folder.Get()));
  const CComPtr<CMemoryStream> saved = CMemoryStream::Create();
  ThrowIfFailed(plugin->SavePolicy(saved.Get()));

  CComPtr<IUpdateDB> served;
  ASSERT_EQ(proxy->FindDB(path, &served), S_OK);
  CComPtr<IUpdateTask> task;
  served->AddTask(kTestPluginId, "测试", &task);
  task->put_Policy(saved.Get());
  ASSERT_EQ(task->Submit(), S_OK);
  std::int32_t id = 0;
  task->get_ID(&id);

  IUpdateTask* const start[] = {task.Get()};
  ASSERT_EQ(proxy->UpdateTasks(start, 1), S_OK);
  const std::string finish = "TaskFinish " + std::to_string(id) + " ";
  ASSERT_TRUE(DispatchUntil([&] {
    return std::ranges::any_of(events->heard, [&](const std::string& line) { return line.starts_with(finish); });
  })) << "no " << finish << "among " << ::testing::PrintToString(events->heard);
  EXPECT_TRUE(std::any_of(events->heard.begin(), events->heard.end(), [&](const std::string& line) {
    return line.starts_with("TaskChangeState " + std::to_string(id) + " ");
  }));
  for (const std::thread::id thread : events->threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// Calls another program of the user might make, each refused with the
// result code and a text, the server serving on afterwards.
TEST_F(UpdateManagerProxyTest, BadArgumentsAreRefused) {
  const std::string missing = (home.Path() / "missing.fvd").string();
  const std::string huge = "/" + std::string(100000, 'a') + ".fvd";
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
  };
  CComPtr<IUpdateDB> out;
  const Case cases[] = {
      {"AddDB empty", [&] { return proxy->AddDB("", &out); }},
      {"AddDB relative", [&] { return proxy->AddDB("库/served.fvd", &out); }},
      {"AddDB missing", [&] { return proxy->AddDB(missing, &out); }},
      {"AddDB huge name", [&] { return proxy->AddDB(huge, &out); }},
      {"AddDB folder", [&] { return proxy->AddDB(home.Path().string(), &out); }},
      {"RemoveDB -1", [&] { return proxy->RemoveDB(Variant(-1)); }},
      {"RemoveDB huge index", [&] { return proxy->RemoveDB(Variant(std::int64_t{1} << 40)); }},
      {"RemoveDB unknown file", [&] { return proxy->RemoveDB(Variant(missing)); }},
      {"FindTask id 0", [&] {
         CComPtr<IUpdateTask> task;
         return proxy->FindTask(path, 0, &task);
       }},
      {"RemoveTask id 0", [&] { return proxy->RemoveTask(path, 0); }},
      {"UpdateTask id 0", [&] { return proxy->UpdateTask(path, 0); }},
      {"SetPolicyTimer cycle 9", [&] { return proxy->SetPolicyTimer(9, 0, 0); }},
      {"SetPolicyTimer time -1", [&] { return proxy->SetPolicyTimer(0, 0, -1); }},
      {"StartTask of an unknown id", [&] {
         CComPtr<IUpdateDB> database = nullptr;
         CComPtr<IUpdateTask> task;
         proxy->FindDB(path, &database);
         database->AddTask(kSearchTaskType, "x", &task);
         task->put_ID(0x7fffffff);
         return task->Start();
       }},
      {"a policy over 1 MiB", [&] {
         CComPtr<IUpdateDB> database;
         CComPtr<IUpdateTask> task;
         proxy->FindDB(path, &database);
         database->AddTask(kSearchTaskType, "大", &task);
         task->put_Policy(CMemoryStream::Create(std::vector<std::uint8_t>(UpdateManagerBus::kMaxPolicyBytes + 1)).Get());
         return task->Submit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TakeErrorInfo();
    EXPECT_EQ(c.call(), E_INVALIDARG);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->description.empty());
    EXPECT_EQ(info->source, std::string(UpdateManagerBus::kErrorPrefix) + "80070057");
  }
  // A policy of no bytes is a policy; the server still serves.
  CComPtr<IUpdateDB> database;
  ASSERT_EQ(proxy->FindDB(path, &database), S_OK);
  CComPtr<IUpdateTask> task;
  database->AddTask(kSearchTaskType, "空", &task);
  task->put_Policy(CMemoryStream::Create().Get());
  EXPECT_EQ(task->Submit(), S_OK);
  EXPECT_EQ(TasksOf(database.Get()).size(), 2u);
}

// The program makes an update due: the running server marks its own stamp,
// so that its next write cannot put the old one back; with no server to
// reach, the program marks the file.
TEST_F(UpdateManagerProxyTest, AnUpdateMarkedDueIsMarkedByTheServer) {
  COperateConfig config;
  config.SetUpdateInfoSink(
      std::make_shared<CUpdateServerSink>([&]() -> IUnknown* { return static_cast<IUpdateManager*>(proxy.Get()); }));
  config.MarkUpdateDue(AuCfgPath());
  double last = -1;
  ASSERT_EQ(manager->get_LastUpdateTime(&last), S_OK);
  EXPECT_EQ(last, 0) << "the server holds the mark, not only its file";
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0);
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0) << home.ReadFile("AuCfg.xml");

  WriteAuCfgFile({path});
  ASSERT_NE(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0);
  config.SetUpdateInfoSink(std::make_shared<CUpdateServerSink>([]() -> IUnknown* { return nullptr; }));
  config.MarkUpdateDue(AuCfgPath());
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0) << home.ReadFile("AuCfg.xml");
}

TEST(UpdateManagerProxyWithoutServer, CallsFailWithAText) {
  Folivex::Test::PrivateBus bus;
  const CComPtr<CUpdateManagerProxy> proxy = MakeComObject<CUpdateManagerProxy>();
  TakeErrorInfo();
  std::int32_t cycle = 0;
  EXPECT_TRUE(FAILED(proxy->get_Cycle(&cycle)));
  const auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->description.empty());
}

// A server that holds its name but does not answer (stopped by a signal,
// hanging): a call fails with a text once the proxy's own wait is over. The
// stand-in answers when the test's deadline has passed, and the bus's own
// wait is made longer than that, so a proxy without a wait of its own gets
// the answer.
TEST(UpdateManagerProxyWithoutServer, ACallToAServerThatDoesNotAnswerFails) {
  Folivex::Test::PrivateBus bus;
  const std::string busWait = std::to_string(2 * Folivex::Test::WaitDeadline().count()) + "s";
  ASSERT_EQ(setenv("SYSTEMD_BUS_TIMEOUT", busWait.c_str(), 1), 0);
  struct Unset {
    ~Unset() { unsetenv("SYSTEMD_BUS_TIMEOUT"); }
  } unset;

  Platform::DBusConnection silent;
  ASSERT_TRUE(silent.RequestName(UpdateManagerBus::kName));
  std::mutex lock;
  std::condition_variable changed;
  bool asked = false, gaveUp = false;
  const auto object = sdbus::createObject(silent.Get(), UpdateManagerBus::kPath);
  object->registerMethod("GetCycle").onInterface("org.folivex.FolAtUpd.IUpdateManager").implementedAs([&] {
    std::unique_lock guard(lock);
    asked = true;
    changed.wait_for(guard, Folivex::Test::WaitDeadline(), [&] { return gaveUp; });
    return std::int32_t{2};
  });
  object->finishRegistration();
  silent.StartEventLoop();

  const CComPtr<CUpdateManagerProxy> proxy = MakeComObject<CUpdateManagerProxy>(100ms);
  TakeErrorInfo();
  std::int32_t cycle = 0;
  const HRESULT result = proxy->get_Cycle(&cycle);
  {
    std::lock_guard guard(lock);
    gaveUp = true;
  }
  changed.notify_all();
  EXPECT_TRUE(FAILED(result)) << "the call waited for the server's answer: " << cycle;
  const auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->description.empty());
  // The call reached the server, which was slow, not absent.
  EXPECT_TRUE(Folivex::Test::PollUntil([&] {
    std::lock_guard guard(lock);
    return asked;
  })) << "the server was never asked";
  silent.StopEventLoop();
}

}  // namespace
