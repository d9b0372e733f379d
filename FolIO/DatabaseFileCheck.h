#pragma once
// A look at a database file before the program agrees to open it: whether it
// is a literature database at all, whether SQLite's quick check finds its
// pages sound, whether the user may write it, and its password and schema
// version. The data engine's own open switches the file to WAL and may write
// into it, so every question the user is asked before agreeing (password,
// upgrade, a too new version) is answered from this look instead, which
// reads the file without changing a byte or leaving a file beside it.

#include <optional>
#include <string>

struct DatabaseFileState {
    enum Kind {
        kUsable,
        // Missing, empty, foreign, or an SQLite file without the literature
        // tables.
        kNotDatabase,
        // The quick check failed or a page could not be read.
        kDamaged,
        // The file or its folder may not be written, and a database that is
        // open is written all the time (its "-wal" and "-shm" files too).
        kReadOnly,
    };
    Kind kind = kNotDatabase;
    // The stored password ("PWD", empty for none) and schema version
    // ("Version"); only for a usable file.
    std::string password;
    std::string version;
    // Why the file is not usable, for the trace log.
    std::string reason;
};

// What keeps the user from writing a database file. A file or folder
// without any write permission counts as read-only also for a user the
// system would let write it anyway: it was marked so on purpose. The folder
// counts, as a database that is open is written with its "-wal" and "-shm"
// files beside it.
enum class ReadOnlyPart { kMount, kFile, kFolder };

class CDatabaseFileCheck {
public:
    // A symbolic link is looked through: the file it leads to is examined.
    static DatabaseFileState Examine(const std::string& path);
    // nullopt when the file, its folder and their disk may all be written.
    static std::optional<ReadOnlyPart> ReadOnlyPartOf(const std::string& path);
};
