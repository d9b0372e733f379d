#pragma once
// VariantToString: the text of a field value for lists, exports and logs.
//
// Integers print in decimal, floating values with six decimals, booleans
// as "true"/"false", dates as "%Y-%m-%d %H:%M:%S", HRESULTs as "0x%08X".
// Values without a text (empty, null, objects, arrays) and dates that do
// not convert give `defaultText`.

#include "Platform/Variant.h"

#include <string>

std::string VariantToString(const Variant& value, const std::string& defaultText = {});
