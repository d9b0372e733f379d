// The automation object as other processes reach it: over a session bus of
// the test's own, from dbus-send in a process of its own and from clients
// on another connection, while this thread plays the program's
// user-interface thread with stand-in windows.
#include "Folivex/core/FvManagerServer.h"

#include "Folivex/core/FvManager.h"
#include "Folivex/core/FvManager_proxy.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/tests/FakeWindow.h"
#include "Folivex/core/tests/SysManagerFakes.h"
#include "Platform/ClassRegistry.h"
#include "Platform/DBusConnection.h"
#include "Platform/Process.h"
#include "SRC/ErrorManager.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <wx/app.h>

using namespace std::chrono_literals;

namespace {

namespace Bus = org::folivex::Folivex;
using FvTest::FakeWindow;
using FvTest::Pointer;
using Platform::CProcess;

// Far longer than any call needs: only a hang reaches it.
const auto kDeadline = Folivex::Test::WaitDeadline();

// The bus names an error by a fixed prefix and the HRESULT as eight hex digits: "80004005" stands
// for E_FAIL and "80070057" for E_INVALIDARG.
std::string ErrorName(const char* code) { return std::string(FvManagerBus::kErrorPrefix) + code; }

// Signals are handled on the connection's event loop thread while the test reads from its own, so
// events_ is touched only with mutex_ held.
class FvManagerClient final : public sdbus::ProxyInterfaces<Bus::IFvManager_proxy, Bus::_IFvManagerEvents_proxy,
                                                             Bus::IAppManager_proxy, Bus::Instance_proxy> {
public:
    explicit FvManagerClient(sdbus::IConnection& connection)
        : ProxyInterfaces(connection, FvManagerBus::kName, FvManagerBus::kPath)
    {
        // Signals may call the virtual handlers as soon as this returns, so it belongs in the
        // final class's constructor, when the mutex and the list already exist.
        registerProxy();
    }
    // Ends the delivery of signals before the members the handlers use are destroyed.
    ~FvManagerClient() { unregisterProxy(); }

    // The events received, once `count` have come or at the deadline.
    std::vector<std::string> WaitForEvents(std::size_t count)
    {
        // The predicate is checked again at each arrival. At the deadline whatever has come is
        // returned, so the test's comparison fails and shows the difference. A count of 0 is met
        // at once and simply gives a copy of the present list.
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, kDeadline, [&] { return events_.size() >= count; });
        return events_;
    }

private:
    // Both kinds of event go into one list, so a test can check their order as well as their
    // number.
    void onOnOpenDB(const std::string& path) override { Note("open " + path); }
    void onOnCloseDB(const std::string& path) override { Note("close " + path); }
    void Note(std::string event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        arrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> events_;
};

// The program's side: its automation object on the bus and the windows it
// talks to. The client side: a connection of its own, used from another
// thread while this one dispatches the program's messages.
class FvManagerBusTest : public FvTest::MessageWindowTest {
protected:
    // Answers and hooks are set before the server starts, so no call from the bus can meet a
    // window or hook that is not ready.
    FvManagerBusTest()
    {
        tree_.answers[WM_REFRESH_FOLDER] = [this](WPARAM, LPARAM) {
            // Remembers which thread ran the handler, so a test can prove that bus calls are
            // carried to the user-interface thread.
            uiThreads_.push_back(std::this_thread::get_id());
            return LRESULT(0);
        };
        list_.answers[WM_SHOW_RECORDS] = [this](WPARAM w, LPARAM) {
            // The request is reached through the sender's pointer, so the id text is copied while
            // the message is being handled.
            shown_.push_back(Pointer<ListShowRequest>(w)->idList);
            return LRESULT(1);
        };
        FvManagerHooks hooks;
        // Reads the member at each call, so a test switches the frame between enabled and disabled
        // by assigning frameEnabled_.
        hooks.isWindowEnabled = [this](HWND) { return frameEnabled_; };
        CFvManager::SetHooks(hooks);

        // CreateInstance looks the class up in the registry, so the class object has to be
        // registered first. The server is then given this same object to publish.
        RegisterFvManagerClassObject();
        EXPECT_EQ(CreateInstance(SysManagerClasses::FvManager, &manager_), S_OK);
        server_ = std::make_unique<CFvManagerServer>(manager_);
        EXPECT_TRUE(server_->Start());
    }

    // The server goes first, so no further bus call reaches the object while it is taken down. The
    // hooks capture this fixture and have to be cleared before its members are gone.
    ~FvManagerBusTest() override
    {
        server_.reset();
        manager_ = nullptr;
        RevokeFvManagerClassObject();
        CFvManager::SetHooks({});
    }

