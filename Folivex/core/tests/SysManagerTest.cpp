/*
 * Runs a CSysManager through start, database changes, the update server, template saving and
 * destruction, and compares the events, error texts and files with what is expected.
 * SysManagerFixture prepares a program folder and replaces the class objects in the process-wide
 * registry, so the manager creates fakes without knowing it. Hooks turns the remaining outside
 * calls into events of the same list. A test plants its failures after the fixture is built, then
 * sets the hooks and calls Init. The manager is a local of the test body, so it ends before the
 * fixture puts the original class objects back.
 */
#include "Folivex/core/SysManager.h"

#include "FolIO/ISharedSettings.h"
#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/tests/SysManagerFakes.h"
#include "SRC/ErrorManager.h"
#include "rss/IRssManager.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace SysManagerFakes;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
namespace fs = std::filesystem;

// The template the manager asks for during start; it becomes the current one, and the first test
// expects the name "通用" for it.
constexpr const char* kGeneralTemplate = "{041D4F77-279E-4405-0001-4388361B9CFF}";

// The smallest style sheet that passes the start; one failure case overwrites it with plain HTML
// to show that well-formed XML alone is not enough.
constexpr const char* kStylesheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><html/></xsl:template>
</xsl:stylesheet>
)";

// A program folder with the shipped data and a style sheet, every component
// served by a stand-in, and the shared settings in a file of the test's own.
class SysManagerFixture {
public:
    // The settings path is built from `folder_`, so that member has to be constructed first; the
    // order of the declarations at the end of the class sees to it.
    SysManagerFixture() : settings_("FOLIVEX_SHARED_SETTINGS", (folder_.Path() / "SharedSettings.json").c_str())
    {
        for (const char* file : {"Config.xml", "Magazine.fvs", "MeSH.fvs", "Template.xml"})
            folder_.CopyFromBuild(file);
        folder_.WriteFile("Xslt/folivex.xslt", kStylesheet);
        // Plain text in place of a feed database. With the fake hook its content is not read, so a
        // start succeeds all the same; the test with the real feed engine needs it as a damaged
        // store.
        folder_.WriteFile("DB/RssTab.fvr", "坏了的订阅数据库");
        // These lists and the error text are shared by the whole process. What an earlier test
        // left would otherwise appear in this test's comparison.
        Events().clear();
        Results().clear();
        SetLastErrorText("%s", "");

        // Serving the class with an empty function is a way to get at the original class object,
        // which Serve returns. Creation fails for a moment, until the wrapping functions are
        // registered below.
        const auto realSysTable = Serve(CLSID_SysTable, {});
        const auto realTemplates = Serve(CLSID_Templates, {});
        // The function holds the engine's class object itself, so it can still make real objects
        // after the registry entry has been replaced. Asking the registry here instead would lead
        // back to this function.
        Serve(CLSID_SysTable, [realSysTable] {
            CComPtr<ISysTable> real;
            realSysTable->CreateInstance(nullptr, ISysTable::kIID, reinterpret_cast<void**>(&real));
            return CComPtr<IUnknown>(MakeComObject<FakeSysTable>(real).Get());
        });
        // Same wrapping for the templates: each creation makes one real object and one fake that
        // owns it.
        Serve(CLSID_Templates, [realTemplates] {
            CComPtr<ITemplates> real;
            realTemplates->CreateInstance(nullptr, ITemplates::kIID, reinterpret_cast<void**>(&real));
            return CComPtr<IUnknown>(MakeComObject<FakeTemplates>(real).Get());
        });
        Serve(CLSID_CitManager, [] { return CComPtr<IUnknown>(MakeComObject<FakeCitManager>().Get()); });
        Serve(CLSID_ImportManage, [] { return CComPtr<IUnknown>(MakeComObject<FakeImportManage>().Get()); });
        Serve(CLSID_ExportManage, [] { return CComPtr<IUnknown>(MakeComObject<FakeExportManage>().Get()); });
        ServeComponent(SysManagerClasses::FvManager, "FvManager");
        ServeComponent(SysManagerClasses::RssManager, "RssManager");
        ServeComponent(SysManagerClasses::UpdateManager, "UpdateManager");
    }

    // Puts back what Serve saved. A class with no class object before has an empty entry and is
    // revoked, so the next test finds the registry as this one did. Fixtures may be nested: the
    // inner one saves the outer one's fakes and restores them.
    ~SysManagerFixture()
    {
        auto& registry = CClassRegistry::Instance();
        for (const auto& [clsid, original] : saved_) {
            if (original)
                registry.RegisterClassObject(clsid, original);
            else
                registry.RevokeClassObject(clsid);
        }
        // The configuration is held behind a static call and so is not bound to this fixture's
        // life; it is reset so that the next test does not meet this one's.
        COperateConfigHolder::Reset();
    }

