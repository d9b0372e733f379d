// The server program in processes of its own, on a bus and a kernel-object
// folder of the test's own: single instance, switches, start event,
// activation by a call to its name, Quit, no bus; its schedule with no
// client connected, a client that goes away while its run goes on, a pass
// whose server is killed again and again, and the main program and the
// server killed while both write one database.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "FolAtUpd/ActivationFile.h"
#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/UpdateManagerBus.h"
#include "FolAtUpd/UpdateSchedule.h"
#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "FolIO/DatabaseFile.h"
#include "FolIO/ICollections.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IRows.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/DBusConnection.h"
#include "Platform/KernelObjects.h"
#include "Platform/MemoryStream.h"
#include "Platform/Process.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

constexpr const char* kAppInterface = "org.folivex.FolAtUpd.IAppManager";

// The files the server serves, asked over the bus as the main program asks.
std::vector<std::string> ServedOverTheBus() {
  Platform::DBusConnection client;
  const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
  std::vector<std::string> paths;
  proxy->callMethod("GetUpdateDBs").onInterface("org.folivex.FolAtUpd.IUpdateManager").storeResultsTo(paths);
  return paths;
}

class ServerProcessTest : public ::testing::Test {
 protected:
  // The trace records of the program's process `pid` at `level`.
  std::vector<std::string> Records(pid_t pid, const std::string& level) const {
    const auto file = home.Path() / "Log" /
                      ("FolAtUpd_" + TraceLogTest::LocalDateText() + "_" + std::to_string(pid) + ".log");
    std::vector<std::string> found;
    for (const std::string& record : TraceLogTest::SplitRecords(TraceLogTest::ReadLog(file)))
      if (TraceLogTest::DetailValue(record, "Level") == level) found.push_back(record);
    return found;
  }
  std::string AppName() {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    std::string name;
    proxy->callMethod("GetAppName").onInterface(kAppInterface).storeResultsTo(name);
    return name;
  }
  void Quit() {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    proxy->callMethod("Quit").onInterface(kAppInterface).withArguments(std::int32_t{0}, std::string("test"));
  }
  // Starts the program and waits for its start event.
  bool StartAndWait(Platform::CProcess& process, std::vector<std::string> arguments = {}) {
    Platform::CNamedEvent started;
    if (!started.Create("FolAtUpd2.0__StartRuning__")) return false;
    return process.Start(FOLATUPD_PROGRAM, arguments) && started.Wait(Folivex::Test::WaitDeadline());
  }

  TempProgramFolder runtime;
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
  TempProgramFolder data;
  ScopedEnv dataEnv{"XDG_DATA_HOME", (data.Path() / "share").c_str()};
  TempProgramFolder home;
  Folivex::Test::PrivateBus bus;
};

TEST_F(ServerProcessTest, OneServerRunsAndQuitEndsIt) {
  Platform::CProcess first;
  ASSERT_TRUE(StartAndWait(first));
  // Set only once the name is taken: a starter may call at once.
  EXPECT_EQ(AppName(), "自动更新服务程序");
  {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    std::int32_t window = -1;
    proxy->callMethod("GetMainWnd").onInterface(kAppInterface).storeResultsTo(window);
    EXPECT_EQ(window, 0);
  }

  // A second copy and the switches while it runs: a warning each, nothing else.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"/registerudisk"}}) {
    Platform::CProcess second;
    ASSERT_TRUE(second.Start(FOLATUPD_PROGRAM, arguments));
    ASSERT_TRUE(second.Wait(Folivex::Test::WaitDeadline()));
    EXPECT_EQ(second.ExitCode(), 0);
    const auto warnings = Records(second.Id(), "Warning");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].substr(0, warnings[0].find('\n')), "程序已经运行！");
    EXPECT_EQ(TraceLogTest::DetailValue(warnings[0], "Function"), "CFolAtUpdApp::InitInstance");
  }
  EXPECT_FALSE(std::filesystem::exists(ActivationFile::PathFor(UpdateManagerBus::kName)));
  EXPECT_TRUE(first.IsRunning());
  EXPECT_EQ(AppName(), "自动更新服务程序");

  Quit();
  ASSERT_TRUE(first.Wait(Folivex::Test::WaitDeadline()));
  EXPECT_EQ(first.ExitCode(), 0);
}

TEST_F(ServerProcessTest, StartsAtTheSameMomentLeaveOneServer) {
  Platform::CProcess starts[3];
  for (auto& start : starts) ASSERT_TRUE(start.Start(FOLATUPD_PROGRAM, {}));
  // The two that lost end on their own, however slowly a loaded machine
  // starts them; the winner stays.
  const auto ended = [&] {
    return std::count_if(std::begin(starts), std::end(starts),
                         [](Platform::CProcess& start) { return !start.IsRunning(); });
  };
  ASSERT_TRUE(Folivex::Test::PollUntil([&] { return ended() >= 2; })) << ended() << " ended";
  // and the third stays: it answers once it has taken its bus name (after
  // its window, so the two may have ended before), and is still there after
  // the answer.
  std::string name;
  EXPECT_TRUE(Folivex::Test::PollUntil([&] {
    try {
      name = AppName();
      return true;
    } catch (const sdbus::Error&) {
      return false;
    }
  })) << "the winner never took its bus name";
  EXPECT_EQ(name, "自动更新服务程序");
  EXPECT_EQ(ended(), 2);
  Quit();
  for (auto& start : starts) EXPECT_TRUE(start.Wait(Folivex::Test::WaitDeadline()));
}

TEST_F(ServerProcessTest, RegistrationLetsACallStartTheServer) {
  Platform::CProcess registering;
  ASSERT_TRUE(registering.Start(FOLATUPD_PROGRAM, {"/registerudisk"}));
  ASSERT_TRUE(registering.Wait(Folivex::Test::WaitDeadline()));
  EXPECT_EQ(registering.ExitCode(), 0);
  const auto file = ActivationFile::PathFor(UpdateManagerBus::kName);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_NE(Folivex::Test::ReadBytes(file).find("Exec='"), std::string::npos);

  // Nothing runs; the call starts the server, in a session with a display
  // and in one without (a remote shell): a bus started without one starts
  // its servers without one.
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "with a display" : "without a display");
    std::optional<ScopedEnv> noX, noWayland;
    std::optional<Folivex::Test::PrivateBus> headless;
    if (!display) {
      noX.emplace("DISPLAY", nullptr);
      noWayland.emplace("WAYLAND_DISPLAY", nullptr);
      headless.emplace();
    }
    EXPECT_FALSE(Platform::CNamedMutex().Open("FolAtUpd2.0__Runing__"));
    EXPECT_EQ(AppName(), "自动更新服务程序");
    Quit();
    // Quit answers at once: the bus started the server, so only its instance
    // tells when it has ended, and a switch given before that would only meet
    // the running server.
    Folivex::Test::PollUntil([] { return !Platform::CNamedMutex().Open("FolAtUpd2.0__Runing__"); });
    EXPECT_FALSE(Platform::CNamedMutex().Open("FolAtUpd2.0__Runing__")) << "the server did not end";
  }

  Platform::CProcess unregistering;
  ASSERT_TRUE(unregistering.Start(FOLATUPD_PROGRAM, {"/UnregServer"}));
  ASSERT_TRUE(unregistering.Wait(Folivex::Test::WaitDeadline()));
  EXPECT_EQ(unregistering.ExitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ActivationFileText, QuotesThePathSoThatItStartsTheSameProgram) {
  EXPECT_EQ(ActivationFile::Text("org.x", "/opt/my prog/it's \"here\"/FolAtUpd"),
            "[D-BUS Service]\nName=org.x\nExec='/opt/my prog/it'\\''s \"here\"/FolAtUpd'\n");
  EXPECT_THROW(ActivationFile::Text("org.x", "/opt/a\nExec=/bin/sh"), std::invalid_argument);
}

