#include "FolIO/import/ImportResult.h"

namespace FolIO {

std::string ImportIssue::Text() const
{
    if (line == 0)
        return message;
    return "第" + std::to_string(line) + "行：" + message;
}

void ImportResult::Add(ImportRecord record)
{
    ++read;
    if (sink)
        sink->Take(std::move(record));
    else
        records.push_back(std::move(record));
}

void ImportResult::Warn(std::size_t line, ImportLoss loss, std::string message)
{
    if (warnings.size() >= kKeptWarnings) {
        unlistedLosses += loss == ImportLoss::Lost;
        return;
    }
    warnings.push_back({line, loss, std::move(message)});
}

void ImportResult::Tell(std::size_t line, ImportLoss loss, std::string message)
{
    const std::size_t kept = warnings.size();
    Warn(line, loss, std::move(message));
    if (warnings.size() > kept)
        warnings.back().told = true;
}

void ImportResult::Skip(std::size_t line, ImportLoss loss, std::string message)
{
    ++skipped;
    Warn(line, loss, std::move(message));
}

void ImportResult::Fail(std::size_t line, std::string message)
{
    records.clear();
    error = ImportIssue{line, ImportLoss::Lost, std::move(message)};
}

void ImportResult::PrependWarnings(const std::vector<ImportIssue>& earlier)
{
    warnings.insert(warnings.begin(), earlier.begin(), earlier.end());
}

} // namespace FolIO