    // Serves the class from `make` (empty: creation fails); returns the class
    // object that served it before.
    CComPtr<IClassFactory> Serve(const CLSID& clsid, std::function<CComPtr<IUnknown>()> make)
    {
        // Saves the original only on the first call for a class. A second call, such as Refuse
        // after the constructor, replaces the fake but keeps the saved entry, so both the
        // destructor and the return value refer to the object from before the fixture.
        auto& registry = CClassRegistry::Instance();
        if (!saved_.contains(clsid)) {
            CComPtr<IClassFactory> original;
            // A class that is not registered is a normal case. The failed lookup's error info is
            // taken away so that it cannot be read as the reason for a later failure.
            if (FAILED(registry.GetClassObject(clsid, IClassFactory::kIID, reinterpret_cast<void**>(&original))))
                TakeErrorInfo();
            saved_[clsid] = original;
        }
        registry.RegisterClassObject(clsid, MakeComObject<FakeFactory>(std::move(make)));
        return saved_[clsid];
    }

    // Each object made is numbered after the first: "RssManager", "RssManager#2".
    void ServeComponent(const CLSID& clsid, std::string name)
    {
        // The counter lives in the function the factory keeps, hence `mutable`. It starts anew
        // with each ServeComponent call, so the first object of every fixture has the plain name.
        Serve(clsid, [name, made = 0]() mutable {
            ++made;
            return CComPtr<IUnknown>(
                MakeComObject<FakeComponent>(made == 1 ? name : name + "#" + std::to_string(made)).Get());
        });
    }

    // The class stays registered but creation fails. That differs from revoking it: the manager
    // leaves a revoked import, export, citation or feed class out and goes on, while a refused one
    // stops the start.
    void Refuse(const CLSID& clsid) { Serve(clsid, {}); }

    // Builds a new set on each call, so a test may change single hooks in its copy. They have to
    // be set before Init, which already opens the feed database through them.
    SysManagerHooks Hooks()
    {
        SysManagerHooks hooks;
        // The event contains the component's name, so results can be planted separately for the
        // first feed manager and for the one that takes its place.
        hooks.openFeedDatabase = [](IUnknown* rss, const std::string& path) {
            EXPECT_EQ(fs::path(path).filename(), "RssTab.fvr");
            return Answer("open feed " + NameOf(rss));
        };
        // The cast is valid only for a FakeUserTable. With these hooks a test must not hand the
        // manager any other kind of database.
        hooks.fireCloseDB = [](IUnknown* fv, IUserTable* db) {
            Note(NameOf(fv) + ".OnCloseDB " + static_cast<FakeUserTable*>(db)->Name());
        };
        hooks.fireOpenDB = [](IUnknown* fv, IUserTable* db) {
            Note(NameOf(fv) + ".OnOpenDB " + static_cast<FakeUserTable*>(db)->Name());
        };
        hooks.showMessage = [](const std::string& text) { Note("message " + text); };
        return hooks;
    }

    std::string Folder() const { return folder_.Path().string(); }
    std::string PathOf(const char* relative) const { return (folder_.Path() / relative).string(); }

    // Order matters: `settings_` uses `folder_` when it is constructed, and it is destroyed before
    // it, so the variable stops pointing into the folder first.
    TempProgramFolder folder_;
    ScopedEnv settings_;
    std::map<CLSID, CComPtr<IClassFactory>> saved_;
};

// Both bases are complete before a test body runs. Keeping the fixture apart from ::testing::Test
// lets the parameterised suite use it too, and lets one test create more of them in a loop.
class SysManagerTest : public ::testing::Test, public SysManagerFixture {};

// The full trace of a good start. "pump" comes from the callback given to Init and appears three
// times: after the templates, after the import component and after the feed database. Reading the
// configuration and the style sheet leaves no event, so those steps do not show here.
std::vector<std::string> SuccessfulStart(const std::string& folder)
{
    return {
        "create FvManager",
        "create SysTable",
        "SysTable.LoadDataFiles",
        "create Templates",
        "Templates.Load",
        "pump",
        "create CitManager",
        "CitManager.LoadFormats",
        std::string("Templates.GetTemplate ") + kGeneralTemplate,
        "create ImportManage",
        "ImportManage.SetProgramFolder " + folder,
        "ImportManage.SetTemplates",
        "pump",
        "create ExportManage",
        "ExportManage.SetTemplates",
        "ExportManage.SetCitManager",
        "ExportManage.SetProgramFolder " + folder,
        "create RssManager",
        "open feed RssManager",
        "pump",
        "SysTable.GetJournalDatabase",
    };
}

