/*
 * Builds statement text from printf formats and reads numbers back from result text. FormatSql
 * hands its arguments to FormatSqlV, which puts the calling thread in the C locale while it
 * formats.
 */
#include "rss/CommandWrap.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace {

// The C locale, made once for the life of the process.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

std::string FormatSqlV(const char* format, va_list arguments)
{
    // The thread's locale only, so that other threads keep theirs.
    const locale_t previous = uselocale(CLocale());
    va_list copy;
    // The measuring pass uses up its va_list, so it gets the copy and the writing pass the
    // original.
    va_copy(copy, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
        text.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    uselocale(previous);
    return text;
}

std::string FormatSql(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = FormatSqlV(format, arguments);
    va_end(arguments);
    return text;
}

std::int32_t LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // Digits after the value passes INT32_MAX are skipped, so it cannot overflow: "99999999999"
    // stops at 9999999999 and is clamped to 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT32_MAX)
            value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX)
        value = INT32_MAX;
    // The clamp comes before the sign, so "-2147483648" gives -2147483647.
    return static_cast<std::int32_t>(negative ? -value : value);
}
