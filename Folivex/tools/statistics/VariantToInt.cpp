/*
 * Picks the reading by the variant's type tag: integers are cast, reals are truncated and
 * range-checked, and the remaining types go through ChangeType into a separate variant.
 */
#include "Folivex/tools/statistics/VariantToInt.h"

#include <cmath>

std::int32_t VariantToInt(const Variant& value) {
  switch (value.Type()) {
    case VT_I1:
    case VT_I2:
      return static_cast<std::int32_t>(value.IntValue());
    case VT_UI1:
    case VT_UI2:
      return static_cast<std::int32_t>(value.UIntValue());
    case VT_I4:
    case VT_I8:
    case VT_INT:
      // Narrowing through unsigned types keeps the low 32 bits: 0x100000005 gives 5.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.IntValue())));
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.UIntValue()));
    case VT_R4:
    case VT_R8: {
      // Truncated before the range check, so 2147483647.9 still gives 2147483647.
      const double truncated = std::trunc(value.DoubleValue());
      // Out of range or not a number: no int holds it, as the conversion
      // the other types take would say.
      if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return 0;
      return static_cast<std::int32_t>(truncated);
    }
    default: {
      Variant converted;
      // VT_BOOL true comes out as -1 here, the numeric value of VARIANT_TRUE.
      if (FAILED(value.ChangeType(VT_I4, converted))) return 0;
      return static_cast<std::int32_t>(converted.IntValue());
    }
  }
}
