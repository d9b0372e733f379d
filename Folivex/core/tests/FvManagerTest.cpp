// The automation object inside the program: what each method sends to which
// registered window, what it reads from the current database, and how it
// fails. Calls from other processes are FvManagerBusTest's.
#include "Folivex/core/FvManager.h"

#include "FolIO/DatabaseFile.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISysTable.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/tests/FakeWindow.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ProgramFolder.h"
#include "SRC/ErrorManager.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

using FvTest::FakeWindow;
using FvTest::Pointer;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// Expected in two places: the error info handed to the client and the program's own last error
// text.
constexpr const char* kBusyText = "Folivex正在进行其他操作，暂无法执行本功能！";

// What the show requests that reached the list said.
struct Shown {
    // The fields stand in the order in which the tests write their expected values: {kRecord, 1,
    // 12, 0, 0, ""} is a request for record 12 with the Word notification on.
    int kind;
    int wordNotify;
    int recordId;
    int selectRecord;
    int tab;
    std::string idList;
    friend bool operator==(const Shown&, const Shown&) = default;
};

// The main frame, the folder tree, the literature list and the full-text
// request list, each keeping what it got, and hooks that note their calls.
class FvManagerTest : public FvTest::MessageWindowTest {
protected:
    FvManagerTest()
    {
        list_->answers[WM_SHOW_RECORDS] = [this](WPARAM w, LPARAM) {
            const auto* r = Pointer<ListShowRequest>(w);
            // Copies the fields out because the request belongs to the sender and is reached only
            // through the pointer in the message.
            shown_.push_back({r->kind, r->wordNotify, r->recordId, r->selectRecord, r->tab, r->idList});
            return LRESULT(1);
        };
        // The sender passes the address of its own string. With nothing selected the string is
        // left as it was, so the sender has to cope with an unfilled text.
        list_->answers[WM_GET_SELECTED_IDS] = [this](WPARAM w, LPARAM) {
            if (!selectedIds_.empty())
                *Pointer<std::string>(w) = selectedIds_;
            return LRESULT(0);
        };
        tree_->answers[WM_SELECT_FOLDER] = [this](WPARAM w, LPARAM) {
            const auto* r = Pointer<FolderSelectRequest>(w);
            // Stored as force, record, folder, which is not the order of SelectFolder's arguments:
            // SelectFolder(7, 12, VARIANT_TRUE) is noted as {1, 12, 7}.
            selections_.push_back({r->force, r->recordId, r->folderId});
            return LRESULT(0);
        };
        FvManagerHooks hooks;
        hooks.activateWindow = [this](HWND window) { Note("activate", window); };
        hooks.setFocus = [this](HWND window) { Note("focus", window); };
        hooks.isWindowEnabled = [this](HWND) { return frameEnabled_; };
        // Quitting is only noted, so the test program keeps running.
        hooks.quit = [this] { calls_.push_back("quit"); };
        CFvManager::SetHooks(hooks);
    }

    // The hooks capture this fixture and must not outlive it. Resetting the system manager keeps
    // one test's open database from being current in the next.
    ~FvManagerTest() override
    {
        CFvManager::SetHooks({});
        CSysManagerHolder::Reset();
    }

    // Compares with the live frame and list, so both have to exist when a hook runs. A window that
    // is neither is noted as "?", which makes a wrong target visible.
    void Note(const std::string& what, HWND window)
    {
        const char* name = window == frame_->GetSafeHwnd() ? "frame" : window == list_->GetSafeHwnd() ? "list" : "?";
        calls_.push_back(what + " " + name);
    }

    void DropWindows()
    {
        frame_.reset();
        tree_.reset();
        list_.reset();
        appeals_.reset();
    }

