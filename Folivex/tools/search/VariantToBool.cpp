/*
 * Returns a VT_BOOL value directly and tries ChangeType for other types, falling back on failure.
 */
#include "Folivex/tools/search/VariantToBool.h"

bool VariantToBool(Variant value, bool defaultValue) {
  if (value.Type() == VT_BOOL) return value.BoolValue();
  Variant converted;
  if (FAILED(value.ChangeType(VT_BOOL, converted))) return defaultValue;
  return converted.BoolValue();
}
