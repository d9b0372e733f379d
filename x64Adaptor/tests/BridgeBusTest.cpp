// The whole bridge on a bus of the test's own: this test stands for the word
// processor and creates WordAddin64 through the class registry; WordBridge86
// runs as its own process and runs the test add-in library registered under
// the outside add-in's CLSID.

#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/DBusConnection.h"
#include "Platform/Process.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"
#include "x64Adaptor/WordBridgeBus.h"
#include "x64Adaptor/WordBridgeInterfaces.h"
#include "x64Adaptor/tests/HostObjects.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Folivex::Test::PrivateBus;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using namespace WordBridgeTest;

namespace {

// The failure the test add-in gives for a control tagged "fail" and for OnBeginShutdown. The tests
// expect this same value on the near side of the bus, so a general failure code in its place would
// be noticed.
constexpr HRESULT kAddinFailure = MakeHResult(0x80040201);
const auto kServerEndWait = Folivex::Test::WaitDeadline();

// Waits, by watching the bus, until nobody owns the name.
bool WaitForNameGone(sdbus::IConnection& connection, const std::string& name, std::chrono::seconds timeout)
{
    // One deadline covers the whole wait, so unrelated messages cannot prolong it, and the steady
    // clock keeps changes of the system time out of it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool gone = false;
    // The watch is set before the owner is asked for. In the other order, a name given up between
    // the two steps would send its signal unseen and the loop would run to the deadline. The
    // returned slot has to be kept, since destroying it removes the match.
    auto watch = connection.addMatch("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                                         name + "'",
                                     [&gone](sdbus::Message& message) {
                                         std::string changed, oldOwner, newOwner;
                                         message >> changed >> oldOwner >> newOwner;
                                         // An empty new owner means the name is free. The flag is
                                         // assigned and not just set, so a name taken again by
                                         // another owner counts as owned once more.
                                         gone = newOwner.empty();
                                     });
    auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool owned = true;
    bus->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
    if (!owned)
        return true;
    // The handler above runs while messages of this connection are being served, so the loop has
    // to serve them itself for the flag to change.
    while (!gone && std::chrono::steady_clock::now() < deadline)
        WordBridgeBus::ServeOnce(connection, deadline);
    // Still false when the deadline passed without the signal, which the callers report as a
    // failure.
    return gone;
}

// Member order matters here: the private bus comes up before watcher_ connects to it, and folder_
// exists before the variables that point into it. Destruction runs the other way, so the watcher
// leaves while its bus still runs. Programs started by a test inherit the variables and so use the
// same registry, data folder and log.
class BridgeBusTest : public ::testing::Test {
protected:
    BridgeBusTest()
        : registry_("FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str()),
          data_("XDG_DATA_HOME", (folder_.Path() / "data").c_str()),
          log_("WORDBRIDGE_TEST_ADDIN_LOG", (folder_.Path() / "addin.log").c_str())
    {
    }

    // Done in SetUp and not in the constructor, because a fatal ASSERT returns from its function
    // and cannot be used in a constructor.
    void SetUp() override { ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(WORDBRIDGE64_LIBRARY), S_OK); }

    void TearDown() override { TakeErrorInfo(); }

    // Runs the server program with one switch and waits without a limit for it to exit, so its
    // registry entry is written when this returns. A failing ASSERT leaves just this function; the
    // calling test carries on.
    static void RunServerSwitch(const std::string& argument)
    {
        Platform::CProcess program;
        ASSERT_TRUE(program.Start(WORDBRIDGE86_PROGRAM, {argument}));
        ASSERT_TRUE(program.Wait(std::chrono::milliseconds::max()));
        ASSERT_EQ(program.ExitCode(), 0);
    }

