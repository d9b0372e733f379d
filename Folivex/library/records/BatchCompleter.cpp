/*
 * One thread takes queued batches in order, fills in factors and marks, and passes each to merge_.
 * Close lets Run empty the queue before the join, which Finish needs before it rethrows a kept
 * exception. The destructor sets stopped_ first, so batches still queued are dropped.
 */
#include "Folivex/library/records/BatchCompleter.h"

#include "Folivex/library/records/RecordArena.h"
#include "Folivex/library/records/RowMarks.h"

// thread_ is declared last, so the members Run uses are built before it starts.
CBatchCompleter::CBatchCompleter(CComPtr<ISqlDatabase> connection, RecordArena& arena, std::string favouriteFolderIds,
                                 Merge merge)
    : connection_(std::move(connection)), arena_(arena), favouriteFolderIds_(std::move(favouriteFolderIds)),
      merge_(std::move(merge)), thread_([this] { Run(); })
{
}

CBatchCompleter::~CBatchCompleter()
{
    stopped_ = true;
    Close();
}

void CBatchCompleter::Close()
{
    {
        std::lock_guard guard(mutex_);
        closed_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void CBatchCompleter::Add(std::vector<LiteratureRow*> batch)
{
    if (batch.empty())
        return;
    {
        std::lock_guard guard(mutex_);
        queue_.push_back(std::move(batch));
    }
    wake_.notify_one();
}

void CBatchCompleter::Finish()
{
    Close();
    // Read after the join, so it needs no lock.
    if (failure_)
        std::rethrow_exception(failure_);
}

void CBatchCompleter::Run()
{
    CRowFactors factors(arena_, &LookupJournalFactor);
    for (;;) {
        std::vector<LiteratureRow*> batch;
        {
            std::unique_lock guard(mutex_);
            wake_.wait(guard, [this] { return !queue_.empty() || closed_; });
            // An empty queue here means closed_ ended the wait.
            if (queue_.empty() || stopped_)
                return;
            batch = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            for (LiteratureRow* row : batch)
                factors.Fill(*row);
            MarkRows(connection_, batch, favouriteFolderIds_);
            if (!merge_(batch))
                stopped_ = true;
        } catch (...) {
            failure_ = std::current_exception();
            stopped_ = true;
        }
    }
}
