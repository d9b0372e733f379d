/*
 * Filters one enumerated font family into the caller's set, which drops duplicates.
 */
#include "Folivex/core/FontFaceNames.h"

int EnumFaceNameProc(const FontFamilyInfo& family, std::set<std::string>& names) {
  if (family.outline && !family.faceName.empty() && family.faceName.front() != '@')
    names.emplace(family.faceName);
  return 1;
}
