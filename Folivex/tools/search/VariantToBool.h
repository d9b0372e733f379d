#pragma once
// The boolean a VARIANT means: its value for VT_BOOL, otherwise what it
// converts to (a number other than 0, a text such as "1"), or `defaultValue`
// when it has no boolean reading. The search strategies read their check
// attributes with it, the record editor its flags.

#include "Platform/Variant.h"

bool VariantToBool(Variant value, bool defaultValue);
