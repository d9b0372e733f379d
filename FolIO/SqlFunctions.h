#pragma once
// The SQL functions every connection of the engine knows.
//
// MatchWord(column, term): 1 when the term is one of the column's words,
// else 0. Word-list fields (authors, editors, keywords, themes and their
// translations) hold their words separated by ";"; blanks around a word do
// not count, letter case does. An empty or NULL term matches nothing.
//
// ContainsText(text, value, ...): 1 when one of the values (numbers as their
// text) holds the text, the ASCII letters A-Z of either case taken for the
// same and no other letters; else 0. An empty or NULL text matches nothing.
// One call tests every searched field of a record.
//
// RemoveBlank(value, mode): the text folded for comparing records, so that
// GROUP BY and ORDER BY keep records that differ only in symbols or case
// together. Mode bit 1 removes the symbols that do not tell titles apart
// (blank, ".", ",", ":", ";" and their full-width forms, "、", "。" and
// "—"); bit 2 lower-cases the text. Values that are not texts come back
// unchanged.

#include <string>
#include <string_view>

struct sqlite3;

namespace FolIO {

enum FoldMode : int {
    kFoldSymbols = 1,
    kFoldCase = 2,
};

// Registers MatchWord, ContainsText and RemoveBlank on a connection; an
// SQLite code.
int RegisterSqlFunctions(sqlite3* db);

// The rules of the two functions, for code that compares outside SQL.
bool MatchWord(std::string_view words, std::string_view term);
// Whether `text` holds `pattern` with ASCII letters of either case.
bool ContainsText(std::string_view text, std::string_view pattern);
std::string RemoveBlank(std::string_view text, int mode);

} // namespace FolIO
