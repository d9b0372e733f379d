// Search plug-ins from ".ipm" libraries, from loading to their records in a
// database.

#include "FolIO/ICollections.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"

#include <fstream>

namespace FolIO::Test {

namespace {

// Reads the collection by zero-based index and keeps repeated names, so that callers can count how
// often a plug-in is listed.
std::vector<std::string> PluginNames(IImportManage* manage)
{
    CComPtr<IUnknownCollection> plugins;
    EXPECT_EQ(manage->GetPlugins(&plugins), S_OK);
    std::int32_t count = 0;
    plugins->get_Count(&count);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        plugins->get_Item(i, &item);
        std::string name;
        item.QueryInterface<IPlugin>()->get_Name(&name);
        names.push_back(name);
    }
    return names;
}

} // namespace

class PluginImport : public ImportFixture {
protected:
    // The plug-ins are installed after the fixture's own set-up and before the test body, so the
    // tests of this class find them in place.
    void SetUp() override
    {
        ImportFixture::SetUp();
        InstallTestPlugins();
    }

    // Gives a null pointer when no task could be made, which a caller can check with ASSERT_TRUE.
    // EXPECT is used here because ASSERT works only in functions that return void.
    CComPtr<IPluginTask> PluginTask(std::int32_t folder) const
    {
        CComPtr<IPluginTask> task = Task(Variant(kTestPluginId));
        if (task) {
            EXPECT_EQ(task->SetTargetFolder(Folder(folder)), S_OK);
        }
        return task;
    }
};

TEST_F(PluginImport, APluginFoundByIdImportsItsRecordsIntoTheTargetFolder)
{
    CComPtr<IPlugin> plugin;
    ASSERT_EQ(manage->GetPlugin(*TryParseGuid(kTestPluginId), &plugin), S_OK);
    ASSERT_TRUE(plugin.QueryInterface<IImportPlugin>());

    const std::int32_t folder = AddFolder(1, "在线检索");
    CComPtr<IPluginTask> task = PluginTask(folder);
    ASSERT_TRUE(task);
    CComPtr<IPlugin> held;
    ASSERT_EQ(task->GetPlugin(&held), S_OK);
    // Compares the pointers: the task holds the same plug-in object that the manager gave out for
    // this id, not a second instance.
    EXPECT_EQ(held.Get(), plugin.Get());
    ASSERT_EQ(task->Run(kAllRecords), S_OK);

    std::int32_t count = 0;
    task->GetImportedCount(&count);
    EXPECT_EQ(count, 3);
    // Three records were imported but two titles are expected here, since the second record goes
    // into a subfolder that the import creates.
    EXPECT_EQ(Titles(folder), (std::vector<std::string>{"插件题录一", "Plugin record three"}));
    // Follows the path one level at a time: "插件" has to lie directly under the target folder and
    // "子目录" directly under "插件". The id comes back as text.
    const std::string sub = Scalar("SELECT f2.FOID FROM Folder f1 JOIN Folder f2 ON f2.ParentID=f1.FOID "
                                   "WHERE f1.Name='插件' AND f1.ParentID=" + std::to_string(folder) +
                                   " AND f2.Name='子目录'");
    // An empty text means the folders were not created. Stopping here keeps std::stoi from
    // throwing on it.
    ASSERT_FALSE(sub.empty());
    EXPECT_EQ(Titles(std::stoi(sub)), std::vector<std::string>{"插件题录二"});
    EXPECT_EQ(Scalar("SELECT Author||'|'||Magazine||'|'||PubYear||'|'||Type FROM Literature WHERE Title='插件题录一'"),
              "张三;李四|中华医学杂志|2020|{041D4F77-279E-4405-0002-4388361B9CFF}");
    EXPECT_EQ(Scalar("SELECT Content FROM Note JOIN Literature USING(NOID) WHERE Title='插件题录一'"), "插件笔记");
    // The mask keeps the low four bits of Tag, so higher bits may be set without failing the test.
    EXPECT_EQ(Scalar("SELECT Link||'|'||(Tag&15) FROM Adjunct JOIN Literature USING(LIID) WHERE Literature.Title='插件题录一'"),
              "https://example.org/1|3");
    std::string ids;
    std::string lastImport;
    task->GetResultText(&ids);
    // The database remembers the ids of the last import under this name, and they must be the same
    // text that the task reports as its result.
    db->GetNamedValue("LastImportIDs", &lastImport);
    EXPECT_EQ(lastImport, ids);
}

