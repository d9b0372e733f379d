#pragma once
// CBatchCompleter: the second stage of a list load. The loader thread reads
// and decodes rows; batches of them come here, to a thread of its own, which
// looks up each row's impact factor and its attachment and favourite marks
// on a connection of its own and then hands the batch on, batches in the
// order they came. Reading and completing overlap, so a large load takes
// little longer than reading its rows.

#include "FolIO/ISqlDatabase.h"
#include "Folivex/library/records/LiteratureRow.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RecordArena;

class CBatchCompleter {
public:
    // Takes a completed batch into the lists; false when the load has been
    // replaced, which stops the stage.
    using Merge = std::function<bool(std::vector<LiteratureRow*>& batch)>;

    CBatchCompleter(CComPtr<ISqlDatabase> connection, RecordArena& arena, std::string favouriteFolderIds,
                    Merge merge);
    // Stops taking batches and waits for the one being completed.
    ~CBatchCompleter();
    CBatchCompleter(const CBatchCompleter&) = delete;
    CBatchCompleter& operator=(const CBatchCompleter&) = delete;

    void Add(std::vector<LiteratureRow*> batch);
    // The stage has stopped (the load was replaced, or completing failed):
    // reading on is of no use.
    bool Stopped() const { return stopped_; }
    // Waits until every batch added has been handed on; throws what made
    // completing fail.
    void Finish();

private:
    void Run();
    void Close();

    SqlConnection connection_;
    RecordArena& arena_;
    const std::string favouriteFolderIds_;
    const Merge merge_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::vector<LiteratureRow*>> queue_;
    bool closed_ = false;
    std::atomic<bool> stopped_{false};
    std::exception_ptr failure_;
    std::thread thread_;
};