    // Runs `call` on a client thread while this thread serves the program's
    // messages; rethrows what the call threw.
    template<class Call>
    auto OnClientThread(Call call)
    {
        using Result = decltype(call());
        std::exception_ptr failure;
        // Only this flag is read while the client thread runs and so has to be atomic. The result
        // and the failure are read after join, which orders them.
        std::atomic<bool> done{false};
        // A void call has no value to keep, so an int holds the place; any other result type has
        // to be default constructible.
        std::conditional_t<std::is_void_v<Result>, int, Result> result{};
        std::thread client([&] {
            try {
                if constexpr (std::is_void_v<Result>)
                    call();
                else
                    result = call();
            } catch (...) {
                // An exception leaving a thread's function would end the whole test program. It is
                // carried over and thrown again on the test's thread.
                failure = std::current_exception();
            }
            done = true;
        });
        // The call is answered only while this thread dispatches messages, so it has to serve
        // before it joins; joining first would leave both threads waiting for each other.
        Serve([&] { return done.load(); });
        client.join();
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<Result>)
            return result;
    }

    // The error a call on a client thread ended with.
    template<class Call>
    sdbus::Error ErrorOf(Call call)
    {
        // Only bus errors are caught here; any other exception passes on and fails the test.
        try {
            OnClientThread(call);
        } catch (const sdbus::Error& error) {
            return error;
        }
        // A call that unexpectedly succeeds is recorded as a failure, and the made-up error lets
        // the test go on to its remaining cases.
        ADD_FAILURE() << "the call succeeded";
        return sdbus::Error("none", "");
    }

    // Polls once a millisecond and does not report whether the condition was met or the deadline
    // came, so callers check the outcome themselves.
    template<class Done>
    static void Serve(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!done() && std::chrono::steady_clock::now() < end) {
            Platform::DispatchPendingMessages();
            std::this_thread::sleep_for(1ms);
        }
    }

    // dbus-send in a process of its own; its exit code.
    std::optional<int> DbusSend(std::vector<std::string> arguments)
    {
        // These go in front of the method and its arguments, the order dbus-send expects. With
        // --print-reply it waits for the answer, so an error reply shows in its exit code.
        arguments.insert(arguments.begin(), {"--session", "--print-reply", "--dest=" + std::string(FvManagerBus::kName),
                                             FvManagerBus::kPath});
        CProcess process;
        EXPECT_TRUE(process.Start("dbus-send", arguments)) << process.Error();
        // The program's messages have to be served while dbus-send runs, or its call would wait
        // for this thread in vain.
        Serve([&] { return !process.IsRunning(); });
        return process.ExitCode();
    }

    // Member order matters: the bus comes first, so it is up before the server and the connection
    // are made and is taken down after them. client_ comes last because it uses connection_.
    Folivex::Test::PrivateBus bus_;
    FakeWindow frame_{WindowNumbers::MainFrame};
    FakeWindow tree_{WindowNumbers::LIFolderView};
    FakeWindow list_{WindowNumbers::LIReportWnd};
    std::vector<std::thread::id> uiThreads_;
    std::vector<std::string> shown_;
    bool frameEnabled_ = true;
    CComPtr<IFvManager> manager_;
    std::unique_ptr<CFvManagerServer> server_;
    Platform::DBusConnection connection_;
    FvManagerClient client_{connection_.Get()};
};

TEST_F(FvManagerBusTest, DbusSendFromAnotherProcessReachesTheWindows)
{
    const std::string method = std::string(Bus::IFvManager_proxy::INTERFACE_NAME) + ".";
    EXPECT_EQ(DbusSend({method + "RefreshFolder", "uint32:42"}), 0);
    // No further waiting is needed: dbus-send ended only after the reply, and the reply came after
    // the window had handled the message.
    ASSERT_EQ(tree_.received.size(), 1u);
    EXPECT_EQ(tree_.received[0].message, WM_REFRESH_FOLDER);
    EXPECT_EQ(tree_.received[0].lParam, 42);
    EXPECT_EQ(uiThreads_, std::vector<std::thread::id>{std::this_thread::get_id()}) << "run on the UI thread";

    // The page travels as text inside a variant; "0" is converted to page 0, which shows the
    // literature tab.
    EXPECT_EQ(DbusSend({method + "SelectTabPage", "variant:string:0"}), 0);
    ASSERT_EQ(frame_.received.size(), 1u);
    EXPECT_EQ(frame_.received[0].wParam, kRibbonTabLiterature);

    EXPECT_EQ(DbusSend({method + "SelectLIRecords", "string:1) OR (1=1", "uint32:0", "boolean:false"}), 1)
        << "dbus-send reports the refusal";
    EXPECT_EQ(DbusSend({method + "SelectLIRecords", "string:3,5", "uint32:0", "boolean:false"}), 0);
    // A single entry shows that the refused list above never reached the window.
    EXPECT_EQ(shown_, std::vector<std::string>{"3,5"});
}