    // A database of the template in the test's own folder, made current.
    CComPtr<IUserTable> OpenDatabase()
    {
        // The file name is fixed within the test's folder, so this is meant for one call per test.
        // ReplaceDatabase makes the database current, which is where the automation object looks
        // for it.
        const std::string path = (home_.Path() / "文献库.fvd").string();
        FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path);
        CComPtr<IUserTable> database;
        EXPECT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
        EXPECT_EQ(database->Open(path, ""), S_OK);
        GetSysManager()->ReplaceDatabase(database);
        return database;
    }

    // Goes through the folder so that the new record belongs to folderId, which the tests on
    // folder selection rely on. A failing step throws and so fails the test.
    static std::int32_t NewRecord(IUserTable* database, std::int32_t folderId, const char* title)
    {
        CComPtr<ILIFolder> folder;
        ThrowIfFailed(database->GetFolder(folderId, &folder));
        CComPtr<ILIRecord> record;
        ThrowIfFailed(folder->NewRecord(&record));
        ThrowIfFailed(record->PutField(Variant(7), Variant(title)));
        ThrowIfFailed(record->Save());
        // The id is read from field 0 after saving; 0 comes back if the field holds no number.
        Variant id;
        record->GetField(Variant(0), &id);
        return id.ToInt32().value_or(0);
    }

    TempProgramFolder home_;
    ScopedEnv settings_{"FOLIVEX_SHARED_SETTINGS", (home_.Path() / "SharedSettings.json").c_str()};
    // Held by pointer so that DropWindows can remove the windows in the middle of a test.
    std::unique_ptr<FakeWindow> frame_ = std::make_unique<FakeWindow>(WindowNumbers::MainFrame);
    std::unique_ptr<FakeWindow> tree_ = std::make_unique<FakeWindow>(WindowNumbers::LIFolderView);
    std::unique_ptr<FakeWindow> list_ = std::make_unique<FakeWindow>(WindowNumbers::LIReportWnd);
    std::unique_ptr<FakeWindow> appeals_ = std::make_unique<FakeWindow>(WindowNumbers::AppealListView);
    std::vector<Shown> shown_;
    std::vector<std::array<int, 3>> selections_;
    std::vector<std::string> calls_;
    // Comma-separated ids that the list reports as selected; empty means no selection.
    std::string selectedIds_;
    bool frameEnabled_ = true;
    // A new object for each test, made directly and not through the class registry, so no state
    // carries over.
    CComPtr<CFvManager> manager_ = MakeComObject<CFvManager>();
};

using Selection = std::array<int, 3>;

TEST_F(FvManagerTest, MethodsSendTheirMessagesToTheRegisteredWindows)
{
    EXPECT_EQ(manager_->RefreshFolder(42), S_OK);
    EXPECT_EQ(manager_->SelectFolder(7, 12, VARIANT_TRUE), S_OK);
    EXPECT_EQ(manager_->SelectFolder(8, 0, VARIANT_FALSE), S_OK);
    ASSERT_EQ(tree_->received.size(), 3u);
    EXPECT_EQ(tree_->received[0].message, WM_REFRESH_FOLDER);
    EXPECT_EQ(tree_->received[0].wParam, 0u) << "records stored into a folder";
    EXPECT_EQ(tree_->received[0].lParam, 42);
    // VARIANT_TRUE arrives as force 1, and a record of 0 is passed on unchanged.
    EXPECT_EQ(selections_, (std::vector<Selection>{{1, 12, 7}, {0, 0, 8}}));

    EXPECT_EQ(manager_->SelectLIRecord(12, VARIANT_TRUE), S_OK);
    EXPECT_EQ(shown_, (std::vector<Shown>{{ListShowRequest::kRecord, 1, 12, 0, 0, ""}}));

    EXPECT_EQ(manager_->ActiveWord(0), S_OK);
    EXPECT_EQ(manager_->ActiveFolivex(0), S_OK);
    ULONG window = 0;
    EXPECT_EQ(manager_->GetMainHWND(&window), S_OK);
    EXPECT_EQ(window, frame_->GetSafeHwnd().Id());
    // A null pointer is accepted here, whereas GetMainWnd answers E_POINTER for one.
    EXPECT_EQ(manager_->GetMainHWND(nullptr), S_OK);
    // ActiveWord and ActiveFolivex together leave one command message, and the frame is activated
    // once.
    ASSERT_EQ(frame_->received.size(), 1u);
    EXPECT_EQ(frame_->received[0].message, WM_COMMAND);
    EXPECT_EQ(frame_->received[0].wParam, ID_RETURN_TO_WORD);
    EXPECT_EQ(calls_, std::vector<std::string>{"activate frame"});
}

