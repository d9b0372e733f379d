/*
 * Wraps the record set calls so that row readers get plain C++ values. Failed engine calls throw
 * through ThrowIfFailed, while a column of an unexpected type becomes a default value instead of
 * an error. A reader checks for rows, converts the columns of the current row, and steps with
 * MoveNext until IsEof.
 */
#include "rss/RecordsetRead.h"

#include "SRC/VariantToString.h"
#include "rss/RssErrors.h"

Variant ReadColumn(ISqlRecordset* recordset, int column)
{
    Variant value;
    ThrowIfFailed(recordset->GetValue(Variant(std::int32_t{column}), &value), ISqlRecordset::kIID);
    return value;
}

std::uint32_t IntegerValue(const Variant& value)
{
    switch (value.Type()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
        // The cast keeps the low 32 bits: a stored -1 becomes 4294967295, and a caller that needs
        // the sign casts back to std::int32_t.
        return static_cast<std::uint32_t>(value.IntValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        return static_cast<std::uint32_t>(value.UIntValue());
    default:
        return 0;
    }
}

std::string AnyText(const Variant& value)
{
    return value.Type() == VT_BSTR ? value.StringValue() : VariantToString(value);
}

double DateValue(const Variant& value)
{
    return value.Type() == VT_DATE ? value.DoubleValue() : 0.0;
}

bool HasRows(ISqlRecordset* recordset)
{
    std::int32_t count = 0;
    ThrowIfFailed(recordset->RecordCount(&count), ISqlRecordset::kIID);
    return count >= 1;
}

HRESULT CheckHasRows(ISqlRecordset* recordset)
{
    if (HasRows(recordset))
        return S_OK;
    SetComErrorText("记录集中没有内容");
    return E_FAIL;
}

bool IsEof(ISqlRecordset* recordset)
{
    // Starting at true ends a loop if a successful call leaves the flag untouched.
    VARIANT_BOOL eof = VARIANT_TRUE;
    ThrowIfFailed(recordset->IsEOF(&eof), ISqlRecordset::kIID);
    return eof != VARIANT_FALSE;
}

void MoveNext(ISqlRecordset* recordset)
{
    ThrowIfFailed(recordset->MoveNext(), ISqlRecordset::kIID);
}
