/*
 * Gives each import test a fresh database and manager, and the means to look at the result. SetUp
 * has to succeed first, since the other methods work on the `db` and `manage` it opens. Tests then
 * make tasks with Task or TextTask, run them, and check what was stored through Titles, Scalar or
 * Snapshot. Those three query over the connection that the open database hands out, not through a
 * second opening of the file.
 */
#include "FolIO/importmanage/tests/ImportFixture.h"

#include "FolIO/DatabaseFile.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"

#include <set>

namespace FolIO::Test {

void ImportFixture::SetUp()
{
    databasePath = home.Path() / "DB" / "文献库.fvd";
    std::filesystem::create_directories(databasePath.parent_path());
    CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), databasePath.string());
    // A failed ASSERT ends SetUp, and GoogleTest then skips the test body, so no test runs with a
    // null `db` or `manage`.
    ASSERT_EQ(CreateInstance(CLSID_UserTable, &db), S_OK);
    ASSERT_EQ(db->Open(databasePath.string(), ""), S_OK);

    CComPtr<ITemplates> templates;
    ASSERT_EQ(CreateInstance(CLSID_Templates, &templates), S_OK);
    ASSERT_EQ(templates->Load(Variant((Folivex::Test::BuildProgramFolder() / "Template.xml").string())), S_OK);
    ASSERT_EQ(CreateInstance(CLSID_ImportManage, &manage), S_OK);
    ASSERT_EQ(manage->SetProgramFolder(home.Path().string()), S_OK);
    ASSERT_EQ(manage->SetTemplates(templates), S_OK);
}

// A failure is recorded without stopping the test, so the result may be null; TextTask checks for
// that before it sets values.
CComPtr<IPluginTask> ImportFixture::Task(const Variant& what) const
{
    CComPtr<IPluginTask> task;
    EXPECT_EQ(manage->CreateTask(what, db, &task), S_OK);
    return task;
}

CComPtr<IPluginTask> ImportFixture::TextTask(const char* filterId, const std::string& text) const
{
    CComPtr<IPluginTask> task = Task(Variant(filterId));
    if (task) {
        task->PutValue(std::string(TaskValue::kSourceType), Variant::Integer(VT_INT, kSourceText));
        task->PutValue(std::string(TaskValue::kContent), Variant(text));
    }
    return task;
}

CComPtr<ILIFolder> ImportFixture::Folder(std::int32_t id) const
{
    CComPtr<ILIFolder> folder;
    EXPECT_EQ(db->GetFolder(id, &folder), S_OK) << id;
    return folder;
}

std::int32_t ImportFixture::AddFolder(std::int32_t parent, const std::string& name) const
{
    CComPtr<ILIFolder> child;
    // Throws on failure rather than returning an id of 0; GoogleTest reports the exception as a
    // failed test.
    ThrowIfFailed(Folder(parent)->AddChildFolder(name, &child));
    std::int32_t id = 0;
    child->GetId(&id);
    return id;
}

std::string ImportFixture::Scalar(const std::string& sql) const
{
    CComPtr<IUnknown> connection;
    ThrowIfFailed(db->GetConnection(&connection));
    return SqlConnection(connection).Scalar(sql);
}

std::vector<std::string> ImportFixture::Titles(std::int32_t folder) const
{
    CComPtr<IUnknown> connection;
    ThrowIfFailed(db->GetConnection(&connection));
    std::vector<std::string> titles;
    SqlConnection(connection).ForEach(
        "SELECT Title FROM Literature JOIN FolderNexus USING(LIID) WHERE FOID=? ORDER BY LIID", {Variant(folder)},
        [&](int, const char* const* values, const int*) {
            // A NULL title arrives as a null pointer, from which a std::string must not be built,
            // so it is listed as an empty text.
            titles.emplace_back(values[0] ? values[0] : "");
            return 1;
        });
    return titles;
}

std::string ImportFixture::Snapshot() const
{
    // In SQL, joining NULL with || makes the whole text NULL. The IFNULL calls keep the snapshot
    // whole when there are no records or no "LastImportIDs" row.
    std::string text = Scalar(
        "SELECT (SELECT COUNT(*) FROM Literature)||','||(SELECT COUNT(*) FROM FolderNexus)||','||"
        "(SELECT COUNT(*) FROM Note)||','||(SELECT COUNT(*) FROM Adjunct)||','||(SELECT COUNT(*) FROM Folder)||','||"
        "(SELECT IFNULL(MAX(LIID),0) FROM Literature)||','||"
        "IFNULL((SELECT Content1 FROM Sysinfo WHERE SID='LastImportIDs'),'')");
    // Directory iteration has no fixed order; the sorted set makes two snapshots of the same files
    // equal.
    std::set<std::string> files;
    std::error_code error;
    // The attachment folder stands beside the database and carries its name: "文献库.fvd" has
    // "文献库_mdb". If it doesn't exist, the error code ends the loop at once and no files are
    // listed.
    const std::filesystem::path kept = databasePath.parent_path() / (databasePath.stem().string() + "_mdb");
    for (std::filesystem::directory_iterator it(kept, error), end; !error && it != end; it.increment(error))
        files.insert(it->path().filename().string());
    for (const std::string& file : files)
        text += ";" + file;
    return text;
}

void ImportFixture::InstallTestPlugins() const
{
    const std::filesystem::path folder = home.Path() / "Plugins";
    std::filesystem::create_directories(folder);
    // copy_file throws if the target already exists, so a test can call this method only once.
    std::filesystem::copy_file(IMPORTMANAGE_TEST_PLUGIN, folder / "TestPlugin.ipm");
    std::filesystem::copy_file(IMPORTMANAGE_NO_PLUGINS, folder / "NoPlugins.ipm");
}

std::filesystem::path ImportFixture::Corpus(const std::string& relative)
{
    return Folivex::Test::CorpusFolder() / relative;
}

} // namespace FolIO::Test
