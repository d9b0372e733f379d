#pragma once
// Reading an SQL text the way SQLite cuts it into statements, without
// preparing anything: Execute decides from it whether a text of several
// statements can run as one transaction of its own, and the single-statement
// operations refuse a text that hides a second statement.

#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

// The statements of a text: cut at ";" outside quotes, brackets and
// comments, each without the blanks and comments before it; empty
// statements are dropped.
std::vector<std::string_view> SplitSqlStatements(std::string_view text);

// True when the text holds nothing but blanks, comments and ";".
bool IsBlankSql(std::string_view text);

// A statement's first word in upper case ("SELECT", "BEGIN"); empty when it
// does not start with a word.
std::string FirstSqlKeyword(std::string_view statement);

// Statements that cannot run inside a transaction of Execute's own:
// transaction control, VACUUM, ATTACH/DETACH and PRAGMA.
bool ControlsTransaction(std::string_view statement);

} // namespace FolIO
