#include "FolIO/importmanage/DatabaseImport.h"

#include "FolIO/IdList.h"
#include "FolIO/UserTable.h"
#include "FolIO/importmanage/RecordInserter.h"
#include "Platform/ComError.h"

namespace FolIO {

namespace {

constexpr const char* kLastImportIds = "LastImportIDs";

void RemoveFiles(const std::vector<std::filesystem::path>& files)
{
    for (const std::filesystem::path& file : files) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

} // namespace

DatabaseImport::DatabaseImport(IUserTable* database, ILIFolder* target, ITemplates* templates,
                               std::filesystem::path sourceFile)
    : database_(database), target_(target), templates_(templates), sourceFile_(std::move(sourceFile))
{
    if (!dynamic_cast<CUserTable*>(database))
        throw CComError(E_INVALIDARG, "导入的目标不是本程序打开的文献数据库");
}

ImportOutcome DatabaseImport::Store(std::vector<ImportRecord> records, const std::atomic<bool>& cancel) const
{
    auto& database = dynamic_cast<CUserTable&>(*database_);
    const auto lock = database.Lock();
    ImportOutcome outcome;
    RecordInserter inserter(database, target_, templates_, sourceFile_);
    try {
        SqlTransaction transaction(database.Sql());
        outcome.ids.reserve(records.size());
        for (ImportRecord& record : records) {
            if (cancel)
                throw CComError(E_ABORT, "导入已取消，没有导入任何题录");
            outcome.ids.push_back(inserter.Insert(record, outcome.issues));
        }
        inserter.Flush();
        if (cancel)
            throw CComError(E_ABORT, "导入已取消，没有导入任何题录");
        if (!outcome.ids.empty())
            database.WriteSysinfo(kLastImportIds, 0, JoinIds(outcome.ids));
        transaction.Commit();
    } catch (...) {
        RemoveFiles(inserter.KeptFiles());
        throw;
    }
    return outcome;
}

} // namespace FolIO
