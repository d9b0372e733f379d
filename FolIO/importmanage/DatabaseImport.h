#pragma once
// DatabaseImport: one import into one database, whole or not at all.
//
// The records go in inside one transaction, under the database's lock so
// that no other thread's change lands in the middle of it, and the ids of
// the stored records become the database's named value "LastImportIDs" in
// the same transaction. When anything fails or the import is cancelled,
// the transaction is rolled back and the files copied into the attachment
// folder on the way are removed again: the database is as it was.

#include "FolIO/ILIFolder.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportResult.h"

#include <atomic>
#include <filesystem>
#include <cstdint>
#include <vector>

namespace FolIO {

struct ImportOutcome {
    std::vector<std::int32_t> ids;
    // What the stored records lost or had corrected on the way in.
    std::vector<ImportIssue> issues;
};

class DatabaseImport {
public:
    // The database must be one of this engine (E_INVALIDARG otherwise).
    // `sourceFile`: the imported file, empty for a text (RecordInserter).
    DatabaseImport(IUserTable* database, ILIFolder* target, ITemplates* templates,
                   std::filesystem::path sourceFile = {});

    // The records' values are moved into the database. Throws CComError:
    // E_ABORT when `cancel` was set before the commit, the failing call's
    // error otherwise.
    ImportOutcome Store(std::vector<ImportRecord> records, const std::atomic<bool>& cancel) const;

private:
    CComPtr<IUserTable> database_;
    CComPtr<ILIFolder> target_;
    CComPtr<ITemplates> templates_;
    std::filesystem::path sourceFile_;
};

} // namespace FolIO