// Compares the whole list, so an added, missing or moved call fails the test. Templates come
// before the components that are given them, and the citation manager before the export component
// that needs it.
TEST_F(SysManagerTest, InitCreatesEverythingInItsOrder)
{
    CSysManager manager;
    manager.SetHooks(Hooks());
    ASSERT_TRUE(manager.Init([] { Note("pump"); })) << ErrorManager::GetErrorText();
    EXPECT_EQ(Events(), SuccessfulStart(Folder()));

    EXPECT_EQ(manager.GetProgramFolder(), folder_.Path());
    ASSERT_TRUE(manager.m_pCurTemplate);
    std::string name;
    manager.m_pCurTemplate->GetName(&name);
    EXPECT_EQ(name, "通用");
    EXPECT_EQ(NameOf(manager.m_pRssManager), "RssManager");
    // A start opens no literature database; one arrives later through ReplaceDatabase.
    EXPECT_FALSE(manager.GetDatabase());
    // The factor table is reached through a global function and is filled from the journal
    // database in the last step of the start. The value comes from the shipped Magazine.fvs, so
    // the test depends on that file's data.
    EXPECT_EQ(GetJournalFactorTable().Lookup("1679-1266", kFactorByIssn), "4.215");
}

// The automation object is the one component whose refused creation does not stop the start. Init
// is also called without a callback here, so that argument is optional.
TEST_F(SysManagerTest, MissingAutomationObjectIsNoReasonToStop)
{
    Refuse(SysManagerClasses::FvManager);
    CSysManager manager;
    manager.SetHooks(Hooks());
    ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
    EXPECT_EQ(std::ranges::count(Events(), std::string("create FvManager")), 0);
}