TEST_F(FvManagerBusTest, ClientsGetAnswersAndFailures)
{
    EXPECT_EQ(OnClientThread([&] { return client_.GetMainHWND(); }), frame_.GetSafeHwnd().Id());
    EXPECT_EQ(OnClientThread([&] { return client_.GetAppName(); }), "医学Folivex");
    // The server lives in the test's own process, so the id it reports is this process's.
    EXPECT_EQ(OnClientThread([&] { return client_.GetProcessId(); }), ::getpid());
    EXPECT_EQ(OnClientThread([&] { return client_.GetFactor("", 2); }), "");
    OnClientThread([&] { client_.SelectTabPage(sdbus::Variant(std::string("0"))); });
    ASSERT_EQ(frame_.received.size(), 1u);
    EXPECT_EQ(frame_.received[0].wParam, kRibbonTabLiterature);

    // Each row gives a failing call and the error name expected for it. The message is compared
    // only where one is given, as for the busy frame.
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string name;
        std::string message;
    } cases[] = {
        {"no database open", [&] { client_.UserTable(); }, ErrorName("80004005"), ""},
        {"selected records without a database", [&] { client_.GetSelectLI(); }, ErrorName("80004005"), ""},
        {"an id list with SQL in it", [&] { client_.SelectLIRecords("3) OR (1=1", 0, false); }, ErrorName("80070057"),
         ""},
        {"a page that is no number", [&] { client_.SelectTabPage(sdbus::Variant(std::vector<std::int32_t>{0})); },
         ErrorName("80020005"), ""},
        {"the frame is busy", [&] { client_.AppealCome(9); }, ErrorName("80004005"),
         "Folivex正在进行其他操作，暂无法执行本功能！"},
        {"a window that is not the frame", [&] { client_.OpenHandedFile(12345); }, ErrorName("80070057"), ""},
    };
    // The busy row depends on this. It is set only now because the tab switch above is expected to
    // succeed.
    frameEnabled_ = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const sdbus::Error error = ErrorOf(c.call);
        EXPECT_EQ(error.getName(), c.name) << error.getMessage();
        if (!c.message.empty()) {
            EXPECT_EQ(error.getMessage(), c.message);
        }
    }
    EXPECT_TRUE(shown_.empty());
    // The one message is the tab switch made before the table; none of the failing calls added
    // another.
    EXPECT_EQ(frame_.received.size(), 1u) << "nothing reached the frame";
}

TEST_F(FvManagerBusTest, SecondStartPostsTheHandedFileToTheFrame)
{
    const auto frame = static_cast<std::uint32_t>(frame_.GetSafeHwnd().Id());
    OnClientThread([&] { client_.OpenHandedFile(frame); });
    // The file message is posted, so the client may have its answer before the frame has the
    // message. Serving goes on until it arrives.
    Serve([&] { return !frame_.received.empty(); });
    ASSERT_EQ(frame_.Messages(), std::vector<UINT>{WM_OPEN_HANDED_FILE});
    EXPECT_EQ(frame_.received[0].wParam, 0u);
    EXPECT_EQ(frame_.received[0].lParam, 0);
}

