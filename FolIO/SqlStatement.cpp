/*
 * Carries values between Variants and SQLite statements, and keeps used statements for another
 * run. A statement comes from Prepare, gets its values in Bind, advances with Step, and has its
 * current row read by ColumnValue. SqlStatement owns the handle and passes it on by moving.
 * SqlStatementCache lends statements out by their SQL text and takes them back, with its own mutex
 * around the list. SQLite's result codes leave here as HRESULTs, with a message where one is at
 * hand.
 */
#include "FolIO/SqlStatement_p.h"

#include <cctype>
#include <limits>
#include <utility>

namespace FolIO {

SqlStatement::SqlStatement(SqlStatement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    // Without this check a self-move would finalize the handle and then go on holding it.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void SqlStatement::Finalize() noexcept
{
    // The member is cleared as the handle is handed over, so a second call passes null, which
    // SQLite ignores.
    sqlite3_finalize(std::exchange(stmt_, nullptr));
}

// Returns an empty statement when the text is unknown or each of its entries is lent out; an entry
// without a statement stands for one on loan.
SqlStatement SqlStatementCache::Take(const std::string& sql)
{
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->second && entry->first == sql) {
            // The entry stays, empty, at the front for the statement's
            // return: a statement run for every record of an import costs
            // no entry made and dropped each time.
            entries_.splice(entries_.begin(), entries_, entry);
            return std::move(entry->second);
        }
    }
    return {};
}

// Takes back a lent statement, or adds a new one, ready for the next run.
void SqlStatementCache::Put(const std::string& sql, SqlStatement statement)
{
    if (!statement)
        return;
    // The reset ends a run that stopped halfway, which could otherwise keep a read open. Clearing
    // the bindings drops pointers to the last caller's values, which may not live as long as the
    // cache entry.
    sqlite3_reset(statement.Get());
    sqlite3_clear_bindings(statement.Get());
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (!entry->second && entry->first == sql) {
            entry->second = std::move(statement);
            entries_.splice(entries_.begin(), entries_, entry);
            return;
        }
    }
    // No entry is waiting, for example when two statements of the same text were in use and the
    // first has filled the slot.
    entries_.emplace_front(sql, std::move(statement));
    // The last entry is the one unused for longest, as Take and Put move theirs to the front. If
    // its statement is on loan, Put simply makes a new entry later.
    if (entries_.size() > kCapacity)
        entries_.pop_back();
}

// Reaches only the statements held here; one on loan gets a new entry if it is put back
// afterwards.
void SqlStatementCache::Clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

HRESULT HResultFromSqlite(int rc)
{
    // The low byte is the primary code, so extended codes map alike: 776
    // (SQLITE_READONLY_ROLLBACK) gives 8, SQLITE_READONLY.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return S_OK;
    case SQLITE_INTERRUPT:
        return E_ABORT;
    case SQLITE_NOMEM:
        return E_OUTOFMEMORY;
    case SQLITE_NOTADB:
        return SQL_E_NOTADB;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return E_ACCESSDENIED;
    case SQLITE_FULL:
        return STG_E_MEDIUMFULL;
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
        return E_INVALIDARG;
    default:
        return E_FAIL;
    }
}

namespace {

// Runs `call` under the connection's own mutex, so that the message read
// after it belongs to this call.
template<class Call>
int Guarded(sqlite3* db, SqlFailure& failure, Call&& call)
{
    // The mutex is recursive, so SQLite can enter it again inside the call. It is null when SQLite
    // runs without connection mutexes, and entering or leaving null does nothing.
    sqlite3_mutex* mutex = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(mutex);
    const int rc = call();
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        failure.hr = HResultFromSqlite(rc);
        failure.message = sqlite3_errmsg(db);
    }
    sqlite3_mutex_leave(mutex);
    return rc;
}

// Columns declared as dates or times hold OLE dates.
bool IsDateColumn(sqlite3_stmt* stmt, int column)
{
    // Only a result that comes straight from a table column has a declared type; for an expression
    // this is null, so a computed date is read as a plain number.
    const char* declared = sqlite3_column_decltype(stmt, column);
    if (!declared)
        return false;
    std::string upper;
    for (const char* p = declared; *p; ++p)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
    // A substring is enough, so DATETIME and TIMESTAMP count as well.
    return upper.find("DATE") != std::string::npos || upper.find("TIME") != std::string::npos;
}

