#pragma once
// SqlRecordset: the rows of one query (ISqlRecordset), read forward.
//
// The set steps its statement as the caller moves, so a large result is not
// held in memory. Asking for RecordCount reads the remaining rows into the
// set once (the count needs them all) and ends the statement; moving on then
// walks those rows. The set holds its connection, so the connection outlives
// it; closing the connection ends the set's statement and the set reads as
// ended.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/SqlStatement_p.h"
#include "Platform/ComObject.h"

#include <cstddef>
#include <string>
#include <vector>

class SqlDatabase;

namespace FolIO {

class SqlRecordset final : public CComObjectRoot<ISqlRecordset, ISupportErrorInfo> {
public:
    // Takes a prepared and bound statement; Start steps to the first row.
    // A statement with a text (`keptAs`) goes back to the connection's
    // kept statements when the set is done with it.
    SqlRecordset(SqlDatabase* connection, SqlStatement statement, std::string keptAs = {});
    ~SqlRecordset() override;

    HRESULT Start();
    // Ends the statement; the set reads as ended unless its rows were read
    // into it already.
    void Finish() noexcept;

    HRESULT IsEOF(VARIANT_BOOL* eof) override;
    HRESULT MoveNext() override;
    HRESULT GetValue(const Variant& column, Variant* value) override;
    HRESULT RecordCount(std::int32_t* count) override;
    HRESULT GetColumnCount(std::int32_t* count) override;

    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

private:
    HRESULT StepStatement();
    void EndStatement() noexcept;
    std::vector<Variant> ReadRow() const;
    bool AtEnd() const noexcept;

    CComPtr<SqlDatabase> connection_;
    SqlStatement statement_;
    std::string keptAs_;
    int columns_ = 0;
    // The statement stands on a row.
    bool onRow_ = false;
    // Rows read ahead by RecordCount, and the current one among them.
    bool buffered_ = false;
    std::vector<std::vector<Variant>> rows_;
    std::size_t current_ = 0;
    // Rows moved past while stepping the statement.
    std::size_t passed_ = 0;
};

} // namespace FolIO
