#pragma once
// ServedFile: which file a served database's entry, and each task read
// from it, opened. Another program may change what lies under a served
// name while the server serves it: move another file over it, write
// another file's bytes over it in place (a copy), or delete it. Tasks read
// from the old file then belong to no file the name leads to, and a
// connection opened before reads and writes the old file, or mixes the new
// bytes with the pages it read from the old ones. Whatever would be written
// then is refused instead.
//
// ServedLog: the write-ahead log SQLite keeps beside a database in WAL mode,
// its "-wal" and "-shm" files, named after the file's name and not the file:
// the frames and the database size the old file left in it are read into
// whatever file comes next under that name, by every program that opens
// it. So the server keeps its connection open only while it works on the
// file and folds its writes into the file (CUpdateDB), and a log left
// beside a name whose file is gone (SQLite keeps it then, as it cannot know
// whose it is) is removed by the server, never one a connection still uses.

#include <optional>
#include <string>

#include "FolIO/ISqlDatabase.h"
#include "Platform/FileNames.h"

// The file an entry opened: the name it was served under, the identity that
// name led to then, and the database's own identity read from it.
struct ServedFile {
  std::string name;
  Platform::FileIdentity identity;
  // Sysinfo "TID": a copy written over the file in place keeps the file's
  // identity and brings its own TID.
  std::string tid;

  enum class Now {
    kHeld,      // the name leads to this file, with this database in it
    kReplaced,  // to another file, or to this one with another database in it
    kGone,      // to no file
  };
  // `sql`: a connection to this file.
  Now Look(const SqlConnection& sql) const;
  // Throws CComError with the reason, in the user's words, unless this is
  // the file `held` (the one its entry holds now, checked against the name)
  // and the server may write it: what would be written otherwise went into
  // a file nobody finds, or into another one.
  void ThrowUnlessWritable(const ServedFile& held) const;
};

// The TID of the database `sql` has open, read from the file: the
// connection's cached pages are dropped first, since bytes written over the
// file in place do not tell the connection that its pages are stale.
// nullopt when the file does not read as a database any more.
std::optional<std::string> ReadDatabaseTid(const SqlConnection& sql);

// Why the server cannot write the database `file` (read-only disk or
// mount, file or folder), a sentence in the user's words; nullopt when it
// can.
std::optional<std::string> ReadOnlyReason(const std::string& file);

// Whether a connection uses the database `file`: it holds one of SQLite's
// locks on it (every connection to a database in WAL mode holds a shared
// one while it is open). The server asks of a file it has no connection to.
bool UsedByAnotherConnection(const std::string& file);

// Folds the write-ahead log of the database `sql` has open into the file
// and truncates it. False, with the reason in `why`, when a reader of
// another connection held it past the engine's wait, or the connection is
// inside a transaction of another thread; the next fold takes it then.
bool FoldLog(const SqlConnection& sql, std::string& why);

class ServedLog {
 public:
  // Notes the log files beside the database `name` leads to, while the
  // server's connection has it open: SQLite names them after the name with
  // its symbolic links resolved.
  void Note(const std::string& name);

  enum class Left {
    kNone,      // nothing of the log noted is left beside the name
    kInUse,     // a connection uses it
    kUnfolded,  // its "-wal" holds frames nobody folded into a file
  };
  // Once the file the log was noted beside has left its name: removes the
  // "-wal" and "-shm" noted (those the server used, or found beside the
  // file in another program's use) when no connection uses them and the
  // "-wal" holds nothing; says what stays otherwise. Files of the same name
  // made since are left alone.
  Left RemoveIfLeft() const;
  // "<name>-wal" as SQLite names it.
  std::string WalName() const { return base_ + "-wal"; }

 private:
  std::string base_;
  std::optional<Platform::FileIdentity> wal_;
  std::optional<Platform::FileIdentity> shm_;
};

// Whether a connection to another file uses the log beside the database
// `name`: a connection holds the "-shm" file's in-use byte, and none holds
// the database's locks. It is the log of a file that was under the name
// before, and whoever opens the database now reads that file's pages and
// size from it.
bool LogUsedForAnotherFile(const std::string& name);
