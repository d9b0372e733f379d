/*
 * A forward cursor over one SQLite statement that can change once from stepping to walking rows in
 * memory. Start goes to the first row, MoveNext leaves the current one, and GetValue reads it from
 * the statement or from rows_, as buffered_ says. Moving returns S_OK on a row and S_FALSE at the
 * end. The set is attached to its connection from construction to destruction, but gives up the
 * statement as soon as stepping ends or fails.
 */
#include "FolIO/SqlRecordset.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/SqlDatabase.h"

#include <limits>
#include <utility>

namespace FolIO {

namespace {

constexpr const char* kSqlRecordsetSource = "Database";

HRESULT Fail(HRESULT hr, const std::string& message)
{
    SetErrorInfo(message, kSqlRecordsetSource);
    return hr;
}

} // namespace

// columns_ is counted from the member statement_, as the parameter is already moved from; this
// needs statement_ declared before columns_. The stored count still serves once the statement is
// gone.
SqlRecordset::SqlRecordset(SqlDatabase* connection, SqlStatement statement, std::string keptAs)
    : connection_(connection),
      statement_(std::move(statement)),
      keptAs_(std::move(keptAs)),
      columns_(sqlite3_column_count(statement_.Get()))
{
    connection_->Attach(this);
}

SqlRecordset::~SqlRecordset()
{
    EndStatement();
    connection_->Detach(this);
}

// Leaves statement_ empty on either path, so calling it again does nothing.
void SqlRecordset::EndStatement() noexcept
{
    if (statement_ && !keptAs_.empty())
        connection_->Keep(keptAs_, std::move(statement_));
    statement_.Finalize();
}

HRESULT SqlRecordset::Start()
{
    return StepStatement();
}

void SqlRecordset::Finish() noexcept
{
    EndStatement();
    onRow_ = false;
}

HRESULT SqlRecordset::StepStatement()
{
    if (!statement_) {
        onRow_ = false;
        return S_FALSE;
    }
    SqlFailure failure;
    const int rc = Step(statement_.Get(), failure);
    onRow_ = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW)
        return S_OK;
    // Step has already copied the error into failure, so ending the statement here cannot change
    // what is reported.
    EndStatement();
    if (rc == SQLITE_DONE)
        return S_FALSE;
    return Fail(failure.hr, failure.message);
}

bool SqlRecordset::AtEnd() const noexcept
{
    return buffered_ ? current_ >= rows_.size() : !onRow_;
}

std::vector<Variant> SqlRecordset::ReadRow() const
{
    std::vector<Variant> row;
    row.reserve(static_cast<std::size_t>(columns_));
    for (int column = 0; column < columns_; ++column)
        row.push_back(ColumnValue(statement_.Get(), column));
    return row;
}

HRESULT SqlRecordset::IsEOF(VARIANT_BOOL* eof)
{
    if (!eof)
        return E_POINTER;
    *eof = AtEnd() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SqlRecordset::MoveNext()
{
    if (AtEnd())
        return S_FALSE;
    if (buffered_) {
        ++current_;
        return AtEnd() ? S_FALSE : S_OK;
    }
    // Counts the row being left, which RecordCount can no longer read from the statement.
    ++passed_;
    return StepStatement();
}

HRESULT SqlRecordset::GetValue(const Variant& column, Variant* value)
{
    if (!value)
        return E_POINTER;
    const std::optional<std::int64_t> index = IntegerOfVariant(column);
    // The index is checked before the position, so a bad column is reported as such even past the
    // last row.
    if (!index || *index < 0 || *index >= columns_)
        return Fail(DISP_E_BADINDEX, "no such column in the record set");
    if (AtEnd())
        return Fail(E_UNEXPECTED, "the record set is past its last row");
    const auto position = static_cast<int>(*index);
    *value = buffered_ ? rows_[current_][static_cast<std::size_t>(position)] : ColumnValue(statement_.Get(), position);
    return S_OK;
}

// The current row becomes rows_[0], so the caller's position does not change. After moving past 3
// of 10 rows, passed_ is 3 and 7 rows are read, giving 10. Later moves raise current_ and not
// passed_, so the total stays the same.
HRESULT SqlRecordset::RecordCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    if (!buffered_) {
        std::vector<std::vector<Variant>> rows;
        while (onRow_) {
            rows.push_back(ReadRow());
            if (const HRESULT hr = StepStatement(); FAILED(hr))
                return hr;
        }
        rows_ = std::move(rows);
        current_ = 0;
        buffered_ = true;
    }
    const std::size_t total = passed_ + rows_.size();
    *count = static_cast<std::int32_t>(std::min<std::size_t>(total, std::numeric_limits<std::int32_t>::max()));
    return S_OK;
}

HRESULT SqlRecordset::GetColumnCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = columns_;
    return S_OK;
}

HRESULT SqlRecordset::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == ISqlRecordset::kIID ? S_OK : S_FALSE;
}

} // namespace FolIO
