#pragma once
// A text searched for anywhere inside a column: the LIKE pattern, bound as a
// value, with LIKE's own characters taken literally. The statement says
// "LIKE ? ESCAPE '\'".

#include <string>
#include <string_view>

namespace FolIO {

inline std::string ContainsPattern(std::string_view text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

} // namespace FolIO
