/*
 * Checks the database object from the outside: opening with and without a password, refusing
 * foreign files, the journal mode, the Sysinfo values, and the name and folder lookups. Each test
 * starts with the fixture's open database. Tests about opening create further objects on the same
 * file or on files of their own, and drop earlier objects or connections where the next open
 * should start afresh. Where the stored form matters, they read it by SQL as well as through the
 * interface.
 */
#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/PasswordHash.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComBase.h"
#include "Platform/ComError.h"

#include <fstream>

#include <sys/stat.h>

namespace FolIO::Test {
namespace {

class UserTableTest : public UserTableFixture {};

// Sets a password through the open object, then tries it from new objects, since Open is where it
// is asked for. The last part removes it again and opens with an empty one.
TEST_F(UserTableTest, PasswordOpensTheDatabaseOnlyWhenRight)
{
    ASSERT_EQ(db->SetNamedValue("PWD", "口令123"), S_OK);
    std::string stored;
    ASSERT_EQ(db->GetNamedValue("PWD", &stored), S_OK);
    EXPECT_TRUE(IsPasswordHash(stored)) << "the password is never kept in clear text";
    EXPECT_EQ(stored.find("口令123"), std::string::npos);
    // Drops the fixture's object, so the cases below do not run beside the one that set the
    // password.
    db = nullptr;

    // The refused passwords are near misses: one differs in its last digit, one only by a blank at
    // the end, which shows that input is compared without trimming.
    struct Case {
        const char* label;
        const char* password;
        HRESULT expected;
    } cases[] = {
        {"right", "口令123", S_OK},
        {"wrong", "口令124", E_ACCESSDENIED},
        {"empty", "", E_ACCESSDENIED},
        {"a trailing blank counts", "口令123 ", E_ACCESSDENIED},
    };
    for (const auto& c : cases) {
        auto other = NewDatabaseObject();
        EXPECT_EQ(other->Open(databasePath.string(), c.password), c.expected) << c.label;
        // GetFilePath serves as the probe for an open object: it has to succeed exactly in the
        // case where Open gave S_OK.
        std::string path;
        EXPECT_EQ(SUCCEEDED(other->GetFilePath(&path)), c.expected == S_OK) << c.label << ": a refused open stays closed";
    }

    auto opened = NewDatabaseObject();
    ASSERT_EQ(opened->Open(databasePath.string(), "口令123"), S_OK);
    // CheckPassword answers S_OK for a wrong password too; the verdict is in the out value. The
    // second call has to turn the VARIANT_TRUE left by the first back to VARIANT_FALSE.
    VARIANT_BOOL right = VARIANT_FALSE;
    EXPECT_EQ(opened->CheckPassword("口令123", &right), S_OK);
    EXPECT_EQ(right, VARIANT_TRUE);
    EXPECT_EQ(opened->CheckPassword("x", &right), S_OK);
    EXPECT_EQ(right, VARIANT_FALSE);

    // Clearing the password opens the database for everybody again.
    ASSERT_EQ(opened->SetNamedValue("PWD", ""), S_OK);
    auto free = NewDatabaseObject();
    EXPECT_EQ(free->Open(databasePath.string(), ""), S_OK);
}

// Follows one clear-text password through three opens: a wrong one that leaves it as it is, the
// right one that replaces it by a hash, and a repeat that must pass against the hash.
TEST_F(UserTableTest, ClearTextPasswordOfAnOlderVersionIsHashedOnTheFirstRightCheck)
{
    {
        CComPtr<IUnknown> connection;
        ASSERT_EQ(db->GetConnection(&connection), S_OK);
        // Written by SQL because SetNamedValue would store a hash, and the test needs the clear
        // text in the row. The block ends the use of the connection before `db` is dropped.
        SqlConnection(connection.Get()).Execute("UPDATE Sysinfo SET Content1='old-secret' WHERE SID='PWD'");
    }
    db = nullptr;

    auto wrong = NewDatabaseObject();
    EXPECT_EQ(wrong->Open(databasePath.string(), "guess"), E_ACCESSDENIED);
    // The refused object cannot be asked for the stored value, so a separate connection reads the
    // row. It is released before the next open.
    auto check = OpenSqlDatabase(databasePath);
    EXPECT_EQ(SqlConnection(check).Scalar("SELECT Content1 FROM Sysinfo WHERE SID='PWD'"), "old-secret")
        << "a wrong password changes nothing";
    check = nullptr;

    auto right = NewDatabaseObject();
    ASSERT_EQ(right->Open(databasePath.string(), "old-secret"), S_OK);
    std::string stored;
    ASSERT_EQ(right->GetNamedValue("PWD", &stored), S_OK);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(CheckPassword(stored, "old-secret"));
    right = nullptr;

    auto again = NewDatabaseObject();
    EXPECT_EQ(again->Open(databasePath.string(), "old-secret"), S_OK);
}

// Three kinds of refusal: a file that is no database, a real database with a different table, and
// a path with nothing there. Each must fail with a description and leave the disk as it was.
TEST_F(UserTableTest, RefusesFilesThatAreNoLiteratureDatabase)
{
    const auto text = home.WriteFile("notes.fvd", "这不是数据库");
    const auto other = home.Path() / "other.fvd";
    MakeDatabaseFromSql(other, "CREATE TABLE Channel(ID integer);");
    struct Case {
        const char* label;
        std::filesystem::path path;
    } cases[] = {
        {"text file", text},
        {"another kind of database", other},
        {"missing file", home.Path() / "missing.fvd"},
    };
    for (const auto& c : cases) {
        // Taken before Open, so that the checks afterwards can tell a changed file from an
        // unchanged one, and a missing file from one that Open created.
        const bool existed = std::filesystem::exists(c.path);
        const std::string before = existed ? FileBytes(c.path) : std::string();
        auto object = NewDatabaseObject();
        const HRESULT hr = object->Open(c.path.string(), "");
        EXPECT_TRUE(FAILED(hr)) << c.label;
        // Turning the result into an exception gives access to the description. If Open wrongly
        // succeeded nothing is thrown, but the expectation above has already failed.
        try {
            ThrowIfFailed(hr, IUserTable::kIID);
        } catch (const CComError& e) {
            EXPECT_FALSE(e.Description().empty()) << c.label << ": the error says why";
        }
        EXPECT_EQ(std::filesystem::exists(c.path), existed) << c.label;
        if (existed) {
            EXPECT_EQ(FileBytes(c.path), before) << c.label << " is left unchanged";
        }
        // SQLite keeps its write-ahead log, shared memory and rollback journal in files with these
        // endings, so one of them left behind would show that the refused file had been worked on.
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(c.path.string() + side)) << c.label << ": no " << side << " beside it";
    }
}

// A literature database is switched to WAL at its open, one of version 3
// too, which wrote a rollback journal.
TEST_F(UserTableTest, ALiteratureDatabaseIsSwitchedToWalAtItsOpen)
{
    const auto old = home.Path() / "v3.fvd";
    MakeVersion3Database(old);
    // Asks on the object's own connection, so the answer is the mode that the opened database
    // really uses.
    const auto modeOf = [](IUserTable* database) {
        CComPtr<IUnknown> connection;
        EXPECT_EQ(database->GetConnection(&connection), S_OK);
        return SqlConnection(connection.Get()).Scalar("PRAGMA journal_mode");
    };
    {
        // Proves that the file starts with a rollback journal; without this, "wal" below could
        // have been there from the beginning. The block closes the plain connection before the
        // object opens the file.
        CComPtr<ISqlDatabase> plain = OpenSqlDatabase(old);
        ASSERT_EQ(SqlConnection(plain).Scalar("PRAGMA journal_mode"), "delete");
    }
    auto opened = NewDatabaseObject();
    ASSERT_EQ(opened->Open(old.string(), ""), S_OK);
    EXPECT_EQ(modeOf(opened), "wal");
}

// Columns count from 0 and map to Content1 onwards, so column 2 is Content3. SetNamedValue and
// GetNamedValue work on column 0 of the same rows.
TEST_F(UserTableTest, NamedValuesAreTheColumnsOfSysinfoRows)
{
    ASSERT_EQ(db->SetNamedValue("IMPORTPATH_PLUGIN", "12"), S_OK);
    ASSERT_EQ(db->SetSysinfoText("LastSearch", 0, "3,4"), S_OK);
    ASSERT_EQ(db->SetSysinfoText("LastSearch", 2, "WHERE Literature.LIID=3___第二次检索"), S_OK);
    ASSERT_EQ(db->SetSysinfoText("Swiftleaf", 4, "http://example.invalid/列表"), S_OK);

    struct Case {
        const char* label;
        const char* key;
        std::int32_t column;
        const char* expected;
    } cases[] = {
        {"named value", "IMPORTPATH_PLUGIN", 0, "12"},
        {"named value is column 0", "LastSearch", 0, "3,4"},
        {"column 2 is Content3", "LastSearch", 2, "WHERE Literature.LIID=3___第二次检索"},
        {"unset column", "LastSearch", 1, ""},
        {"last column of a new row", "Swiftleaf", 4, "http://example.invalid/列表"},
        {"unset row", "NoSuchKey", 0, ""},
        {"template value", "Version", 0, "4.0"},
    };
    for (const auto& c : cases) {
        // Starts as "unset" so that the cases expecting an empty text pass only if the call really
        // wrote one. A missing row or column is S_OK with empty text, not an error.
        std::string text = "unset";
        EXPECT_EQ(db->GetSysinfoText(c.key, c.column, &text), S_OK) << c.label;
        EXPECT_EQ(text, c.expected) << c.label;
    }
    EXPECT_EQ(Scalar("SELECT Content3 FROM Sysinfo WHERE SID='LastSearch'"), "WHERE Literature.LIID=3___第二次检索");

    std::string text;
    // Valid columns are 0 to 4; 5 and -1 are the first values outside on either side.
    EXPECT_EQ(db->GetSysinfoText("LastSearch", 5, &text), E_INVALIDARG);
    EXPECT_EQ(db->SetSysinfoText("LastSearch", -1, "x"), E_INVALIDARG);
    // A key is a value, not SQL.
    EXPECT_EQ(db->SetNamedValue("x' OR '1'='1", "v"), S_OK);
    // Had the quotes in the key ended the SQL text, the condition would have matched other rows
    // too. Version still reading 4.0 shows that they were left alone.
    EXPECT_EQ(db->GetNamedValue("Version", &text), S_OK);
    EXPECT_EQ(text, "4.0");
}

TEST_F(UserTableTest, NameFilePathAndFolderLookups)
{
    std::string text;
    ASSERT_EQ(db->GetFilePath(&text), S_OK);
    EXPECT_EQ(std::filesystem::path(text), std::filesystem::absolute(databasePath));
    ASSERT_EQ(db->PutName("心血管文献"), S_OK);
    ASSERT_EQ(db->GetName(&text), S_OK);
    EXPECT_EQ(text, "心血管文献");
    std::string title;
    // The root folder has no title of its own to set here: it shows the name given to the
    // database.
    Folder(kRootFolder)->GetTitle(&title);
    EXPECT_EQ(title, "心血管文献");
    EXPECT_EQ(db->PutName(""), E_INVALIDARG);

    CComPtr<ILIFolder> folder;
    // An id without a folder is S_FALSE and a null pointer, so callers must test the pointer and
    // not only SUCCEEDED. GetBuiltInFolder is stricter and answers E_INVALIDARG for an id it does
    // not know.
    EXPECT_EQ(db->GetFolder(12345, &folder), S_FALSE);
    EXPECT_FALSE(folder);
    EXPECT_EQ(db->GetFolder(55, &folder), S_FALSE) << "virtual-node codes are no folders";
    EXPECT_EQ(db->GetFolder(0, &folder), S_FALSE);
    EXPECT_EQ(db->GetBuiltInFolder(kFavouritesFolder, &folder), S_OK);
    folder = nullptr;
    EXPECT_EQ(db->GetBuiltInFolder(500, &folder), E_INVALIDARG);

    // 49 and 61 lie just outside the range and 50 and 60 are its ends. Each flag starts with the
    // opposite of the expected value, so a call that writes nothing fails.
    for (std::int32_t id : {0, 1, 49, 61, 99}) {
        VARIANT_BOOL special = VARIANT_TRUE;
        EXPECT_EQ(db->IsSpecialFolder(id, &special), S_OK);
        EXPECT_EQ(special, VARIANT_FALSE) << id;
    }
    for (std::int32_t id : {50, 55, 60}) {
        VARIANT_BOOL special = VARIANT_FALSE;
        EXPECT_EQ(db->IsSpecialFolder(id, &special), S_OK);
        EXPECT_EQ(special, VARIANT_TRUE) << id;
    }

    CComPtr<IUserTable> byProgId;
    EXPECT_EQ(CreateInstance("FolIO.UserTable", &byProgId), S_OK);
}

// An object that was created but never opened has to report an error from its methods instead of
// giving empty results.
TEST_F(UserTableTest, ClosedObjectAnswersWithAnError)
{
    auto closed = NewDatabaseObject();
    std::string text;
    const HRESULT hr = closed->GetNamedValue("TID", &text);
    EXPECT_EQ(hr, E_UNEXPECTED);
    CComPtr<ILIFolder> folder;
    EXPECT_TRUE(FAILED(closed->GetRootFolder(&folder)));
}

} // namespace
} // namespace FolIO::Test
