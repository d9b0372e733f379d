#pragma once
// The SQL layer of the data engine: one connection to one database file.
//
// Every database file of the program's own (literature databases, the feed
// database) is an SQLite file in WAL mode, reached through ISqlDatabase; the
// system data files are read as they are.
// Texts are UTF-8. Values from outside reach SQL only as bound parameters:
// each operation has a form that takes the values of the text's "?" marks,
// in order (a text of several statements takes them statement after
// statement, and the number of values must match the number of marks).
//
// A failing call returns its HRESULT and leaves a description (SQLite's
// message for a failing statement) as the thread's error info, so that
// ThrowIfFailed(hr, ISqlDatabase::kIID) raises the COM error with it. The
// wrappers at the end of this file do exactly that.
//
// Transactions: BeginTrans/CommitTrans/RollbackTrans nest (the inner levels
// are savepoints); a text of several statements given to Execute outside a
// transaction runs as one transaction of its own, so it happens whole or not
// at all. A text may also carry "begin transaction" and "commit
// transaction" itself; RollbackTrans ends such a transaction too.
//
// Threads: a connection may be used from several threads, one call at a
// time per statement. A loader thread takes a worker connection
// (OpenWorkerConnection): a read-only second connection to the same file
// that reads the last committed state while this one writes. Interrupt,
// callable from any thread, cancels what runs on the connection.

#include "Platform/ComBase.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct ISqlRecordset;

// The values of a statement's "?" marks, in order.
using SqlParams = std::vector<Variant>;

// Row call-back of ExecuteForEach: the row's columns as UTF-8 texts (null
// for an SQL NULL) with their lengths in bytes. The texts live until the
// call-back returns. Returning 1 goes on with the next row; anything else
// stops the query, which then ends without error (S_FALSE).
using SqlRowCallback = int (*)(void* context, int columnCount, const char* const* values, const int* lengths);

// The creatable classes: `Database` (a connection, ISqlDatabase) and
// `ECommand` (a statement runner with a parameter collection, ISqlCommand).
constexpr CLSID CLSID_Database = GuidLiteral("{1BC77E33-3E87-4FF4-8440-6D48DCF35016}");
constexpr CLSID CLSID_ECommand = GuidLiteral("{289ACA11-04FF-4D70-8640-1C72B31FD32F}");

// The file given to Open is not a database (or not one SQLite can read).
// The file is left untouched.
constexpr HRESULT SQL_E_NOTADB = MakeHResult(0x800300FB);

struct ISqlDatabase : IDispatch {
    static constexpr IID kIID = GuidLiteral("{C3CC7E94-BD5B-4439-B140-92ECBEE6042B}");

    // Opens an existing database file for reading and writing and leaves its
    // journal mode as it is (UseWriteAheadLog switches it). A missing file
    // gives STG_E_FILENOTFOUND, a file that is not a database SQL_E_NOTADB;
    // neither is created or changed. The files carry no password of their
    // own: a non-empty password is E_INVALIDARG.
    virtual HRESULT Open(const std::string& fileName, const std::string& password) = 0;
    // Opens an existing file for reading only and leaves its journal mode
    // as it is, so a file in a folder without write access (the shipped
    // system data) opens and no file is created beside it. Writes fail with
    // E_ACCESSDENIED.
    virtual HRESULT OpenReadOnly(const std::string& fileName) = 0;
    // Closes the file; record sets still open read as ended. S_FALSE when
    // nothing was open.
    virtual HRESULT Close() = 0;
    // The full path of the open file.
    virtual HRESULT GetFileName(std::string* fileName) = 0;
    // The row id of the last row inserted through this connection.
    virtual HRESULT GetLastInsertId(std::int64_t* id) = 0;
    // The rows the last INSERT, UPDATE or DELETE changed.
    virtual HRESULT GetChanges(std::int32_t* count) = 0;

    virtual HRESULT BeginTrans() = 0;
    virtual HRESULT CommitTrans() = 0;
    // S_FALSE when no transaction was open.
    virtual HRESULT RollbackTrans() = 0;