TEST_F(SysManagerTest, ComponentsThisBuildDoesNotInstallAreLeftOut)
{
    // Revoking the class objects is not enough, since classes can also be found through the
    // registrations file. The variable names a file that this test does not create, so nothing is
    // found there either.
    const ScopedEnv noRegistrations("FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str());
    for (const CLSID& clsid : {CLSID_CitManager, CLSID_ImportManage, CLSID_ExportManage, SysManagerClasses::RssManager})
        CClassRegistry::Instance().RevokeClassObject(clsid);
    CSysManager manager;
    manager.SetHooks(Hooks());
    ASSERT_TRUE(manager.Init([] { Note("pump"); })) << ErrorManager::GetErrorText();
    EXPECT_FALSE(manager.m_pCitManager);
    EXPECT_FALSE(manager.m_pImportManage);
    EXPECT_FALSE(manager.m_pExportManage);
    EXPECT_FALSE(manager.m_pRssManager);
    // The current template comes from the templates object, not from the citation manager, so it
    // has to be set even when that component is absent.
    ASSERT_TRUE(manager.m_pCurTemplate);
    // The last step of a full start: the manager passed over the absent components and did not
    // stop at the first of them.
    EXPECT_EQ(Events().back(), "SysTable.GetJournalDatabase");
    for (const char* component : {"create CitManager", "create ImportManage", "create ExportManage", "create RssManager"})
        EXPECT_EQ(std::ranges::count(Events(), std::string(component)), 0) << component;
}

// One row of the failure table. `plant` changes the prepared fixture before the manager exists.
// `text` is a function because most file errors contain the path of the program folder, which is
// known only once the fixture has been built.
struct InitFailure {
    const char* label;
    std::function<void(SysManagerFixture&)> plant;
    std::function<std::string(const SysManagerFixture&)> text;
    // How the last call the manager made before it stopped begins; empty:
    // it made none.
    std::string lastEvent;
};

// Each row gets a fixture of its own, so a deleted file or a planted result does not reach the
// next row.
class SysManagerInitFailureTest : public ::testing::TestWithParam<InitFailure>, public SysManagerFixture {};

TEST_P(SysManagerInitFailureTest, StopsAtTheFailingStepWithItsText)
{
    const auto& failure = GetParam();
    // Has to follow the fixture's constructor, which writes the files and clears the results, and
    // precede Init, which reads them.
    failure.plant(*this);
    CSysManager manager;
    manager.SetHooks(Hooks());
    EXPECT_FALSE(manager.Init([] { Note("pump"); }));
    EXPECT_EQ(ErrorManager::GetErrorText(), failure.text(*this));
    if (failure.lastEvent.empty()) {
        // The streamed text is evaluated only if the check fails, that is, when the list has at
        // least one entry for front() to return.
        EXPECT_TRUE(Events().empty()) << Events().front();
    } else {
        // ASSERT leaves the test here if the list is empty, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(Events().empty());
        // Compares only the beginning, since some events end with the program folder. The check
        // runs while the manager still exists, and it shows that a failed Init does not release
        // what it had created: otherwise a "release" would be the last event.
        EXPECT_TRUE(Events().back().starts_with(failure.lastEvent)) << Events().back();
    }
}

std::string Fixed(const char* text) { return text; }

// Rows follow the order of the start. A missing data file stops it after the object is created but
// before its load call, so "create SysTable" is the last event. "pump" ends two rows, after the
// templates and after the import component; there the error text tells them apart. LoadFormats
// appears twice: S_FALSE gives the manager's own text, while E_FAIL gives the code and the error
// info that the fake set.
const InitFailure kInitFailures[] = {
    {"ConfigMissing", [](SysManagerFixture& f) { fs::remove(f.PathOf("Config.xml")); },
     [](const SysManagerFixture& f) { return "无法加载文件：" + f.PathOf("Config.xml"); }, ""},
    {"StylesheetMissing", [](SysManagerFixture& f) { fs::remove(f.PathOf("Xslt/folivex.xslt")); },
     [](const SysManagerFixture& f) { return "加载XSL“" + f.PathOf("Xslt/folivex.xslt") + "”文件错误"; }, ""},
    {"StylesheetNotXslt", [](SysManagerFixture& f) { f.folder_.WriteFile("Xslt/folivex.xslt", "<html><body/></html>"); },
     [](const SysManagerFixture&) { return Fixed("无法创建CLSID_XSLTemplate"); }, ""},
    {"SysTableNotCreatable", [](SysManagerFixture& f) { f.Refuse(CLSID_SysTable); },
     [](const SysManagerFixture&) { return Fixed("无法创建SysTable对象"); }, "create FvManager"},
    {"JournalFileMissing", [](SysManagerFixture& f) { fs::remove(f.PathOf("Magazine.fvs")); },
     [](const SysManagerFixture& f) { return f.PathOf("Magazine.fvs") + "文件未找到！"; }, "create SysTable"},
    {"HeadingFileMissing", [](SysManagerFixture& f) { fs::remove(f.PathOf("MeSH.fvs")); },
     [](const SysManagerFixture& f) { return f.PathOf("MeSH.fvs") + "文件未找到！"; }, "create SysTable"},
    {"TemplatesNotCreatable", [](SysManagerFixture& f) { f.Refuse(CLSID_Templates); },
     [](const SysManagerFixture&) { return Fixed("无法创建Templates对象"); }, "SysTable.LoadDataFiles"},
    {"TemplateFileMissing", [](SysManagerFixture& f) { fs::remove(f.PathOf("Template.xml")); },
     [](const SysManagerFixture& f) { return f.PathOf("Template.xml") + "文件未找到！"; }, "create Templates"},
    {"TemplateFileBroken", [](SysManagerFixture& f) { f.folder_.WriteFile("Template.xml", "<TYPES/>"); },
     [](const SysManagerFixture& f) {
         // The planted file is well-formed XML with the wrong root, so the real templates object
         // refuses it and this text is its own. 0x80004005 is E_FAIL.
         return "Exception[0x80004005]:模板文件“" + f.PathOf("Template.xml") + "”格式错误：根元素不是TEMPLATES";
     },
     "Templates.Load"},
    {"CitManagerNotCreatable", [](SysManagerFixture& f) { f.Refuse(CLSID_CitManager); },
     [](const SysManagerFixture&) { return Fixed("无法创建CitManager对象"); }, "pump"},
    {"FormatsNotLoaded", [](SysManagerFixture&) { Results()["CitManager.LoadFormats"] = S_FALSE; },
     [](const SysManagerFixture&) { return Fixed("著录格式列表加载失败！"); }, "CitManager.LoadFormats"},
    {"FormatsFailing", [](SysManagerFixture&) { Results()["CitManager.LoadFormats"] = E_FAIL; },
     [](const SysManagerFixture&) { return std::string("Exception[0x80004005]:") + FailureText; },
     "CitManager.LoadFormats"},
    {"ImportManageNotCreatable", [](SysManagerFixture& f) { f.Refuse(CLSID_ImportManage); },
     [](const SysManagerFixture&) { return Fixed("无法创建ImportManage对象"); },
     std::string("Templates.GetTemplate ") + kGeneralTemplate},
    {"ImportManageRefusesTemplates", [](SysManagerFixture&) { Results()["ImportManage.SetTemplates"] = E_FAIL; },
     [](const SysManagerFixture&) { return std::string("Exception[0x80004005]:") + FailureText; },
     "ImportManage.SetTemplates"},
    {"ExportManageNotCreatable", [](SysManagerFixture& f) { f.Refuse(CLSID_ExportManage); },
     [](const SysManagerFixture&) { return Fixed("无法创建ExportManage对象"); }, "pump"},
    {"RssManagerNotCreatable", [](SysManagerFixture& f) { f.Refuse(SysManagerClasses::RssManager); },
     [](const SysManagerFixture&) { return Fixed("无法创建RssManager对象"); }, "ExportManage.SetProgramFolder"},
    {"FactorTableUnreadable", [](SysManagerFixture&) { Results()["SysTable.GetJournalDatabase"] = E_FAIL; },
     [](const SysManagerFixture&) { return std::string("Exception[0x80004005]:") + FailureText; },
     "SysTable.GetJournalDatabase"},
};

// The label becomes the last part of the test's name. GoogleTest requires these names to be unique
// and to consist of letters, digits and underscores, so a label must not contain blanks.
INSTANTIATE_TEST_SUITE_P(Steps, SysManagerInitFailureTest, ::testing::ValuesIn(kInitFailures),
                         [](const auto& info) { return std::string(info.param.label); });

// When the feed database does not open, the manager shows a message, copies NewRssTab.fvr over it
// and tries once more with a second feed manager. The rows cover a copy that opens, a missing
// template and a copy that fails as well.
TEST_F(SysManagerTest, BrokenFeedDatabaseIsReplacedByTheEmptyTemplateOnce)
{
    struct Case {
        const char* label;
        bool emptyTemplate;
        HRESULT reopening;
        bool started;
        // The name of the feed manager held after the start; null means that the start fails and
        // the component is not checked.
        const char* feedManager;
    };
    // Row one ends with the second object, "RssManager#2". In row two there is nothing to copy, so
    // the damaged file stays, but the start succeeds with the first object. In row three the copy
    // is made and its opening fails, so Init returns false although the file has been replaced.
    const Case cases[] = {
        {"template there", true, S_OK, true, "RssManager#2"},
        {"template missing", false, S_OK, true, "RssManager"},
        {"copy does not open either", true, E_FAIL, false, nullptr},
    };
    for (const auto& c : cases) {
        // A nested fixture gives each row its own folder and starts the numbering of components
        // again. Its system data and templates fakes wrap the outer fixture's, so their creation
        // is noted twice; this test therefore counts only the message.
        SysManagerFixture fixture;
        if (c.emptyTemplate)
            fixture.folder_.WriteFile("NewRssTab.fvr", "空白订阅数据库");
        // Planted after the fixture is built, because its constructor clears the results.
        Results()["open feed RssManager"] = E_FAIL;
        Results()["open feed RssManager#2"] = c.reopening;
        CSysManager manager;
        manager.SetHooks(fixture.Hooks());
        EXPECT_EQ(manager.Init(), c.started) << c.label << ": " << ErrorManager::GetErrorText();
        // Exactly one message in all three rows, including the one whose second opening fails: the
        // repair is not attempted again.
        EXPECT_EQ(std::ranges::count(Events(), std::string("message RSS数据库文件已损坏或被转移，将自动新建空白RSS数据库文件")), 1)
            << c.label;
        EXPECT_EQ(fixture.folder_.ReadFile("DB/RssTab.fvr"), c.emptyTemplate ? "空白订阅数据库" : "坏了的订阅数据库")
            << c.label;
        if (c.feedManager) {
            EXPECT_EQ(NameOf(manager.m_pRssManager), c.feedManager) << c.label;
        }
    }
}

TEST_F(SysManagerTest, StartUpOpensTheStoreThroughTheFeedEngineAndReplacesADamagedOne)
{
    // Points the registrations at a file in the test's folder, so registering the feed library
    // changes no other set of registrations.
    const ScopedEnv registrations("FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str());
    // The fake's class object has to go first; as long as it is registered, it would serve the
    // class in place of the library.
    CClassRegistry::Instance().RevokeClassObject(SysManagerClasses::RssManager);
    ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIVEX_RSS_LIBRARY), S_OK);
    folder_.CopyFromBuild("NewRssTab.fvr");
    SysManagerHooks hooks = Hooks();
    // Replaces the fake's answer with the real opening function, so the plain text in
    // DB/RssTab.fvr is now really read and found damaged.
    hooks.openFeedDatabase = OpenRssFeedDatabase;
    const std::string recovery = "message RSS数据库文件已损坏或被转移，将自动新建空白RSS数据库文件";
    {
        // The inner block ends the first manager, and with it its hold on the store, before a
        // second one opens the same file.
        CSysManager manager;
        manager.SetHooks(hooks);
        ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
        EXPECT_EQ(std::ranges::count(Events(), recovery), 1);
        EXPECT_NE(folder_.ReadFile("DB/RssTab.fvr"), "坏了的订阅数据库");
        CComQIPtr<IRssManager> rss(manager.m_pRssManager.Get());
        ASSERT_TRUE(rss);
        CComPtr<IRssFolder> folder;
        // Leaves a mark in the repaired store, by which the second start can show that it reads
        // the same file.
        EXPECT_EQ(rss->AddFolder("新闻", &folder), S_OK);
    }
    // The repaired store opens as it is on the next start.
    Events().clear();
    CSysManager manager;
    manager.SetHooks(hooks);
    ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
    EXPECT_EQ(std::ranges::count(Events(), recovery), 0);
    CComQIPtr<IRssManager> rss(manager.m_pRssManager.Get());
    ASSERT_TRUE(rss);
    CComPtr<IRssFolderCollection> roots;
    ASSERT_EQ(rss->get_RootFolders(&roots), S_OK);
    std::int32_t count = 0;
    roots->get_Count(&count);
    // The one root folder is the one added above. Had the second start replaced the store again,
    // the folder would be gone.
    EXPECT_EQ(count, 1);
    // The system data object is no feed manager, so the function reports the missing interface.
    EXPECT_EQ(OpenRssFeedDatabase(manager.m_pSysTable.Get(), "x"), E_NOINTERFACE);
    ASSERT_EQ(CClassRegistry::Instance().UnregisterServerLibrary(FOLIVEX_RSS_LIBRARY), S_OK);
}

