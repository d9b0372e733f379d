#pragma once
// The file side of a database transaction. The engine copies files into a
// database's attachment folder and deletes them from there as part of
// changes to its rows; a file copied in for a transaction that does not
// commit must go again, and a file whose attachment was deleted may go only
// once that deletion is committed, or a rollback brings back a row that
// names a file which is gone.
//
// Each connection (SqlDatabase) keeps one; it learns from the connection's
// transaction levels when steps are due. Without an open transaction every
// statement commits by itself, so a commit step runs at once and a rollback
// step is not kept.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

struct ISqlDatabase;

namespace FolIO {

class FileTransaction {
public:
    using Step = std::function<void()>;

    // Runs `step` after the outermost transaction committed.
    void OnCommit(Step step);
    // Runs `step` when the transaction (or the savepoint level) open now
    // ends without committing.
    void OnRollback(Step step);

    // The connection's side. A level began (the outermost or a savepoint).
    void Began();
    // A savepoint level was released into the level around it.
    void Released();
    // A savepoint level was rolled back.
    void RolledBackLevel();
    // The outermost transaction ended; the steps due run, rollback steps
    // in the reverse order of their taking.
    void Ended(bool committed);

private:
    struct Pending {
        bool onCommit;
        Step step;
    };
    // Takes the steps from `mark` on out of the list.
    std::vector<Pending> TakeFrom(std::size_t mark);
    static void Run(std::vector<Pending> pending, bool committed);

    std::mutex mutex_;
    std::vector<Pending> pending_;
    // Where each open level's steps begin.
    std::vector<std::size_t> marks_;
};

// The file side of the engine's connection `database`; throws E_NOINTERFACE
// for a connection that is not the engine's own.
FileTransaction& FilesOf(ISqlDatabase* database);

} // namespace FolIO