// Registering again replaces the file whole and keeps the mode its owner
// gave it; nothing is left beside it.
TEST(ActivationFileWrite, AReplacedFileKeepsItsModeAndLeavesNothingBeside) {
  TempProgramFolder home;
  ScopedEnv data("XDG_DATA_HOME", (home.Path() / "data").c_str());
  const std::filesystem::path file = ActivationFile::PathFor("org.x");
  std::string error;
  ASSERT_TRUE(ActivationFile::Write("org.x", "/opt/a/FolAtUpd", error)) << error;
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  ASSERT_TRUE(ActivationFile::Write("org.x", "/opt/b/FolAtUpd", error)) << error;
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(home.ReadFile(std::filesystem::relative(file, home.Path())), ActivationFile::Text("org.x", "/opt/b/FolAtUpd"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

// The session ends: its bus goes away, and the server, however it was
// started, ends with it instead of staying behind.
TEST_F(ServerProcessTest, TheServerEndsWithItsSessionBus) {
  Platform::CProcess server;
  {
    Folivex::Test::PrivateBus session;
    ASSERT_TRUE(StartAndWait(server));
    EXPECT_EQ(AppName(), "自动更新服务程序");
  }
  ASSERT_TRUE(server.Wait(Folivex::Test::WaitDeadline())) << "the server outlived its session bus";
  EXPECT_EQ(server.ExitCode(), 0);
}

TEST_F(ServerProcessTest, WithoutABusTheServerEndsWithARecord) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (runtime.Path() / "none").string()).c_str()};
  Platform::CProcess server;
  ASSERT_TRUE(server.Start(FOLATUPD_PROGRAM, {}));
  ASSERT_TRUE(server.Wait(Folivex::Test::WaitDeadline()));
  EXPECT_NE(server.ExitCode(), 0);
  const auto errors = Records(server.Id(), "Error");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().rfind("无法连接会话总线", 0), 0u) << errors.back();
}

// Ends a server the test leaves running when it stops at a failure.
struct EndIfRunning {
  Platform::CProcess& server;
  ~EndIfRunning() {
    if (!server.IsRunning()) return;
    ::kill(server.Id(), SIGKILL);
    server.Wait(Folivex::Test::WaitDeadline());
  }
};

// An X display's socket that takes connections and never answers, as a
// stopped X server's does: an abstract one, which X clients try before the
// file of that name and which leaves nothing behind.
class SilentDisplay {
 public:
  SilentDisplay() {
    for (int number = 900; number < 1000 && fd_ < 0; ++number) {
      const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, file.data(), file.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + file.size());
      if (fd >= 0 && !std::filesystem::exists(file) && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
          listen(fd, 16) == 0) {
        fd_ = fd;
        name_ = ":" + std::to_string(number);
      } else if (fd >= 0) {
        close(fd);
      }
    }
  }
  ~SilentDisplay() {
    if (fd_ >= 0) close(fd_);
  }
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  // ":N", empty when no display number was free.
  const std::string& Name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

// A display is named but cannot be used (a stale DISPLAY in a remote shell):
// none answers at its number, or one takes the connection and never answers.
// The server serves on the bus without windows all the same, and says why.
TEST_F(ServerProcessTest, ADisplayThatDoesNotAnswerLeavesTheServerServingWithoutWindows) {
  SilentDisplay silent;
  ASSERT_FALSE(silent.Name().empty()) << "no display number from :900 to :999 was free";
  ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X987")) << "a display answers at :987";
  const struct {
    const char* label;
    std::string display;
    std::string warning;
  } cases[] = {
      {"nobody at the display's number", ":987", "无法打开显示器（DISPLAY=:987）：自动更新服务程序不带窗口运行"},
      {"a display that takes the connection and never answers", silent.Name(),
       "显示器（DISPLAY=" + silent.Name() + "）在 5 秒内没有应答：自动更新服务程序不带窗口运行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedEnv badX("DISPLAY", c.display.c_str());
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    Platform::CProcess server;
    // A server kept off the bus would outlive the test.
    const EndIfRunning end{server};
    ASSERT_TRUE(StartAndWait(server)) << "the server is not on the bus; it ended with "
                                      << server.ExitCode().value_or(-1);
    EXPECT_EQ(AppName(), "自动更新服务程序");
    const auto warnings = Records(server.Id(), "Warning");
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [&](const std::string& record) { return record.starts_with(c.warning); }))
        << warnings.size() << " warnings";
    Quit();
    ASSERT_TRUE(server.Wait(Folivex::Test::WaitDeadline()));
    EXPECT_EQ(server.ExitCode(), 0);
  }
}

