// Makes a database file from a schema script at build time:
//
//   folio_makedb <script.sql> <output file>
//
// The script runs in one transaction into a temporary file beside the output,
// which replaces the output only when everything succeeded, so an interrupted
// or failed build never leaves a half-made template for the program to copy.
// The file keeps the rollback journal: databases switch themselves to WAL
// when they are opened, and a template must be one self-contained file.

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool Exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::cerr << "folio_makedb: " << (message ? message : "unknown error") << '\n';
    sqlite3_free(message);
    return false;
}

bool Build(const std::string& script, const std::string& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK && Exec(db, "PRAGMA journal_mode=DELETE;BEGIN;") && Exec(db, script) && Exec(db, "COMMIT;")
        && Exec(db, "VACUUM;");
    if (rc != SQLITE_OK)
        std::cerr << "folio_makedb: cannot create " << path << '\n';
    if (sqlite3_close(db) != SQLITE_OK)
        ok = false;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: folio_makedb <script.sql> <output file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "folio_makedb: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::ostringstream script;
    script << in.rdbuf();

    const std::string output = argv[2];
    const std::string temporary = output + ".making";
    std::remove(temporary.c_str());
    if (!Build(script.str(), temporary) || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::cerr << "folio_makedb: " << output << " not made\n";
        return 1;
    }
    return 0;
}
