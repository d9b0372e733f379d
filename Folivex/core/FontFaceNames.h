#pragma once
// The font families that font lists offer: the outline fonts of the system,
// each face name once, sorted. Vertical variants (a face name beginning with
// "@") are left out: they write text turned on its side.

#include <set>
#include <string>
#include <string_view>

// One family reported by the system's enumeration. Outline fonts (scalable
// ones) are the only kind a list offers.
struct FontFamilyInfo {
  std::string_view faceName;
  bool outline = true;
};

// The enumeration callback: adds the family to `names` when it belongs there.
// Always 1: the enumeration goes on.
int EnumFaceNameProc(const FontFamilyInfo& family, std::set<std::string>& names);
