#pragma once
// Reading query results inside the object model: a record set's rows and
// columns, and a column of ids, with failures raised as COM errors.

#include "FolIO/ISqlDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FolIO {

inline bool AtEnd(ISqlRecordset* rows)
{
    VARIANT_BOOL eof = VARIANT_TRUE;
    ThrowIfFailed(rows->IsEOF(&eof), ISqlRecordset::kIID);
    return eof != VARIANT_FALSE;
}

inline void Next(ISqlRecordset* rows)
{
    ThrowIfFailed(rows->MoveNext(), ISqlRecordset::kIID);
}

inline Variant Column(ISqlRecordset* rows, int column)
{
    Variant value;
    ThrowIfFailed(rows->GetValue(Variant(column), &value), ISqlRecordset::kIID);
    return value;
}

inline std::string TextColumn(ISqlRecordset* rows, int column)
{
    const Variant value = Column(rows, column);
    return value.Type() == VT_BSTR ? value.StringValue() : std::string();
}

inline std::int32_t IntColumn(ISqlRecordset* rows, int column)
{
    return Column(rows, column).ToInt32().value_or(0);
}

// Column 0 of every row, as whole numbers.
inline std::vector<std::int32_t> ReadIds(const SqlConnection& sql, const std::string& query, const SqlParams& params)
{
    std::vector<std::int32_t> ids;
    sql.ForEach(query, params, [&](int, const char* const* values, const int*) {
        if (values[0])
            ids.push_back(static_cast<std::int32_t>(std::stoll(values[0])));
        return 1;
    });
    return ids;
}

} // namespace FolIO
