// The plug-in library as the engine loads it: its identity, its fixed
// answers, and saved strategies through the engine's saved tasks.

#include "FolIO/importmanage/PluginLoader.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/importmanage/IORecordset.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Platform/MemoryStream.h"
#include "SRC/tests/TraceLogTestSupport.h"

#include <gtest/gtest.h>

namespace Perioscan::Test {

namespace {

// Gives each test a Plugins folder under the home folder that holds the built library, so it is
// loaded from disk as a plug-in and not only linked into the test.
class PerioscanLibrary : public FolIO::Test::ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        const auto folder = home.Path() / "Plugins";
        std::filesystem::create_directories(folder);
        // Throws if the library was not built or the target already exists, which fails the test
        // before anything is loaded. The copy takes the .ipm ending.
        std::filesystem::copy_file(PERIOSCAN_PLUGIN, folder / "Perioscan.ipm");
    }

    // A fatal assertion cannot be used in a function that returns a value, so a wrong count is
    // only noted here. With no plug-in the result is a null pointer, which callers have to check.
    CComPtr<IImportPlugin> LoadedPlugin() const
    {
        const auto plugins = FolIO::PluginLoader::Load(home.Path() / "Plugins", {});
        EXPECT_EQ(plugins.size(), 1u);
        return plugins.empty() ? CComPtr<IImportPlugin>() : plugins.front().QueryInterface<IImportPlugin>();
    }
};

} // namespace

TEST_F(PerioscanLibrary, TheEngineLoadsOnePluginWithItsIdAndMakesDownLoadBesideTheProgram)
{
    const CComPtr<IImportPlugin> plugin = LoadedPlugin();
    ASSERT_TRUE(plugin);
    GUID id{};
    ASSERT_EQ(plugin->get_ID(&id), S_OK);
    EXPECT_EQ(id, kPerioscanPluginId);
    // Loading alone has to create the folder; the test makes no other call for it. It belongs in
    // the home folder, not next to the library in Plugins.
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() / "DownLoad"));
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "Plugins" / "DownLoad"));

    // Asking for the base interface has to give the same pointer as the plain upcast, so both ways
    // of reaching it are interchangeable.
    CComPtr<IPlugin> asPlugin = plugin.QueryInterface<IPlugin>();
    EXPECT_EQ(static_cast<IPlugin*>(plugin.Get()), asPlugin.Get());
    EXPECT_TRUE(plugin.QueryInterface<IOnlineSearchSupport>());
}

// The library is loaded with no window of its own: a download folder that
// cannot be made (a file stands in its place) is said in the log, with the
// folder and the system's cause, and the plug-in still loads.
TEST_F(PerioscanLibrary, ADownLoadFolderThatCannotBeMadeIsLoggedWithItsCause)
{
    // A plain file under the folder's name makes creating the folder fail, without relying on
    // access rights.
    home.WriteFile("DownLoad", "not a folder");
    ASSERT_TRUE(LoadedPlugin());
    const std::string expected = "无法创建文件夹“" + (home.Path() / "DownLoad").string() +
                                 "”：同名的文件占用了这个位置。检索结果的下载文件将无法保存";
    // Keeps the first line and the level of each log record written by GetPlugins. Comparing the
    // whole list shows that the message came exactly once, as a warning, and with nothing else
    // from that function.
    std::vector<std::string> said;
    for (const std::string& record : TraceLogTest::SplitRecords(TraceLogTest::CurrentLogText()))
        if (TraceLogTest::DetailValue(record, "Function") == "GetPlugins")
            said.push_back(record.substr(0, record.find('\n')) + " [" + TraceLogTest::DetailValue(record, "Level") + "]");
    EXPECT_EQ(said, std::vector<std::string>{expected + " [Warning]"});
}

