#pragma once
// SqlDatabase: the `Database` class, one SQLite connection (ISqlDatabase).
//
// The program's own files are switched to WAL once opened
// (UseWriteAheadLog), so the worker connections of loader threads read while
// this one writes, and a crash or kill in the middle of a transaction leaves
// the last committed state. The SQL functions MatchWord and RemoveBlank are
// registered on every connection.

#include "FolIO/FileTransaction.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/SqlStatement_p.h"
#include "Platform/ComObject.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace FolIO {
class SqlRecordset;
}

class SqlDatabase final : public CComObjectRoot<ISqlDatabase, ISupportErrorInfo> {
public:
    SqlDatabase() = default;
    ~SqlDatabase() override;

    HRESULT Open(const std::string& fileName, const std::string& password) override;
    HRESULT OpenReadOnly(const std::string& fileName) override;
    HRESULT Close() override;
    HRESULT GetFileName(std::string* fileName) override;
    HRESULT GetLastInsertId(std::int64_t* id) override;
    HRESULT GetChanges(std::int32_t* count) override;

    HRESULT BeginTrans() override;
    HRESULT CommitTrans() override;
    HRESULT RollbackTrans() override;

    HRESULT Execute(const std::string& sql) override;
    HRESULT Execute(const std::string& sql, const SqlParams& params) override;
    HRESULT ExecuteScalar(const std::string& sql, std::string* value) override;
    HRESULT ExecuteScalar(const std::string& sql, const SqlParams& params, std::string* value) override;
    HRESULT Query(const std::string& sql, ISqlRecordset** recordset) override;
    HRESULT Query(const std::string& sql, const SqlParams& params, ISqlRecordset** recordset) override;
    HRESULT QuerySelect(const std::string& sql, const SqlParams& params, ISqlRecordset** recordset) override;
    HRESULT QueryDone(ISqlRecordset* recordset) override;
    HRESULT ExecuteForEach(const std::string& sql, SqlRowCallback callback, void* context) override;
    HRESULT ExecuteForEach(const std::string& sql, const SqlParams& params, SqlRowCallback callback,
                           void* context) override;

    HRESULT OpenWorkerConnection(ISqlDatabase** worker) override;
    HRESULT Interrupt() override;
    HRESULT SetBusyTimeout(std::int32_t milliseconds) override;
    HRESULT UseWriteAheadLog() override;

    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

    // Record sets of this connection tell it when they start and end, so that
    // Close can end their statements first.
    void Attach(FolIO::SqlRecordset* recordset);
    // A statement a record set is done with, kept for its text's next use.
    void Keep(const std::string& sql, FolIO::SqlStatement statement);
    void Detach(FolIO::SqlRecordset* recordset);

    // The file steps of this connection's transactions.
    FolIO::FileTransaction& Files() { return files_; }

private:
    // `oneThread`: the connection is used by one thread only (a worker's).
    HRESULT OpenConnection(const std::string& path, bool readOnly, bool oneThread = false);
    // The open connection, or null with E_UNEXPECTED as error info.
    sqlite3* Connection();
    HRESULT RunScript(sqlite3* db, const std::string& sql, const SqlParams& params);
    // Runs a text of one statement with the kept statement given, if any.
    HRESULT RunSingle(sqlite3* db, const std::string& sql, const SqlParams& params, FolIO::SqlStatement& statement);
    HRESULT RunQuery(const std::string& sql, const SqlParams& params, bool selectOnly, ISqlRecordset** recordset);
    // Prepares exactly one statement, refusing a text that holds more.
    HRESULT PrepareChecked(sqlite3* db, const std::string& sql, bool selectOnly, FolIO::SqlStatement& statement);
    // Takes a kept statement (unless one is given) or prepares one, and
    // binds it. `values`: Borrow only where the statement is run and reset
    // before the params go.
    HRESULT PrepareSingle(sqlite3* db, const std::string& sql, const SqlParams& params, bool selectOnly,
                          FolIO::BindValues values, FolIO::SqlStatement& statement);
    // Runs a fixed statement of the layer itself (BEGIN, SAVEPOINT ...).
    HRESULT RunControl(sqlite3* db, const std::string& sql, const char* source);
    // The transaction ended without BeginTrans's levels ending (SQLite
    // rolled it back after an error, or a text committed it).
    void EndedBehindLevels();

    // Guards the connection's life and the transaction levels; statements
    // themselves run under SQLite's own connection mutex.
    std::recursive_mutex mutex_;
    std::atomic<sqlite3*> db_{nullptr};
    std::string path_;
    bool readOnly_ = false;
    std::int32_t busyTimeout_ = 5000;
    // One entry per open BeginTrans level: true when that level is a
    // savepoint inside an outer transaction.
    std::vector<bool> levels_;
    std::set<FolIO::SqlRecordset*> recordsets_;
    FolIO::SqlStatementCache cache_;
    FolIO::FileTransaction files_;
    // Set by SQLite at every rollback of the connection.
    std::atomic<bool> rolledBack_{false};
};
