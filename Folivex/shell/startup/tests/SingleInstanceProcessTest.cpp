// Two real processes of the program's single-instance road: a second start
// hands its file to the first one over the first one's automation service,
// and a first instance killed with SIGKILL does not keep the next start from
// becoming the first.
#include "Folivex/shell/startup/SingleInstance.h"

#include "FolIO/import/ImportFilterIds.h"
#include "Folivex/core/FvManagerServer.h"
#include "Folivex/core/FvManager_proxy.h"
#include "Folivex/shell/startup/HandedFile.h"
#include "Platform/DBusConnection.h"
#include "Platform/Process.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using Platform::CProcess;

namespace {

namespace Bus = org::folivex::Folivex;

// Far longer than a child needs: only a broken one reaches it.
const auto kDeadline = Folivex::Test::WaitDeadline();
constexpr const char* kName = "Folivex4.0";

class AppManager final : public sdbus::ProxyInterfaces<Bus::IAppManager_proxy> {
public:
    explicit AppManager(sdbus::IConnection& connection)
        : ProxyInterfaces(connection, FvManagerBus::kName, FvManagerBus::kPath)
    {
        registerProxy();
    }
    ~AppManager() { unregisterProxy(); }
};

class SingleInstanceProcessTest : public ::testing::Test {
protected:
    bool StartFirst() { return StartInstanceAndWait(kName, SINGLE_INSTANCE_CHILD, {kName, Journal()}, kDeadline); }

    // A second start of the program; its exit code.
    std::optional<int> StartSecond(const std::string& file)
    {
        CProcess second;
        EXPECT_TRUE(second.Start(SINGLE_INSTANCE_CHILD, {kName, Journal(), file})) << second.Error();
        EXPECT_TRUE(second.Wait(kDeadline));
        return second.ExitCode();
    }

    std::string Journal() const { return (temp_.Path() / "journal.txt").string(); }

    std::vector<std::string> JournalLines() const
    {
        std::ifstream in(Journal());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The journal once it holds `count` lines, or at the deadline.
    std::vector<std::string> WaitForJournal(std::size_t count) const
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (JournalLines().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return JournalLines();
    }

    static bool WaitUntilGone()
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (IsInstanceRunning(kName)) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    Folivex::Test::TempProgramFolder temp_;
    Folivex::Test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", temp_.Path().c_str()};
    Folivex::Test::PrivateBus bus_;
    Platform::DBusConnection connection_;
};

TEST_F(SingleInstanceProcessTest, SecondStartHandsItsFileToTheFirst)
{
    ASSERT_TRUE(StartFirst());
    EXPECT_TRUE(IsInstanceRunning(kName));

    const std::string file = (temp_.Path() / "导出 文献.ris").string();
    EXPECT_EQ(StartSecond(file), 2);
    EXPECT_EQ(StartSecond("/data/x.fvd"), 2);
    const std::vector<std::string> expected{
        "first",
        "activate",
        "import " + file + " " + std::string(FolIO::kRisFilterId),
        "activate",
        std::string("refuse ") + kHandedFileRefused,
    };
    EXPECT_EQ(WaitForJournal(expected.size()), expected);

    AppManager(connection_.Get()).Quit(0, "程序需要卸载，请求退出");
    EXPECT_TRUE(WaitUntilGone());
    EXPECT_FALSE(connection_.HasOwner(FvManagerBus::kName));
}

TEST_F(SingleInstanceProcessTest, KilledFirstInstanceDoesNotBlockTheNextStart)
{
    ASSERT_TRUE(StartFirst());
    const pid_t first = AppManager(connection_.Get()).GetProcessId();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(WaitUntilGone());

    // The next start finds no mark of the dead one: it becomes the first,
    // takes the bus name again and takes files from later starts.
    ASSERT_TRUE(StartFirst());
    EXPECT_NE(AppManager(connection_.Get()).GetProcessId(), first);
    EXPECT_EQ(StartSecond("/data/后来.ral"), 2);
    const std::vector<std::string> expected{
        "first",
        "first",
        "activate",
        "import /data/后来.ral " + std::string(FolIO::kRalFilterId),
    };
    EXPECT_EQ(WaitForJournal(expected.size()), expected);

    AppManager(connection_.Get()).Quit(0, "");
    EXPECT_TRUE(WaitUntilGone());
}

TEST_F(SingleInstanceProcessTest, SecondStartWithoutAFirstServiceEndsQuietly)
{
    // A first instance that is still starting has its mark but not yet its
    // frame or service: the second start cannot hand its file over.
    CSingleInstance first(kName);
    ASSERT_TRUE(first.Create(false));
    first.SetWindowHandle(HWND(7u));
    EXPECT_EQ(StartSecond("/data/x.ris"), 3);
    EXPECT_TRUE(JournalLines().empty());
}

} // namespace