// Listeners of the tests: each notes its name, the database it was given
// and whether that database was the manager's current one at the time.
struct Listener {
    // A plain pointer that owns nothing: the manager has to exist whenever the listener is called.
    CSysManager* manager;
    std::string name;
    void Called(IUserTable* database)
    {
        // Asks the manager during the call itself, which shows whether the signal comes before or
        // after the change. Only the pointers are compared.
        const bool current = manager->GetDatabase().Get() == database;
        Note(name + " " + static_cast<FakeUserTable*>(database)->Name() + (current ? " current" : " not current"));
    }
};

// Makes a database without a connection. The returned pointer is the only reference, so once it is
// handed to the manager, the release event tells when the manager lets go.
CComPtr<IUserTable> Database(const char* name, const std::string& path)
{
    return CComPtr<IUserTable>(MakeComObject<FakeUserTable>(name, path).Get());
}

// Runs without Init and without hooks, so the list holds only listener calls and releases. The
// first database has no predecessor, and no closing signal is expected.
TEST_F(SysManagerTest, ListenersAreCalledOldestFirstAndRemovedOneByOne)
{
    CSysManager manager;
    Listener a{&manager, "A"}, b{&manager, "B"}, c{&manager, "C"};
    // The returned node is the handle for RemoveListener, which also needs the event it was added
    // for.
    auto* nodeA = manager.AddListener(kDatabaseOpened, &a, &Listener::Called);
    auto* nodeB = manager.AddListener(kDatabaseOpened, &b, &Listener::Called);
    ASSERT_TRUE(nodeA && nodeB);
    // 3 and 0 are not events the manager knows. It refuses them with a null node, and listener C
    // is not called in the rest of the test.
    EXPECT_EQ(manager.AddListener(3, &c, &Listener::Called), nullptr);
    EXPECT_EQ(manager.AddListener(0, &c, &Listener::Called), nullptr);

    manager.ReplaceDatabase(Database("甲", PathOf("甲.fvd")));
    EXPECT_EQ(Events(), (std::vector<std::string>{"A 甲 current", "B 甲 current"}));

    // A node is looked up only under the given event: the wrong one returns false and leaves A in
    // place. After the removal that follows, the same node is no longer found.
    EXPECT_FALSE(manager.RemoveListener(kDatabaseClosing, nodeA));
    EXPECT_TRUE(manager.RemoveListener(kDatabaseOpened, nodeA));
    EXPECT_FALSE(manager.RemoveListener(kDatabaseOpened, nodeA));
    Events().clear();
    manager.ReplaceDatabase(Database("乙", PathOf("乙.fvd")));
    // The old database is released before B is called, so no listener of the opening signal can
    // count on the previous one still being held by the manager.
    EXPECT_EQ(Events(), (std::vector<std::string>{"release Database 甲", "B 乙 current"}));
}