// Unlimited, the test plug-in gives three records. With a count of 1 only the first is stored, and
// it bears the title put into the task, which shows that both reach the plug-in.
TEST_F(PluginImport, TheSearchReadsTheTasksValuesAndItsCount)
{
    const std::int32_t folder = AddFolder(1, "检索");
    CComPtr<IPluginTask> task = PluginTask(folder);
    task->PutValue(std::string(TaskValue::kDefaultTitle), Variant("指定的题名"));
    ASSERT_EQ(task->Run(1), S_OK);
    EXPECT_EQ(Titles(folder), std::vector<std::string>{"指定的题名"});
}

TEST_F(PluginImport, ARecordUpdateSearchGivesResultRecordsAndStoresNothing)
{
    CComPtr<IPluginTask> task = PluginTask(2);
    task->PutValue(std::string(TaskValue::kSearchType), Variant::Integer(VT_INT, kSearchUpdateInBackground));
    const std::string before = Snapshot();
    // The limit of 5 lies above the three records that the plug-in has, so all of them are
    // expected below. They are kept in the task and fetched with GetResultRecords, while the equal
    // snapshots show that the database was not touched.
    ASSERT_EQ(task->Run(5), S_OK);
    EXPECT_EQ(Snapshot(), before);

    CComPtr<IIORecordset> found;
    ASSERT_EQ(task->GetResultRecords(kAllRecords, &found), S_OK);
    std::int32_t count = 0;
    found->get_Count(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(PluginImport, ACancelledSearchStoresNothing)
{
    CComPtr<IPluginTask> task = PluginTask(2);
    // The test plug-in takes this search text as the signal to cancel, and Run passes that on as
    // E_ABORT.
    task->PutValue(std::string(TaskValue::kDefaultAll), Variant("cancel"));
    const std::string before = Snapshot();
    EXPECT_EQ(task->Run(kAllRecords), E_ABORT);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PluginImport, LibrariesThatGiveNoPluginAreLeftOut)
{
    {
        // The inner block closes the file before the plug-ins are listed, so the manager meets the
        // complete broken library on disk.
        std::ofstream broken(home.Path() / "Plugins" / "Broken.ipm", std::ios::binary);
        broken << "not a shared library";
    }
    const std::vector<std::string> names = PluginNames(manage);
    EXPECT_EQ(std::count(names.begin(), names.end(), "测试检索插件"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "RIS格式题录"), 1);

    // The filters are still there for an engine without any plug-in folder.
    CComPtr<IImportManage> bare;
    ASSERT_EQ(CreateInstance(CLSID_ImportManage, &bare), S_OK);
    bare->SetProgramFolder((home.Path() / "nowhere").string());
    const std::vector<std::string> filters = PluginNames(bare);
    EXPECT_EQ(std::count(filters.begin(), filters.end(), "测试检索插件"), 0);
    // The first list holds the filters and the one test plug-in. A difference of exactly one shows
    // that no filter was lost and that the broken library added no entry.
    EXPECT_EQ(filters.size(), names.size() - 1);
}

TEST_F(PluginImport, UnknownIdsAndValuesAreRefused)
{
    CComPtr<IPluginTask> task;
    // A well-formed id that nobody has is told apart from input that is no id at all: the first
    // gives CLASS_E_CLASSNOTAVAILABLE, a plain name or a number gives E_INVALIDARG.
    EXPECT_EQ(manage->CreateTask(Variant("{00000000-1111-2222-3333-444444444444}"), db, &task),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(manage->CreateTask(Variant("PubMed"), db, &task), E_INVALIDARG);
    EXPECT_EQ(manage->CreateTask(Variant(3), db, &task), E_INVALIDARG);
    EXPECT_FALSE(task);
    CComPtr<IPlugin> plugin;
    // GetPlugin answers an unknown id with S_FALSE, which is a success code. Callers have to
    // compare with S_OK or look at the pointer, since SUCCEEDED would let it pass.
    EXPECT_EQ(manage->GetPlugin(*TryParseGuid("{00000000-1111-2222-3333-444444444444}"), &plugin), S_FALSE);
    EXPECT_FALSE(plugin);
}

} // namespace FolIO::Test