// An installed server (its program folder is not its settings folder) on a
// home where it never ran: the first database the main program adds is
// written into a new settings folder, and the next start serves it.
TEST_F(ServerProcessTest, AFreshHomeKeepsTheFirstDatabaseAddedAcrossARestart) {
  // The build's program folder runs in place: the installed one is the same
  // files without the marker.
  TempProgramFolder installed;
  const std::filesystem::path build = Folivex::Test::BuildProgramFolder();
  for (const auto& entry : std::filesystem::directory_iterator(build)) {
    const std::filesystem::path name = entry.path().filename();
    if (name == "folivex-in-place" || name == "Log") continue;
    if (name != "FolAtUpd") {
      std::filesystem::create_symlink(entry.path(), installed.Path() / name);
      continue;
    }
    // The program finds its folder through its own path: a link would lead
    // back to the build's.
    std::error_code error;
    std::filesystem::create_hard_link(entry.path(), installed.Path() / name, error);
    if (error) std::filesystem::copy_file(entry.path(), installed.Path() / name);
  }
  TempProgramFolder user;
  ScopedEnv installedProgram("FOLIVEX_HOME", nullptr);
  ScopedEnv freshHome("HOME", user.Path().c_str());
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv state("XDG_STATE_HOME", nullptr);
  ScopedEnv cache("XDG_CACHE_HOME", nullptr);
  const std::filesystem::path database = user.Path() / "文献" / "Reference.fvd";
  std::filesystem::create_directories(database.parent_path());
  FolIO::CreateDatabaseFromTemplate((build / "NewUserTab.fvt").string(), database.string());
  const std::filesystem::path settings = user.Path() / ".config" / "folivex";
  ASSERT_FALSE(std::filesystem::exists(settings));

  const auto start = [&](Platform::CProcess& server) {
    Platform::CNamedEvent started;
    return started.Create("FolAtUpd2.0__StartRuning__") && server.Start(installed.Path() / "FolAtUpd", {}) &&
           started.Wait(Folivex::Test::WaitDeadline());
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the first start" : "after a restart");
    Platform::CProcess server;
    ASSERT_TRUE(start(server));
    if (run == 0) {
      Platform::DBusConnection client;
      const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
      proxy->callMethod("AddDB").onInterface("org.folivex.FolAtUpd.IUpdateManager").withArguments(database.string());
      EXPECT_EQ(ReadAuCfg(settings / "AuCfg.xml").value_or(AuCfgContent{}).databases,
                std::vector<std::string>{database.string()});
    }
    EXPECT_EQ(ServedOverTheBus(), std::vector<std::string>{database.string()});
    Quit();
    ASSERT_TRUE(server.Wait(Folivex::Test::WaitDeadline()));
    EXPECT_EQ(server.ExitCode(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(installed.Path() / "AuCfg.xml")) << "nothing is written into the program folder";
}

// A server that serves one database with one task of the engine's test
// plug-in, started as the main program starts it.
class ServedTaskTest : public FolAtUpdTest::UpdateServerFixture {
 protected:
  static constexpr const char* kTestPluginId = "{ACF716F1-F73F-465E-B090-E0C98364D936}";
  static constexpr const char* kManagerInterface = "org.folivex.FolAtUpd.IUpdateManager";

  // The database, its tasks (`taskCount` of the same strategy; taskId is the
  // first) and "AuCfg.xml" with the last pass at `lastPass`; "Config.xml"
  // with the daily schedule at `minute` (minutes after midnight), or
  // switched off.
  void Prepare(std::optional<int> minute, UpdateClockTime lastPass, int taskCount = 1) {
    std::filesystem::create_directories(home.Path() / "Plugins");
    std::filesystem::copy_file(FOLATUPD_TEST_PLUGIN, home.Path() / "Plugins" / "TestPlugin.ipm");
    path = MakeDatabase("DB/runs.fvd");
    CComPtr<IUserTable> database = Open();
    CComPtr<ILIFolder> root;
    ThrowIfFailed(database->GetFolder(1, &root));
    ThrowIfFailed(root->AddChildFolder("心衰更新", &folder_));
    ThrowIfFailed(folder_->GetId(&folderId));
    CComPtr<IImportManage> importManage;
    ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage));
    ThrowIfFailed(importManage->SetProgramFolder(home.Path().string()));
    for (int task = 0; task < taskCount; ++task) {
      // Each task finds a record of its own, so that every run imports one.
      CComPtr<IPluginTask> plugin;
      ThrowIfFailed(importManage->CreateTask(Variant(kTestPluginId), database.Get(), &plugin));
      ThrowIfFailed(plugin->SetTargetFolder(folder_.Get()));
      ThrowIfFailed(plugin->PutValue("__DefField_Title__", Variant("心衰文献" + std::to_string(task + 1))));
      const CComPtr<CMemoryStream> policy = CMemoryStream::Create();
      ThrowIfFailed(plugin->SavePolicy(policy.Get()));
      CComPtr<IAutoUpdateRow> row;
      ThrowIfFailed(database->NewAutoUpdateRow(&row));
      ThrowIfFailed(row->PutField(1, Variant(FolAtUpdTest::kSearchTaskType)));
      ThrowIfFailed(row->PutField(2, Variant("心衰" + std::to_string(task + 1))));
      ThrowIfFailed(row->PutField(5, Variant(std::int32_t{1})));
      ThrowIfFailed(row->PutField(6, Variant(policy->Bytes())));
      ThrowIfFailed(row->Save());
      Variant id;
      ThrowIfFailed(row->GetField(0, &id));
      if (task == 0) taskId = static_cast<std::uint32_t>(id.IntValue());
    }
    folder_ = nullptr;

    AuCfgContent listed;
    listed.lastUpdate = LocalOleDate(lastPass);
    listed.databases = {path};
    ASSERT_EQ(WriteAuCfg(AuCfgPath(), listed, [](const std::string&) { return false; }), AuCfgWrite::Written);
    home.WriteFile("Config.xml", "<CONFIG><UPDATE USE=\"" + std::string(minute ? "TRUE" : "FALSE") +
                                     "\" CYCLE=\"0\" TIME=\"" + std::to_string(minute.value_or(540)) +
                                     "\" SHOWTIP=\"FALSE\"/></CONFIG>");
  }
  CComPtr<IUserTable> Open() const {
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(path, ""));
    return database;
  }
  // The records the task filed, read from the file as another program would.
  std::int32_t RecordsImported() const {
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(Open()->GetFolder(folderId, &folder));
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(folder->GetRecords("", 1, &records));
    std::int32_t count = 0;
    records->GetCount(&count);
    return count;
  }
  // `schedule`: how long the server waits on its own before it runs.
  bool WaitForRecords(std::chrono::seconds schedule = {}) const {
    const auto until = std::chrono::steady_clock::now() + schedule + Folivex::Test::WaitDeadline();
    while (std::chrono::steady_clock::now() < until) {
      if (RecordsImported() > 0) return true;
      std::this_thread::sleep_for(500ms);
    }
    return false;
  }
  std::string ServerLog(const Platform::CProcess& server) const {
    std::string files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path(), error))
      files += entry.path().string() + "\n";
    return files + TraceLogTest::ReadLog(home.Path() / "Log" /
                                 ("FolAtUpd_" + TraceLogTest::LocalDateText() + "_" + std::to_string(server.Id()) + ".log"));
  }
  bool StartAndWait(Platform::CProcess& process) {
    Platform::CNamedEvent started;
    if (!started.Create("FolAtUpd2.0__StartRuning__")) return false;
    return process.Start(FOLATUPD_PROGRAM, {}) && started.Wait(Folivex::Test::WaitDeadline());
  }
  // A call of a client that connects for it and leaves.
  static std::string AppName() {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    std::string name;
    proxy->callMethod("GetAppName").onInterface(kAppInterface).storeResultsTo(name);
    return name;
  }
  static void Quit(Platform::CProcess& server) {
    {
      Platform::DBusConnection connection;
      const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
      proxy->callMethod("Quit").onInterface(kAppInterface).withArguments(std::int32_t{0}, std::string("test"));
    }
    EXPECT_TRUE(server.Wait(Folivex::Test::WaitDeadline()));
    EXPECT_EQ(server.ExitCode(), 0);
  }

  // The tasks of a pass killed again and again.
  static constexpr int kPassTasks = 8;
  // Starts the server and a pass over the bus, kills the server (SIGKILL)
  // `kills` times, each at a random moment after a random number of runs
  // were recorded, and starts it again, until the pass has ended: then
  // every task has run once, with one history row, and every task's record
  // is there. The last server stays running (server_).
  void KillAPassAtRandomMoments(int kills) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const CComPtr<IUserTable> database = Open();
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection));
    const SqlConnection sql(connection.Get());
    const auto historyRows = [&] { return std::stoi(sql.Scalar("SELECT count(*) FROM AtUpdHistory")); };
    const auto passUnderWay = [&] {
      const std::optional<AuCfgContent> listed = ReadAuCfg(AuCfgPath());
      return !listed || listed->passStart != 0;
    };

    for (int kill = 0; kill < kills; ++kill) {
      Platform::CProcess server;
      ASSERT_TRUE(StartAndWait(server));
      if (kill == 0) {
        Platform::DBusConnection client;
        const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
        proxy->callMethod("Start").onInterface(kManagerInterface);
        ASSERT_TRUE(passUnderWay()) << "the pass was not stamped as under way";
      }
      // Waits for the runs or for the pass's end, whichever comes first.
      const int after = std::uniform_int_distribution<int>(historyRows(), kPassTasks)(random);
      Folivex::Test::PollUntil([&] { return historyRows() >= after || !passUnderWay(); });
      ASSERT_TRUE(historyRows() >= after || !passUnderWay())
          << "after " << Folivex::Test::WaitDeadline().count() << " s " << historyRows() << " of " << after
          << " runs were recorded\n"
          << ServerLog(server);
      ASSERT_EQ(::kill(server.Id(), SIGKILL), 0);
      ASSERT_TRUE(server.Wait(Folivex::Test::WaitDeadline()));
    }

    server_ = std::make_unique<Platform::CProcess>();
    ASSERT_TRUE(StartAndWait(*server_));
    Folivex::Test::PollUntil([&] { return !passUnderWay(); });
    EXPECT_FALSE(passUnderWay()) << "the pass did not end after " << Folivex::Test::WaitDeadline().count() << " s\n"
                                 << ServerLog(*server_);
    std::map<std::string, int> runs;
    sql.ForEach("SELECT a.UPID, count(h.UPID) FROM AutoUpdate a LEFT JOIN AtUpdHistory h ON h.UPID=a.UPID "
                "GROUP BY a.UPID",
                {}, [&](int, const char* const* values, const int*) {
                  runs[values[0]] = std::stoi(values[1]);
                  return 1;
                });
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(kPassTasks));
    for (const auto& [task, count] : runs) EXPECT_EQ(count, 1) << "history rows of task " << task;
    EXPECT_EQ(sql.Scalar("SELECT count(DISTINCT Title) FROM Literature WHERE Title LIKE '心衰文献%'"),
              std::to_string(kPassTasks))
        << "each task's own record is in the database";
  }

  TempProgramFolder runtime;
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
  // The runtime folder named itself the program folder; the server's is home.
  ScopedEnv homeEnv{"FOLIVEX_HOME", home.Path().c_str()};
  ScopedEnv settingsEnv{"FOLIVEX_SHARED_SETTINGS", (home.Path() / "SharedSettings.json").c_str()};
  Folivex::Test::PrivateBus bus;
  std::string path;
  std::int32_t folderId = 0;
  std::uint32_t taskId = 0;
  std::unique_ptr<Platform::CProcess> server_;

 private:
  CComPtr<ILIFolder> folder_;
};

