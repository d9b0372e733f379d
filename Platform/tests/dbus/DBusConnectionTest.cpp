/*
 * Runs a DBusConnection against an echo server in a second process, with a private bus between
 * them. A fixture test starts the server, waits until its name is on the bus and only then calls
 * it through EchoClient; a Quit call ends the server, whose exit code is checked. Signals arrive
 * on the connection's event-loop thread, so the client collects them under a mutex for the test's
 * thread to wait on. The tests of a lost and a missing bus do without the fixture, as each needs
 * its own bus conditions.
 */
#include "Platform/DBusConnection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Process.h"
#include "Platform/tests/dbus/Echo_proxy.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

using namespace std::chrono_literals;
using Platform::CProcess;
using Platform::DBusConnection;

namespace {

using Folivex::Test::WaitDeadline;

constexpr const char* kEchoName = "org.folivex.Test.Echo";

class EchoClient : public sdbus::ProxyInterfaces<org::folivex::Test::Echo_proxy> {
 public:
  EchoClient(sdbus::IConnection& connection, const std::string& name)
      : ProxyInterfaces(connection, name, "/org/folivex/Test/Echo") {
    // Registered in the constructor's body, when the mutex and the list exist already: from here
    // on a signal may call onAnnounced from another thread.
    registerProxy();
  }
  // Must come before the members are destroyed, or a late signal would lock a mutex that is gone.
  ~EchoClient() { unregisterProxy(); }

  // The signals received, once at least `count` have arrived or the
  // deadline has passed.
  std::vector<std::pair<std::string, int>> WaitForSignals(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The condition is tested before the first wait, so signals that came before this call count
    // too. After a time-out the caller gets the shorter list, and its comparison shows what is
    // missing.
    arrived_.wait_for(lock, WaitDeadline(), [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  void onAnnounced(const std::string& text, const int32_t& count) override {
    // On the connection's event-loop thread.
    std::lock_guard lock(mutex_);
    received_.emplace_back(text, count);
    arrived_.notify_all();
  }

  // Guards received_, which the event-loop thread fills while the test's thread reads it.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::string, int>> received_;
};

class DBusConnectionTest : public ::testing::Test {
 protected:
  CProcess StartServer(const std::string& name) {
    CProcess server;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(server.Start(FOLIVEX_DBUS_SERVER, {name})) << server.Error();
    return server;
  }

  // Needs no running event loop: TakenNameIsRefused calls it without having started one. A failed
  // ASSERT leaves only this function, not the test that called it.
  static void Quit(CProcess& server, const std::string& name, DBusConnection& connection) {
    EchoClient(connection.Get(), name).Quit();
    ASSERT_TRUE(server.Wait(WaitDeadline()));
    EXPECT_EQ(server.ExitCode(), 0);
  }

  // The order of these two matters: the bus is up before the connection is made, and is taken down
  // after it.
  Folivex::Test::PrivateBus bus_;
  DBusConnection connection_;
};

TEST_F(DBusConnectionTest, CallsAndSignalsReachTheOtherProcess) {
  CProcess server = StartServer(kEchoName);
  // Start does not mean ready. The server exports its object before it takes the name, so once the
  // name is seen a call can be answered.
  ASSERT_TRUE(connection_.WaitForName(kEchoName, WaitDeadline()));
  connection_.StartEventLoop();

  EchoClient client(connection_.Get(), kEchoName);
  EXPECT_EQ(client.Echo("文献 Reference"), "回声：文献 Reference");
  client.Announce("一", 1);
  client.Announce("二", 2);
  const std::vector<std::pair<std::string, int>> expected{{"一", 1}, {"二", 2}};
  EXPECT_EQ(client.WaitForSignals(2), expected);

  client.Quit();
  ASSERT_TRUE(server.Wait(WaitDeadline()));
  EXPECT_EQ(server.ExitCode(), 0);
  EXPECT_FALSE(connection_.HasOwner(kEchoName)) << "the name goes with its server";
}

TEST_F(DBusConnectionTest, TakenNameIsRefused) {
  CProcess first = StartServer(kEchoName);
  ASSERT_TRUE(connection_.WaitForName(kEchoName, WaitDeadline()));

  EXPECT_FALSE(connection_.RequestName(kEchoName));
  CProcess second = StartServer(kEchoName);
  ASSERT_TRUE(second.Wait(WaitDeadline()));
  // The server's exit code for a name already taken: the second process reached the bus and ended
  // without serving.
  EXPECT_EQ(second.ExitCode(), 3);

  EXPECT_TRUE(connection_.RequestName("org.folivex.Test.Other"));
  EXPECT_TRUE(connection_.RequestName("org.folivex.Test.Other")) << "asking again for one's own name";
  Quit(first, kEchoName, connection_);
}

TEST_F(DBusConnectionTest, WaitForAMissingNameEndsAtTheTimeOut) {
  // This wait is meant to run out, hence a short time instead of the usual deadline.
  EXPECT_FALSE(connection_.WaitForName("org.folivex.Test.Nobody", 50ms));
  EXPECT_FALSE(connection_.HasOwner("org.folivex.Test.Nobody"));
}

TEST_F(DBusConnectionTest, MalformedNamesCannotBeTaken) {
  // An empty name, one without a dot, one with an empty part between two dots, and one with a
  // character that names may not hold.
  for (const char* name : {"", "no-dots", "org..folivex", "org.folivex/Test"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(connection_.RequestName(name), sdbus::Error);
    EXPECT_FALSE(connection_.HasOwner(name));
  }
}

// The threads of this process.
std::size_t ThreadCount() {
  // Linux lists one entry here for each thread of the process.
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// The daemon stopping under a served connection (a logout, a crashed bus)
// must end the loop quietly, not the whole process.
TEST(DBusConnectionLostBusTest, ABusGoingAwayWhileServedDoesNotEndTheProgram) {
  // Held in an optional so that the test can end the bus while the connection lives on.
  std::optional<Folivex::Test::PrivateBus> bus(std::in_place);
  DBusConnection connection;
  // Counted after the connection is made but before the loop starts, so that the loop's thread is
  // the difference to wait for.
  const std::size_t threads = ThreadCount();
  connection.StartEventLoop();
  bus.reset();
  // The loop's thread ends once it has met the lost bus.
  EXPECT_TRUE(Folivex::Test::PollUntil([&] { return ThreadCount() == threads; }))
      << ThreadCount() << " threads, " << threads << " before the loop started";
  // A lost bus is an error, unlike a name nobody owns, for which HasOwner answers false.
  EXPECT_THROW(connection.HasOwner("org.folivex.Test.Nobody"), sdbus::Error);
}

TEST(DBusConnectionWithoutBusTest, MissingSessionBusIsAnErrorNotTheSystemBus) {
  Folivex::Test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/folivex-bus");
  EXPECT_THROW(DBusConnection(), sdbus::Error);
}

}  // namespace