TEST_F(FvManagerTest, TabPageZeroShowsTheLiteraturePage)
{
    // Page 0 switches, as a number or as text. Any other number, such as 3, is accepted without
    // effect, while a value that cannot become a 32-bit integer is an error: 1 << 40 overflows and
    // a word is a type mismatch.
    struct Case {
        const char* label;
        Variant page;
        HRESULT hr;
        bool switched;
    } cases[] = {
        {"integer 0", Variant(std::int32_t{0}), S_OK, true},
        {"the text 0", Variant("0"), S_OK, true},
        {"3", Variant(std::int32_t{3}), S_OK, false},
        {"a word", Variant("文献"), DISP_E_TYPEMISMATCH, false},
        {"too large for 32 bits", Variant(std::int64_t{1} << 40), DISP_E_OVERFLOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied for each row, so the count below belongs to this case alone.
        frame_->received.clear();
        EXPECT_EQ(manager_->SelectTabPage(c.page), c.hr);
        ASSERT_EQ(frame_->received.size(), c.switched ? 1u : 0u);
        if (c.switched) {
            EXPECT_EQ(frame_->received[0].message, WM_SELECT_RIBBON_TAB);
            EXPECT_EQ(frame_->received[0].wParam, kRibbonTabLiterature);
        }
    }
}

TEST_F(FvManagerTest, MissingWindowsAreSkipped)
{
    DropWindows();
    // Starts at a value no method should leave behind, so the 0 below proves that the method wrote
    // it.
    ULONG window = 99;
    EXPECT_EQ(manager_->RefreshFolder(42), S_OK);
    EXPECT_EQ(manager_->SelectFolder(7, 12, VARIANT_TRUE), S_OK);
    EXPECT_EQ(manager_->SelectLIRecord(12, VARIANT_FALSE), S_OK);
    // No database is open either, and the call still succeeds.
    EXPECT_EQ(manager_->SelectLIRecords("12,15", 0, VARIANT_FALSE), S_OK);
    EXPECT_EQ(manager_->SelectTabPage(Variant(std::int32_t{0})), S_OK);
    EXPECT_EQ(manager_->ActiveWord(0), S_OK);
    EXPECT_EQ(manager_->ActiveFolivex(0), S_OK);
    EXPECT_EQ(manager_->AppealCome(3), S_OK);
    EXPECT_EQ(manager_->GetMainHWND(&window), S_OK);
    EXPECT_EQ(window, 0u);
    std::int32_t mainWindow = 99;
    EXPECT_EQ(manager_->GetMainWnd(&mainWindow), S_OK);
    EXPECT_EQ(mainWindow, 0);
    EXPECT_TRUE(calls_.empty()) << "no window to raise or focus";
}

TEST_F(FvManagerTest, AppealIsRefusedWhileTheMainFrameTakesNoInput)
{
    frameEnabled_ = false;
    // Clears the last error text, so the busy text found below must come from this call.
    SetLastErrorText("%s", "");
    EXPECT_EQ(manager_->AppealCome(31), E_FAIL);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, kBusyText);
    EXPECT_EQ(ErrorManager::GetErrorText(), kBusyText);
    // The refusal comes before any message is sent, so neither window has changed.
    EXPECT_TRUE(appeals_->received.empty());
    EXPECT_TRUE(frame_->received.empty());

    frameEnabled_ = true;
    EXPECT_EQ(manager_->AppealCome(31), S_OK);
    // Once the frame takes input again, the request list receives the id to select, and the frame
    // switches to the request page and is raised.
    ASSERT_EQ(appeals_->received.size(), 1u);
    EXPECT_EQ(appeals_->received[0].message, WM_APPEAL_SELECT);
    EXPECT_EQ(appeals_->received[0].wParam, 31u);
    ASSERT_EQ(frame_->received.size(), 1u);
    EXPECT_EQ(frame_->received[0].wParam, kRibbonTabFulltextRequests);
    EXPECT_EQ(calls_, std::vector<std::string>{"activate frame"});
}

