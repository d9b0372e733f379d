#include "Folivex/core/SchemaUpgrade.h"

#include "FolIO/ISqlDatabase.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/ComPtr.h"

namespace {

// What version 4.0 added to the database, in the order the steps must run.
// Databases of both versions live on users' disks, so the texts are a
// stored-data format: the tables, columns, indexes and strategy rows they
// make are what version-4 code reads, and a new database made from the
// template has the same. A file marked older may already hold some of them
// (written by a newer program, or upgraded halfway by hand): each step runs
// only when its object is missing, and a table that is there must have the
// columns version 4 reads, or the upgrade fails as a whole.
struct UpgradeStep {
    enum Kind { kTable, kIndex, kColumn, kRow } kind;
    // The table, index or strategy row the step makes; for a column, its name.
    const char* name;
    const char* sql;
    // A table's columns, in order.
    const char* columns = nullptr;
};

const UpgradeStep kUpgradeSteps[] = {
    {UpgradeStep::kTable, "ClassLabel",
     "CREATE TABLE ClassLabel(\n"
     "\tCLID integer primary key autoincrement not null,\n"
     "\tTitle text null,\n"
     "\tLabelIndex integer\n"
     ")",
     "CLID,Title,LabelIndex"},
    {UpgradeStep::kIndex, "ClassLabel_PK", "CREATE UNIQUE INDEX ClassLabel_PK on ClassLabel(CLID)"},
    {UpgradeStep::kTable, "ClassLabelNexus",
     "CREATE TABLE ClassLabelNexus(\n"
     "\tCLNID integer primary key autoincrement not null,\n"
     "\tCLID integer not null,\n"
     "\tLIID integer not null\n"
     ")",
     "CLNID,CLID,LIID"},
    {UpgradeStep::kIndex, "ClassLabelNexus_1_FK", "CREATE INDEX ClassLabelNexus_1_FK on ClassLabelNexus(CLNID)"},
    {UpgradeStep::kColumn, "DOI", "ALTER TABLE Literature ADD DOI text"},
    {UpgradeStep::kColumn, "BerefCount", "ALTER TABLE Literature ADD BerefCount integer"},
    {UpgradeStep::kColumn, "RefCount", "ALTER TABLE Literature ADD RefCount integer"},
    {UpgradeStep::kColumn, "Remark", "ALTER TABLE Literature ADD Remark text"},
    {UpgradeStep::kColumn, "Fund", "ALTER TABLE Literature ADD Fund text"},
    {UpgradeStep::kTable, "AtUpdHistory",
     "CREATE TABLE AtUpdHistory(\n"
     "\tAHID integer primary key autoincrement not null,\n"
     "\tUPID integer not null,\n"
     "\tUpdateTime datetime not null default '0',\n"
     "\tPolicy text not null,\n"
     "\tUpdCount integer not null default '0',\n"
     "\tFOID integer null,\n"
     "\tUpdateIDs text null\n"
     ")",
     "AHID,UPID,UpdateTime,Policy,UpdCount,FOID,UpdateIDs"},
    {UpgradeStep::kIndex, "AtUpdHistory_PK", "CREATE UNIQUE INDEX AtUpdHistory_PK on AtUpdHistory ( AHID)"},
    {UpgradeStep::kIndex, "AtUpdHistory_FK", "CREATE INDEX AtUpdHistory_FK on AtUpdHistory ( UPID)"},
    {UpgradeStep::kRow, "SearchPolicyList_有笔记的文献",
     "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_有笔记的文献',"
     "'{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}','有笔记的文献','<ITEM><TreeOrList Check=\"0\"/><List/><Tree/>"
     "<TreeExpressionForUser></TreeExpressionForUser><PubYear Check=\"0\" Start=\"\" End=\"\"/><Checks FullFile=\"0\" "
     "Abstract=\"0\" HasNote=\"1\" Favorite=\"0\" Time=\"0\" TType=\"创建时间\" T1=\"41442.6052314815\" "
     "T2=\"41442.6052314815\"/><ReadStatus/><ClassLabel/></ITEM>')"},
    {UpgradeStep::kRow, "SearchPolicyList_有全文的文献",
     "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_有全文的文献',"
     "'{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}','有全文的文献','<ITEM><TreeOrList Check=\"0\"/><List/><Tree/>"
     "<TreeExpressionForUser></TreeExpressionForUser><PubYear Check=\"0\" Start=\"\" End=\"\"/><Checks FullFile=\"1\" "
     "Abstract=\"0\" HasNote=\"0\" Favorite=\"0\" Time=\"0\" TType=\"创建时间\" T1=\"41442.6052314815\" "
     "T2=\"41442.6052314815\"/><ReadStatus/><ClassLabel/></ITEM>')"},
    {UpgradeStep::kRow, "SearchPolicyList_所有文献",
     "INSERT INTO Sysinfo (SID,Content1,Content2,Content3) VALUES ('SearchPolicyList_所有文献',"
     "'{13E89FCC-1BDA-4be9-8AC9-FBC138A8B521}','所有文献','<ITEM><TreeOrList Check=\"0\"/><List/><Tree/>"
     "<TreeExpressionForUser></TreeExpressionForUser><PubYear Check=\"0\" Start=\"\" End=\"\"/><Checks FullFile=\"0\" "
     "Abstract=\"0\" HasNote=\"0\" Favorite=\"0\" Time=\"0\" TType=\"创建时间\" T1=\"41442.6052314815\" "
     "T2=\"41442.6052314815\"/><ReadStatus/><ClassLabel/></ITEM>')"},
};

// The version mark goes through the same connection and transaction as the
// upgrade: a database marked "4.0" always has the upgrade's tables, and one
// whose upgrade failed keeps its old mark and asks again next time.
constexpr const char* kMarkVersion =
    "INSERT INTO Sysinfo(SID,Content1) VALUES('Version',?) ON CONFLICT(SID) DO UPDATE SET Content1=excluded.Content1";

// Record blocks tell their database by its identity: an upgraded database
// without a readable one gets one, in the same transaction.
constexpr const char* kReadIdentity = "SELECT Content1 FROM Sysinfo WHERE SID='TID'";
constexpr const char* kWriteIdentity =
    "INSERT INTO Sysinfo(SID,Content1) VALUES('TID',?) ON CONFLICT(SID) DO UPDATE SET Content1=excluded.Content1";

// Rolls the transaction back unless it was committed, on every way out.
class UpgradeTransaction {
public:
    explicit UpgradeTransaction(ISqlDatabase* database) : database_(database) {}
    ~UpgradeTransaction()
    {
        if (database_)
            database_->RollbackTrans();
    }
    UpgradeTransaction(const UpgradeTransaction&) = delete;
    UpgradeTransaction& operator=(const UpgradeTransaction&) = delete;

