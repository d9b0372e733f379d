#pragma once
// Filing records into folders: moving, linking, copying, deleting into the
// recycle bin and for good, restoring, and the folder operations that carry
// records with them (deleting a folder for good, merging and copying
// folders, emptying the recycle bin).
//
// A record lies in every folder that has a `FolderNexus` row for it. A
// deletion into the recycle bin turns the record's row of a folder into a
// row of folder 99 that remembers the folder (FromFOID), which is where a
// restore puts it back. A record that is left in no folder at all is
// deleted with its note, attachments and class labels.
//
// The caller runs every operation inside one transaction: files of deleted
// attachments are removed only once it committed, and files copied for it
// are removed again when it does not commit (FileTransaction).

#include "FolIO/AttachmentStore.h"
#include "FolIO/FolderTree.h"

#include <string>
#include <vector>

namespace FolIO {

class RecordFiling {
public:
    RecordFiling(const SqlConnection& sql, AttachmentStore store);
    RecordFiling(const RecordFiling&) = delete;
    RecordFiling& operator=(const RecordFiling&) = delete;

    // Files only the records that still lie in `from` (or below it outside
    // the recycle bin); false when some of `ids` no longer do (a stale cut).
    bool Move(const Ids& ids, std::int32_t from, std::int32_t to);
    void Link(const Ids& ids, std::int32_t to);
    // The new records' ids, in the order of `ids`.
    Ids Copy(const Ids& ids, std::int32_t to, bool withFiles);
    // mode: kDeleteToRecycleBin, kDeleteForGood or kDeleteFromFolderOnly.
    void Delete(const Ids& ids, std::int32_t folder, std::int32_t mode);
    // folder -1: every recycle-bin row of the records.
    // False when some could not go back (their folder is gone).
    bool Restore(const Ids& ids, std::int32_t folder);
    // The records that went to the recycle bin, the favourites having been
    // their only folders.
    Ids UnlinkFavourites(const Ids& ids);
    void ClearRecycleBin();

    void DeleteFolderForGood(std::int32_t folder);
    void CopyFolder(std::int32_t source, std::int32_t target, bool withSubfolders);
    void MergeFolder(std::int32_t source, std::int32_t target);

private:
    // The records of `ids` that exist, each once, in their order.
    Ids ExistingRecords(const Ids& ids) const;
    struct FiledRecords {
        Ids existing;
        // Those of them that lie in the folder itself.
        Ids inFolder;
    };
    FiledRecords ExistingRecords(const Ids& ids, std::int32_t folder) const;
    void AddRow(std::int32_t folder, std::int32_t liid) const;
    // AddRow for each record, in their order, as one statement.
    void AddRows(std::int32_t folder, const Ids& liids) const;
    // Turns the rows of the records in `folders` into recycle-bin rows.
    void RecycleRows(const Ids& liids, const Ids& folders) const;
    void DeleteRows(const Ids& liids, const Ids& folders) const;
    // Deletes those of the records that lie in no folder any more.
    void DeleteOrphans(const Ids& liids);
    void DeleteRecords(const Ids& liids);
    std::int32_t CopyRecord(std::int32_t liid, std::int32_t to, bool withFiles);
    void CopyAdjuncts(std::int32_t from, std::int32_t to, bool withFiles);
    Ids RecordsIn(const Ids& folders) const;
    void RequireFilingTarget(std::int32_t to) const;
    // Runs `action` (records, folders) on the rows by which records leave
    // `folder`: a record that lies in the folder itself leaves just that
    // folder; a record shown there from a folder below it (the root and the
    // lists with subfolders show those) leaves the folders below it.
    template<class Action>
    void ForRowsLeaving(const FiledRecords& records, std::int32_t folder, Action&& action) const;

    const SqlConnection& sql_;
    FolderTree tree_;
    AttachmentStore store_;
};

} // namespace FolIO
