#pragma once
// Reading feed database rows: the value conversions every row reader of
// the engine shares. All raise CComError when the data engine fails.

#include <cstdint>
#include <string>

#include "FolIO/ISqlDatabase.h"
#include "Platform/Variant.h"

// A column of the current row as it arrives.
Variant ReadColumn(ISqlRecordset* recordset, int column);
// An integer column: the low 32 bits of any integer type; 0 for any other
// type, NULL included.
std::uint32_t IntegerValue(const Variant& value);
// A text column taken whatever type arrives (NULL gives an empty text).
std::string AnyText(const Variant& value);
// A date column: the value when it is a date, else 0.
double DateValue(const Variant& value);
// Whether the record set has rows; none is no failure of the caller here.
bool HasRows(ISqlRecordset* recordset);
// S_OK when the record set has rows; else E_FAIL with "记录集中没有内容" as
// the last error text and the call's error info.
HRESULT CheckHasRows(ISqlRecordset* recordset);
bool IsEof(ISqlRecordset* recordset);
void MoveNext(ISqlRecordset* recordset);
