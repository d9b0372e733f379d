#include "FolIO/SqlScript_p.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace FolIO {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Index just past the quoted part that starts at `i` with `open`; a
// doubled closing quote inside stays part of it. An unclosed quote runs to
// the end, as SQLite reads it before it reports the error.
std::size_t SkipQuoted(std::string_view text, std::size_t i, char close)
{
    for (++i; i < text.size(); ++i) {
        if (text[i] != close)
            continue;
        if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

// Index past a comment starting at `i`, or `i` when none starts there.
std::size_t SkipComment(std::string_view text, std::size_t i)
{
    if (text.compare(i, 2, "--") == 0) {
        const std::size_t end = text.find('\n', i);
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    if (text.compare(i, 2, "/*") == 0) {
        const std::size_t end = text.find("*/", i + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return i;
}

// Index of the first character that is neither blank nor comment.
std::size_t SkipBlanksAndComments(std::string_view text, std::size_t i)
{
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const std::size_t next = SkipComment(text, i);
        if (next == i)
            break;
        i = next;
    }
    return i;
}

} // namespace

std::vector<std::string_view> SplitSqlStatements(std::string_view text)
{
    std::vector<std::string_view> statements;
    std::size_t start = SkipBlanksAndComments(text, 0);
    std::size_t i = start;
    const auto finish = [&](std::size_t end) {
        if (end > start)
            statements.push_back(text.substr(start, end - start));
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"' || c == '`')
            i = SkipQuoted(text, i, c);
        else if (c == '[')
            i = SkipQuoted(text, i, ']');
        else if (const std::size_t next = SkipComment(text, i); next != i)
            i = next;
        else if (c == ';') {
            finish(i);
            i = start = SkipBlanksAndComments(text, i + 1);
        } else
            ++i;
    }
    finish(text.size());
    return statements;
}

bool IsBlankSql(std::string_view text)
{
    return SplitSqlStatements(text).empty();
}

std::string FirstSqlKeyword(std::string_view statement)
{
    std::string word;
    for (const char c : statement) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return word;
}

bool ControlsTransaction(std::string_view statement)
{
    static constexpr std::array<std::string_view, 10> kWords = {
        "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "VACUUM", "ATTACH", "DETACH", "PRAGMA"};
    const std::string word = FirstSqlKeyword(statement);
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

} // namespace FolIO
