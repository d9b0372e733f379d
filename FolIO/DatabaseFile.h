#pragma once
// Database files as files: telling a database from any other file, and
// making a new literature database from the template "NewUserTab.fvt".

#include <string>

namespace FolIO {

// True when the file begins like an SQLite database. An empty file is not
// one: SQLite would take it for a new database and write into it.
bool IsDatabaseFile(const std::string& path);

// Makes `targetPath` a new literature database: a copy of the template with
// its own identity, a fresh "TID" (a GUID in braces) and "TCreateTime" (now,
// "%Y-%m-%d %H:%M:%S" local time). The copy is made and written beside the
// target under another name and takes the target's place only when it is
// complete, so a failure leaves no half-made database and an existing
// target as it was. Throws CComError: STG_E_FILENOTFOUND for a missing
// template, SQL_E_NOTADB for a template that is not a database, the
// file system's or SQLite's error otherwise.
void CreateDatabaseFromTemplate(const std::string& templatePath, const std::string& targetPath);

} // namespace FolIO