TEST_F(ServedTaskTest, TheScheduleFiresAfterTheLastClientLeft) {
  // The daily pass at the next whole minute: the last one was a little
  // less than a day ago, so the pass is due today, not overdue.
  const UpdateClockTime now = std::chrono::system_clock::now();
  const std::time_t soon = std::chrono::system_clock::to_time_t(now + 10s);
  std::tm local{};
  localtime_r(&soon, &local);
  const int minute = (local.tm_hour * 60 + local.tm_min + 1) % (24 * 60);
  const auto untilTheMinute = std::chrono::seconds(70);
  ASSERT_NO_FATAL_FAILURE(Prepare(minute, now - 23h - 59min));

  Platform::CProcess server;
  ASSERT_TRUE(StartAndWait(server));
  // A client came and went before the pass was due.
  EXPECT_EQ(AppName(), "自动更新服务程序");
  EXPECT_EQ(RecordsImported(), 0);
  EXPECT_TRUE(WaitForRecords(untilTheMinute)) << "the scheduled pass did not run\n" << ServerLog(server);
  EXPECT_TRUE(server.IsRunning());
  EXPECT_EQ(AppName(), "自动更新服务程序");
  Quit(server);
}

TEST_F(ServedTaskTest, AClientThatGoesAwayMidRunLeavesTheRunAndTheServerGoingOn) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now()));
  Platform::CProcess server;
  ASSERT_TRUE(StartAndWait(server));
  {
    // The client listens to the run's signals, starts it and is gone
    // before the answer, the state changes and the finish go out.
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    proxy->uponSignal("TaskFinish").onInterface("org.folivex.FolAtUpd._IUpdateManagerEvents").call(
        [](const std::string&, std::uint32_t, std::int32_t) {});
    proxy->finishRegistration();
    auto call = proxy->createMethodCall(kManagerInterface, "UpdateTasks");
    call << std::vector<sdbus::Struct<std::string, std::uint32_t>>{{path, taskId}};
    call.dontExpectReply();
    proxy->callMethod(call);
  }
  EXPECT_TRUE(WaitForRecords()) << "the run stopped with its client\n" << ServerLog(server);
  EXPECT_TRUE(server.IsRunning());
  // The server serves the next client, and the task ran to its end.
  EXPECT_EQ(AppName(), "自动更新服务程序");
  {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    bool found = false;
    sdbus::Struct<std::int32_t, std::string, std::string, std::string, bool, double, std::int32_t, bool, std::int32_t>
        fields;
    const auto until = std::chrono::steady_clock::now() + Folivex::Test::WaitDeadline();
    do {
      proxy->callMethod("FindTask").onInterface(kManagerInterface).withArguments(path, taskId).storeResultsTo(found,
                                                                                                            fields);
      ASSERT_TRUE(found);
      if (std::get<7>(fields)) break;
      std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(std::get<7>(fields)) << "the task did not finish";
  }
  Quit(server);
}

// The main program adds a served file again, by the same name, another way
// of writing it or a hard link: the server serves it once, then and after a
// restart.
TEST_F(ServedTaskTest, AFileAddedAgainOverTheBusIsServedOnce) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now()));
  const std::filesystem::path file(path);
  const std::string dotted = (file.parent_path() / "." / file.filename()).string();
  const std::string linked = (file.parent_path() / "linked.fvd").string();
  std::filesystem::create_hard_link(file, linked);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "added" : "after a restart");
    Platform::CProcess server;
    ASSERT_TRUE(StartAndWait(server));
    if (start == 0) {
      Platform::DBusConnection client;
      const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
      for (const std::string& name : {path, dotted, linked, path})
        proxy->callMethod("AddDB").onInterface(kManagerInterface).withArguments(name);
    }
    EXPECT_EQ(ServedOverTheBus(), std::vector<std::string>{path});
    Quit(server);
  }
}

// Another program moves a new file over the served one (a restored copy):
// a task the main program saves then goes into the new file and is there
// after a restart; a task of the old file is refused, never written into a
// file no name leads to.
TEST_F(ServedTaskTest, ADatabaseReplacedUnderItsNameTakesTheNextTaskIntoTheNewFile) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now()));
  const std::string other = MakeDatabase("DB/other.fvd");
  const auto titles = [this] {
    Platform::DBusConnection client;
    const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    std::vector<sdbus::Struct<std::int32_t, std::string, std::string, std::string, bool, double, std::int32_t, bool,
                              std::int32_t>>
        tasks;
    proxy->callMethod("GetTasks").onInterface(kManagerInterface).withArguments(path).storeResultsTo(tasks);
    std::vector<std::string> found;
    for (const auto& task : tasks) found.push_back(task.get<2>());
    return found;
  };
  const auto submit = [this](std::uint32_t id, const std::string& title) {
    Platform::DBusConnection client;
    const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    std::uint32_t newId = 0;
    proxy->callMethod("SubmitTask")
        .onInterface(kManagerInterface)
        .withArguments(path, id, std::string(FolAtUpdTest::kSearchTaskType), title, std::string(), false, 0.0,
                       std::int32_t{0}, std::vector<std::uint8_t>{})
        .storeResultsTo(newId);
    return newId;
  };
  {
    Platform::CProcess server;
    ASSERT_TRUE(StartAndWait(server));
    EXPECT_EQ(titles(), std::vector<std::string>{"心衰1"});
    std::filesystem::rename(other, path);
    try {
      submit(taskId, "改在旧文件里");
      ADD_FAILURE() << "a task of the replaced file was answered as saved";
    } catch (const sdbus::Error& error) {
      EXPECT_NE(error.getMessage().find("没有编号为 " + std::to_string(taskId)), std::string::npos)
          << error.getMessage();
    }
    EXPECT_NE(submit(0, "新文件的任务"), 0u);
    EXPECT_EQ(titles(), std::vector<std::string>{"新文件的任务"});
    Quit(server);
  }
  Platform::CProcess server;
  ASSERT_TRUE(StartAndWait(server));
  EXPECT_EQ(titles(), std::vector<std::string>{"新文件的任务"}) << ServerLog(server);
  Quit(server);
}

