#pragma once
// "AuCfg.xml" in the program folder belongs to the auto-update server, which
// reads and rewrites it in its own process; the main program changes two
// things in it (the databases it serves and the time of its last run). Every
// change is one read-modify-write under an exclusive lock on "AuCfg.xml.lock"
// beside it, so two writers never interleave, and the file is replaced in one
// step, so a reader never sees half of it.

#include <filesystem>
#include <functional>
#include <string>

#include <libxml/tree.h>

enum class AuCfgEdit {
  Saved,       // the edit changed the document and the file was replaced
  Unchanged,   // the edit changed nothing; the file was not touched
  Missing,     // there is no file: it stays missing
  Unreadable,  // the file is not well-formed XML; it is left as it is
  Failed,      // the lock could not be taken or the file not written
};

// Loads the file under the lock and hands the document to `edit`, which
// returns whether it changed anything.
AuCfgEdit EditAuCfgFile(const std::filesystem::path& path, const std::function<bool(xmlDocPtr)>& edit);

// The zero date of the server's time stamps: a last run then makes the next
// one due at once.
inline constexpr const char* kUpdateDueStamp = "1899-12-30 00:00:00";

// Sets AUTO_UPDATE/SET/@LAST_UPDATE; a file without those elements, or one
// that holds the stamp already, is left alone.
AuCfgEdit MarkUpdateDue(const std::filesystem::path& path);

// Lists a database file under AUTO_UPDATE/DATABASES as an ITEM, so that the
// server serves it from its next start; a file listed already (letter case
// ignored) or a file whose root is not AUTO_UPDATE is left alone.
AuCfgEdit RegisterAuCfgDatabase(const std::filesystem::path& path, const std::string& databasePath);
