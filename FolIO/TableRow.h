#pragma once
// The values of one row of a table addressed by field number, for the row
// objects of the auxiliary tables. Field 0 is the table's key, given by the
// database when the row is first saved. Values change in memory and reach
// the table with Save.

#include "FolIO/ISqlDatabase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

class CUserTable;

namespace FolIO {

struct RowColumn {
    const char* name;
    // Stored when the field is empty; VT_EMPTY stores NULL.
    Variant whenEmpty;
    // A row without a value here is refused on Save.
    bool required = false;
};

class TableRow {
public:
    // `columns` begins with the key column.
    TableRow(CUserTable* database, const char* table, std::vector<RowColumn> columns);

    // Every row of the table that `where` (a condition over bound values,
    // or empty) selects, by key.
    static std::vector<std::vector<Variant>> ReadAll(CUserTable* database, const char* table,
                                                     const std::vector<RowColumn>& columns, const std::string& where,
                                                     const SqlParams& params);

    void Assign(std::vector<Variant> values);
    std::size_t FieldCount() const { return columns_.size(); }
    // Throws E_INVALIDARG for a number outside the fields.
    const Variant& Get(std::int32_t field) const;
    // The key cannot be put (E_INVALIDARG).
    void Put(std::int32_t field, const Variant& value);
    void Save();
    void Delete();
    std::int64_t Key() const;

private:
    void CheckField(std::int32_t field) const;
    Variant Bound(std::size_t field) const;

    CUserTable* database_;
    const char* table_;
    std::vector<RowColumn> columns_;
    std::vector<Variant> values_;
};

} // namespace FolIO
