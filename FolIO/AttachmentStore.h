#pragma once
// The attachment folder of a database: "<name>_mdb" beside the database
// file ("lab.fvd" keeps its files in "lab_mdb"). The engine keeps its own
// copies of full texts and pictures there, so that a database and its
// folder can be backed up and moved together.
//
// Only plain file names are kept here. A name from outside that would reach
// another folder ("../x", "/etc/x", "a/b", "a\b") is refused, so nothing a
// caller or a record holds can make the engine write, read or delete a file
// outside the attachment folder.

#include "FolIO/FileCopy.h"
#include "FolIO/ISqlDatabase.h"
#include "Platform/IStream.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace FolIO {

// Whether an attachment's link names a file of a computer (a path, or a
// "file:" address) rather than a web address: a file outside any
// attachment folder, which travels only as its link.
bool NamesLocalFile(std::string_view link);

class AttachmentStore {
public:
    explicit AttachmentStore(const std::filesystem::path& databaseFile);

    const std::filesystem::path& Folder() const { return folder_; }

    // Throws CComError E_INVALIDARG unless `name` is a plain file name.
    static void CheckFileName(std::string_view name);

    // Copies a file into the folder (made when missing) under `name`, or
    // under "name(1).ext", "name(2).ext", ... when that is taken, keeping the
    // holes of a sparse file. Returns the name the copy got. `progress` (may
    // be empty) is told of the copy and may stop it: then nothing of the
    // copy stays and CComError E_ABORT is thrown.
    std::string StoreFile(const std::filesystem::path& source, std::string_view name,
                          const CopyProgress& progress = {}) const;
    // The name of a file that lies in the folder itself (a copy StoreFile
    // made); CComError E_INVALIDARG for any other path.
    std::string KeptName(const std::filesystem::path& path) const;
    // The same with the bytes of a stream from its current position.
    std::string StoreStream(IStream* source, std::string_view name) const;

    // The full path of a kept file (the name is checked).
    std::filesystem::path PathOf(std::string_view name) const;
    // Deletes a kept file; a file that is gone already is no error.
    void Remove(std::string_view name) const;

    // The file steps of a change to the attachment rows on `sql`'s
    // transaction (FileTransaction): a file copied in as `name` goes again
    // unless the transaction commits; the file of a deleted attachment goes
    // once the deletion committed, unless an attachment then still names it.
    void RemoveUnlessCommitted(const SqlConnection& sql, std::string name) const;
    void RemoveWhenCommitted(const SqlConnection& sql, std::string name) const;

private:
    // A free name in the folder for `name`, the folder made when missing.
    std::filesystem::path FreePath(std::string_view name) const;

    std::filesystem::path folder_;
};

} // namespace FolIO
