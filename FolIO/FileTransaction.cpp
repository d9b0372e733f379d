/*
 * Keeps the file steps of a connection's open transaction in one list until their outcome is
 * known. Each open level has a mark, the length of the list when it began, so a rollback takes
 * just the steps from that mark on. The mutex guards list and marks but is released before steps
 * run, so a step may call back into the object.
 */
#include "FolIO/FileTransaction.h"

#include "FolIO/SqlDatabase.h"
#include "Platform/ComError.h"

#include <algorithm>

namespace FolIO {

void FileTransaction::OnCommit(Step step)
{
    {
        std::lock_guard lock(mutex_);
        if (!marks_.empty()) {
            pending_.push_back({true, std::move(step)});
            return;
        }
    }
    std::vector<Pending> now;
    now.push_back({true, std::move(step)});
    Run(std::move(now), true);
}

void FileTransaction::OnRollback(Step step)
{
    std::lock_guard lock(mutex_);
    if (!marks_.empty())
        pending_.push_back({false, std::move(step)});
}

void FileTransaction::Began()
{
    std::lock_guard lock(mutex_);
    marks_.push_back(pending_.size());
}

void FileTransaction::Released()
{
    std::lock_guard lock(mutex_);
    // Dropping only the mark hands the steps to the level around: with marks 0 and 3, step 3 now
    // belongs to mark 0. The outermost mark stays until Ended.
    if (marks_.size() > 1)
        marks_.pop_back();
}

void FileTransaction::RolledBackLevel()
{
    std::vector<Pending> taken;
    {
        std::lock_guard lock(mutex_);
        if (marks_.empty())
            return;
        taken = TakeFrom(marks_.back());
        marks_.pop_back();
    }
    // Commit steps taken in this level are discarded here, since Run skips them.
    Run(std::move(taken), false);
}

void FileTransaction::Ended(bool committed)
{
    std::vector<Pending> taken;
    {
        std::lock_guard lock(mutex_);
        taken = TakeFrom(0);
        marks_.clear();
    }
    Run(std::move(taken), committed);
}

std::vector<FileTransaction::Pending> FileTransaction::TakeFrom(std::size_t mark)
{
    mark = std::min(mark, pending_.size());
    std::vector<Pending> taken(std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(mark)),
                               std::make_move_iterator(pending_.end()));
    pending_.resize(mark);
    return taken;
}

void FileTransaction::Run(std::vector<Pending> pending, bool committed)
{
    if (!committed)
        std::reverse(pending.begin(), pending.end());
    for (const Pending& step : pending) {
        if (step.onCommit != committed)
            continue;
        // A file that cannot be removed is left behind; the transaction's
        // outcome stands either way.
        try {
            step.step();
        } catch (const std::exception&) {
        }
    }
}

FileTransaction& FilesOf(ISqlDatabase* database)
{
    // A null `database` also ends in the exception, as the cast then yields null.
    auto* engine = dynamic_cast<SqlDatabase*>(database);
    if (!engine)
        throw CComError(E_NOINTERFACE, "not a connection of the data engine");
    return engine->Files();
}

} // namespace FolIO
