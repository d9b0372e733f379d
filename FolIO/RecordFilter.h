#pragma once
// The record filters that callers hand to GetRecords and QueryRecords.
//
// Callers pass WHERE texts of fixed shapes around an id list:
// "WHERE Literature.LIID IN (%s)" (with or without a leading blank) and
// "WHERE Literature.LIID=%s", or no filter at all. The engine reads exactly
// those shapes and turns the ids into integers; any other text is refused,
// so a filter can narrow a folder's records but never run SQL of its own.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace FolIO {

// nullopt for an empty (or blank) filter: every record of the scope.
// Otherwise the ids the filter names (possibly none). A text of another
// shape or a bad id list throws CComError E_INVALIDARG.
std::optional<std::vector<std::int32_t>> ParseRecordFilter(std::string_view filter);

} // namespace FolIO
