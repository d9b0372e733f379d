#pragma once
// The logic words that join search terms: the code the search form keeps,
// the word the site's expression uses and the word the user reads.

#include <string_view>

namespace Perioscan {

struct LogicWord {
    int code;
    std::string_view name; // "AND", "OR", "NOT"; empty for the first term
    std::string_view shown;
};

inline constexpr LogicWord kLogicWords[] = {
    {0, "", ""},
    {1, "AND", "与"},
    {2, "OR", "或"},
    {3, "NOT", "非"},
};

// The entry of a name ("AND", ...) or of a code; the empty entry for one
// that is not in the table.
const LogicWord& LogicWordByName(std::string_view name);
const LogicWord& LogicWordByCode(int code);

} // namespace Perioscan
