// The server program in processes of its own, on a bus and a kernel-object
// folder of the test's own: single instance, switches, start event,
// activation by a call to its name, Quit, no bus.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include "FolAtUpd/ActivationFile.h"
#include "FolAtUpd/UpdateManagerBus.h"
#include "Platform/DBusConnection.h"
#include "Platform/KernelObjects.h"
#include "Platform/Process.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using namespace std::chrono_literals;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

constexpr const char* kAppInterface = "org.folivex.FolAtUpd.IAppManager";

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
    return process.Start(FOLATUPD_PROGRAM, arguments) && started.Wait(20000ms);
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
    ASSERT_TRUE(second.Wait(20000ms));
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
  ASSERT_TRUE(first.Wait(20000ms));
  EXPECT_EQ(first.ExitCode(), 0);
}

TEST_F(ServerProcessTest, StartsAtTheSameMomentLeaveOneServer) {
  Platform::CProcess starts[3];
  for (auto& start : starts) ASSERT_TRUE(start.Start(FOLATUPD_PROGRAM, {}));
  int ended = 0;
  for (auto& start : starts) ended += start.Wait(3000ms) ? 1 : 0;
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(AppName(), "自动更新服务程序");
  Quit();
  for (auto& start : starts) EXPECT_TRUE(start.Wait(20000ms));
}

TEST_F(ServerProcessTest, RegistrationLetsACallStartTheServer) {
  Platform::CProcess registering;
  ASSERT_TRUE(registering.Start(FOLATUPD_PROGRAM, {"/registerudisk"}));
  ASSERT_TRUE(registering.Wait(20000ms));
  EXPECT_EQ(registering.ExitCode(), 0);
  const auto file = ActivationFile::PathFor(UpdateManagerBus::kName);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_NE(Folivex::Test::ReadBytes(file).find("Exec='"), std::string::npos);

  // Nothing runs; the call starts the server.
  EXPECT_FALSE(Platform::CNamedMutex().Open("FolAtUpd2.0__Runing__"));
  EXPECT_EQ(AppName(), "自动更新服务程序");
  Quit();

  Platform::CProcess unregistering;
  ASSERT_TRUE(unregistering.Start(FOLATUPD_PROGRAM, {"/UnregServer"}));
  ASSERT_TRUE(unregistering.Wait(20000ms));
  EXPECT_EQ(unregistering.ExitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ActivationFileText, QuotesThePathSoThatItStartsTheSameProgram) {
  EXPECT_EQ(ActivationFile::Text("org.x", "/opt/my prog/it's \"here\"/FolAtUpd"),
            "[D-BUS Service]\nName=org.x\nExec='/opt/my prog/it'\\''s \"here\"/FolAtUpd'\n");
  EXPECT_THROW(ActivationFile::Text("org.x", "/opt/a\nExec=/bin/sh"), std::invalid_argument);
}

TEST_F(ServerProcessTest, WithoutABusTheServerEndsWithARecord) {
  ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (runtime.Path() / "none").string()).c_str()};
  Platform::CProcess server;
  ASSERT_TRUE(server.Start(FOLATUPD_PROGRAM, {}));
  ASSERT_TRUE(server.Wait(20000ms));
  EXPECT_NE(server.ExitCode(), 0);
  const auto errors = Records(server.Id(), "Error");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().rfind("无法连接会话总线", 0), 0u) << errors.back();
}

}  // namespace