// A served database and what the user does to its file while the server
// runs, driven over the bus as the main program drives it; the files read
// back as another program reads them.
class ServedFileTest : public ServedTaskTest {
 protected:
  // What a database file holds, as read by a program of its own.
  struct Contents {
    std::string integrity;
    std::string tid;
    // "title:bytes of its strategy" of each task, by id.
    std::vector<std::string> tasks;
    bool operator==(const Contents&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const Contents& contents) {
    out << contents.integrity << " " << contents.tid;
    for (const std::string& task : contents.tasks) out << " " << task;
    return out;
  }
  static Contents Read(const std::string& file) {
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(file, ""));
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection));
    const SqlConnection sql(connection.Get());
    Contents contents{sql.Scalar("PRAGMA integrity_check"),
                      sql.Scalar("SELECT Content1 FROM Sysinfo WHERE SID='TID'"), {}};
    sql.ForEach("SELECT Title || ':' || ifnull(length(Policy), 0) FROM AutoUpdate ORDER BY UPID", {},
                [&](int, const char* const* values, const int*) {
                  contents.tasks.push_back(values[0] ? values[0] : "");
                  return 1;
                });
    ThrowIfFailed(CComQIPtr<ISqlDatabase>(connection.Get())->Close());
    return contents;
  }
  // A whole library of its own: two tasks, the first with a strategy of
  // 300 KB.
  std::string MakeLibrary(const std::filesystem::path& relative) const {
    const std::string file =
        MakeDatabase(relative, {{FolAtUpdTest::kSearchTaskType, "O1"}, {FolAtUpdTest::kSearchTaskType, "O2"}});
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(file, ""));
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection));
    std::vector<std::uint8_t> strategy(300 * 1024);
    std::mt19937 random(7);
    for (std::uint8_t& byte : strategy) byte = static_cast<std::uint8_t>(random());
    SqlConnection(connection.Get()).Execute("UPDATE AutoUpdate SET Policy=? WHERE Title='O1'", {Variant(strategy)});
    ThrowIfFailed(CComQIPtr<ISqlDatabase>(connection.Get())->Close());
    return file;
  }
  // The files beside `file` that its write-ahead log leaves.
  static std::vector<std::string> LogBeside(const std::string& file) {
    std::vector<std::string> found;
    for (const char* suffix : {"-wal", "-shm"})
      if (std::filesystem::exists(file + suffix)) found.push_back(file + suffix);
    return found;
  }

  // The server's calls, each through a client that connects for it.
  static void AddDB(const std::string& file) {
    Platform::DBusConnection client;
    sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath)
        ->callMethod("AddDB")
        .onInterface(kManagerInterface)
        .withArguments(file);
  }
  static std::uint32_t Submit(const std::string& file, std::uint32_t id, const std::string& title,
                              std::vector<std::uint8_t> strategy = {}) {
    Platform::DBusConnection client;
    std::uint32_t stored = 0;
    sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath)
        ->callMethod("SubmitTask")
        .onInterface(kManagerInterface)
        .withArguments(file, id, std::string(FolAtUpdTest::kSearchTaskType), title, std::string(), false, 0.0,
                       std::int32_t{1}, strategy)
        .storeResultsTo(stored);
    return stored;
  }
  static std::vector<std::string> Titles(const std::string& file) {
    Platform::DBusConnection client;
    std::vector<sdbus::Struct<std::int32_t, std::string, std::string, std::string, bool, double, std::int32_t, bool,
                              std::int32_t>>
        tasks;
    sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath)
        ->callMethod("GetTasks")
        .onInterface(kManagerInterface)
        .withArguments(file)
        .storeResultsTo(tasks);
    std::vector<std::string> titles;
    for (const auto& task : tasks) titles.push_back(task.get<2>());
    return titles;
  }
  // The text of the call's refusal; empty when it was answered.
  template <class Call>
  static std::string Refusal(Call&& call) {
    try {
      call();
    } catch (const sdbus::Error& error) {
      return error.getMessage();
    }
    return {};
  }
};

// After the server wrote into a served database, the user moves another
// library over it, copies another library's bytes over it, or deletes it
// and, once the server quit, copies a backup back. Whatever the server does
// meanwhile, the file under the name reads back as exactly the user's file,
// whole, and nothing of the old file's log is left beside it.
TEST_F(ServedFileTest, AFileChangedUnderItsNameAfterAWriteIsExactlyTheUsersFile) {
  enum class Change { kMoveOver, kCopyOver, kDeleteThenRestore };
  const struct {
    const char* label;
    Change change;
  } cases[] = {
      {"another library moved over it", Change::kMoveOver},
      {"another library copied over it", Change::kCopyOver},
      {"deleted, and a backup copied back after the server quit", Change::kDeleteThenRestore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(AuCfgPath());
    const std::filesystem::path folder = std::filesystem::path("DB") / std::to_string(static_cast<int>(c.change));
    const std::string served = MakeDatabase(folder / "a.fvd", {{FolAtUpdTest::kSearchTaskType, "A-ORIG"}});
    const std::string other = MakeLibrary(folder / "other.fvd");
    const std::string backup = (home.Path() / folder / "backup.fvd").string();
    std::filesystem::copy_file(served, backup);
    const Contents users = Read(c.change == Change::kDeleteThenRestore ? backup : other);
    ASSERT_EQ(users.integrity, "ok");

    Platform::CProcess server;
    const EndIfRunning end{server};
    ASSERT_TRUE(StartAndWait(server));
    AddDB(served);
    ASSERT_NE(Submit(served, 0, "T1"), 0u);
    ASSERT_NE(Submit(served, 0, "T2"), 0u);
    switch (c.change) {
      case Change::kMoveOver:
        std::filesystem::rename(other, served);
        break;
      case Change::kCopyOver:
        std::filesystem::copy_file(other, served, std::filesystem::copy_options::overwrite_existing);
        break;
      case Change::kDeleteThenRestore:
        std::filesystem::remove(served);
        break;
    }
    // Another program (the main program) opens the file before the server
    // hears of it: the log beside the name holds nothing of the old file.
    if (c.change != Change::kDeleteThenRestore) {
      Contents before;
      EXPECT_NO_THROW(before = Read(served));
      EXPECT_EQ(before, users) << "read before the server's next call";
    }
    std::vector<std::string> titles;
    const std::string refused = Refusal([&] { titles = Titles(served); });
    if (c.change == Change::kDeleteThenRestore) {
      EXPECT_NE(refused.find("已被删除或移走"), std::string::npos) << refused;
    } else {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(titles, (std::vector<std::string>{"O1", "O2"}));
    }
    Quit(server);
    EXPECT_EQ(LogBeside(served), std::vector<std::string>{}) << "the old file's log is left beside its name";
    if (c.change == Change::kDeleteThenRestore) std::filesystem::copy_file(backup, served);
    Contents now;
    EXPECT_NO_THROW(now = Read(served));
    EXPECT_EQ(now, users);
  }
}

// Another program (the main program) has the served file open while the
// server writes into it, and still has it when a library is moved over it:
// the log beside the name is that program's too, and is left to it; the
// new file is not opened beside it (the old file's size and frames would be
// read into the new file) until that program let go of it, and then the
// server's write has left nothing in it.
TEST_F(ServedFileTest, ALogAnotherProgramStillUsesIsLeftAndTheNewFileWaitsForIt) {
  const std::string served = MakeDatabase("DB/a.fvd", {{FolAtUpdTest::kSearchTaskType, "A-ORIG"}});
  const std::string other = MakeLibrary("DB/other.fvd");
  const Contents users = Read(other);
  Platform::CProcess server;
  const EndIfRunning end{server};
  ASSERT_TRUE(StartAndWait(server));
  AddDB(served);
  {
    CComPtr<IUserTable> program;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &program));
    ThrowIfFailed(program->Open(served, ""));
    CComPtr<IUnknown> connection;
    ThrowIfFailed(program->GetConnection(&connection));
    const SqlConnection sql(connection.Get());
    ASSERT_NE(Submit(served, 0, "T1"), 0u);
    EXPECT_EQ(sql.Scalar("SELECT count(*) FROM AutoUpdate"), "2");
    std::filesystem::rename(other, served);
    const std::string refused = Refusal([&] { Titles(served); });
    EXPECT_NE(refused.find("另一个程序仍在使用数据库文件“" + served + "”旁边的日志"), std::string::npos) << refused;
    EXPECT_EQ(LogBeside(served).size(), 2u) << "a log another program uses was removed";
    EXPECT_EQ(sql.Scalar("SELECT count(*) FROM AutoUpdate"), "2") << "the other program's file";
    ThrowIfFailed(CComQIPtr<ISqlDatabase>(connection.Get())->Close());
  }
  EXPECT_EQ(Titles(served), (std::vector<std::string>{"O1", "O2"}));
  Quit(server);
  EXPECT_EQ(LogBeside(served), std::vector<std::string>{});
  EXPECT_EQ(Read(served), users);
}

