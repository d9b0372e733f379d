/*
 * Gives each test an open literature database and turns the interface calls on it into plain
 * values and id lists. SetUp fills `db`, and the helpers that are not static go through it, so
 * they need it open. Helpers that build or list data throw when the engine fails, while the simple
 * lookups record a failed expectation and go on.
 */
#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/IdList.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ClassRegistry.h"

namespace FolIO::Test {

// The folder has to exist before the template is copied into it, and the copy before Open. A
// failed ASSERT here keeps the test body from running with a null or closed `db`.
void UserTableFixture::SetUp()
{
    databasePath = home.Path() / "DB" / "文献库.fvd";
    std::filesystem::create_directories(databasePath.parent_path());
    MakeTemplateDatabase(databasePath);
    db = NewDatabaseObject();
    ASSERT_TRUE(db);
    ASSERT_EQ(db->Open(databasePath.string(), ""), S_OK);
}

CComPtr<IUserTable> UserTableFixture::NewDatabaseObject()
{
    CComPtr<IUserTable> object;
    EXPECT_EQ(CreateInstance(CLSID_UserTable, &object), S_OK);
    return object;
}

// S_FALSE passes SUCCEEDED, so an id without a folder gives a null pointer and no failed
// expectation. Callers that use the result directly need an existing id.
CComPtr<ILIFolder> UserTableFixture::Folder(std::int32_t id) const
{
    CComPtr<ILIFolder> folder;
    EXPECT_TRUE(SUCCEEDED(db->GetFolder(id, &folder))) << id;
    return folder;
}

std::int32_t UserTableFixture::AddFolder(std::int32_t parent, const std::string& name) const
{
    CComPtr<ILIFolder> child;
    ThrowIfFailed(Folder(parent)->AddChildFolder(name, &child));
    std::int32_t id = 0;
    child->GetId(&id);
    return id;
}

// The title goes into field 7. The LIID is read from field 0 after Save, and 0 stands for a value
// that is no integer.
std::int32_t UserTableFixture::NewRecord(std::int32_t folder, const std::string& title) const
{
    CComPtr<ILIRecord> record;
    ThrowIfFailed(Folder(folder)->NewRecord(&record));
    ThrowIfFailed(record->PutField(Variant(7), Variant(title)));
    ThrowIfFailed(record->Save());
    Variant liid;
    record->GetField(Variant(0), &liid);
    return liid.ToInt32().value_or(0);
}

CComPtr<ILIRecord> UserTableFixture::Record(std::int32_t liid) const
{
    CComPtr<ILIRecord> record;
    EXPECT_EQ(db->GetRecord(liid, nullptr, &record), S_OK) << liid;
    return record;
}

bool UserTableFixture::RecordExists(std::int32_t liid) const
{
    return Scalar("SELECT COUNT(*) FROM Literature WHERE LIID=" + std::to_string(liid)) == "1";
}

// Keeps the collection's order and any repeated id, so comparisons see both.
IdVector UserTableFixture::Ids(ILIRecordCollection* records)
{
    IdVector ids;
    std::int32_t count = 0;
    EXPECT_EQ(records->GetCount(&count), S_OK);
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        EXPECT_EQ(records->GetItemId(i, &id), S_OK);
        ids.push_back(id);
    }
    return ids;
}

IdVector UserTableFixture::RecordsIn(std::int32_t folder) const
{
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(Folder(folder)->GetRecords("", 0, &records));
    return Ids(records);
}

IdVector UserTableFixture::FoldersOf(std::int32_t liid) const
{
    std::string text;
    ThrowIfFailed(db->GetRecordFolders(liid, &text));
    return ParseIdList(text);
}

std::string UserTableFixture::Scalar(const std::string& sql) const
{
    CComPtr<IUnknown> connection;
    ThrowIfFailed(db->GetConnection(&connection));
    return SqlConnection(connection.Get()).Scalar(sql);
}

} // namespace FolIO::Test
