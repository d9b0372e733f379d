#pragma once
// The 32-bit integer a VARIANT means: small integer types widened as signed
// or unsigned as their type is, wide integer types cut to their low 32 bits,
// reals truncated toward zero, and any other type converted to VT_I4 (0
// when it has no such reading). The value itself is not changed. Read by
// the statistics chart, the record editor and the full-text request list.

#include <cstdint>

#include "Platform/Variant.h"

std::int32_t VariantToInt(const Variant& value);
