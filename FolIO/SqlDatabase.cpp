/*
 * Runs one SQLite connection: it checks and opens the file, nests transactions, and runs SQL texts
 * as scripts, single values, record sets or row callbacks. Until a file is open, statements and
 * transactions are refused with E_UNEXPECTED. A text of one statement goes through PrepareSingle,
 * which takes a kept statement from cache_ or compiles a new one and then binds the values; longer
 * texts are compiled piece by piece in RunScript. levels_ mirrors SQLite's own nesting and files_
 * is told of each step of it. When a transaction ends by another way than CommitTrans or
 * RollbackTrans, EndedBehindLevels brings both back in line.
 */
#include "FolIO/SqlDatabase.h"

#include "FolIO/DatabaseFile.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/SqlFunctions.h"
#include "FolIO/SqlRecordset.h"
#include "FolIO/SqlScript_p.h"
#include "FolIO/SqlStatement_p.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

using FolIO::SqlFailure;
using FolIO::SqlStatement;

namespace {

constexpr const char* kSqlDatabaseSource = "Database";

// Sets the error info and hands back the code, so a refusal is a single return. The plain
// E_POINTER returns for a null out pointer do not come through here and leave the error info as it
// was.
HRESULT Fail(HRESULT hr, const std::string& message)
{
    SetErrorInfo(message, kSqlDatabaseSource);
    return hr;
}

HRESULT Fail(const SqlFailure& failure)
{
    return Fail(failure.hr, failure.message);
}

// The authorizer of QuerySelect: a stored text may read tables and call
// functions, nothing else.
int AllowReadingOnly(void*, int action, const char*, const char*, const char*, const char*)
{
    // A list of what is allowed, so an action not named here is refused. "delete from t" asks for
    // SQLITE_DELETE, lands in the default and makes the whole prepare fail; SQLITE_IGNORE would
    // let some statements compile in a changed form instead.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    // Asked for by recursive common table expressions, which only read.
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// A statement of the cache for one operation: it goes back to the cache
// when the operation ends, however it ends.
class Borrowed {
public:
    Borrowed(FolIO::SqlStatementCache& cache, const std::string& sql) : cache_(cache), sql_(sql) {}
    // Runs on early returns too, so callers need no clean-up of their own on any path.
    ~Borrowed() { cache_.Put(sql_, std::move(statement)); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    SqlStatement statement;

private:
    FolIO::SqlStatementCache& cache_;
    // A reference, not a copy: the text must outlive this object, because the destructor uses it
    // as the key. A temporary string passed to the constructor would be gone by then.
    const std::string& sql_;
};

} // namespace

SqlDatabase::~SqlDatabase()
{
    Close();
}

// Reads the atomic pointer without taking mutex_, so it does not wait for a transaction call in
// progress. Callers turn a null result into E_UNEXPECTED themselves; the error info is already set
// here.
sqlite3* SqlDatabase::Connection()
{
    sqlite3* db = db_.load();
    if (!db)
        SetErrorInfo("the database is not open", kSqlDatabaseSource);
    return db;
}

HRESULT SqlDatabase::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == ISqlDatabase::kIID ? S_OK : S_FALSE;
}

// --- the file ----------------------------------------------------------------

HRESULT SqlDatabase::Open(const std::string& fileName, const std::string& password)
{
    if (fileName.empty())
        return Fail(E_INVALIDARG, "no database file was named");
    // A password is refused rather than ignored, so a caller cannot believe that it protects the
    // file.
    if (!password.empty())
        return Fail(E_INVALIDARG, "database files carry no password of their own");
    return OpenConnection(fileName, false);
}

HRESULT SqlDatabase::OpenReadOnly(const std::string& fileName)
{
    if (fileName.empty())
        return Fail(E_INVALIDARG, "no database file was named");
    return OpenConnection(fileName, true);
}

// The state of this object changes only at the end, once every check has passed. A refused open
// therefore leaves the database closed, and another open may follow. busyTimeout_ must hold its
// value before the call, because it is applied here.
HRESULT SqlDatabase::OpenConnection(const std::string& fileName, bool readOnly, bool oneThread)
{
    return FolIO::EngineCall(kSqlDatabaseSource, [&]() -> HRESULT {
        std::lock_guard lock(mutex_);
        if (db_.load())
            return Fail(E_UNEXPECTED, "the database is open already");

        // The full path is kept, so a worker connection opened later finds the same file even if
        // the working directory has changed. With "/home/x" as the working directory,
        // "data/../a.db" becomes "/home/x/a.db".
        std::error_code error;
        const std::string path = std::filesystem::absolute(fileName, error).lexically_normal().string();
        if (!std::filesystem::exists(path, error))
            return Fail(STG_E_FILENOTFOUND, "the database file does not exist: " + path);
        if (access(path.c_str(), R_OK) != 0)
            return Fail(E_ACCESSDENIED, "the database file cannot be read: " + path);
        // Checked before SQLite sees the file: SQLite takes an empty or
        // foreign file for a new database and would write into it.
        if (!FolIO::IsDatabaseFile(path))
            return Fail(SQL_E_NOTADB, "the file is not a database: " + path);

        sqlite3* db = nullptr;
        // A connection that one thread uses alone pays no mutex per call.
        const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                          (oneThread ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX);
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        // The message is copied before the close, because its text belongs to the connection.
        // SQLite usually hands out a handle even when the open fails, and that handle must be
        // closed too; when it is null, the text comes from the code alone and the close does
        // nothing.
        const auto refuse = [&](int code) {
            const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            sqlite3_close_v2(db);
            return Fail(FolIO::HResultFromSqlite(code), message + ": " + path);
        };
        if (rc != SQLITE_OK)
            return refuse(rc);
        sqlite3_busy_timeout(db, busyTimeout_);
        // Reading the schema proves the file is a readable database before
        // anything is written to it.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // Damage found on this first read is reported as a file that is not a database, the same
        // answer a foreign file gets.
        if (rc == SQLITE_CORRUPT)
            rc = SQLITE_NOTADB;
        if (rc != SQLITE_OK)
            return refuse(rc);
        // The hook only raises a flag; EndedBehindLevels reads it later to tell a rollback from a
        // commit. It runs on whichever thread is executing a statement, without mutex_, which is
        // why the flag is atomic.
        sqlite3_rollback_hook(
            db, [](void* self) { static_cast<SqlDatabase*>(self)->rolledBack_ = true; }, this);
        rc = FolIO::RegisterSqlFunctions(db);
        if (rc != SQLITE_OK)
            return refuse(rc);

        path_ = path;
        // SQLite opens a write-protected file read-only even when writing was asked for, so the
        // connection itself is asked. The flag decides between BEGIN and BEGIN IMMEDIATE, and
        // whether UseWriteAheadLog does anything.
        readOnly_ = readOnly || sqlite3_db_readonly(db, "main") == 1;
        levels_.clear();
        // Stored last: Connection() reads the pointer without the lock, so a thread that sees it
        // also finds the path and the read-only flag set.
        db_.store(db);
        return S_OK;
    });
}

// The order matters. The pointer is taken out first, so new calls find no connection; then the
// record sets and the cache give up their statements, and only then is the connection closed.
// SQLite keeps a connection alive behind sqlite3_close_v2 for as long as statements of it remain.
// Closing twice is harmless and answers S_FALSE.
HRESULT SqlDatabase::Close()
{
    {
        std::lock_guard lock(mutex_);
        sqlite3* db = db_.exchange(nullptr);
        if (!db)
            return S_FALSE;
        for (FolIO::SqlRecordset* recordset : recordsets_)
            recordset->Finish();
        cache_.Clear();
        // An open transaction is rolled back by the close.
        sqlite3_close_v2(db);
        levels_.clear();
    }
    // Whatever transaction was open did not commit, so its file steps end as rolled back.
    files_.Ended(false);
    return S_OK;
}

void SqlDatabase::Attach(FolIO::SqlRecordset* recordset)
{
    std::lock_guard lock(mutex_);
    recordsets_.insert(recordset);
}

void SqlDatabase::Detach(FolIO::SqlRecordset* recordset)
{
    std::lock_guard lock(mutex_);
    recordsets_.erase(recordset);
}

HRESULT SqlDatabase::GetFileName(std::string* fileName)
{
    if (!fileName)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    if (!Connection())
        return E_UNEXPECTED;
    *fileName = path_;
    return S_OK;
}

HRESULT SqlDatabase::GetLastInsertId(std::int64_t* id)
{
    if (!id)
        return E_POINTER;
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    *id = sqlite3_last_insert_rowid(db);
    return S_OK;
}

HRESULT SqlDatabase::GetChanges(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    *count = sqlite3_changes(db);
    return S_OK;
}

HRESULT SqlDatabase::SetBusyTimeout(std::int32_t milliseconds)
{
    if (milliseconds < 0)
        return Fail(E_INVALIDARG, "a busy timeout cannot be negative");
    std::lock_guard lock(mutex_);
    // Remembered even while no file is open; OpenConnection applies it to the next connection.
    // Zero turns waiting off, so a locked file is reported at once.
    busyTimeout_ = milliseconds;
    if (sqlite3* db = db_.load())
        sqlite3_busy_timeout(db, milliseconds);
    return S_OK;
}

// Takes no lock on purpose of reach: a call from another thread gets through even while a
// transaction call holds mutex_. Without an open database it does nothing and still returns S_OK.
HRESULT SqlDatabase::Interrupt()
{
    if (sqlite3* db = db_.load())
        sqlite3_interrupt(db);
    return S_OK;
}

HRESULT SqlDatabase::UseWriteAheadLog()
{
    std::lock_guard lock(mutex_);
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    if (readOnly_)
        return S_FALSE;
    // The pragma answers the mode the file is in afterwards, which is not
    // WAL where the file system cannot share memory between connections.
    std::string mode;
    char* message = nullptr;
    const int rc = sqlite3_exec(
        db, "PRAGMA journal_mode=WAL",
        [](void* answer, int, char** values, char**) {
            *static_cast<std::string*>(answer) = values[0] ? values[0] : "";
            return 0;
        },
        &mode, &message);
    if (rc != SQLITE_OK) {
        // Copied into a string before the buffer is freed. SQLite may leave the message null, and
        // then the general text for the code is used.
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return Fail(FolIO::HResultFromSqlite(rc), text + ": " + path_);
    }
    if (mode != "wal")
        return Fail(E_FAIL, "the database stays in journal mode " + mode + ": " + path_);
    return S_OK;
}

HRESULT SqlDatabase::OpenWorkerConnection(ISqlDatabase** worker)
{
    if (!worker)
        return E_POINTER;
    *worker = nullptr;
    // The path and timeout are copied under the lock and the lock is let go before the opening, so
    // checking and opening the file does not hold up this connection.
    std::string path;
    std::int32_t timeout = 0;
    {
        std::lock_guard lock(mutex_);
        if (!Connection())
            return E_UNEXPECTED;
        path = path_;
        timeout = busyTimeout_;
    }
    CComPtr<SqlDatabase> connection = MakeComObject<SqlDatabase>();
    // Set before OpenConnection, which applies it to the new connection.
    connection->busyTimeout_ = timeout;
    if (const HRESULT hr = connection->OpenConnection(path, true, true); FAILED(hr))
        return hr;
    *worker = connection.Detach();
    return S_OK;
}

// --- transactions ------------------------------------------------------------

HRESULT SqlDatabase::RunControl(sqlite3* db, const std::string& sql, const char* source)
{
    char* message = nullptr;
    // sqlite3_exec runs all statements of the text in order and stops at the first that fails, so
    // a pair such as "ROLLBACK TO x;RELEASE x" can be given in one call.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return S_OK;
    SetErrorInfo(message ? message : sqlite3_errstr(rc), source);
    sqlite3_free(message);
    return FolIO::HResultFromSqlite(rc);
}

// The first level is a real transaction, later ones are savepoints named by their depth. Three
// calls in a row give BEGIN IMMEDIATE, SAVEPOINT folio_level_2 and SAVEPOINT folio_level_3, and
// levels_ becomes {false, true, true}. CommitTrans and RollbackTrans work out the same names from
// the size of levels_, so it has to match SQLite's stack.
HRESULT SqlDatabase::BeginTrans()
{
    std::lock_guard lock(mutex_);
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    // A transaction that ended behind the levels' back (a failed commit
    // of SQLite's own, a "commit transaction" text) leaves no level open.
    if (sqlite3_get_autocommit(db))
        EndedBehindLevels();
    // Asked of SQLite rather than of levels_: a transaction begun by a text has no level here. The
    // first BeginTrans inside it then makes the savepoint folio_level_1 and leaves the outer
    // transaction to whoever began it.
    const bool inner = !sqlite3_get_autocommit(db);
    // IMMEDIATE takes the write lock now: a transaction that reads first and
    // writes later could otherwise fail halfway when another connection
    // wrote in between.
    const std::string sql = inner ? "SAVEPOINT folio_level_" + std::to_string(levels_.size() + 1)
                                  : (readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE");
    if (const HRESULT hr = RunControl(db, sql, kSqlDatabaseSource); FAILED(hr))
        return hr;
    // Forgets rollbacks of earlier transactions, so that the flag speaks only of the one just
    // begun.
    if (!inner)
        rolledBack_ = false;
    // Added only after SQLite accepted the statement; a failed begin leaves no level to commit or
    // roll back.
    levels_.push_back(inner);
    files_.Began();
    return S_OK;
}

HRESULT SqlDatabase::CommitTrans()
{
    std::lock_guard lock(mutex_);
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    if (sqlite3_get_autocommit(db)) {
        // Committing what already ended cannot be told from committing what
        // SQLite rolled back after an error: report it, never success.
        EndedBehindLevels();
        return Fail(E_UNEXPECTED, "no transaction is open");
    }
    // A transaction is open but has no level, so a text began it and a plain COMMIT ends it.
    if (levels_.empty())
        return RunControl(db, "COMMIT", kSqlDatabaseSource);
    const bool inner = levels_.back();
    const std::string sql = inner ? "RELEASE folio_level_" + std::to_string(levels_.size()) : "COMMIT";
    // A failed commit, for instance one that met a busy database, leaves the level in place, so
    // the caller can try again or call RollbackTrans.
    if (const HRESULT hr = RunControl(db, sql, kSqlDatabaseSource); FAILED(hr))
        return hr;
    levels_.pop_back();
    // Releasing a savepoint is not yet a commit: an outer rollback can still undo it. Only the
    // COMMIT of the outer level ends the file steps as committed.
    if (inner)
        files_.Released();
    else
        files_.Ended(true);
    return S_OK;
}

HRESULT SqlDatabase::RollbackTrans()
{
    std::lock_guard lock(mutex_);
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    if (sqlite3_get_autocommit(db)) {
        // With no transaction open there is nothing to undo. S_FALSE is a success code, so a
        // clean-up path may call this after SQLite has already rolled back by itself.
        EndedBehindLevels();
        return S_FALSE;
    }
    if (levels_.empty())
        return RunControl(db, "ROLLBACK", kSqlDatabaseSource);
    const bool inner = levels_.back();
    // The level goes before the statement runs and whatever it returns, unlike in CommitTrans,
    // where a failure keeps it.
    levels_.pop_back();
    if (!inner) {
        const HRESULT hr = RunControl(db, "ROLLBACK", kSqlDatabaseSource);
        files_.Ended(false);
        return hr;
    }
    // The level was popped above, hence the + 1: with three levels open, two remain and the name
    // is folio_level_3.
    const std::string name = "folio_level_" + std::to_string(levels_.size() + 1);
    // ROLLBACK TO undoes the changes but leaves the savepoint itself on SQLite's stack. The
    // RELEASE takes it off, so the depth agrees with levels_ again.
    const HRESULT hr = RunControl(db, "ROLLBACK TO " + name + ";RELEASE " + name, kSqlDatabaseSource);
    files_.RolledBackLevel();
    return hr;
}

// Callers hold mutex_ and have seen that SQLite has no transaction open. All levels go at once,
// because savepoints cannot outlive their transaction.
void SqlDatabase::EndedBehindLevels()
{
    if (levels_.empty())
        return;
    levels_.clear();
    // SQLite tells of every rollback, its own after an error too; a
    // transaction that ended without one was committed by a text.
    files_.Ended(!rolledBack_.exchange(false));
}

// --- statements ----------------------------------------------------------------

HRESULT SqlDatabase::Execute(const std::string& sql)
{
    return Execute(sql, SqlParams{});
}

HRESULT SqlDatabase::Execute(const std::string& sql, const SqlParams& params)
{
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    return FolIO::EngineCall(kSqlDatabaseSource, [&] { return RunScript(db, sql, params); });
}

// A kept statement or a text of one statement goes to RunSingle. Otherwise the statements are
// compiled and run one after another, since a later one may need what an earlier one made: in
// "create table t(a);insert into t values(1)" the insert compiles only once the table exists.
HRESULT SqlDatabase::RunScript(sqlite3* db, const std::string& sql, const SqlParams& params)
{
    // Several statements run as one transaction of their own, so a text
    // that fails halfway changes nothing; inside an open transaction they
    // form a savepoint, so the caller's transaction stays usable.
    // A kept statement is known to be the whole text: no need to read it.
    Borrowed kept(cache_, sql);
    kept.statement = cache_.Take(sql);
    std::vector<std::string_view> statements;
    if (!kept.statement)
        statements = FolIO::SplitSqlStatements(sql);
    if (kept.statement || statements.size() == 1)
        return RunSingle(db, sql, params, kept.statement);
    // A text with its own BEGIN or COMMIT is run as it stands, because a wrapping transaction
    // would collide with it. A text without statements is not wrapped either.
    bool whole = statements.size() > 1;
    for (const std::string_view statement : statements)
        whole = whole && !FolIO::ControlsTransaction(statement);
    const bool outer = whole && sqlite3_get_autocommit(db);
    if (whole) {
        const char* begin = outer ? (readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE") : "SAVEPOINT folio_script";
        if (const HRESULT hr = RunControl(db, begin, kSqlDatabaseSource); FAILED(hr))
            return hr;
    }

    SqlFailure failure;
    // Position of the next unused value, carried from statement to statement. For "insert into a
    // values(?,?);update b set c=?" with three values, the insert takes values 0 and 1, the update
    // takes value 2, and next ends at 3.
    std::size_t next = 0;
    const char* tail = sql.data();
    const char* end = sql.data() + sql.size();
    while (failure.hr == S_OK && tail < end) {
        SqlStatement statement;
        failure = FolIO::Prepare(db, &tail, end, statement);
        if (failure.hr != S_OK || !statement)
            continue;
        failure = FolIO::Bind(statement.Get(), params, next, FolIO::BindValues::Borrow);
        if (failure.hr != S_OK)
            continue;
        // Values left over once the last statement is bound: refused before
        // that statement runs.
        if (next != params.size() && FolIO::IsBlankSql(std::string_view(tail, static_cast<std::size_t>(end - tail)))) {
            // With a fourth value in that example, next is 3 and only blank text follows the
            // update, so the update does not run and the wrapping transaction undoes the insert.
            failure = {E_INVALIDARG, "more values were given than the text has \"?\" marks"};
            continue;
        }
        // Rows of a SELECT inside a script are stepped over and dropped.
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = FolIO::Step(statement.Get(), failure);
    }
    // Reached with values left when the loop never bound a statement, for example a text of blanks
    // with one value. The same text without values succeeds.
    if (failure.hr == S_OK && next != params.size())
        failure = {E_INVALIDARG, "values were given for a text without statements"};

    if (whole) {
        const bool ended = sqlite3_get_autocommit(db) != 0;
        const char* finish = failure.hr == S_OK ? (outer ? "COMMIT" : "RELEASE folio_script")
                                                : (outer ? "ROLLBACK" : "ROLLBACK TO folio_script;RELEASE folio_script");
        // An error may have ended the transaction already (SQLite rolls back
        // by itself after some of them); there is nothing left to finish.
        if (!(outer && ended)) {
            // The first error counts: a failure of the finishing statement is returned only when
            // the script itself went through.
            const HRESULT hr = RunControl(db, finish, kSqlDatabaseSource);
            if (failure.hr == S_OK && FAILED(hr))
                return hr;
        }
    }
    // Setting the error info last puts the script's own error over anything the rollback left
    // there.
    return failure.hr == S_OK ? S_OK : Fail(failure);
}

// The statement is the caller's, passed by reference, so a newly compiled one also ends up in the
// caller's Borrowed and from there in the cache.
HRESULT SqlDatabase::RunSingle(sqlite3* db, const std::string& sql, const SqlParams& params, SqlStatement& statement)
{
    if (const HRESULT hr = PrepareSingle(db, sql, params, false, FolIO::BindValues::Borrow, statement); FAILED(hr))
        return hr;
    SqlFailure failure;
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = FolIO::Step(statement.Get(), failure);
    return rc == SQLITE_DONE ? S_OK : Fail(failure);
}

HRESULT SqlDatabase::PrepareChecked(sqlite3* db, const std::string& sql, bool selectOnly, SqlStatement& statement)
{
    const char* tail = sql.data();
    const char* end = sql.data() + sql.size();
    SqlFailure failure;
    if (selectOnly) {
        // The authorizer is the connection's: set it only for this prepare,
        // under the connection's mutex, so no other thread's statement is
        // judged by it.
        sqlite3_mutex* mutex = sqlite3_db_mutex(db);
        // SQLite's connection mutex is recursive, so the prepare can enter it again. On a worker
        // connection, opened without mutexes, the pointer is null and entering and leaving do
        // nothing.
        sqlite3_mutex_enter(mutex);
        sqlite3_set_authorizer(db, AllowReadingOnly, nullptr);
        failure = FolIO::Prepare(db, &tail, end, statement);
        sqlite3_set_authorizer(db, nullptr, nullptr);
        sqlite3_mutex_leave(mutex);
        if (failure.hr == E_ACCESSDENIED || (statement && !sqlite3_stmt_readonly(statement.Get())))
            return Fail(E_ACCESSDENIED, "only a statement that reads can run on a stored text");
    } else
        failure = FolIO::Prepare(db, &tail, end, statement);
    if (failure.hr != S_OK)
        return Fail(failure);
    if (!statement)
        return Fail(E_INVALIDARG, "the SQL text holds no statement");
    // "select 1; select 2" leaves " select 2" behind and is refused, while blanks after the last
    // semicolon are accepted.
    if (!FolIO::IsBlankSql(std::string_view(tail, static_cast<std::size_t>(end - tail)))) {
        // Emptied before returning, or the caller's Borrowed would put the statement in the cache
        // under this text. RunScript takes a kept statement for the whole text and would then run
        // only the first part.
        statement.Finalize();
        return Fail(E_INVALIDARG, "the SQL text holds more than one statement");
    }
    return S_OK;
}

HRESULT SqlDatabase::PrepareSingle(sqlite3* db, const std::string& sql, const SqlParams& params, bool selectOnly,
                                   FolIO::BindValues values, SqlStatement& statement)
{
    // Stored texts are never kept: their guard belongs to the prepare.
    if (!selectOnly && !statement)
        statement = cache_.Take(sql);
    // A statement from the cache skips PrepareChecked, as its text passed those checks when it was
    // first compiled.
    if (!statement) {
        if (const HRESULT hr = PrepareChecked(db, sql, selectOnly, statement); FAILED(hr))
            return hr;
    }
    std::size_t next = 0;
    const SqlFailure failure = FolIO::Bind(statement.Get(), params, next, values);
    if (failure.hr != S_OK)
        return Fail(failure);
    // Surplus values are refused before the statement runs, so a miscounted call changes nothing.
    if (next != params.size())
        return Fail(E_INVALIDARG, "more values were given than the statement has \"?\" marks");
    return S_OK;
}

HRESULT SqlDatabase::ExecuteScalar(const std::string& sql, std::string* value)
{
    return ExecuteScalar(sql, SqlParams{}, value);
}

// Reads the first column of the first row and no further. The result is cleared at the start, so
// it is empty after an error, for no row and for a NULL; a caller cannot tell the last two from an
// empty text by the result alone.
HRESULT SqlDatabase::ExecuteScalar(const std::string& sql, const SqlParams& params, std::string* value)
{
    if (!value)
        return E_POINTER;
    value->clear();
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    return FolIO::EngineCall(kSqlDatabaseSource, [&]() -> HRESULT {
        Borrowed kept(cache_, sql);
        if (const HRESULT hr = PrepareSingle(db, sql, params, false, FolIO::BindValues::Borrow, kept.statement); FAILED(hr))
            return hr;
        sqlite3_stmt* statement = kept.statement.Get();
        SqlFailure failure;
        const int rc = FolIO::Step(statement, failure);
        // The text is fetched before its length, because fetching it may convert the value, and
        // the length has to be that of the converted text. Assigning by length keeps zero bytes
        // inside the value.
        if (rc == SQLITE_ROW && sqlite3_column_count(statement) > 0) {
            // Numbers come as SQLite writes them, whatever the locale.
            if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                value->assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
            return S_OK;
        }
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? S_OK : Fail(failure);
    });
}

HRESULT SqlDatabase::Query(const std::string& sql, ISqlRecordset** recordset)
{
    return RunQuery(sql, SqlParams{}, false, recordset);
}

HRESULT SqlDatabase::Query(const std::string& sql, const SqlParams& params, ISqlRecordset** recordset)
{
    return RunQuery(sql, params, false, recordset);
}

HRESULT SqlDatabase::QuerySelect(const std::string& sql, const SqlParams& params, ISqlRecordset** recordset)
{
    return RunQuery(sql, params, true, recordset);
}

// The statement moves into the record set instead of into a Borrowed, because it is still being
// read after this call returns. For the same reason the values are bound as copies: the caller's
// params may be gone by the time a later row is fetched.
HRESULT SqlDatabase::RunQuery(const std::string& sql, const SqlParams& params, bool selectOnly,
                              ISqlRecordset** recordset)
{
    if (!recordset)
        return E_POINTER;
    *recordset = nullptr;
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    return FolIO::EngineCall(kSqlDatabaseSource, [&]() -> HRESULT {
        SqlStatement statement;
        if (const HRESULT hr = PrepareSingle(db, sql, params, selectOnly, FolIO::BindValues::Copy, statement); FAILED(hr))
            return hr;
        // Stored texts are never kept: their guard belongs to the prepare.
        CComPtr<FolIO::SqlRecordset> result =
            MakeComObject<FolIO::SqlRecordset>(this, std::move(statement), selectOnly ? std::string() : sql);
        if (const HRESULT hr = result->Start(); FAILED(hr))
            return hr;
        *recordset = result.Detach();
        return S_OK;
    });
}

void SqlDatabase::Keep(const std::string& sql, FolIO::SqlStatement statement)
{
    cache_.Put(sql, std::move(statement));
}

HRESULT SqlDatabase::QueryDone(ISqlRecordset* recordset)
{
    if (!recordset)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    for (FolIO::SqlRecordset* own : recordsets_) {
        // The address is only compared, not followed, so the pointer need not belong to this
        // database. The cast matters because the interface part of an object may lie at another
        // address than the object itself.
        if (static_cast<ISqlRecordset*>(own) == recordset) {
            own->Finish();
            return S_OK;
        }
    }
    return Fail(E_INVALIDARG, "the record set does not belong to this database");
}

HRESULT SqlDatabase::ExecuteForEach(const std::string& sql, SqlRowCallback callback, void* context)
{
    return ExecuteForEach(sql, SqlParams{}, callback, context);
}

// Hands each row to the callback as arrays of texts and lengths. A NULL column arrives as a null
// pointer with length 0. The pointers hold only until the callback returns, since the next step
// replaces the row, so a callback must copy what it wants to keep.
HRESULT SqlDatabase::ExecuteForEach(const std::string& sql, const SqlParams& params, SqlRowCallback callback,
                                    void* context)
{
    if (!callback)
        return E_POINTER;
    sqlite3* db = Connection();
    if (!db)
        return E_UNEXPECTED;
    return FolIO::EngineCall(kSqlDatabaseSource, [&]() -> HRESULT {
        Borrowed kept(cache_, sql);
        if (const HRESULT hr = PrepareSingle(db, sql, params, false, FolIO::BindValues::Borrow, kept.statement); FAILED(hr))
            return hr;
        sqlite3_stmt* stmt = kept.statement.Get();
        // One pair of arrays for the whole query: rows cost no allocation
        // of the layer's own.
        const int columns = sqlite3_column_count(stmt);
        std::vector<const char*> values(static_cast<std::size_t>(columns));
        std::vector<int> lengths(static_cast<std::size_t>(columns));
        SqlFailure failure;
        int rc = SQLITE_ROW;
        // The connection's mutex once per row rather than twice per column:
        // a wide row of a shared connection spent more on locking than on
        // reading. It is not held while the callback runs.
        sqlite3_mutex* mutex = sqlite3_db_mutex(db);
        while ((rc = FolIO::Step(stmt, failure)) == SQLITE_ROW) {
            sqlite3_mutex_enter(mutex);
            for (int i = 0; i < columns; ++i) {
                values[static_cast<std::size_t>(i)] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                // Asked after the text, so that it is the length of the text just handed out.
                lengths[static_cast<std::size_t>(i)] = sqlite3_column_bytes(stmt, i);
            }
            sqlite3_mutex_leave(mutex);
            // Only 1 continues. Any other answer ends the query early with S_FALSE, which still
            // counts as success, so callers that need every row must compare with S_OK.
            if (callback(context, columns, values.data(), lengths.data()) != 1)
                return S_FALSE;
        }
        return rc == SQLITE_DONE ? S_OK : Fail(failure);
    });
}