    HRESULT Commit()
    {
        const HRESULT hr = database_->CommitTrans();
        if (hr == S_OK)
            database_ = nullptr;
        return hr;
    }

private:
    ISqlDatabase* database_;
};

// True for S_OK; false for another success result; throws for a failure
// (before the transaction's rollback runs, so the engine's text is kept).
bool Succeeded(HRESULT hr)
{
    if (FAILED(hr))
        ThrowIfFailed(hr, ISqlDatabase::kIID);
    return hr == S_OK;
}

// The one text a question answers ("" for no row).
std::string Scalar(ISqlDatabase* connection, const char* sql, const char* name)
{
    std::string value;
    ThrowIfFailed(connection->ExecuteScalar(sql, {Variant(std::string(name))}, &value), ISqlDatabase::kIID);
    return value;
}

// Runs the step unless its object is there; a table that is there must have
// the columns the step would have made.
bool RunStep(ISqlDatabase* connection, const UpgradeStep& step)
{
    switch (step.kind) {
    case UpgradeStep::kTable: {
        const std::string columns = Scalar(
            connection, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info(?) ORDER BY cid)",
            step.name);
        if (columns.empty())
            break;
        if (columns != step.columns)
            ThrowIfFailed(E_FAIL, std::string("表") + step.name + "已经存在，但其列（" + columns + "）与新版本的不同");
        return true;
    }
    case UpgradeStep::kIndex:
        if (Scalar(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name=?", step.name) != "0")
            return true;
        break;
    case UpgradeStep::kColumn:
        if (Scalar(connection, "SELECT COUNT(*) FROM pragma_table_info('Literature') WHERE name=?", step.name) != "0")
            return true;
        break;
    case UpgradeStep::kRow:
        if (Scalar(connection, "SELECT COUNT(*) FROM Sysinfo WHERE SID=?", step.name) != "0")
            return true;
        break;
    }
    return Succeeded(connection->Execute(step.sql));
}

// Inside an open transaction: false when the engine declined.
bool WriteIdentityIfMissing(ISqlDatabase* connection)
{
    std::string identity;
    if (!Succeeded(connection->ExecuteScalar(kReadIdentity, &identity)))
        return false;
    return TryParseGuid(identity) || Succeeded(connection->Execute(kWriteIdentity, {Variant(FormatGuid(NewGuid()))}));
}

} // namespace

bool UpgradeDatabaseSchema(IUserTable* database)
{
    if (!database)
        ThrowIfFailed(E_POINTER, "no database to upgrade");
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
    return UpgradeDatabaseSchema(SqlConnection(connection.Get()).Get());
}

bool UpgradeDatabaseSchema(ISqlDatabase* connection)
{
    if (!connection)
        ThrowIfFailed(E_POINTER, "no database connection");
    if (!Succeeded(connection->BeginTrans()))
        return false;
    UpgradeTransaction transaction(connection);
    for (const UpgradeStep& step : kUpgradeSteps)
        if (!RunStep(connection, step))
            return false;
    if (!WriteIdentityIfMissing(connection))
        return false;
    if (!Succeeded(connection->Execute(kMarkVersion, {Variant(kCurrentSchemaVersion)})))
        return false;
    return Succeeded(transaction.Commit());
}

bool GiveDatabaseIdentity(IUserTable* database)
{
    if (!database)
        ThrowIfFailed(E_POINTER, "no database");
    CComPtr<IUnknown> unknown;
    ThrowIfFailed(database->GetConnection(&unknown), IUserTable::kIID);
    const SqlConnection sql(unknown.Get());
    ISqlDatabase* connection = sql.Get();
    // The write lock is taken before the look, so a program opening the
    // same file at the same moment finds this identity instead of writing
    // one of its own.
    if (!Succeeded(connection->BeginTrans()))
        return false;
    UpgradeTransaction transaction(connection);
    return WriteIdentityIfMissing(connection) && Succeeded(transaction.Commit());
}
