#pragma once
// The note a database file holds for a record, read with SQLite itself:
// whole-program tests read what the program stored, also once it is gone.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Folivex::Test {

// The plain text of the note of `liid`; "(none)" without a note.
inline std::string NoteInFile(const std::filesystem::path& file, std::int32_t liid) {
  sqlite3* db = nullptr;
  std::string text = "(none)";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT IFNULL(Content, '') FROM Note WHERE LIID = ?", -1, &query, nullptr) == SQLITE_OK) {
      sqlite3_bind_int(query, 1, liid);
      if (sqlite3_step(query) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
      sqlite3_finalize(query);
    }
  }
  sqlite3_close(db);
  return text;
}

}  // namespace Folivex::Test
