#pragma once
// Databases for tests of the engine and of its callers.

#include "FolIO/ISqlDatabase.h"

#include <filesystem>
#include <string>

namespace FolIO::Test {

// A new literature database at `path`, made from the build's template
// "NewUserTab.fvt" the way the program makes one.
void MakeTemplateDatabase(const std::filesystem::path& path);

// A database as version 3.0 left it (data/schema/UserTab-v3.sql): two
// records, a note, the folders, none of what the upgrade to 4.0 adds.
void MakeVersion3Database(const std::filesystem::path& path);

// A database made from an SQL text, written straight through SQLite.
void MakeDatabaseFromSql(const std::filesystem::path& path, const std::string& sql);

// Opens a database file through the engine; fails the test when it cannot.
CComPtr<ISqlDatabase> OpenSqlDatabase(const std::filesystem::path& path);

// The sqlite3 command-line program, another process, run on the database:
// its exit status, -1 when it did not run to its end. It locks with record
// locks and waits for no lock: a locked database fails its statement at once.
// `output` gets what it wrote on its standard output.
int RunSqliteProgram(const std::filesystem::path& database, const std::string& sql, std::string* output = nullptr);

// The whole content of a file, for checking that nothing touched it.
std::string FileBytes(const std::filesystem::path& path);

} // namespace FolIO::Test
