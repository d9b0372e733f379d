// The upgrade of a version-3 database to the schema of version 4.0: what it
// adds, that the result matches a new database made from the template, and
// that a failure at any step leaves the file as it was.
#include "Folivex/core/SchemaUpgrade.h"

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComObject.h"

#include <gtest/gtest.h>

namespace {

using namespace OpenDatabaseTest;
namespace fs = std::filesystem;

CComPtr<IUserTable> Open(const fs::path& path)
{
    CComPtr<IUserTable> database;
    EXPECT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
    EXPECT_EQ(database->Open(path.string(), ""), S_OK);
    return database;
}

CComPtr<ISqlDatabase> ConnectionOf(IUserTable* database)
{
    CComPtr<IUnknown> connection;
    EXPECT_EQ(database->GetConnection(&connection), S_OK);
    CComPtr<ISqlDatabase> sql;
    EXPECT_EQ(connection->QueryInterface(&sql), S_OK);
    return sql;
}

std::string Columns(const fs::path& path, const std::string& table)
{
    std::string columns;
    for (int i = 0;; ++i) {
        const auto row = QueryText(path, "SELECT name||' '||type||' '||\"notnull\"||' '||ifnull(dflt_value,'')||' '||pk "
                                         "FROM pragma_table_info('" + table + "') LIMIT 1 OFFSET " + std::to_string(i));
        if (!row)
            return columns;
        columns += *row + ";";
    }
}

class SchemaUpgradeTest : public testing::Test {
protected:
    OpenDatabaseEnvironment environment_;
    const fs::path old_ = environment_.PathOf("旧库.fvd");
    const fs::path new_ = environment_.PathOf("new.fvd");
};

TEST_F(SchemaUpgradeTest, Version3DatabaseGetsEverythingANewDatabaseHas)
{
    MakeVersion3Database(old_);
    MakeVersion4Database(new_);
    {
        const CComPtr<IUserTable> database = Open(old_);
        ASSERT_TRUE(UpgradeDatabaseSchema(database.Get()));
    }

    EXPECT_EQ(QueryText(old_, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
    for (const char* table : {"Literature", "ClassLabel", "ClassLabelNexus", "AtUpdHistory"})
        EXPECT_EQ(Columns(old_, table), Columns(new_, table)) << table;
    for (const char* index : {"ClassLabel_PK", "ClassLabelNexus_1_FK", "AtUpdHistory_PK", "AtUpdHistory_FK"}) {
        const std::string query = std::string("SELECT sql FROM sqlite_master WHERE type='index' AND name='") + index + "'";
        ASSERT_TRUE(QueryText(old_, query)) << index;
        EXPECT_EQ(QueryText(old_, query), QueryText(new_, query)) << index;
    }
    const std::string strategies =
        "SELECT group_concat(SID||'|'||Content1||'|'||Content2||'|'||Content3, '\n') FROM "
        "(SELECT * FROM Sysinfo WHERE SID LIKE 'SearchPolicyList_%' ORDER BY SID)";
    EXPECT_EQ(QueryText(old_, "SELECT COUNT(*) FROM Sysinfo WHERE SID LIKE 'SearchPolicyList_%'"), "3");
    EXPECT_EQ(QueryText(old_, strategies), QueryText(new_, strategies));
    // The records of version 3 come through with their note.
    EXPECT_EQ(QueryText(old_, "SELECT COUNT(*) FROM Literature"), "2");
    EXPECT_EQ(QueryText(old_, "SELECT Content FROM Note WHERE LIID=1"), "版本3的笔记");
}

TEST_F(SchemaUpgradeTest, AHalfUpgradedDatabaseGetsTheRest)
{
    MakeVersion3Database(old_);
    MakeVersion4Database(new_);
    ExecSql(old_, "CREATE TABLE ClassLabel(CLID integer primary key autoincrement not null, Title text null, "
                  "LabelIndex integer); ALTER TABLE Literature ADD DOI text;"
                  "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_所有文献','x','y','z')");
    {
        const CComPtr<IUserTable> database = Open(old_);
        ASSERT_TRUE(UpgradeDatabaseSchema(database.Get()));
    }
    EXPECT_EQ(QueryText(old_, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
    for (const char* table : {"Literature", "ClassLabelNexus", "AtUpdHistory"})
        EXPECT_EQ(Columns(old_, table), Columns(new_, table)) << table;
    EXPECT_EQ(QueryText(old_, "SELECT COUNT(*) FROM Sysinfo WHERE SID LIKE 'SearchPolicyList_%'"), "3");
    EXPECT_EQ(QueryText(old_, "SELECT Content1 FROM Sysinfo WHERE SID='SearchPolicyList_所有文献'"), "x")
        << "a strategy the user has is kept";
}

TEST_F(SchemaUpgradeTest, ConflictingTableRollsEverythingBack)
{
    // A table the upgrade wants to make is already there: the statements
    // before it (new tables, new columns) must not stay.
    MakeVersion3Database(old_);
    ExecSql(old_, "CREATE TABLE AtUpdHistory(Planted integer)");
    const std::string before = DumpSchemaAndNamedValues(old_);
    {
        const CComPtr<IUserTable> database = Open(old_);
        EXPECT_THROW(UpgradeDatabaseSchema(database.Get()), CComError);
        // The connection is usable afterwards: no transaction was left open.
        std::string version;
        EXPECT_EQ(database->GetNamedValue("Version", &version), S_OK);
        EXPECT_EQ(database->SetNamedValue("Probe", "x"), S_OK);
        EXPECT_EQ(database->SetNamedValue("Probe", ""), S_OK);
        ExecSql(old_, "DELETE FROM Sysinfo WHERE SID='Probe'");
    }
    EXPECT_EQ(DumpSchemaAndNamedValues(old_), before);
}

// A connection that passes every call to the real one except the one call
// of the upgrade that a test makes answer otherwise.
class FaultyConnection final : public CComObjectRoot<ISqlDatabase> {
public:
    enum Call { kBegin, kStatements, kVersionMark, kCommit };

    FaultyConnection(CComPtr<ISqlDatabase> real, Call call, HRESULT answer)
        : real_(std::move(real)), call_(call), answer_(answer)
    {
    }

    HRESULT BeginTrans() override { return Answer(kBegin, [&] { return real_->BeginTrans(); }); }
    HRESULT CommitTrans() override { return Answer(kCommit, [&] { return real_->CommitTrans(); }); }
    HRESULT RollbackTrans() override { return real_->RollbackTrans(); }
    HRESULT Execute(const std::string& sql) override
    {
        return Answer(kStatements, [&] { return real_->Execute(sql); });
    }
    HRESULT Execute(const std::string& sql, const SqlParams& params) override
    {
        return Answer(kVersionMark, [&] { return real_->Execute(sql, params); });
    }

    HRESULT Open(const std::string& f, const std::string& p) override { return real_->Open(f, p); }
    HRESULT OpenReadOnly(const std::string& f) override { return real_->OpenReadOnly(f); }
    HRESULT Close() override { return real_->Close(); }
    HRESULT GetFileName(std::string* f) override { return real_->GetFileName(f); }
    HRESULT GetLastInsertId(std::int64_t* id) override { return real_->GetLastInsertId(id); }
    HRESULT GetChanges(std::int32_t* n) override { return real_->GetChanges(n); }
    HRESULT ExecuteScalar(const std::string& s, std::string* v) override { return real_->ExecuteScalar(s, v); }
    HRESULT ExecuteScalar(const std::string& s, const SqlParams& p, std::string* v) override
    {
        return real_->ExecuteScalar(s, p, v);
    }
    HRESULT Query(const std::string& s, ISqlRecordset** r) override { return real_->Query(s, r); }
    HRESULT Query(const std::string& s, const SqlParams& p, ISqlRecordset** r) override { return real_->Query(s, p, r); }
    HRESULT QuerySelect(const std::string& s, const SqlParams& p, ISqlRecordset** r) override
    {
        return real_->QuerySelect(s, p, r);
    }
    HRESULT QueryDone(ISqlRecordset* r) override { return real_->QueryDone(r); }
    HRESULT ExecuteForEach(const std::string& s, SqlRowCallback c, void* x) override
    {
        return real_->ExecuteForEach(s, c, x);
    }
    HRESULT ExecuteForEach(const std::string& s, const SqlParams& p, SqlRowCallback c, void* x) override
    {
        return real_->ExecuteForEach(s, p, c, x);
    }
    HRESULT OpenWorkerConnection(ISqlDatabase** w) override { return real_->OpenWorkerConnection(w); }
    HRESULT Interrupt() override { return real_->Interrupt(); }
    HRESULT SetBusyTimeout(std::int32_t ms) override { return real_->SetBusyTimeout(ms); }
    HRESULT UseWriteAheadLog() override { return real_->UseWriteAheadLog(); }

private:
    template<class Real>
    HRESULT Answer(Call call, Real real)
    {
        return call == call_ ? answer_ : real();
    }

    CComPtr<ISqlDatabase> real_;
    Call call_;
    HRESULT answer_;
};

TEST_F(SchemaUpgradeTest, AnyStepThatDoesNotSucceedLeavesTheFileAsItWas)
{
    struct Case {
        const char* label;
        FaultyConnection::Call call;
        HRESULT answer;
        bool throws;
    };
    const Case cases[] = {
        {"transaction declined", FaultyConnection::kBegin, S_FALSE, false},
        {"transaction fails", FaultyConnection::kBegin, E_FAIL, true},
        {"statements declined", FaultyConnection::kStatements, S_FALSE, false},
        {"statements fail", FaultyConnection::kStatements, E_FAIL, true},
        {"version mark fails", FaultyConnection::kVersionMark, E_FAIL, true},
        {"commit declined", FaultyConnection::kCommit, S_FALSE, false},
        {"commit fails", FaultyConnection::kCommit, E_FAIL, true},
    };
    for (const Case& c : cases) {
        const fs::path path = environment_.PathOf(std::string(c.label) + ".fvd");
        MakeVersion3Database(path);
        const std::string before = DumpSchemaAndNamedValues(path);
        {
            const CComPtr<IUserTable> database = Open(path);
            const auto faulty = MakeComObject<FaultyConnection>(ConnectionOf(database.Get()), c.call, c.answer);
            if (c.throws)
                EXPECT_THROW(UpgradeDatabaseSchema(faulty.Get()), CComError) << c.label;
            else
                EXPECT_FALSE(UpgradeDatabaseSchema(faulty.Get())) << c.label;
        }
        EXPECT_EQ(DumpSchemaAndNamedValues(path), before) << c.label;
    }
}

TEST_F(SchemaUpgradeTest, AnUpgradedDatabaseHasAnIdentity)
{
    const std::string tid = "SELECT Content1 FROM Sysinfo WHERE SID='TID'";
    int made = 0;
    for (const char* stored : {"", "not a GUID", "{8E1B7C2A-1111-4A5B-9C3D-0123456789AB}"}) {
        const fs::path path = environment_.PathOf("v3-" + std::to_string(++made) + ".fvd");
        MakeVersion3Database(path);
        ExecSql(path, "DELETE FROM Sysinfo WHERE SID='TID'");
        if (*stored)
            ExecSql(path, std::string("INSERT INTO Sysinfo(SID,Content1) VALUES('TID','") + stored + "')");
        {
            const CComPtr<IUserTable> database = Open(path);
            ASSERT_TRUE(UpgradeDatabaseSchema(database.Get()));
        }
        const auto identity = QueryText(path, tid);
        ASSERT_TRUE(identity) << stored;
        ASSERT_TRUE(TryParseGuid(*identity)) << stored;
        if (TryParseGuid(stored)) {
            EXPECT_EQ(*identity, stored) << "a readable identity stays";
        }
    }
}

} // namespace
