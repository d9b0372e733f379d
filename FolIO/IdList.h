#pragma once
// Lists of record and folder ids as they cross windows, processes and the
// engine: decimal ids joined by commas ("12,15,7"). Every list is turned into
// integers here, where it enters the engine, so that no caller's text ever
// becomes part of an SQL statement.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

// Parses a comma-joined list of positive ids. Blanks around an id and one
// trailing comma (callers append "%d," and do not always cut the last one)
// are accepted; an empty text is an empty list. Anything else (a word, a
// sign, an empty item inside, an id of 0 or beyond 2^31-1) throws CComError
// E_INVALIDARG naming the list, and nothing is done with any of it.
std::vector<std::int32_t> ParseIdList(std::string_view text);

// "12,15,7"; the empty text for no ids.
std::string JoinIds(const std::vector<std::int32_t>& ids);

// The SQL text "?,?,?" with one placeholder per id, for an IN (...) list
// whose values are bound.
std::string Placeholders(std::size_t count);

} // namespace FolIO