TEST_F(FvManagerBusTest, CallsStillWaitingWhenTheServerEndsAreAnswered)
{
    // Empties the queues first. Otherwise an old event could be taken below for the client's call,
    // and the server would be ended before the call had come in.
    Platform::DispatchPendingMessages();
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    std::exception_ptr failure;
    std::thread client([&] {
        try {
            client_.RefreshFolder(7);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The call waits for this thread, which does not serve it.
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    // Watches for the queued call without dispatching it, since the test needs it to be still
    // waiting when the server ends.
    while (!wxAppConsole::GetInstance()->HasPendingEvents() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    // Ending the server has to answer the queued call, here with E_ABORT (80004004); the client
    // thread sits in that call and could not be joined promptly otherwise.
    server_.reset();
    client.join();
    ASSERT_TRUE(failure) << "the client was answered";
    try {
        std::rethrow_exception(failure);
    } catch (const sdbus::Error& error) {
        EXPECT_EQ(error.getName(), ErrorName("80004004"));
    }
    // Gives anything left in the queue its chance to run, so that the empty list below means
    // something.
    Platform::DispatchPendingMessages();
    EXPECT_TRUE(tree_.received.empty()) << "a call answered as refused does not run later";
}

TEST_F(FvManagerBusTest, NameIsTakenOnce)
{
    // The bus name already belongs to server_, so Start reports false instead of throwing. A null
    // object, in contrast, is refused by the constructor itself.
    CFvManagerServer second(manager_);
    EXPECT_FALSE(second.Start());
    EXPECT_THROW(CFvManagerServer none{CComPtr<IFvManager>()}, CComError);
    EXPECT_EQ(OnClientThread([&] { return client_.GetAppName(); }), "医学Folivex") << "the first one still serves";
}

// The system manager made with stand-ins for the engine's managers and the
// real automation object, over a program folder with the shipped data.
class SystemManagerFixture {
public:
    SystemManagerFixture()
    {
        for (const char* file : {"Config.xml", "Magazine.fvs", "MeSH.fvs", "Template.xml"})
            folder_.CopyFromBuild(file);
        folder_.WriteFile("Xslt/folivex.xslt", R"(<xsl:stylesheet version="1.0" )"
                                               R"(xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
                                               R"(<xsl:template match="/"><html/></xsl:template></xsl:stylesheet>)");
        using namespace SysManagerFakes;
        Serve(CLSID_CitManager, [] { return CComPtr<IUnknown>(MakeComObject<FakeCitManager>().Get()); });
        Serve(CLSID_ImportManage, [] { return CComPtr<IUnknown>(MakeComObject<FakeImportManage>().Get()); });
        Serve(CLSID_ExportManage, [] { return CComPtr<IUnknown>(MakeComObject<FakeExportManage>().Get()); });
        Serve(SysManagerClasses::RssManager,
              [] { return CComPtr<IUnknown>(MakeComObject<FakeComponent>("RssManager").Get()); });
    }

    ~SystemManagerFixture()
    {
        CSysManagerHolder::Reset();
        auto& registry = CClassRegistry::Instance();
        for (const auto& [clsid, original] : saved_) {
            if (original)
                registry.RegisterClassObject(clsid, original);
            else
                registry.RevokeClassObject(clsid);
        }
        COperateConfigHolder::Reset();
    }

    // Opening the feed database just reports success, while the open and close hooks lead to the
    // real automation object, whose signals the test waits for.
    SysManagerHooks Hooks() const
    {
        SysManagerHooks hooks;
        hooks.openFeedDatabase = [](IUnknown*, const std::string&) { return S_OK; };
        hooks.fireOpenDB = FireFvManagerOpenDB;
        hooks.fireCloseDB = FireFvManagerCloseDB;
        return hooks;
    }

private:
    void Serve(const CLSID& clsid, std::function<CComPtr<IUnknown>()> make)
    {
        auto& registry = CClassRegistry::Instance();
        CComPtr<IClassFactory> original;
        // A failed lookup is normal here; its error info is taken away so that it is not mistaken
        // for that of a later call.
        if (FAILED(registry.GetClassObject(clsid, IClassFactory::kIID, reinterpret_cast<void**>(&original))))
            TakeErrorInfo();
        saved_[clsid] = original;
        registry.RegisterClassObject(clsid, MakeComObject<SysManagerFakes::FakeFactory>(std::move(make)));
    }

    Folivex::Test::TempProgramFolder folder_;
    // Declared after folder_, whose path it needs.
    Folivex::Test::ScopedEnv settings_{"FOLIVEX_SHARED_SETTINGS", (folder_.Path() / "SharedSettings.json").c_str()};
    std::map<CLSID, CComPtr<IClassFactory>> saved_;
};

TEST_F(FvManagerBusTest, EachDatabaseSwitchRaisesEachEventOnceForEveryClient)
{
    SystemManagerFixture system;
    CSysManager* manager = GetSysManager();
    // The hooks have to be in place before the first ReplaceDatabase, as they are what turns a
    // switch into events.
    manager->SetHooks(system.Hooks());
    ASSERT_TRUE(manager->Init()) << ErrorManager::GetErrorText();

    // Signals reach the clients only while the connection's event loop runs.
    connection_.StartEventLoop();
    FvManagerClient other(connection_.Get());
    using SysManagerFakes::FakeUserTable;
    manager->ReplaceDatabase(CComPtr<IUserTable>(MakeComObject<FakeUserTable>("甲", "/db/甲.fvd").Get()));
    manager->ReplaceDatabase(CComPtr<IUserTable>(MakeComObject<FakeUserTable>("乙", "/db/乙.fvd").Get()));

    // The first switch closes nothing, as no database was open, so two switches raise three
    // events. The old database is reported closed before the new one is reported open.
    const std::vector<std::string> expected{"open /db/甲.fvd", "close /db/甲.fvd", "open /db/乙.fvd"};
    EXPECT_EQ(client_.WaitForEvents(expected.size()), expected);
    EXPECT_EQ(other.WaitForEvents(expected.size()), expected);
    // A call made after the switches is answered after every signal they
    // raised: none may follow.
    EXPECT_EQ(OnClientThread([&] { return client_.GetAppName(); }), "医学Folivex");
    EXPECT_EQ(client_.WaitForEvents(0), expected);
}

} // namespace
