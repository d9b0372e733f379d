#pragma once
// DatabaseImport: one import into one database, whole or not at all.
//
// The records go in inside one transaction, under the database's lock so
// that no other thread's change lands in the middle of it, and the ids of
// the stored records become the database's named value "LastImportIDs" in
// the same transaction. When anything fails or the import is cancelled,
// the transaction is rolled back and the files copied into the attachment
// folder on the way are removed again: the database is as it was.
//
// A source read while it is stored hands its records over in batches
// (ImportBatches), so that an import holds a batch of records at a time
// and not the whole source.

#include "FolIO/EngineWork.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportResult.h"
#include "FolIO/importmanage/RecordInserter.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace FolIO {

struct ImportOutcome {
    std::vector<std::int32_t> ids;
    // What the stored records lost or had corrected on the way in.
    std::vector<ImportIssue> issues;
    // Some went into the folders a whole library's file names.
    bool fromRoot = false;
};

class DatabaseImport {
public:
    // The database must be one of this engine (E_INVALIDARG otherwise).
    // `sourceFile`: the imported file, empty for a text (RecordInserter).
    // Locks the database and begins the transaction. Throws CComError: from
    // here on E_ABORT once `cancel` is set, a record that cannot be stored
    // with its line, the failing call's error otherwise.
    DatabaseImport(IUserTable* database, ILIFolder* target, ITemplates* templates,
                   std::filesystem::path sourceFile, const std::atomic<bool>& cancel);
    // Rolls back what was not committed.
    ~DatabaseImport();
    DatabaseImport(const DatabaseImport&) = delete;
    DatabaseImport& operator=(const DatabaseImport&) = delete;

    // The records' values are moved into the database.
    void Store(std::vector<ImportRecord>& records);
    // Makes the folders below the target (below the library's root with
    // `fromRoot`) that a source lists (ImportResult::folders, rootFolders),
    // those its records did not already make.
    void MakeFolders(const std::vector<std::vector<std::string>>& folders, bool fromRoot);
    ImportOutcome Commit();

private:
    void CheckCancel() const;

    CComPtr<IUserTable> held_;
    CUserTable& database_;
    std::unique_lock<std::recursive_mutex> lock_;
    RecordInserter inserter_;
    SqlTransaction transaction_;
    const std::atomic<bool>& cancel_;
    ImportOutcome outcome_;
    bool committed_ = false;
};

// Collects the records a reader finishes and stores them a batch at a time;
// up to `limit` records (all when negative), the rest are passed over.
// `progress`, when given, hears the count stored after each batch.
class ImportBatches final : public RecordSink {
public:
    static constexpr std::size_t kBatch = 1000;

    ImportBatches(DatabaseImport& import, std::int32_t limit, EngineWork::Progress progress = {})
        : import_(import), limit_(limit), progress_(std::move(progress))
    {
    }

    void Take(ImportRecord record) override;
    // Stores what is left of the last batch.
    void Flush();

private:
    DatabaseImport& import_;
    std::int32_t limit_;
    EngineWork::Progress progress_;
    std::int64_t taken_ = 0;
    std::int64_t stored_ = 0;
    std::vector<ImportRecord> batch_;
};

} // namespace FolIO
