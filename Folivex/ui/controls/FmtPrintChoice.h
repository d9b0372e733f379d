#pragma once
// What the print dialog offers and returns: the three built-in formats, then
// the citation formats marked for listing, by name; the chosen position gives
// the format id.

#include <string>
#include <vector>

#include "FolIO/ICitManager.h"

namespace FmtPrintChoice {

inline constexpr int kBuiltInCount = 3;

// "简洁输出格式", "详细输出格式", "RIS格式", then the listed formats' names.
// Throws CComError on a failing call of the manager (a missing collection or
// item is E_POINTER).
std::vector<std::string> FormatEntries(ICitManager& manager);

// The position of the entry whose whole text equals `name`, letter case
// ignored; -1 for none.
int FindEntry(const std::vector<std::string>& entries, const std::string& name);

// The id of the entry at `position` showing `text`; a name that no longer
// resolves gives the concise format.
GUID FormatIdOf(ICitManager& manager, int position, const std::string& text);

}  // namespace FmtPrintChoice
