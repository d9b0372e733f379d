// The literature database's schema: what a new database from the template
// holds, how it is made, and the version-3 fixture that the upgrade starts
// from.

#include "FolIO/DatabaseFile.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Platform/Guid.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

using FolIO::Test::FileBytes;
using FolIO::Test::OpenSqlDatabase;

namespace {

// The columns the literature list reads on every load, in its order.
constexpr const char* kListProjection =
    "Literature.LIID,Literature.ReadStatus,Literature.ModifyTime,Literature.CreateTime,Literature.ReadTime,"
    "Literature.LITag,Literature.Type,Literature.Title,Literature.TITrans,Literature.Abstract,Literature.ABTrans,"
    "Literature.Theme,Literature.ThemeTrans,Literature.Keyword,Literature.KWTrans,Literature.Author,"
    "Literature.AuthorTrans,Literature.AuthorAddress,Literature.EMail,Literature.AuthorIntro,Literature.Editor,"
    "Literature.EditorTrans,Literature.Magazine,Literature.MagazineAB,Literature.MagazineAlias,"
    "Literature.MagazineTrans,Literature.PubYear,Literature.TotalVol,Literature.Vol,Literature.Issue,"
    "Literature.PageNum,Literature.TotalPage,Literature.Version,Literature.PubPlace,Literature.PubPlaceTrans,"
    "Literature.Publisher,Literature.PublisherTrans,Literature.PubDate,Literature.City,Literature.Translator,"
    "Literature.WorksType,Literature.Language,Literature.PubType,Literature.CarrierType,Literature.PubPeriod,"
    "Literature.AccessTime,Literature.DBName,Literature.DBProvider,Literature.Refs,Literature.ISSN,"
    "Literature.AccessNum,Literature.Label,Literature.Custom1,Literature.Custom2,Literature.Custom3,"
    "Literature.Custom4,Literature.Custom5,Literature.DOI,Literature.BerefCount,Literature.RefCount,"
    "Literature.Remark,Note.Content";

// The statements that bring a version-3 database to 4.0, as the program runs
// them: one text, inside one transaction.
const std::string kUpgradeTo4 =
    "CREATE TABLE ClassLabel(CLID integer primary key autoincrement not null,Title text null,LabelIndex integer);"
    "CREATE UNIQUE INDEX ClassLabel_PK on ClassLabel(CLID);"
    "CREATE TABLE ClassLabelNexus(CLNID integer primary key autoincrement not null,\tCLID integer not null,"
    "LIID integer not null);"
    "CREATE INDEX ClassLabelNexus_1_FK on ClassLabelNexus(CLNID);"
    "ALTER TABLE Literature ADD DOI text;"
    "ALTER TABLE Literature ADD BerefCount integer;"
    "ALTER TABLE Literature ADD RefCount integer;"
    "ALTER TABLE Literature ADD Remark text;"
    "ALTER TABLE Literature ADD Fund text;"
    "CREATE TABLE AtUpdHistory(AHID integer primary key autoincrement not null,UPID integer not null,"
    "UpdateTime datetime not null default '0',Policy text not null,UpdCount integer not null default '0',"
    "FOID integer null,UpdateIDs text null);"
    "CREATE UNIQUE INDEX AtUpdHistory_PK on AtUpdHistory ( AHID);"
    "CREATE INDEX AtUpdHistory_FK on AtUpdHistory ( UPID);"
    "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_有笔记的文献',"
    "'{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}','有笔记的文献','<ITEM/>');"
    "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_有全文的文献',"
    "'{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}','有全文的文献','<ITEM/>');"
    "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_所有文献',"
    "'{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}','所有文献','<ITEM/>');";

// Returns the single value of a query as text. The check is an EXPECT, so a failing statement is
// reported with its SQL and the test goes on with whatever the call left in the local string.
std::string Scalar(ISqlDatabase* db, const std::string& sql, const SqlParams& params = {})
{
    std::string value;
    EXPECT_EQ(db->ExecuteScalar(sql, params, &value), S_OK) << sql;
    return value;
}

// Sysinfo is used as a table of named values: SID is the key, Content1 the value. The name is
// bound as a parameter, so it needs no quoting. A name without a row is not reported as a failure
// here, because the scalar call succeeds without one.
std::string NamedValue(ISqlDatabase* db, const char* name)
{
    return Scalar(db, "SELECT Content1 FROM Sysinfo WHERE SID=?", {Variant(name)});
}

// Every table with its columns ("name type"), as the file declares them.
std::map<std::string, std::string> TablesAndColumns(ISqlDatabase* db)
{
    std::map<std::string, std::string> tables;
    const SqlConnection connection{CComPtr<ISqlDatabase>(db)};
    connection.ForEach("SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                       "WHERE m.type='table' ORDER BY m.name, p.cid",
                       {}, [&](int, const char* const* v, const int*) {
                           // The first column of a table creates its map entry and later ones
                           // append to it. Returning 1 asks for the next row; 0 would end the walk
                           // with the map incomplete.
                           tables[v[0]] += std::string(v[1]) + " " + v[2] + ",";
                           return 1;
                       });
    return tables;
}

class SchemaTest : public ::testing::Test {
protected:
    Folivex::Test::TempProgramFolder folder_;
};

TEST_F(SchemaTest, NewDatabaseIsVersion4WithAnIdentityOfItsOwn)
{
    // Two databases from one template are needed to show that the identity is made at creation: a
    // TID copied from the template would be the same in both.
    const auto first = folder_.Path() / "first.fvd";
    const auto second = folder_.Path() / "second.fvd";
    FolIO::Test::MakeTemplateDatabase(first);
    FolIO::Test::MakeTemplateDatabase(second);
    CComPtr<ISqlDatabase> a = OpenSqlDatabase(first);
    CComPtr<ISqlDatabase> b = OpenSqlDatabase(second);

    EXPECT_EQ(NamedValue(a, "Version"), "4.0");
    EXPECT_EQ(NamedValue(a, "PWD"), "");
    const std::string tid = NamedValue(a, "TID");
    EXPECT_TRUE(TryParseGuid(tid).has_value()) << tid;
    // Parsing and formatting again gives the canonical form, so equality shows that the stored
    // text already has it. A GUID that parses but is written another way fails here.
    EXPECT_EQ(tid, FormatGuid(*TryParseGuid(tid))) << "braces and upper case";
    EXPECT_NE(tid, NamedValue(b, "TID"));
    EXPECT_TRUE(std::regex_match(NamedValue(a, "TCreateTime"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // As many search policies as kUpgradeTo4 inserts into an older database; a new one must get
    // them from the template.
    EXPECT_EQ(Scalar(a, "SELECT count(*) FROM Sysinfo WHERE SID LIKE 'SearchPolicyList_%'"), "3");
    EXPECT_TRUE(FolIO::Test::FileBytes(Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").size() > 0);
    EXPECT_EQ(NamedValue(OpenSqlDatabase(Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt"), "TID"), "")
        << "the template itself has no identity";
}

TEST_F(SchemaTest, TemplateHoldsTheBuiltInFoldersAndVirtualNodes)
{
    const auto path = folder_.Path() / "folders.fvd";
    FolIO::Test::MakeTemplateDatabase(path);
    CComPtr<ISqlDatabase> db = OpenSqlDatabase(path);
    // The inner query sorts and the outer one joins the ids, so the text proves the full list: the
    // root 1, then 2 to 10, and 99.
    EXPECT_EQ(Scalar(db, "SELECT group_concat(FOID) FROM (SELECT FOID FROM Folder ORDER BY FOID)"),
              "1,2,3,4,5,6,7,8,9,10,99");
    EXPECT_EQ(Scalar(db, "SELECT ParentID FROM Folder WHERE FOID=1"), "0");
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Folder WHERE FOID<>1 AND ParentID=1"), "10");
    EXPECT_EQ(Scalar(db, "SELECT Name FROM Folder WHERE FOID=99"), "回收站");
    // The codes 50 to 60 are eleven with both ends counted. They stand in SpecialFolder and must
    // not be Folder ids as well, or one number would mean two nodes.
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM SpecialFolder WHERE CODE BETWEEN 50 AND 60"), "11");
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Folder WHERE FOID BETWEEN 50 AND 60"), "0");

    // No FOID is given, so SQLite picks one above the largest in the table: 99 + 1 = 100. The row
    // 99 therefore also keeps user folders clear of the codes 50 to 60.
    ASSERT_EQ(db->Execute("INSERT INTO Folder(Name,ParentID) VALUES('新文件夹',2)"), S_OK);
    std::int64_t id = 0;
    db->GetLastInsertId(&id);
    EXPECT_EQ(id, 100) << "user folders start above the built-in range";
}

TEST_F(SchemaTest, ListProjectionReadsFromTheTemplate)
{
    const auto path = folder_.Path() / "list.fvd";
    FolIO::Test::MakeTemplateDatabase(path);
    CComPtr<ISqlDatabase> db = OpenSqlDatabase(path);
    ASSERT_EQ(db->Execute("INSERT INTO Note(NOID,LIID,Content) VALUES(1,1,'笔记');"
                          "INSERT INTO Literature(LIID,Title,NOID,ModifyTime) VALUES(1,'题名',1,45000.5);"
                          "INSERT INTO FolderNexus(FOID,LIID) VALUES(2,1);"),
              S_OK);
    CComPtr<ISqlRecordset> rs;
    // A column missing from the template makes the query fail, so this one call checks every name
    // in the projection. LEFT JOIN keeps entries without a note; their Note.Content is NULL.
    ASSERT_EQ(db->Query(std::string("SELECT ") + kListProjection
                            + " FROM Literature LEFT JOIN Note ON Literature.NOID=Note.NOID WHERE Literature.LIID "
                              "IN (SELECT FolderNexus.LIID FROM FolderNexus WHERE FolderNexus.FOID=?)",
                        {Variant(2)}, &rs),
              S_OK);
    std::int32_t columns = 0;
    rs->GetColumnCount(&columns);
    EXPECT_EQ(columns, 62);
    Variant value;
    // Indexes count from 0: 61 is the last of the 62 columns, Note.Content, and 2 is ModifyTime.
    // Reading by position depends on the projection keeping its order.
    rs->GetValue(Variant(61), &value);
    EXPECT_EQ(value, Variant("笔记"));
    rs->GetValue(Variant(2), &value);
    EXPECT_EQ(value, Variant::Date(45000.5));
    // Columns that the projection does not select: Fund and NOID, plus sixteen whose names begin
    // with Fmt, make 18.
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM pragma_table_info('Literature') WHERE name IN ('Fund','NOID') "
                         "OR name LIKE 'Fmt%'"),
              "18");
}

TEST_F(SchemaTest, FailedCreationLeavesNothingBehind)
{
    // This file is the target of the second case, where the template proves unusable. Its text
    // must survive, so a target may be replaced only once the new database is good.
    const auto existing = folder_.WriteFile("existing.fvd", "keep me");
    const auto notADatabase = folder_.WriteFile("NewUserTab.fvt", "not a database");
    const struct {
        const char* label;
        std::filesystem::path templatePath;
        std::filesystem::path target;
        HRESULT expected;
    } cases[] = {
        {"missing template", folder_.Path() / "none.fvt", folder_.Path() / "new.fvd", STG_E_FILENOTFOUND},
        {"template that is no database", notADatabase, existing, SQL_E_NOTADB},
        {"target folder missing", Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt",
         folder_.Path() / "no such folder" / "new.fvd", STG_E_ACCESSDENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            // Failure has to arrive as a CComError; another exception type is not caught here and
            // fails the test. A normal return reaches ADD_FAILURE, which records it and lets the
            // remaining cases run.
            FolIO::CreateDatabaseFromTemplate(c.templatePath.string(), c.target.string());
            ADD_FAILURE() << "made a database";
        } catch (const CComError& error) {
            EXPECT_EQ(error.Error(), c.expected) << error.Description();
        }
    }
    EXPECT_EQ(FileBytes(existing), "keep me");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "new.fvd"));
    // Only the two files written at the top may be there. Counting all entries finds a leftover
    // working file whatever its name is.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        ++files;
    EXPECT_EQ(files, 2u) << "no temporary file is left";

    FolIO::Test::MakeTemplateDatabase(existing);
    EXPECT_EQ(NamedValue(OpenSqlDatabase(existing), "Version"), "4.0") << "a good template replaces the file";
}

TEST_F(SchemaTest, DatabaseFromReadOnlyTemplateCanBeWritten)
{
    namespace fs = std::filesystem;
    const auto readOnly = folder_.Path() / "NewUserTab.fvt";
    fs::copy_file(Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt", readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto path = folder_.Path() / "writable.fvd";
    FolIO::CreateDatabaseFromTemplate(readOnly.string(), path.string());
    // A plain file copy carries the source's mode along, here without the owner's write bit, so
    // creation has to see to that bit on the new file.
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(SchemaTest, Version3FixtureLacksWhatTheUpgradeAdds)
{
    const auto path = folder_.Path() / "old.fvd";
    FolIO::Test::MakeVersion3Database(path);
    CComPtr<ISqlDatabase> db = OpenSqlDatabase(path);
    EXPECT_EQ(NamedValue(db, "Version"), "3.0");
    const auto tables = TablesAndColumns(db);
    for (const char* added : {"ClassLabel", "ClassLabelNexus", "AtUpdHistory"})
        EXPECT_EQ(tables.count(added), 0u) << added;
    // Each name is looked for between the comma that ends the column before it and the space
    // before its type, so it matches a whole name and not the tail of a longer one.
    for (const char* column : {"DOI ", "BerefCount ", "RefCount ", "Remark ", "Fund "})
        EXPECT_EQ(tables.at("Literature").find(std::string(",") + column), std::string::npos) << column;
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Sysinfo WHERE SID LIKE 'SearchPolicyList_%'"), "0");
    EXPECT_EQ(Scalar(db, "SELECT count(*) FROM Literature"), "2");
}

TEST_F(SchemaTest, UpgradedVersion3DatabaseMatchesTheTemplate)
{
    const auto old = folder_.Path() / "old.fvd";
    const auto fresh = folder_.Path() / "new.fvd";
    FolIO::Test::MakeVersion3Database(old);
    FolIO::Test::MakeTemplateDatabase(fresh);
    CComPtr<ISqlDatabase> db = OpenSqlDatabase(old);
    ASSERT_EQ(db->BeginTrans(), S_OK);
    ASSERT_EQ(db->Execute(kUpgradeTo4), S_OK);
    ASSERT_EQ(db->CommitTrans(), S_OK);

    const auto upgraded = TablesAndColumns(db);
    const auto expected = TablesAndColumns(OpenSqlDatabase(fresh));
    // Columns are compared as one text, so the added ones must stand in the template's order;
    // ALTER TABLE puts each at the end of the table. A table absent after the upgrade is reported
    // by name instead of making at() throw.
    for (const auto& [table, columns] : expected)
        EXPECT_EQ(upgraded.count(table) ? upgraded.at(table) : "<missing>", columns) << table;
    // The loop walks only the template's tables; equal sizes rule out an extra table in the
    // upgraded file.
    EXPECT_EQ(upgraded.size(), expected.size());
    EXPECT_EQ(Scalar(db, "SELECT Title FROM Literature WHERE LIID=1"), "高血压患者的随访研究");
}

} // namespace