    // Runs every statement of the text; rows of queries are discarded.
    virtual HRESULT Execute(const std::string& sql) = 0;
    virtual HRESULT Execute(const std::string& sql, const SqlParams& params) = 0;
    // The first column of the first row as text; empty when there is no
    // row or the value is NULL. One statement: a text that holds a second
    // one is refused (E_INVALIDARG), here and in Query and ExecuteForEach.
    virtual HRESULT ExecuteScalar(const std::string& sql, std::string* value) = 0;
    virtual HRESULT ExecuteScalar(const std::string& sql, const SqlParams& params, std::string* value) = 0;
    // A forward-only record set positioned on the first row. One statement.
    virtual HRESULT Query(const std::string& sql, ISqlRecordset** recordset) = 0;
    virtual HRESULT Query(const std::string& sql, const SqlParams& params, ISqlRecordset** recordset) = 0;
    // Query for a text kept outside the program (a stored WHERE text): only
    // one statement that reads (SELECT over tables and functions) is
    // prepared; one that would write, attach a file or change a setting is
    // refused with E_ACCESSDENIED before anything runs.
    virtual HRESULT QuerySelect(const std::string& sql, const SqlParams& params, ISqlRecordset** recordset) = 0;
    // Ends a record set's statement before the set is released.
    virtual HRESULT QueryDone(ISqlRecordset* recordset) = 0;
    // Runs one statement and hands every result row to the call-back.
    // S_OK after the last row, S_FALSE when the call-back stopped it.
    virtual HRESULT ExecuteForEach(const std::string& sql, SqlRowCallback callback, void* context) = 0;
    virtual HRESULT ExecuteForEach(const std::string& sql, const SqlParams& params, SqlRowCallback callback,
                                   void* context) = 0;

    // A read-only connection to the same file for a loader thread. Only the
    // thread that takes it may use it (it is opened without SQLite's own
    // mutex); Interrupt stays callable from any thread.
    virtual HRESULT OpenWorkerConnection(ISqlDatabase** worker) = 0;
    // Makes the statements running on this connection stop with E_ABORT.
    virtual HRESULT Interrupt() = 0;
    // How long a statement waits for another connection's lock before it
    // fails (5000 ms when not set).
    virtual HRESULT SetBusyTimeout(std::int32_t milliseconds) = 0;
    // Switches the open file to WAL for good (the mode is kept in the file),
    // so that worker connections read while this one writes and a crash in
    // the middle of a transaction leaves the last committed state. Only for
    // a file of the program's own, once the caller knows it is one: another
    // program's SQLite file opened to be looked at keeps its mode. S_FALSE
    // on a connection that cannot write; outside a transaction only.
    virtual HRESULT UseWriteAheadLog() = 0;
};

// A forward-only read of one query's rows.
//
// Values come as the column holds them: whole numbers as VT_I4 (VT_I8 when
// they do not fit), other numbers as VT_R8, texts as VT_BSTR, blobs as
// VT_ARRAY | VT_UI1, NULL as VT_NULL; a number in a column declared as a
// date or time ("datetime") comes as VT_DATE.
struct ISqlRecordset : IDispatch {
    static constexpr IID kIID = GuidLiteral("{331A840E-6AB4-4D9B-8140-03EAD4F015AE}");

    // VARIANT_TRUE once the set is past its last row.
    virtual HRESULT IsEOF(VARIANT_BOOL* eof) = 0;
    // S_FALSE when that move passed the last row.
    virtual HRESULT MoveNext() = 0;
    // A column of the current row by its 0-based position (any integer
    // Variant). DISP_E_BADINDEX outside the columns, E_UNEXPECTED past the
    // last row.
    virtual HRESULT GetValue(const Variant& column, Variant* value) = 0;
    // The number of rows of the whole result, wherever the set stands.
    virtual HRESULT RecordCount(std::int32_t* count) = 0;
    virtual HRESULT GetColumnCount(std::int32_t* count) = 0;
};

// The values an ECommand binds to the "?" marks of its next statements.
struct ISqlParameters : IDispatch {
    static constexpr IID kIID = GuidLiteral("{C88188EF-EA95-4424-B4B6-298A62165377}");