TEST_F(FvManagerTest, SelectedRecordsAreShownAndTheirFolderSelected)
{
    const CComPtr<IUserTable> database = OpenDatabase();
    // The two records lie in different folders, 3 and 4, so the selected folder tells which record
    // it was taken from.
    const std::int32_t first = NewRecord(database, 3, "甲");
    const std::int32_t second = NewRecord(database, 4, "乙");
    const std::string ids = std::to_string(first) + "," + std::to_string(second);

    // No current record given: the first id's folder is selected.
    EXPECT_EQ(manager_->SelectLIRecords(ids + ",", 0, VARIANT_TRUE), S_OK);
    // The trailing comma is dropped before the list is passed on, so ids 1 and 2 given as "1,2,"
    // would arrive as "1,2".
    EXPECT_EQ(shown_, (std::vector<Shown>{{ListShowRequest::kIdList, 1, 0, 0, 0, ids}}));
    EXPECT_EQ(selections_, (std::vector<Selection>{{0, first, 3}}));
    // The frame is raised first and the list gets the focus after it.
    EXPECT_EQ(calls_, (std::vector<std::string>{"activate frame", "focus list"}));
    ASSERT_EQ(frame_->received.size(), 1u);
    EXPECT_EQ(frame_->received[0].wParam, kRibbonTabLiterature);

    // With a current record given, its folder is selected instead of the first id's: folder 4, and
    // the list is told to select that record.
    EXPECT_EQ(manager_->SelectLIRecords(ids, static_cast<ULONG>(second), VARIANT_FALSE), S_OK);
    EXPECT_EQ(shown_.back(), (Shown{ListShowRequest::kIdList, 0, 0, second, 0, ids}));
    EXPECT_EQ(selections_.back(), (Selection{0, second, 4}));
}

TEST_F(FvManagerTest, TextsThatAreNotIdListsAreRefusedBeforeAnythingHappens)
{
    // An id has to be a positive number that fits 32 bits, which rules out "-3", "0" and
    // "99999999999". An empty item between commas is refused as well, although a single trailing
    // comma is accepted.
    for (const char* text : {"12) OR (1=1", "1;DELETE FROM Literature", "12,,15", "abc", "-3", "0", "99999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(manager_->SelectLIRecords(text, 0, VARIANT_FALSE), E_INVALIDARG);
        // Taking the error info in each round makes sure that each refused text sets its own.
        EXPECT_TRUE(TakeErrorInfo()) << "the client learns why";
    }
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(selections_.empty());
    EXPECT_TRUE(frame_->received.empty());
    EXPECT_TRUE(calls_.empty()) << "not even brought to the front";
}

TEST_F(FvManagerTest, SelectedRecordsAndTheDatabaseForClients)
{
    // Starts as a made-up non-null pointer, so the null below shows that a failing call clears the
    // caller's pointer. It must not be used as an object.
    IDispatch* table = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(manager_->get_UserTable(&table), E_FAIL);
    EXPECT_EQ(table, nullptr);
    IUnknown* selected = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(manager_->GetSelectLI(&selected), E_FAIL) << "no database";
    EXPECT_EQ(selected, nullptr);
    EXPECT_EQ(manager_->get_UserTable(nullptr), E_POINTER);
    EXPECT_EQ(manager_->GetSelectLI(nullptr), E_POINTER);

    const CComPtr<IUserTable> database = OpenDatabase();
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(manager_->get_UserTable(&dispatch), S_OK);
    // Clients get the current database object itself, not a copy.
    EXPECT_EQ(CComQIPtr<IUserTable>(dispatch.Get()).Get(), database.Get());

    const std::int32_t first = NewRecord(database, 2, "甲");
    // Not among the selected ids, so it must not turn up in the collection.
    NewRecord(database, 2, "乙");
    const std::int32_t third = NewRecord(database, 2, "丙");
    // The ids are given last record first, yet the collection holds the first record before the
    // third. Callers cannot count on getting the order of the list's text.
    selectedIds_ = std::to_string(third) + "," + std::to_string(first);
    CComPtr<IUnknown> collection;
    ASSERT_EQ(manager_->GetSelectLI(&collection), S_OK);
    const CComQIPtr<IUnknownCollection> records(collection.Get());
    ASSERT_TRUE(records);
    std::vector<std::int32_t> ids;
    std::int32_t count = 0;
    records->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        records->get_Item(i, &item);
        Variant id;
        CComQIPtr<ILIRecord>(item.Get())->GetField(Variant(0), &id);
        ids.push_back(id.ToInt32().value_or(0));
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{first, third}));

    // An empty selection is no failure: the call succeeds and gives a collection with no items,
    // unlike the missing database above.
    selectedIds_.clear();
    CComPtr<IUnknown> none;
    ASSERT_EQ(manager_->GetSelectLI(&none), S_OK);
    CComQIPtr<IUnknownCollection>(none.Get())->get_Count(&count);
    EXPECT_EQ(count, 0) << "nothing selected";
}