TEST_F(SysManagerTest, DatabaseSwapSignalsClosingBeforeAndOpeningAfterTheReplacement)
{
    CSysManager manager;
    manager.SetHooks(Hooks());
    ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
    Listener opened{&manager, "opened"}, closing{&manager, "closing"};
    manager.AddListener(kDatabaseOpened, &opened, &Listener::Called);
    manager.AddListener(kDatabaseClosing, &closing, &Listener::Called);

    const std::string first = folder_.WriteFile("DB/甲.fvd", "").string();
    const std::string second = folder_.WriteFile("DB/乙.fvd", "").string();
    // Clears the events of the start and of nothing else, so the expected list begins with the
    // first database.
    Events().clear();
    manager.ReplaceDatabase(Database("甲", first));
    manager.ReplaceDatabase(Database("乙", second));
    // For each signal the automation object is told first, then the listeners. Closing comes while
    // the old database is still current, so a listener can still use it; then it is released, and
    // opening comes when the new one is in place. The first replacement has nothing to close.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "FvManager.OnOpenDB 甲",
                            "opened 甲 current",
                            "FvManager.OnCloseDB 甲",
                            "closing 甲 current",
                            "release Database 甲",
                            "FvManager.OnOpenDB 乙",
                            "opened 乙 current",
                        }));

    // The other programs of the system find the open database through the
    // shared settings, and find none once the manager is gone.
    Serve(CLSID_UserTable, [] { return CComPtr<IUnknown>(MakeComObject<FakeUserTable>("共享", "").Get()); });
    // A table made by the class served above starts with an empty path and takes one only through
    // Open. Finding `second` in it shows that the settings carried the path of the database opened
    // last.
    CComPtr<ISharedSettings> settings;
    ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
    CComPtr<IUnknown> open;
    ASSERT_EQ(settings->GetOpenDatabase(&open), S_OK);
    CComQIPtr<IUserTable> openTable(open.Get());
    std::string path;
    openTable->GetFilePath(&path);
    EXPECT_EQ(path, second);
}

