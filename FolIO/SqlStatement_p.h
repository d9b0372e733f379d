#pragma once
// What the SQL layer's classes share about one SQLite statement: owning it,
// stepping it with the connection's message kept, binding Variants and
// reading columns as Variants.

#include "FolIO/ISqlDatabase.h"

#include <sqlite3.h>

#include <list>
#include <mutex>
#include <string>
#include <utility>

namespace FolIO {

// One prepared statement, finalized with its owner.
class SqlStatement {
public:
    SqlStatement() = default;
    explicit SqlStatement(sqlite3_stmt* stmt) noexcept : stmt_(stmt) {}
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement() { sqlite3_finalize(stmt_); }

    sqlite3_stmt* Get() const noexcept { return stmt_; }
    explicit operator bool() const noexcept { return stmt_ != nullptr; }
    void Finalize() noexcept;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Prepared statements kept by their text, so that a statement run again and
// again (an import's inserts, the object model's look-ups) is prepared once:
// preparing costs as much as running a small insert. A statement is taken
// out while it runs, so two threads never share one, and is reset before it
// goes back, so a kept statement never holds a read open.
class SqlStatementCache {
public:
    // The kept statement of that text, or an empty one.
    SqlStatement Take(const std::string& sql);
    void Put(const std::string& sql, SqlStatement statement);
    void Clear();

private:
    // Enough for every statement of one operation of the object model or an
    // import; the least recently used goes first.
    static constexpr std::size_t kCapacity = 64;

    std::mutex mutex_;
    std::list<std::pair<std::string, SqlStatement>> entries_;
};

// A failed SQLite call as the engine reports it.
struct SqlFailure {
    HRESULT hr = S_OK;
    std::string message;
};

// The HRESULT for an SQLite result code.
HRESULT HResultFromSqlite(int rc);

// Prepares the first statement of [*tail, end) and moves *tail past it. A
// text with only blanks and comments gives an empty statement.
SqlFailure Prepare(sqlite3* db, const char** tail, const char* end, SqlStatement& statement);

// sqlite3_step, keeping the connection's message of a failure before
// another thread's call can replace it. Returns SQLITE_ROW, SQLITE_DONE or
// the error code with `failure` filled.
int Step(sqlite3_stmt* stmt, SqlFailure& failure);

// Whether SQLite copies the texts and bytes bound. A statement run to its
// end and reset while its values still live may borrow them: an import
// binds a couple of kilobytes a record, and copying each one again cost as
// much as storing it.
enum class BindValues { Copy, Borrow };

// Binds the statement's "?" marks to params[next...] and advances `next`.
// E_INVALIDARG when there are fewer values than marks or a value has a type
// SQL cannot take.
SqlFailure Bind(sqlite3_stmt* stmt, const SqlParams& params, std::size_t& next, BindValues values = BindValues::Copy);

// The column of the current row as a Variant (see ISqlRecordset).
Variant ColumnValue(sqlite3_stmt* stmt, int column);

} // namespace FolIO
