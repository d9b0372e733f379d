/*
 * Stores imported records in one database as a single transaction that either commits whole or
 * leaves nothing behind. ImportBatches gathers records and hands them to Store, which notes each
 * new id; MakeFolders adds listed folders, and Commit ends the work. A caller must call Flush on
 * the batches before Commit, or the last partial batch is missing.
 */
#include "FolIO/importmanage/DatabaseImport.h"

#include "FolIO/IdList.h"
#include "FolIO/UserTable.h"
#include "Platform/ComError.h"

namespace FolIO {

namespace {

constexpr const char* kLastImportIds = "LastImportIDs";

CUserTable& EngineDatabase(IUserTable* database)
{
    auto* engine = dynamic_cast<CUserTable*>(database);
    if (!engine)
        throw CComError(E_INVALIDARG, "导入的目标不是本程序打开的文献数据库");
    return *engine;
}

} // namespace

DatabaseImport::DatabaseImport(IUserTable* database, ILIFolder* target, ITemplates* templates,
                               std::filesystem::path sourceFile, const std::atomic<bool>& cancel)
    : held_(database),
      database_(EngineDatabase(database)),
      lock_(database_.Lock()),
      inserter_(database_, target, templates, std::move(sourceFile)),
      transaction_(database_.Sql()),
      cancel_(cancel)
{
}

DatabaseImport::~DatabaseImport()
{
    if (committed_)
        return;
    // The members still live here, so the lock is held while the copied files go; the rollback
    // follows when transaction_ is destroyed.
    for (const std::filesystem::path& file : inserter_.KeptFiles()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

void DatabaseImport::CheckCancel() const
{
    if (cancel_)
        throw CComError(E_ABORT, "导入已取消，没有导入任何题录");
}

void DatabaseImport::Store(std::vector<ImportRecord>& records)
{
    outcome_.ids.reserve(outcome_.ids.size() + records.size());
    for (ImportRecord& record : records) {
        // Outside the try, so that a cancel keeps its own text instead of being reported as a lost
        // record.
        CheckCancel();
        try {
            outcome_.ids.push_back(inserter_.Insert(record, outcome_.issues));
        } catch (const CComError& e) {
            throw CComError(e.Error(), ImportIssue{record.line, ImportLoss::Lost, "题录无法存入数据库：" + e.Text()}.Text());
        }
    }
}

void DatabaseImport::MakeFolders(const std::vector<std::vector<std::string>>& folders, bool fromRoot)
{
    for (const std::vector<std::string>& path : folders) {
        CheckCancel();
        inserter_.MakeFolder(path, fromRoot, outcome_.issues);
    }
}

ImportOutcome DatabaseImport::Commit()
{
    inserter_.Flush();
    CheckCancel();
    // An import that stored nothing keeps the ids of the one before.
    if (!outcome_.ids.empty())
        database_.WriteSysinfo(kLastImportIds, 0, JoinIds(outcome_.ids));
    transaction_.Commit();
    // Set only once the commit has succeeded; until then the destructor deletes the copied files.
    committed_ = true;
    outcome_.fromRoot = inserter_.FiledFromRoot();
    return std::move(outcome_);
}

void ImportBatches::Take(ImportRecord record)
{
    // With a limit of 1500 and 2000 records, 1000 are stored at once, 500 wait for Flush and the
    // last 500 are passed over.
    if (limit_ >= 0 && taken_ >= limit_)
        return;
    ++taken_;
    batch_.push_back(std::move(record));
    if (batch_.size() >= kBatch)
        Flush();
}

void ImportBatches::Flush()
{
    if (batch_.empty())
        return;
    import_.Store(batch_);
    stored_ += static_cast<std::int64_t>(batch_.size());
    batch_.clear();
    if (progress_)
        progress_(stored_, 0);
}

} // namespace FolIO