// The inner block exists to run the manager's destructor at a known point, so that the list can be
// read after it.
TEST_F(SysManagerTest, DestructionReleasesTheDatabaseLast)
{
    {
        CSysManager manager;
        manager.SetHooks(Hooks());
        ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
        manager.ReplaceDatabase(Database("甲", folder_.WriteFile("DB/甲.fvd", "").string()));
        // Cleared as the last statement of the block, so what follows in the list comes from the
        // destructor alone.
        Events().clear();
    }
    // The components that were given the templates go before the templates, and the system data
    // goes after them. The list has no OnCloseDB entry: ending the manager does not signal a
    // closing database.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "release FvManager",
                            "release RssManager",
                            "release CitManager",
                            "release ExportManage",
                            "release ImportManage",
                            "release Templates",
                            "release SysTable",
                            "release Database 甲",
                        }));
    CComPtr<ISharedSettings> settings;
    ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
    CComPtr<IUnknown> open;
    // S_FALSE is a success code and says that no database is open; the manager has taken its entry
    // out of the shared settings.
    EXPECT_EQ(settings->GetOpenDatabase(&open), S_FALSE);
}

TEST_F(SysManagerTest, DatabaseFileNameComesFromItsConnection)
{
    CSysManager manager;
    // With no database the name is empty and nothing is thrown, unlike a database without a
    // connection below.
    EXPECT_EQ(manager.GetDatabaseFileName(), "");

    CComPtr<ISqlDatabase> connection;
    ASSERT_EQ(CreateInstance(CLSID_Database, &connection), S_OK);
    ASSERT_EQ(connection->Open(PathOf("Magazine.fvs"), ""), S_OK);
    // The path "elsewhere.fvd" differs from the connection's file on purpose: if the manager asked
    // the table for its path, the next check would fail.
    manager.ReplaceDatabase(CComPtr<IUserTable>(
        MakeComObject<FakeUserTable>("甲", "elsewhere.fvd", CComPtr<IUnknown>(connection.Get())).Get()));
    EXPECT_EQ(manager.GetDatabaseFileName(), PathOf("Magazine.fvs"));

    manager.ReplaceDatabase(Database("乙", "乙.fvd"));
    try {
        manager.GetDatabaseFileName();
        // Reached only if the call returns instead of throwing; without it a missing exception
        // would go unnoticed.
        ADD_FAILURE() << "a database without connection has no file name";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

// Follows one server through not running, started, stopped, refusing to start and running without
// an answer. Init is not needed, since the manager asks for the server's object only on request.
TEST_F(SysManagerTest, UpdateServerObjectIsKeptOnlyWhileTheServerRuns)
{
    CSysManager manager;
    bool running = false;
    std::vector<fs::path> started;
    SysManagerHooks hooks;
    hooks.isUpdateServerRunning = [&] { return running; };
    hooks.startUpdateServer = [&](const fs::path& program) {
        started.push_back(program);
        // The assignment is also the return value: the server counts as running from here on, and
        // the manager is told that the start succeeded.
        return running = true;
    };
    manager.SetHooks(hooks);

    // With false the manager must not start anything; it only reports whether an object is at
    // hand.
    EXPECT_EQ(manager.GetUpdateManager(false), nullptr);
    // The result is a plain pointer that the test does not release. The reference belongs to the
    // manager, which drops it as soon as it finds the server gone.
    IUnknown* server = manager.GetUpdateManager(true);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(NameOf(server), "UpdateManager");
    // One entry means one start, with the program taken from the program folder.
    EXPECT_EQ(started, (std::vector<fs::path>{manager.GetProgramFolder() / "FolAtUpd"}));
    EXPECT_EQ(manager.GetUpdateManager(false), server);
    EXPECT_EQ(manager.GetUpdateManager(true), server);

    // The server ends without telling the manager. The next request notices it through the hook
    // and releases the kept object, which is the single event expected.
    running = false;
    Events().clear();
    EXPECT_EQ(manager.GetUpdateManager(false), nullptr);
    EXPECT_EQ(Events(), (std::vector<std::string>{"release UpdateManager"}));

    hooks.startUpdateServer = [](const fs::path&) { return false; };
    manager.SetHooks(hooks);
    std::string failure;
    EXPECT_EQ(manager.GetUpdateManager(true, &failure), nullptr);
    EXPECT_EQ(failure, "无法运行自动更新程序：" + (manager.GetProgramFolder() / "FolAtUpd").string());

    // A server that runs but gives no object: said so, not as a failed start.
    running = true;
    // The start hook still refuses, but it is not needed while the server counts as running. Only
    // the creation fails, and the text gets an addition that tells the two cases apart.
    Serve(SysManagerClasses::UpdateManager, {});
    EXPECT_EQ(manager.GetUpdateManager(true, &failure), nullptr);
    EXPECT_EQ(failure, "无法运行自动更新程序：" + (manager.GetProgramFolder() / "FolAtUpd").string() +
                           "（自动更新程序没有应答）");
}

// Before Init there are no templates, so both calls return false.
TEST_F(SysManagerTest, TemplatesAreWrittenToTheProgramFolder)
{
    CSysManager manager;
    EXPECT_FALSE(manager.ReloadTemplates());
    EXPECT_FALSE(manager.SaveTemplates());

    manager.SetHooks(Hooks());
    ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
    CComPtr<ITemplateField> title;
    ASSERT_EQ(manager.m_pCurTemplate->GetField(Variant("Title"), &title), S_OK);
    ASSERT_EQ(title->SetCaption("文献题名"), S_OK);
    // ReloadTemplates also has to bring the changed caption into the file, as the next check
    // shows.
    ASSERT_TRUE(manager.ReloadTemplates());
    EXPECT_NE(folder_.ReadFile("Template.xml").find("NAME=\"文献题名\""), std::string::npos);

    // Uses the field pointer from before ReloadTemplates. That the new caption reaches the file
    // shows that such a pointer still belongs to the manager's templates afterwards.
    ASSERT_EQ(title->SetCaption("题名"), S_OK);
    ASSERT_TRUE(manager.SaveTemplates());
    EXPECT_NE(folder_.ReadFile("Template.xml").find("NAME=\"题名\""), std::string::npos);
}

// An installed program folder is never written: the first change of a
// literature type makes the user's copy, which the next start reads.
TEST_F(SysManagerTest, InstalledTemplatesAreSavedToAndReadFromTheUsersCopy)
{
    TempProgramFolder user;
    // Without this variable the program folder is passed to the constructor below, and the manager
    // treats it as an installed one.
    ScopedEnv inPlace("FOLIVEX_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", (user.Path() / "config").c_str());
    ScopedEnv data("XDG_DATA_HOME", (user.Path() / "data").c_str());
    // The user's folder begins with a configuration but no Template.xml, so a template file found
    // there later was written by the manager.
    user.WriteFile("config/folivex/Config.xml", folder_.ReadFile("Config.xml"));
    const std::string shipped = folder_.ReadFile("Template.xml");
    // Returns the field with its caption, so one call serves both for reading and for the change
    // that follows. A missing field is reported and gives an empty text instead of a call through
    // a null pointer.
    const auto caption = [](CSysManager& manager) {
        CComPtr<ITemplateField> title;
        std::string text;
        EXPECT_EQ(manager.m_pCurTemplate->GetField(Variant("Title"), &title), S_OK);
        if (title)
            title->GetCaption(&text);
        return std::make_pair(title, text);
    };

    // Declared outside the block because it is needed after the restart.
    std::string shippedCaption;
    {
        CSysManager manager(folder_.Path());
        manager.SetHooks(Hooks());
        ASSERT_TRUE(manager.Init()) << ErrorManager::GetErrorText();
        auto [title, text] = caption(manager);
        shippedCaption = text;
        ASSERT_EQ(title->SetCaption("文献题名"), S_OK);
        ASSERT_TRUE(manager.SaveTemplates()) << ErrorManager::GetErrorText();
    }
    // Compares the whole content with the copy read before the start, so any write to the
    // installed file would show.
    EXPECT_EQ(folder_.ReadFile("Template.xml"), shipped);
    EXPECT_NE(user.ReadFile("config/folivex/Template.xml").find("NAME=\"文献题名\""), std::string::npos);

    // A second manager on the same folder, made after the first has ended, so the caption can
    // reach it only through a file.
    CSysManager restarted(folder_.Path());
    restarted.SetHooks(Hooks());
    ASSERT_TRUE(restarted.Init()) << ErrorManager::GetErrorText();
    // Guards the check that follows: if the shipped caption were already the changed one, that
    // check would pass without the user's copy being read.
    EXPECT_NE(shippedCaption, "文献题名");
    EXPECT_EQ(caption(restarted).second, "文献题名");
}

} // namespace
