#pragma once
// One duplicate search's result: the records it found, cut into groups of
// records whose compared fields agree.

#include "Platform/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

struct RepeatRecord {
  std::int32_t LIID = 0;
  // OLE automation dates; 0 when the record has none.
  double CreateTime = 0;
  // ModifyTime, or CreateTime for a record never modified.
  double SortTime = 0;
  std::string Title;
  // The compared fields' values in the statement's order, as the engine
  // gives them (already folded when symbols or case are ignored).
  std::vector<Variant> Values;
  // The same fields as stored, for the user to see what was compared.
  std::vector<Variant> Shown;
};

using RepeatGroup = std::vector<RepeatRecord>;