TEST_F(FvManagerTest, FactorsComeFromTheJournalTable)
{
    home_.CopyFromBuild("Magazine.fvs");
    home_.CopyFromBuild("MeSH.fvs");
    CComPtr<ISysTable> sysTable;
    ASSERT_EQ(CreateInstance(CLSID_SysTable, &sysTable), S_OK);
    ASSERT_EQ(sysTable->LoadDataFiles((home_.Path() / "Magazine.fvs").string(), (home_.Path() / "MeSH.fvs").string()),
              S_OK);
    // GetFactor reads this table, so it has to be loaded from the journal data before the cases
    // run.
    GetJournalFactorTable().Load(sysTable);

    // A lookup that finds nothing still returns S_OK and leaves the caller's text alone, so the
    // result code does not tell a hit from a miss. Only the known ISSN with kind 2 writes a
    // factor.
    struct Case {
        const char* label;
        const char* text;
        ULONG kind;
        std::string factor;
    } cases[] = {
        {"by ISSN", "1679-1266", 2, "4.215"},
        {"empty text", "", 2, "as passed"},
        {"kind outside 0 to 2", "1679-1266", 3, "as passed"},
        {"unknown journal", "没有这本期刊", 0, "as passed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set afresh for each case, or the factor found in the first would show up in the rest.
        std::string factor = "as passed";
        EXPECT_EQ(manager_->GetFactor(c.text, c.kind, &factor), S_OK);
        EXPECT_EQ(factor, c.factor);
    }
    EXPECT_EQ(manager_->GetFactor("1679-1266", 2, nullptr), E_POINTER);
}

TEST_F(FvManagerTest, ApplicationInterface)
{
    // Queried from IFvManager, the way a client holding that interface reaches the other one of
    // the same object.
    const CComQIPtr<IAppManager> app(static_cast<IFvManager*>(manager_.Get()));
    ASSERT_TRUE(app);
    std::int32_t id = 0;
    EXPECT_EQ(app->GetProcessId(&id), S_OK);
    EXPECT_EQ(id, ::getpid());
    std::int32_t window = 0;
    EXPECT_EQ(app->GetMainWnd(&window), S_OK);
    EXPECT_EQ(static_cast<std::uint64_t>(window), frame_->GetSafeHwnd().Id());
    std::string text;
    EXPECT_EQ(app->GetAppName(&text), S_OK);
    EXPECT_EQ(text, "医学Folivex");
    EXPECT_EQ(app->GetAppPath(&text), S_OK);
    // The path is that of the executable file, not of its folder; here it is the test program's.
    EXPECT_EQ(text, Platform::GetExecutablePath().string());
    EXPECT_EQ(app->Quit(0, "程序需要卸载，请求退出"), S_OK);
    EXPECT_EQ(calls_, std::vector<std::string>{"quit"});

    EXPECT_EQ(app->GetProcessId(nullptr), E_POINTER);
    EXPECT_EQ(app->GetMainWnd(nullptr), E_POINTER);
    EXPECT_EQ(app->GetAppName(nullptr), E_POINTER);
    EXPECT_EQ(app->GetAppPath(nullptr), E_POINTER);

    // Only IFvManager promises error details. A client of IAppManager gets S_FALSE and has to make
    // do with the result code.
    EXPECT_EQ(manager_->InterfaceSupportsErrorInfo(IFvManager::kIID), S_OK);
    EXPECT_EQ(manager_->InterfaceSupportsErrorInfo(IAppManager::kIID), S_FALSE);
}

// A sink that notes each event with the database's file name.
class RecordingSink final : public CComObjectRoot<_IFvManagerEvents> {
public:
    // Keeps a reference to the test's vector, which has to outlive the sink. Several sinks share
    // one vector, so the order between them can be checked too.
    explicit RecordingSink(std::vector<std::string>& events, std::string name) : events_(events), name_(std::move(name)) {}
    HRESULT OnOpenDB(IDispatch* database) override { return Note("open", database); }
    HRESULT OnCloseDB(IDispatch* database) override { return Note("close", database); }

private:
    HRESULT Note(const char* what, IDispatch* database)
    {
        std::string path;
        CComQIPtr<IUserTable>(database)->GetFilePath(&path);
        // Only the file name is noted, as the folder is a temporary one; a line reads "A open
        // 文献库.fvd".
        events_.push_back(name_ + " " + what + " " + std::filesystem::path(path).filename().string());
        return S_OK;
    }

    std::vector<std::string>& events_;
    std::string name_;
};

TEST_F(FvManagerTest, EveryClientSharesTheOneObjectAndItsEvents)
{
    // Other tests may have left objects counted, so the check below is made against this starting
    // value.
    const long before = GetAutomationObjectCount();
    RegisterFvManagerClassObject();
    CComPtr<IFvManager> a, b;
    ASSERT_EQ(CreateInstance(SysManagerClasses::FvManager, &a), S_OK);
    ASSERT_EQ(CreateInstance(SysManagerClasses::FvManager, &b), S_OK);
    // Both requests give the same object, and it is counted once, not once per client.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(GetAutomationObjectCount(), before + 1);

    std::vector<std::string> events;
    CFvManager* manager = FvManagerFromUnknown(a.Get());
    ASSERT_TRUE(manager);
    DWORD first = 0, second = 0;
    // The test keeps no reference to the sink, so Advise has to hold one for the later events to
    // arrive.
    ASSERT_EQ(manager->Advise(MakeComObject<RecordingSink>(events, "A").Get(), &first), S_OK);
    ASSERT_EQ(manager->Advise(MakeComObject<RecordingSink>(events, "B").Get(), &second), S_OK);

    const CComPtr<IUserTable> database = OpenDatabase();
    // Fired through b although the sinks were added through a: it is one object. Just two lines
    // follow, so opening the database raised no event by itself; this test sets no system manager
    // hooks.
    FireFvManagerOpenDB(b.Get(), database);
    EXPECT_EQ(events, (std::vector<std::string>{"A open 文献库.fvd", "B open 文献库.fvd"}));
    EXPECT_EQ(manager->Unadvise(first), S_OK);
    // A cookie is good for one Unadvise; the second use is refused.
    EXPECT_EQ(manager->Unadvise(first), E_INVALIDARG);
    FireFvManagerCloseDB(a.Get(), database);
    // Only B is still connected, so the close adds a single line, the third.
    EXPECT_EQ(events.back(), "B close 文献库.fvd");
    EXPECT_EQ(events.size(), 3u);
    // The sink passed here is not the automation object. The call has to notice that and raise
    // nothing, so the count stays at three.
    FireFvManagerOpenDB(MakeComObject<RecordingSink>(events, "C").Get(), database);
    EXPECT_EQ(events.size(), 3u) << "another object is not the automation object";

    // The frame's close lets the program end although clients hold the
    // object; its release later does not count below nothing.
    ResetAutomationObjectCount();
    EXPECT_EQ(GetAutomationObjectCount(), 0);
    // Both references are released after the count was set to 0. Without a lower limit, the
    // object's end would take it to -1.
    a = nullptr;
    b = nullptr;
    RevokeFvManagerClassObject();
    EXPECT_EQ(GetAutomationObjectCount(), 0);
    // Once the class object is revoked, no new client can get the object.
    EXPECT_EQ(CreateInstance(SysManagerClasses::FvManager, &a), REGDB_E_CLASSNOTREG);
}

} // namespace