// Calls the class directly, without loading the library, and covers the null output pointers as
// well as the answers.
TEST(PerioscanPlugin, AnswersTheContractsFixedValues)
{
    const auto plugin = MakeComObject<PerioscanPlugin>();
    std::string name;
    std::string description;
    EXPECT_EQ(plugin->get_Name(&name), S_OK);
    EXPECT_EQ(plugin->get_Description(&description), S_OK);
    EXPECT_EQ(name, "Perioscan检索导入插件");
    EXPECT_EQ(description, name);
    GUID type{};
    EXPECT_EQ(plugin->get_TypeID(0, &type), S_OK);
    EXPECT_EQ(type, kJournalArticleType);

    using Flag = HRESULT (PerioscanPlugin::*)(VARIANT_BOOL*);
    // The five getters share one signature, so a table of member pointers can run each through the
    // same checks.
    const std::pair<Flag, VARIANT_BOOL> flags[] = {{&PerioscanPlugin::GetFlag1, VARIANT_TRUE},
                                                   {&PerioscanPlugin::GetFlag2, VARIANT_FALSE},
                                                   {&PerioscanPlugin::GetFlag3, VARIANT_TRUE},
                                                   {&PerioscanPlugin::GetFlag4, VARIANT_FALSE},
                                                   {&PerioscanPlugin::GetFlag5, VARIANT_TRUE}};
    for (const auto& [method, expected] : flags) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that leaves its output
        // alone is noticed.
        VARIANT_BOOL flag = 7;
        EXPECT_EQ(((*plugin).*method)(&flag), S_OK);
        EXPECT_EQ(flag, expected);
        EXPECT_EQ(((*plugin).*method)(nullptr), E_POINTER);
    }
    const Variant none;
    EXPECT_EQ(plugin->NotImplemented1(none, none, none, none), E_NOTIMPL);
    EXPECT_EQ(plugin->NotImplemented2(none, none), E_NOTIMPL);
    EXPECT_EQ(plugin->NotImplemented3(none), E_NOTIMPL);
    EXPECT_EQ(plugin->Accept(none, none, none, none, none, none, none), S_OK);
    // The pointer starts as a non-null dummy that is not used as an object. Only so can the test
    // see that the refused call sets its output to null.
    IUnknown* object = reinterpret_cast<IUnknown*>(plugin.Get());
    EXPECT_EQ(plugin->QueryObject(none, none, none, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(plugin->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(plugin->get_ID(nullptr), E_POINTER);

    // Unlike the getters above, this one answers S_OK to a null pointer.
    EXPECT_EQ(plugin->get_SupportOnlineSearch(nullptr), S_OK);
    VARIANT_BOOL supported = VARIANT_FALSE;
    EXPECT_EQ(plugin->get_SupportOnlineSearch(&supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    EXPECT_EQ(plugin->CreateOnlineSearchEx(none, nullptr), E_NOTIMPL);
}

// The folder is taken only with a first argument of 1 and a non-null path, and a refused call
// keeps the old one. Slashes and backslashes are dropped from the end in any mix, but a separator
// inside the path stays.
TEST(PerioscanPlugin, SetPathDropsTrailingSeparatorsAndRefusesNoFolder)
{
    const auto plugin = MakeComObject<PerioscanPlugin>();
    ASSERT_EQ(plugin->SetPath(1, "/old"), S_OK);
    EXPECT_EQ(plugin->SetPath(0, "/new"), E_INVALIDARG);
    EXPECT_EQ(plugin->SetPath(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(plugin->Folder(), "/old");
    const std::pair<const char*, const char*> cases[] = {{"a/", "a"}, {"a\\", "a"}, {"a\\\\//", "a"}, {"a/b", "a/b"}};
    for (const auto& [given, kept] : cases) {
        EXPECT_EQ(plugin->SetPath(1, given), S_OK);
        EXPECT_EQ(plugin->Folder(), kept) << given;
    }
}

// Saves a task with a filled setting and reads it back as a new task, so the setting has to
// survive as bytes.
TEST_F(PerioscanLibrary, ASavedTaskKeepsItsPerioscanSetting)
{
    CComPtr<IPluginTask> task = Task(Variant(std::string("{B875E263-B966-4CE1-AA8F-1BF17DDF898E}")));
    ASSERT_TRUE(task);
    auto setting = MakeComObject<CNSearchSetting>();
    // Starts from the setting's own data, so that fields not assigned here keep their initial
    // values.
    SearchSettingData data = setting->Data();
    data.terms = {{"", "T", "癌"}, {"AND", "K", "肝"}};
    data.name = "肝癌";
    data.resultCount = 25;
    data.updateId = 9;
    setting->SetData(data);
    ASSERT_EQ(task->SetSearchSetting(setting.Get()), S_OK);

    auto stream = CMemoryStream::Create();
    ASSERT_EQ(task->SavePolicy(stream.Get()), S_OK);
    CComPtr<IPluginTask> loaded;
    // The bytes go into a fresh stream, so the loaded task has nothing but the saved content to
    // work from.
    ASSERT_EQ(manage->CreateTask(Variant(CComPtr<IUnknown>(CMemoryStream::Create(stream->Bytes()).Get())), db, &loaded),
              S_OK);
    CComPtr<IUnknown> held;
    ASSERT_EQ(loaded->GetSearchSetting(&held), S_OK);
    // The setting comes back as a bare IUnknown; the query shows that an object with the search
    // setting interface was made again.
    const CComQIPtr<ISearchSetting> again(held.Get());
    ASSERT_TRUE(again);
    std::string name;
    again->get_Name(&name);
    EXPECT_EQ(name, "肝癌");
    Variant hits;
    // The count of 25 comes back as display text with its unit, while UpdateID below stays a
    // number.
    again->GetColumnValue("检索结果", &hits);
    EXPECT_EQ(hits.StringValue(), "25条");
    Variant update;
    again->GetColumnValue("UpdateID", &update);
    EXPECT_EQ(update.IntValue(), 9);
}

// The first call returns the very recordset stored in the task. The second finds it gone and
// returns a new, empty one, not null, so a selection cannot be imported twice.
TEST_F(PerioscanLibrary, GetSelectedRecordsetHandsASelectionOverOnce)
{
    const auto plugin = MakeComObject<PerioscanPlugin>();
    CComPtr<IPluginTask> task = Task(Variant(std::string("{B875E263-B966-4CE1-AA8F-1BF17DDF898E}")));
    ASSERT_TRUE(task);
    auto chosen = MakeComObject<FolIO::IORecordset>();
    ASSERT_EQ(task->PutValue(std::string(TaskValue::kSelectedRecordset), Variant(CComPtr<IUnknown>(chosen.Get()))),
              S_OK);

    IIORecordset* first = nullptr;
    ASSERT_EQ(plugin->GetSelectedRecordset(task.Get(), 0, &first), S_OK);
    EXPECT_EQ(first, static_cast<IIORecordset*>(chosen.Get()));
    IIORecordset* second = nullptr;
    ASSERT_EQ(plugin->GetSelectedRecordset(task.Get(), 0, &second), S_OK);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Starts at -1, so that a count that was not written cannot pass for 0.
    std::int32_t count = -1;
    second->get_Count(&count);
    EXPECT_EQ(count, 0);
    // Both raw pointers came back with a reference that the caller owns, so they are released by
    // hand.
    first->Release();
    second->Release();
}

} // namespace Perioscan::Test