    // Writes the server's class entry, and on request that of the test add-in. Without the second
    // the server still starts but finds no add-in to pass calls to.
    void RegisterBridge(bool withAddin)
    {
        RunServerSwitch("/register");
        if (withAddin) {
            ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(WORDBRIDGE_TEST_ADDIN), S_OK);
        }
    }

    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. When creation
    // fails, the failure is recorded and the caller has to check the pointer it gets.
    CComPtr<IWordAddin64> CreateAddin()
    {
        CComPtr<IWordAddin64> addin;
        EXPECT_EQ(CreateInstance(WordBridge::kWordAddin64IndependentProgId, &addin), S_OK);
        return addin;
    }

    // Reads the lines the add-in wrote in the server process. A log that does not exist yields an
    // empty list, so a missing call shows up as a difference and not as a read error.
    std::vector<std::string> AddinLog() const
    {
        std::ifstream in(folder_.Path() / "addin.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    bool ServerRunning() { return watcher_.HasOwner(WordBridgeBus::kName); }

    PrivateBus bus_;
    TempProgramFolder folder_;
    ScopedEnv registry_;
    ScopedEnv data_;
    ScopedEnv log_;
    Platform::DBusConnection watcher_;
};

TEST_F(BridgeBusTest, EveryCallArrivesWithItsArgumentsAndEveryResultReturns)
{
    RegisterBridge(true);
    CComPtr<IWordAddin64> addin = CreateAddin();
    ASSERT_TRUE(addin);
    ASSERT_TRUE(ServerRunning());
    // These are further references to the object behind addin, not new objects. Each one counts
    // when the test later waits for the server to end.
    CComQIPtr<_IDTExtensibility2> connection(addin.Get());
    CComQIPtr<IRibbonExtensibility> ribbonUi(addin.Get());
    ASSERT_TRUE(connection && ribbonUi);

    auto application = MakeComObject<CHostApplication>("16.0.17328");
    auto ribbon = MakeComObject<CHostRibbon>();
    EXPECT_EQ(connection->OnConnection(application.Get(), 1, nullptr, {}), S_OK);
    std::string xml;
    EXPECT_EQ(ribbonUi->GetCustomUI("RibbonX.Document", &xml), S_OK);
    EXPECT_EQ(xml, "<customUI id=\"RibbonX.Document\"/>");
    EXPECT_EQ(addin->RibbonOnLoad(ribbon.Get()), S_OK);

    // The Chinese tag checks that text beyond ASCII survives the way over the bus and back through
    // the log.
    auto cite = MakeComObject<CHostControl>("btnCite", "插入引文");
    auto style = MakeComObject<CHostControl>("cbStyle", "style");
    EXPECT_EQ(addin->OnButtonClicked(cite.Get()), S_OK);
    std::int32_t count = 0;
    EXPECT_EQ(addin->GetComboBoxItemCount(style.Get(), &count), S_OK);
    // 7 for "cbStyle", 1 for the slash and 5 for "style" make 13, so both the id and the tag must
    // have been read from this process's control.
    EXPECT_EQ(count, 13) << "the length of \"cbStyle/style\"";
    std::string label;
    EXPECT_EQ(addin->GetComboBoxItemLabel(style.Get(), 3, &label), S_OK);
    EXPECT_EQ(label, "cbStyle/style#3");
    std::int32_t index = 0;
    EXPECT_EQ(addin->GetComboBoxSelectedIndex(style.Get(), &index), S_OK);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(addin->OnComboBoxSelectedChange(style.Get(), "温哥华", 2), S_OK);

    // The ribbon stays served after its own call, until the disconnection.
    EXPECT_EQ(addin->OnButtonClicked(MakeComObject<CHostControl>("btnRefresh", "invalidate").Get()), S_OK);
    // The tag "invalidate" makes the add-in call back to the ribbon it was given in RibbonOnLoad,
    // with the id of the clicked control. The vector holds that one id, so nothing else was
    // invalidated on the way.
    EXPECT_EQ(ribbon->invalidated, std::vector<std::string>{"btnRefresh"});

    // Failures and success codes come back as the add-in gave them.
    EXPECT_EQ(addin->OnButtonClicked(MakeComObject<CHostControl>("btnBad", "fail").Get()), kAddinFailure);
    // An exception thrown inside the add-in arrives as E_FAIL. The calls after it show that the
    // server survived it.
    EXPECT_EQ(addin->OnButtonClicked(MakeComObject<CHostControl>("btnBad", "throw").Get()), E_FAIL);
    count = -1;
    EXPECT_EQ(addin->GetComboBoxItemCount(MakeComObject<CHostControl>("c", "fail").Get(), &count), kAddinFailure);
    EXPECT_EQ(connection->OnAddInsUpdate({}), S_OK);
    // S_FALSE is a success code other than S_OK, so this fails if the bridge reduces results to
    // plain success or failure.
    EXPECT_EQ(connection->OnStartupComplete({}), S_FALSE);
    EXPECT_EQ(connection->OnBeginShutdown({}), kAddinFailure);
    EXPECT_EQ(connection->OnDisconnection(0, {}), S_OK);

    // The whole log is compared, so a call that is missing, doubled or out of order fails the
    // test. The first line shows the version text read from the application object, then the mode
    // 1, the null object and 0 for the empty list.
    const std::vector<std::string> expected = {
        "OnConnection|16.0.17328|1|null|0",
        "GetCustomUI|RibbonX.Document",
        "RibbonOnLoad|ribbon",
        "OnButtonClicked|btnCite/插入引文",
        "GetComboBoxItemCount|cbStyle/style",
        "GetComboBoxItemLabel|cbStyle/style|3",
        "GetComboBoxSelectedIndex|cbStyle/style",
        "OnComboBoxSelectedChange|cbStyle/style|温哥华|2",
        "OnButtonClicked|btnRefresh/invalidate",
        "OnButtonClicked|btnBad/fail",
        "OnButtonClicked|btnBad/throw",
        "GetComboBoxItemCount|c/fail",
        "OnAddInsUpdate",
        "OnStartupComplete",
        "OnBeginShutdown",
        "OnDisconnection|0",
    };
    EXPECT_EQ(AddinLog(), expected) << "RibbonLoadImage is answered by the add-in itself and never forwarded";

    // All three pointers have to be cleared before the wait, as any one of them would keep the
    // add-in object and with it the server alive.
    addin = nullptr;
    connection = nullptr;
    ribbonUi = nullptr;
    EXPECT_TRUE(WaitForNameGone(watcher_.Get(), WordBridgeBus::kName, kServerEndWait))
        << "the server ends with its last object";
}

TEST_F(BridgeBusTest, WithoutTheOutsideAddinEveryCallbackAnswersNotImplemented)
{
    // The server is registered and running in this test, so the E_NOTIMPL answers below are not
    // those of a missing server.
    RegisterBridge(false);
    {
        // The inner block releases addin and ribbonUi at its end. Without it they would live until
        // after the wait below, and the server would never see its last object go.
        CComPtr<IWordAddin64> addin = CreateAddin();
        ASSERT_TRUE(ServerRunning());
        const CComQIPtr<IRibbonExtensibility> ribbonUi(addin.Get());
        std::string xml;
        EXPECT_EQ(ribbonUi->GetCustomUI("RibbonX.Document", &xml), E_NOTIMPL);
        auto control = MakeComObject<CHostControl>("btn", "tag");
        std::int32_t number = 0;
        std::string text;
        EXPECT_EQ(addin->RibbonOnLoad(MakeComObject<CHostRibbon>().Get()), E_NOTIMPL);
        EXPECT_EQ(addin->OnButtonClicked(control.Get()), E_NOTIMPL);
        EXPECT_EQ(addin->GetComboBoxItemCount(control.Get(), &number), E_NOTIMPL);
        EXPECT_EQ(addin->GetComboBoxItemLabel(control.Get(), 0, &text), E_NOTIMPL);
        EXPECT_EQ(addin->GetComboBoxSelectedIndex(control.Get(), &number), E_NOTIMPL);
        EXPECT_EQ(addin->OnComboBoxSelectedChange(control.Get(), "x", 0), E_NOTIMPL);
    }
    EXPECT_TRUE(WaitForNameGone(watcher_.Get(), WordBridgeBus::kName, kServerEndWait));
}

TEST_F(BridgeBusTest, WithoutAServerTheAddinLoadsConnectsAndShowsNoRibbon)
{
    struct Case {
        const char* label;
        std::string localServer; // empty: not registered at all
    };
    const fs::path notExecutable = folder_.WriteFile("WordBridge86.txt", "not a program");
    // Each case fails at a later stage than the one before: no entry, no file, a file that cannot
    // be run, and a program that runs but exits without ever appearing on the bus.
    const std::vector<Case> cases = {
        {"not registered", ""},
        {"program missing", (folder_.Path() / "missing" / "WordBridge86").string()},
        {"program not executable", notExecutable.string()},
        {"program never takes its name", "/bin/true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.localServer.empty()) {
            // No entry for this class exists in the first case, so removing an absent entry has to
            // answer S_OK too.
            ASSERT_EQ(UnregisterClassEntry(WordBridge::CLSID_Adaptor86), S_OK);
        } else {
            ClassEntry entry;
            entry.clsid = WordBridge::CLSID_Adaptor86;
            entry.localServer = c.localServer;
            // The cases share one CLSID, so each registration replaces the entry left by the case
            // before.
            ASSERT_EQ(RegisterClassEntry(entry), S_OK);
        }
        CComPtr<IWordAddin64> addin = CreateAddin();
        ASSERT_TRUE(addin);
        const CComQIPtr<_IDTExtensibility2> connection(addin.Get());
        const CComQIPtr<IRibbonExtensibility> ribbonUi(addin.Get());
        // Without a server the connection calls still succeed, while the ribbon description and
        // the button answer E_NOTIMPL. The host can thus keep the add-in loaded with no ribbon
        // shown.
        EXPECT_EQ(connection->OnConnection(MakeComObject<CHostApplication>("15.0").Get(), 1, nullptr, {}), S_OK);
        EXPECT_EQ(connection->OnStartupComplete({}), S_OK);
        std::string xml;
        EXPECT_EQ(ribbonUi->GetCustomUI("RibbonX.Document", &xml), E_NOTIMPL);
        EXPECT_EQ(addin->OnButtonClicked(MakeComObject<CHostControl>("btn", "tag").Get()), E_NOTIMPL);
        EXPECT_EQ(connection->OnDisconnection(0, {}), S_OK);
        EXPECT_FALSE(ServerRunning());
    }
}

TEST_F(BridgeBusTest, TheServerEndsWhenItsCallerIsKilled)
{
    RegisterBridge(true);
    // The pipe tells the parent when the child has finished creating the add-in, so the kill
    // cannot come too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t caller = fork();
    ASSERT_GE(caller, 0);
    // The child must not return into the test framework, or the rest of the tests would run twice.
    // It therefore uses no ASSERT and leaves by the signal or by _exit.
    if (caller == 0) {
        // A word processor that crashes while it holds the add-in.
        CComPtr<IWordAddin64> addin;
        const char answer = SUCCEEDED(CreateInstance(WordBridge::kWordAddin64IndependentProgId, &addin)) ? 'y' : 'n';
        [[maybe_unused]] const auto written = write(ready[1], &answer, 1);
        // Keeps the add-in held until the signal arrives. SIGKILL runs no destructors, so no
        // release reaches the server and it has to notice the lost caller by itself.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies without answering makes the read
    // return 0. With it open the read would block forever.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_TRUE(ServerRunning());
    kill(caller, SIGKILL);
    // Reaps the child, so no zombie process is left behind.
    waitpid(caller, nullptr, 0);
    EXPECT_TRUE(WaitForNameGone(watcher_.Get(), WordBridgeBus::kName, kServerEndWait));
}

TEST_F(BridgeBusTest, BadCallsOnTheBusAreRefusedAndTheServerStillEnds)
{
    RegisterBridge(true);
    CComPtr<IWordAddin64> holder = CreateAddin(); // starts the server
    ASSERT_TRUE(ServerRunning());
    // A second connection beside the one the add-in uses, so calls can be written by hand with
    // arguments the add-in would not send.
    Platform::DBusConnection raw;
    auto factory = sdbus::createProxy(raw.Get(), WordBridgeBus::kName, WordBridgeBus::kFactoryPath);
    sdbus::ObjectPath path;
    factory->callMethod("CreateAdaptor").onInterface("org.folivex.WordBridge86.Factory").storeResultsTo(path);
    auto adaptor = sdbus::createProxy(raw.Get(), WordBridgeBus::kName, path);

    // A control named on a connection that does not exist.
    try {
        // ":1.99999" has the form of a unique connection name but no owner on this small bus. The
        // refusal has to arrive as an error; a normal return reaches ADD_FAILURE.
        std::int32_t result = 0;
        adaptor->callMethod("OnButtonClicked")
            .onInterface(WordBridgeBus::kAdaptorInterface)
            .withArguments(WordBridgeBus::ObjectRef(std::string(":1.99999"), sdbus::ObjectPath("/x")))
            .storeResultsTo(result);
        ADD_FAILURE() << "a control of an unknown connection was taken";
    } catch (const sdbus::Error& error) {
        EXPECT_EQ(WordBridgeBus::ResultOf(error), E_ACCESSDENIED) << error.getName();
    }

    // Objects of the server's own connection, by either of its names: the
    // server would call itself and stall every caller.
    std::string serverUnique;
    // Asks the bus for the unique name behind the well-known one, since the server can be
    // addressed by either.
    sdbus::createProxy(raw.Get(), "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetNameOwner")
        .onInterface("org.freedesktop.DBus")
        .withArguments(std::string(WordBridgeBus::kName))
        .storeResultsTo(serverUnique);
    // Two names and three methods give six calls, one for each kind of object the server accepts:
    // control, application and ribbon.
    for (const std::string& own : {std::string(WordBridgeBus::kName), serverUnique}) {
        for (const char* method : {"OnButtonClicked", "OnConnection", "RibbonOnLoad"}) {
            try {
                std::int32_t result = 0;
                auto call = adaptor->createMethodCall(WordBridgeBus::kAdaptorInterface, method);
                call << WordBridgeBus::ObjectRef(own, sdbus::ObjectPath(WordBridgeBus::kFactoryPath));
                // OnConnection takes a number after the object. Without it the call would fail for
                // its signature and never reach the check meant here.
                if (std::string(method) == "OnConnection")
                    call << std::int32_t{0};
                adaptor->callMethod(call) >> result;
                ADD_FAILURE() << method << " took an object of the server's own " << own;
            } catch (const sdbus::Error& error) {
                EXPECT_EQ(WordBridgeBus::ResultOf(error), E_ACCESSDENIED) << method << " " << own << " " << error.getName();
            }
        }
    }

    // Gives up the adaptor made through the factory. The server keeps running because holder still
    // has its own, so the error expected next comes from the released object and not from a server
    // that has gone.
    adaptor->callMethod("Release").onInterface(WordBridgeBus::kAdaptorInterface);
    EXPECT_THROW(adaptor->callMethod("OnAddInsUpdate").onInterface(WordBridgeBus::kAdaptorInterface), sdbus::Error)
        << "a released object takes no calls";

    // The last reference goes here. The server can end just if the refused calls left nothing
    // behind that counts as an object in use.
    holder = nullptr;
    EXPECT_TRUE(WaitForNameGone(watcher_.Get(), WordBridgeBus::kName, kServerEndWait));
}

} // namespace