    // Binds the next "?" to the value the slot holds now.
    virtual HRESULT Add(const Variant* slot) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT GetCount(std::int32_t* count) = 0;
};

// A statement runner: the database operations of the same names with the
// values of its parameter collection.
struct ISqlCommand : IDispatch {
    static constexpr IID kIID = GuidLiteral("{2660E669-A658-42EB-9EB8-8712642FCE46}");

    virtual HRESULT SetDatabase(ISqlDatabase* database) = 0;
    virtual HRESULT Parameters(ISqlParameters** parameters) = 0;
    virtual HRESULT Execute(const std::string& sql) = 0;
    virtual HRESULT ExecuteScalar(const std::string& sql, std::string* value) = 0;
    virtual HRESULT ExecuteQuery(const std::string& sql, ISqlRecordset** recordset) = 0;
};

// --- throwing wrappers ------------------------------------------------------
//
// For code that reports failures as COM errors:
//
//   SqlConnection db(connection);
//   SqlTransaction transaction(db);
//   db.Execute("UPDATE Literature SET Title=? WHERE LIID=?", {title, liid});
//   transaction.Commit();
//
//   db.ForEach("SELECT LIID,Title FROM Literature", {}, [&](int n, const char* const* v, const int*) {
//       ...;
//       return 1;
//   });

class SqlConnection {
public:
    SqlConnection() = default;
    explicit SqlConnection(CComPtr<ISqlDatabase> database) : db_(std::move(database)) {}
    // Asks a connection object (IUserTable::GetConnection) for ISqlDatabase.
    explicit SqlConnection(IUnknown* connection)
    {
        if (!connection)
            ThrowIfFailed(E_POINTER, "no database connection");
        ThrowIfFailed(connection->QueryInterface(&db_), ISqlDatabase::kIID);
    }

    ISqlDatabase* Get() const noexcept { return db_.Get(); }
    ISqlDatabase* operator->() const noexcept { return db_.Get(); }

    void Execute(const std::string& sql, const SqlParams& params = {}) const
    {
        Check(db_->Execute(sql, params));
    }
    std::string Scalar(const std::string& sql, const SqlParams& params = {}) const
    {
        std::string value;
        Check(db_->ExecuteScalar(sql, params, &value));
        return value;
    }
    CComPtr<ISqlRecordset> Query(const std::string& sql, const SqlParams& params = {}) const
    {
        CComPtr<ISqlRecordset> recordset;
        Check(db_->Query(sql, params, &recordset));
        return recordset;
    }
    // f(int columnCount, const char* const* values, const int* lengths) -> int
    // (1 goes on). Returns false when f stopped the rows.
    template<class F>
    bool ForEach(const std::string& sql, const SqlParams& params, F&& f) const
    {
        using Fn = std::remove_reference_t<F>;
        const SqlRowCallback trampoline = [](void* context, int n, const char* const* values, const int* lengths) {
            return (*static_cast<Fn*>(context))(n, values, lengths);
        };
        const HRESULT hr = db_->ExecuteForEach(sql, params, trampoline, const_cast<void*>(static_cast<const void*>(&f)));
        Check(hr);
        return hr == S_OK;
    }
    std::int64_t LastInsertId() const
    {
        std::int64_t id = 0;
        Check(db_->GetLastInsertId(&id));
        return id;
    }

private:
    static void Check(HRESULT hr)
    {
        if (FAILED(hr))
            ThrowIfFailed(hr, ISqlDatabase::kIID);
    }

    CComPtr<ISqlDatabase> db_;
};

// One transaction for a scope: begun at construction, rolled back at
// destruction unless committed, so an exception undoes everything.
class SqlTransaction {
public:
    explicit SqlTransaction(const SqlConnection& connection) : db_(connection.Get())
    {
        ThrowIfFailed(db_->BeginTrans(), ISqlDatabase::kIID);
    }
    ~SqlTransaction()
    {
        if (db_)
            db_->RollbackTrans();
    }
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // A commit that fails leaves the transaction to the destructor's
    // rollback.
    void Commit()
    {
        ThrowIfFailed(db_->CommitTrans(), ISqlDatabase::kIID);
        db_ = nullptr;
    }

private:
    ISqlDatabase* db_;
};