int BindOne(sqlite3_stmt* stmt, int index, const Variant& value, BindValues values)
{
    // With SQLITE_STATIC SQLite keeps only the pointer, so the Variant has to stay unchanged until
    // the statement is done or bound anew.
    const auto keep = values == BindValues::Copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    const VARTYPE vt = value.Type();
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return sqlite3_bind_null(stmt, index);
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
        return sqlite3_bind_int64(stmt, index, value.IntValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
        return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.UIntValue()));
    case VT_UI8:
        // SQLite integers are signed: 2^63 would be stored as a negative number, so it is refused.
        if (value.UIntValue() > static_cast<std::uint64_t>(std::numeric_limits<sqlite3_int64>::max()))
            return SQLITE_RANGE;
        return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(value.UIntValue()));
    case VT_BOOL:
        return sqlite3_bind_int(stmt, index, value.BoolValue() ? 1 : 0);
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return sqlite3_bind_double(stmt, index, value.DoubleValue());
    case VT_CY:
    // SQLite has no decimal type, so these go in as floating point.
    case VT_DECIMAL: {
        Variant number;
        if (FAILED(value.ChangeType(VT_R8, number)))
            return SQLITE_MISMATCH;
        return sqlite3_bind_double(stmt, index, number.DoubleValue());
    }
    case VT_BSTR: {
        const std::string& text = value.StringValue();
        return sqlite3_bind_text64(stmt, index, text.data(), text.size(), keep, SQLITE_UTF8);
    }
    case VT_ARRAY | VT_UI1: {
        const std::vector<std::uint8_t>& bytes = value.Bytes();
        // A zero-length blob, not NULL, for an empty array.
        return sqlite3_bind_blob64(stmt, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                                   bytes.size(), keep);
    }
    default:
        return SQLITE_MISMATCH;
    }
}

} // namespace

// Compiles the one statement that starts at *tail and moves *tail behind it, so repeated calls
// walk through a script up to end. A rest of only blanks or comments gives an empty statement and
// no failure.
SqlFailure Prepare(sqlite3* db, const char** tail, const char* end, SqlStatement& statement)
{
    SqlFailure failure;
    sqlite3_stmt* stmt = nullptr;
    const char* start = *tail;
    Guarded(db, failure, [&] { return sqlite3_prepare_v2(db, start, static_cast<int>(end - start), &stmt, tail); });
    statement = SqlStatement(stmt);
    return failure;
}

int Step(sqlite3_stmt* stmt, SqlFailure& failure)
{
    return Guarded(sqlite3_db_handle(stmt), failure, [&] { return sqlite3_step(stmt); });
}

// next runs on across calls, so the statements of one script share a list: with two marks in the
// first and one in the second, they take params[0], params[1] and then params[2].
SqlFailure Bind(sqlite3_stmt* stmt, const SqlParams& params, std::size_t& next, BindValues values)
{
    const int marks = sqlite3_bind_parameter_count(stmt);
    for (int index = 1; index <= marks; ++index, ++next) {
        if (next >= params.size())
            return {E_INVALIDARG, "the statement has more \"?\" marks than values were given"};
        const int rc = BindOne(stmt, index, params[next], values);
        if (rc == SQLITE_MISMATCH)
            return {E_INVALIDARG, "value " + std::to_string(next + 1) + " has a type SQL cannot take"};
        // The text is derived from the code, not from the connection, because BindOne returns some
        // codes without SQLite having failed.
        if (rc != SQLITE_OK)
            return {HResultFromSqlite(rc), sqlite3_errstr(rc)};
    }
    return {};
}

// The type stored in this row decides the Variant, not the declared type, except that numbers in
// date columns become dates. It is asked first, as SQLite leaves it undefined after a conversion.
Variant ColumnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(stmt, column);
        if (IsDateColumn(stmt, column))
            return Variant::Date(static_cast<double>(number));
        // 2147483647 still comes back as 32 bits, 2147483648 as 64.
        if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
            return Variant(static_cast<std::int32_t>(number));
        return Variant(static_cast<std::int64_t>(number));
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(stmt, column);
        return IsDateColumn(stmt, column) ? Variant::Date(number) : Variant(number);
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return Variant(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    }
    case SQLITE_BLOB: {
        // For a zero-length blob SQLite returns null and size 0, which makes an empty vector and
        // not a NULL value.
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
        return Variant(std::vector<std::uint8_t>(bytes, bytes + size));
    }
    default:
        return Variant::Null();
    }
}

} // namespace FolIO