// A database on a disk mounted read-only (a bind mount of its folder in a
// mount namespace of the server's own, where the test may make one): AddDB
// is refused with the reason, in the user's words.
TEST_F(ServedFileTest, ADatabaseOnAReadOnlyMountIsRefusedWithTheReason) {
  const std::string served = MakeDatabase("ro/a.fvd", {{FolAtUpdTest::kSearchTaskType, "A-ORIG"}});
  const std::string folder = std::filesystem::path(served).parent_path().string();
  Platform::CProcess probe;
  if (!probe.Start("/usr/bin/unshare", {"--mount", "--propagation", "private", "mount", "--bind", "-o", "ro", folder,
                                        folder}) ||
      !probe.Wait(Folivex::Test::WaitDeadline()) || probe.ExitCode() != 0)
    GTEST_SKIP() << "no mount namespace with a read-only bind mount can be made here (it takes root)";
  Platform::CProcess server;
  const EndIfRunning end{server};
  Platform::CNamedEvent started;
  ASSERT_TRUE(started.Create("FolAtUpd2.0__StartRuning__"));
  ASSERT_TRUE(server.Start("/usr/bin/unshare",
                           {"--mount", "--propagation", "private", "/bin/sh", "-c",
                            "mount --bind -o ro \"$0\" \"$0\" && exec \"$1\"", folder, FOLATUPD_PROGRAM}));
  ASSERT_TRUE(started.Wait(Folivex::Test::WaitDeadline()));
  const std::string refused = Refusal([&] { AddDB(served); });
  EXPECT_NE(refused.find("数据库文件“" + served + "”所在的磁盘以只读方式挂载，自动更新不能写入"), std::string::npos)
      << refused;
  EXPECT_NE(Refusal([&] { Submit(served, 0, "T1"); }).find("不在自动更新列表中"), std::string::npos);
  Quit(server);
  EXPECT_EQ(Read(served).tasks, std::vector<std::string>{"A-ORIG:0"});
}

// The main program adds a database by a symbolic link the server has not
// served yet: the link is looked through, and the file it leads to is
// served under the link's name and written, with nothing left beside
// either name.
TEST_F(ServedFileTest, ADatabaseAddedThroughASymbolicLinkIsServed) {
  const std::string target = MakeDatabase("DB/a.fvd", {{FolAtUpdTest::kSearchTaskType, "A-ORIG"}});
  const std::string link = (home.Path() / "link.fvd").string();
  std::filesystem::create_symlink(target, link);
  Platform::CProcess server;
  const EndIfRunning end{server};
  ASSERT_TRUE(StartAndWait(server));
  EXPECT_EQ(Refusal([&] { AddDB(link); }), "");
  EXPECT_EQ(ServedOverTheBus(), std::vector<std::string>{link});
  EXPECT_NE(Submit(link, 0, "T1"), 0u);
  EXPECT_EQ(Titles(target), (std::vector<std::string>{"A-ORIG", "T1"}));
  Quit(server);
  EXPECT_EQ(LogBeside(target), std::vector<std::string>{});
  EXPECT_EQ(LogBeside(link), std::vector<std::string>{});
  EXPECT_EQ(Read(target).tasks, (std::vector<std::string>{"A-ORIG:0", "T1:0"}));
}

// Every refusal a client reads names its cause in the user's words: no
// English word beside the paths and the result code.
TEST_F(ServedFileTest, EveryRefusalNamesItsCauseInChinese) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now()));
  const std::string notDatabase = home.WriteFile("DB/notes.fvd", "not a database").string();
  const std::string unserved = MakeDatabase("DB/unserved.fvd");
  Platform::CProcess server;
  const EndIfRunning end{server};
  ASSERT_TRUE(StartAndWait(server));
  const std::uint32_t noPlugin = Submit(path, 0, "没有插件");
  ASSERT_NE(noPlugin, 0u);
  Platform::DBusConnection client;
  const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
  const auto call = [&](const char* method, const auto&... arguments) {
    proxy->callMethod(method).onInterface(kManagerInterface).withArguments(arguments...);
  };
  const struct {
    const char* label;
    std::function<void()> call;
    std::string cause;
  } cases[] = {
      {"task id 0", [&] { call("DeleteTask", path, std::uint32_t{0}); }, "0 不是自动更新任务的编号"},
      {"a task that is not there", [&] { call("DeleteTask", path, std::uint32_t{999}); },
       "中没有编号为 999 的自动更新任务"},
      {"a strategy over 1 MiB",
       [&] { Submit(path, 0, "太大", std::vector<std::uint8_t>(UpdateManagerBus::kMaxPolicyBytes + 1)); },
       "检索策略超过 1048576 字节"},
      {"a task without a strategy", [&] { call("StartTask", path, noPlugin); },
       "保存的导入任务已损坏或不是导入任务"},
      {"a file that is not a database", [&] { AddDB(notDatabase); }, "不是文献数据库"},
      {"a database not served", [&] { call("GetTasks", unserved); }, "不在自动更新列表中"},
      {"no such place in the list", [&] { call("RemoveDBAt", std::int32_t{5}); }, "没有第 5 项"},
      {"a schedule out of range",
       [&] { call("SetPolicyTimer", std::int32_t{9}, std::int32_t{0}, std::int32_t{0}); }, "超出范围"},
      {"threads before any pass", [&] { call("GetThreadCount"); }, "还没有开始过"},
  };
  const std::regex english("[A-Za-z]{2,}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string refused = Refusal(c.call);
    EXPECT_NE(refused.find(c.cause), std::string::npos) << refused;
    // What stays of it once the result code and the paths are taken out.
    refused = std::regex_replace(refused, std::regex("Exception\\[0x[0-9A-F]{8}\\]:"), "");
    for (const std::string& file : {path, notDatabase, unserved}) {
      for (std::size_t at; (at = refused.find(file)) != std::string::npos;) refused.erase(at, file.size());
    }
    EXPECT_FALSE(std::regex_search(refused, english)) << refused;
  }
  Quit(server);
}

// The server is killed (SIGKILL) at a random moment of a pass, after a
// random number of its runs were recorded, and started again, twenty times
// over: each start goes on with the pass where the last one stopped, and
// when the pass has ended every task has run once, with one history row,
// and every task's record is there.
TEST_F(ServedTaskTest, APassKilledAtRandomMomentsRunsEveryTaskOnce) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now() - 48h, kPassTasks));
  ASSERT_NO_FATAL_FAILURE(KillAPassAtRandomMoments(20));
  Quit(*server_);
}

// The same with a list that does not load ("AuCfg.xml" cut inside the item
// after the database's): the first server sets it aside and writes what it
// salvaged, so that every later start serves the database and goes on with
// the pass.
TEST_F(ServedTaskTest, APassFromADamagedListKilledAtRandomMomentsRunsEveryTaskOnce) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now() - 48h, kPassTasks));
  const std::string whole = home.ReadFile("AuCfg.xml");
  const std::size_t item = whole.find("</ITEM>");
  ASSERT_NE(item, std::string::npos) << whole;
  home.WriteFile("AuCfg.xml", whole.substr(0, item) + "</ITEM><ITEM>/media/usb/c");
  ASSERT_NO_FATAL_FAILURE(KillAPassAtRandomMoments(8));
  Platform::DBusConnection client;
  const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
  std::vector<std::string> served;
  proxy->callMethod("GetUpdateDBs").onInterface(kManagerInterface).storeResultsTo(served);
  EXPECT_EQ(served, std::vector<std::string>{path});
  std::error_code error;
  bool kept = false;
  for (const auto& file : std::filesystem::directory_iterator(home.Path(), error))
    kept = kept || file.path().extension() == ".damaged";
  EXPECT_TRUE(kept) << "the damaged list is kept aside";
  Quit(*server_);
}
// The main program (a child that writes through the program's engine:
// records, new tasks, new strategies of tasks) and the server in a pass
// write one database; the program, the server or both are killed at a
// random moment, twenty times over, and started again. Once the pass has
// ended: every record, task and strategy the program stored is there (an
// edit under way when it was killed may or may not be), no task ran twice,
// every task of the pass ran, and the records of every run are there.
TEST_F(ServedTaskTest, TheProgramAndTheServerKilledAtRandomMomentsLoseNothingAndRunNoTaskTwice) {
  constexpr int kTasks = 100;
  constexpr int kKills = 20;
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now() - 48h, kTasks));
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << std::endl;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  const std::filesystem::path journal = home.Path() / "program-journal.txt";
  const CComPtr<IUserTable> database = Open();
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection));
  const SqlConnection sql(connection.Get());
  const std::string lastInitialTask = sql.Scalar("SELECT max(UPID) FROM AutoUpdate");
  const auto historyRows = [&] { return std::stoi(sql.Scalar("SELECT count(*) FROM AtUpdHistory")); };
  const auto passUnderWay = [&] {
    const std::optional<AuCfgContent> listed = ReadAuCfg(AuCfgPath());
    return !listed || listed->passStart != 0;
  };
  const auto journalLines = [&] {
    std::ifstream in(journal);
    return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
  };

  std::unique_ptr<Platform::CProcess> server, program;
  bool passStarted = false;
  for (int round = 0; round < kKills; ++round) {
    if (!server) {
      server = std::make_unique<Platform::CProcess>();
      ASSERT_TRUE(StartAndWait(*server));
    }
    if (!program) {
      program = std::make_unique<Platform::CProcess>();
      ASSERT_TRUE(program->Start(FOLATUPD_PROGRAM_WRITER,
                                 {home.Path().string(), path, std::to_string(folderId), journal.string(),
                                  std::to_string(seed + static_cast<unsigned>(round))}));
    }
    if (!passStarted) {
      Platform::DBusConnection client;
      const auto proxy = sdbus::createProxy(client.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
      proxy->callMethod("Start").onInterface(kManagerInterface);
      ASSERT_TRUE(passUnderWay()) << "the pass was not stamped as under way";
      passStarted = true;
    }
    // 1 the server, 2 the program, 3 both; the server always while the
    // pass goes on, so that most of its kills come in the middle of it.
    const int victims = passUnderWay() ? 1 + 2 * std::uniform_int_distribution<int>(0, 1)(random)
                                       : std::uniform_int_distribution<int>(1, 3)(random);
    // The moment: a few more of the server's runs recorded (or the pass's
    // end) and a random number of the program's steps stored.
    const int runsAfter = std::min(kTasks, historyRows() + std::uniform_int_distribution<int>(1, 10)(random));
    const int stepsAfter = journalLines() + std::uniform_int_distribution<int>(1, 40)(random);
    // Each victim is killed at its own moment.
    const auto serverMoment = [&] { return historyRows() >= runsAfter || !passUnderWay(); };
    const auto programMoment = [&] { return journalLines() >= stepsAfter; };
    const auto end = [&](std::unique_ptr<Platform::CProcess>& victim) {
      ASSERT_EQ(::kill(victim->Id(), SIGKILL), 0);
      ASSERT_TRUE(victim->Wait(Folivex::Test::WaitDeadline()));
      victim.reset();
    };
    bool serverDue = victims & 1, programDue = victims & 2;
    const auto until = std::chrono::steady_clock::now() + Folivex::Test::WaitDeadline();
    while ((serverDue || programDue) && std::chrono::steady_clock::now() < until) {
      if (serverDue && serverMoment()) {
        ASSERT_NO_FATAL_FAILURE(end(server));
        serverDue = false;
      }
      if (programDue && programMoment()) {
        ASSERT_NO_FATAL_FAILURE(end(program));
        programDue = false;
      }
      ASSERT_TRUE(!program || program->IsRunning())
          << "the program ended by itself: " << program->ExitCode().value_or(-1);
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(serverDue || programDue)
        << "after " << Folivex::Test::WaitDeadline().count() << " s: " << historyRows() << " of " << runsAfter << " runs, " << journalLines() << " of "
        << stepsAfter << " steps\n"
        << (server ? ServerLog(*server) : std::string());
  }
  if (program) {
    ASSERT_EQ(::kill(program->Id(), SIGKILL), 0);
    ASSERT_TRUE(program->Wait(Folivex::Test::WaitDeadline()));
  }
  if (!server) {
    server = std::make_unique<Platform::CProcess>();
    ASSERT_TRUE(StartAndWait(*server));
  }
  EXPECT_TRUE(Folivex::Test::PollUntil([&] { return !passUnderWay(); }))
      << "the pass did not end within the deadline\n" << ServerLog(*server);

  // What the program noted as stored, and each task's strategy as it must
  // stand: the last one stored, or one begun after it.
  std::vector<std::string> records;
  std::map<std::string, std::set<std::string>> strategies;
  std::map<std::string, std::string> stored;
  std::ifstream lines(journal);
  for (std::string kind, task, title; lines >> kind;) {
    if (kind == "R") {
      lines >> title;
      records.push_back(title);
      continue;
    }
    lines >> task >> title;
    if (kind == "S?") {
      strategies[task].insert(title);
      continue;
    }
    strategies[task] = {title};
    stored[task] = title;
  }
  const auto edits = std::count_if(stored.begin(), stored.end(),
                                   [&](const auto& task) { return std::stoi(task.first) <= std::stoi(lastInitialTask); });
  ASSERT_TRUE(!records.empty() && edits > 0 && static_cast<std::size_t>(edits) < stored.size())
      << "the program stored " << records.size() << " records, " << stored.size() << " tasks and strategies";
  for (const std::string& title : records)
    EXPECT_EQ(sql.Scalar("SELECT count(*) FROM Literature WHERE Title=?", {Variant(title)}), "1")
        << "record " << title;
  CComPtr<IImportManage> importManage;
  ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage));
  ThrowIfFailed(importManage->SetProgramFolder(home.Path().string()));
  CComPtr<IUnknownCollection> rows;
  ThrowIfFailed(database->GetAutoUpdateRows(&rows));
  std::int32_t count = 0;
  rows->get_Count(&count);
  std::map<std::string, std::string> searched;  // each task's title, from its stored strategy
  for (std::int32_t at = 0; at < count; ++at) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(rows->get_Item(at, &item));
    const CComQIPtr<IAutoUpdateRow> row(item.Get());
    ASSERT_TRUE(row);
    Variant id, policy;
    ThrowIfFailed(row->GetField(0, &id));
    ThrowIfFailed(row->GetField(6, &policy));
    const CComPtr<CMemoryStream> bytes = CMemoryStream::Create(policy.Bytes());
    CComPtr<IPluginTask> plugin;
    ThrowIfFailed(importManage->CreateTask(Variant(CComPtr<IUnknown>(bytes.Get())), database.Get(), &plugin));
    Variant title;
    ThrowIfFailed(plugin->GetValue("__DefField_Title__", &title));
    searched[std::to_string(id.IntValue())] = title.Type() == VT_BSTR ? title.StringValue() : std::string();
  }
  for (const auto& [task, titles] : strategies) {
    if (!stored.contains(task)) continue;
    ASSERT_TRUE(searched.contains(task)) << "task " << task << " is gone";
    EXPECT_TRUE(titles.contains(searched[task]))
        << "task " << task << " searches " << searched[task] << ", stored last: " << stored[task];
  }
  std::map<std::string, int> runs;
  sql.ForEach("SELECT a.UPID, count(h.UPID) FROM AutoUpdate a LEFT JOIN AtUpdHistory h ON h.UPID=a.UPID "
              "GROUP BY a.UPID",
              {}, [&](int, const char* const* values, const int*) {
                runs[values[0]] = std::stoi(values[1]);
                return 1;
              });
  for (const auto& [task, ran] : runs) {
    EXPECT_LE(ran, 1) << "history rows of task " << task;
    if (std::stoi(task) <= std::stoi(lastInitialTask)) {
      EXPECT_EQ(ran, 1) << "task " << task << " of the pass";
    }
  }
  std::vector<std::string> filed;
  sql.ForEach("SELECT UpdateIDs FROM AtUpdHistory", {}, [&](int, const char* const* values, const int*) {
    filed.push_back(values[0] ? values[0] : "");
    return 1;
  });
  for (const std::string& ids : filed) {
    if (ids.empty()) continue;
    EXPECT_EQ(sql.Scalar("SELECT count(*) FROM Literature WHERE LIID IN (" + ids + ")"),
              std::to_string(1 + std::count(ids.begin(), ids.end(), ',')))
        << "the records of run " << ids;
  }
  Quit(*server);
}

// The main program as the server finds it on the bus: its automation
// object, which writes down the folders it is asked to refresh, and the
// runs' finish signals, heard by a client of the server.
class StandInMainProgram {
 public:
  StandInMainProgram() {
    EXPECT_TRUE(program_.RequestName("org.folivex.Folivex"));
    object_ = sdbus::createObject(program_.Get(), "/org/folivex/Folivex/FvManager");
    object_->registerMethod("RefreshFolder").onInterface("org.folivex.Folivex.IFvManager").implementedAs(
        [this](std::uint32_t folder) {
          std::lock_guard guard(lock_);
          refreshed_.push_back(folder);
        });
    object_->finishRegistration();
    program_.StartEventLoop();
    server_ = sdbus::createProxy(client_.Get(), UpdateManagerBus::kName, UpdateManagerBus::kPath);
    server_->uponSignal("TaskFinish").onInterface("org.folivex.FolAtUpd._IUpdateManagerEvents").call(
        [this](const std::string&, std::uint32_t, std::int32_t count) {
          std::lock_guard guard(lock_);
          finished_.push_back(count);
          arrived_.notify_all();
        });
    server_->finishRegistration();
    client_.StartEventLoop();
  }
  ~StandInMainProgram() {
    client_.StopEventLoop();
    program_.StopEventLoop();
  }

  // Runs the task now and waits for its finish: the records it imported
  // (-1 when no finish came), and the folders the program was asked to
  // refresh meanwhile.
  std::pair<std::int32_t, std::vector<std::uint32_t>> Run(const std::string& path, std::uint32_t task) {
    std::unique_lock guard(lock_);
    finished_.clear();
    refreshed_.clear();
    guard.unlock();
    server_->callMethod("UpdateTasks").onInterface("org.folivex.FolAtUpd.IUpdateManager").withArguments(
        std::vector<sdbus::Struct<std::string, std::uint32_t>>{{path, task}});
    guard.lock();
    arrived_.wait_for(guard, Folivex::Test::WaitDeadline(), [&] { return !finished_.empty(); });
    return {finished_.empty() ? -1 : finished_.front(), refreshed_};
  }

 private:
  Platform::DBusConnection program_;
  Platform::DBusConnection client_;
  std::unique_ptr<sdbus::IObject> object_;
  std::unique_ptr<sdbus::IProxy> server_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<std::uint32_t> refreshed_;
  std::vector<std::int32_t> finished_;
};

TEST_F(ServedTaskTest, ARunAsksTheMainProgramToRefreshTheFolderOnlyInTheDatabaseItHasOpen) {
  ASSERT_NO_FATAL_FAILURE(Prepare(std::nullopt, std::chrono::system_clock::now()));
  const std::string other = MakeDatabase("DB/other.fvd");
  CComPtr<ISharedSettings> settings;
  ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
  Platform::CProcess server;
  ASSERT_TRUE(StartAndWait(server));
  StandInMainProgram program;
  const std::vector<std::uint32_t> none;
  const std::vector<std::uint32_t> taskFolder{static_cast<std::uint32_t>(folderId)};
  struct Case {
    const char* name;
    bool running;
    const std::string& open;
    const std::vector<std::uint32_t>& refreshed;
  } cases[] = {
      {"the program has the task's database open", true, path, taskFolder},
      {"the program has another database open", true, other, none},
      {"the program does not run: its object is not called", false, path, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::CNamedMutex instance;
    if (c.running) {
      ASSERT_TRUE(instance.Create("Folivex4.0__Runing__"));
    }
    ASSERT_EQ(settings->SetOpenDatabase(c.open), S_OK);
    const auto [count, refreshed] = program.Run(path, taskId);
    ASSERT_GT(count, 0) << ServerLog(server);
    EXPECT_EQ(refreshed, c.refreshed);
  }
  Quit(server);
}

}  // namespace
