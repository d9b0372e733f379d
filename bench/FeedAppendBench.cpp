// The feed download's append of a large feed.
//
//   feed_append_bench [runs]
//
// Each run stores a feed of 50,000 items without links into a new channel
// of a fresh copy of the feed database template, through the real download
// pipeline (a loopback server, the download manager's job, its parse and
// append thread). Its floor, on another fresh copy: the same bytes parsed
// by the same reader, then the same 50,000 rows inserted with one prepared
// statement in one plain SQLite transaction. The two alternate which goes
// first; both are warm (the template and the feed in memory). "parse only"
// gives the parse's share of both. The summary prints each median and the
// machine's load, and ends with "feed append/plain warm ratio: <median>",
// the median of the runs' pipeline/floor ratios.

#include "Platform/OleDate.h"
#include "rss/DownChannel.h"
#include "rss/RssDownManager.h"
#include "rss/RssFolder.h"
#include "rss/RssManager.h"
#include "rss/RssReader.h"
#include "bench/Summary.h"
#include "tests/support/LoopbackHttpServer.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Sets the size of the feed and also the count that Pipeline checks against, so the two can't
// drift apart.
constexpr int kItems = 50000;

// Builds the feed in memory once for all runs. The items differ only in their number, 0 to 49999,
// and share one publication date.
std::string Feed()
{
    std::string feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>";
    for (int i = 0; i < kItems; ++i)
        feed += "<item><title>item " + std::to_string(i) + "</title><description>text of item " +
                std::to_string(i) + "</description><pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate></item>";
    return feed + "</channel></rss>";
}

// Gives each side its own file by name, so one side's run leaves the other's database alone.
fs::path FreshCopy(const std::string& name)
{
    const fs::path path = fs::temp_directory_path() / ("feed-append-bench-" + name);
    // The copy below throws if its target exists, so the last run's file goes first. A leftover
    // -wal or -shm must go too, since SQLite would take it as belonging to the new copy.
    fs::remove(path);
    fs::remove(path.string() + "-wal");
    fs::remove(path.string() + "-shm");
    fs::copy_file(FOLIVEX_RSS_TEMPLATE, path);
    return path;
}

// Turns the download manager's finish event into a blocking call: ChannelFinish records the count
// under the lock and wakes Wait, which hands it back.
class FinishWait final : public CComObjectRoot<_IRssDownManagerEvents> {
public:
    HRESULT ChannelFinish(IRssChannel*, std::int32_t count) override
    {
        std::lock_guard guard(lock_);
        count_ = count;
        // The flag keeps an event that arrives before Wait is called, which a bare notification
        // would lose.
        done_ = true;
        changed_.notify_all();
        return S_OK;
    }
    HRESULT Finish() override { return S_OK; }
    HRESULT ChannelChangeState(IRssChannel*, DownState) override { return S_OK; }
    std::int32_t Wait()
    {
        std::unique_lock guard(lock_);
        // The predicate also guards against spurious wakeups. Clearing the flag afterwards lets
        // the same sink wait for a further channel.
        changed_.wait(guard, [&] { return done_; });
        done_ = false;
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::int32_t count_ = 0;
};

// Seconds from queueing the channel to its finish event. Opening the database, creating the folder
// and channel, and stopping the manager stay outside the clock.
double Pipeline(const std::string& url)
{
    const fs::path path = FreshCopy("own.fvr");
    CComPtr<CRssManager> manager = MakeComObject<CRssManager>();
    if (FAILED(manager->Open(path.string())))
        std::exit(1);
    IRssDownManager* raw = nullptr;
    manager->get_DownManager(&raw);
    // The smart pointer takes its own reference, so the one the getter handed out is released by
    // hand.
    CComPtr<CRssDownManager> down(static_cast<CRssDownManager*>(raw));
    raw->Release();
    CComPtr<FinishWait> sink = MakeComObject<FinishWait>();
    DWORD cookie = 0;
    // The sink must be registered before the channel is added, or the finish event could pass
    // unheard and Wait would block forever.
    down->Advise(sink, &cookie);
    CComPtr<IRssFolder> group;
    CComPtr<IRssChannel> channel;
    manager->AddFolder("G", &group);
    group->AppendChannel("large", url, &channel);
    down->Start(VARIANT_FALSE);
    const auto start = Clock::now();
    down->AddChannel(channel);
    const std::int32_t stored = sink->Wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A differing count is only reported; the run's time still enters the medians.
    if (stored != kItems)
        std::fprintf(stderr, "stored %d items\n", stored);
    down->Stop(VARIANT_TRUE);
    down->Unadvise(cookie);
    return seconds;
}

// Seconds for parsing the same bytes and inserting their rows directly. The copy, the journal mode
// and the channel row are set up before the clock starts, as in Pipeline.
double Plain(const std::string& feed)
{
    const fs::path path = FreshCopy("plain.fvr");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO Channel(Name) VALUES('large');", nullptr, nullptr, nullptr);
    const auto start = Clock::now();
    CRssReader reader;
    reader.LoadBytes(feed);
    const double now = OleDateNow();
    sqlite3_stmt* insert = nullptr;
    // One transaction around all rows means one commit instead of 50,000; the COMMIT is inside the
    // timed span.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Item(CNID,Title,DownTime,Description,PubDate) VALUES(1,?,?,?,?)", -1,
                       &insert, nullptr);
    const auto& items = reader.Items();
    // Goes through the reader's list backwards, so its first item is inserted last.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the reader's
        // items must stay unchanged until the row is stepped.
        sqlite3_bind_text(insert, 1, item->Title.data(), static_cast<int>(item->Title.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 2, now);
        sqlite3_bind_text(insert, 3, item->Description.data(), static_cast<int>(item->Description.size()),
                          SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, item->PubDate);
        sqlite3_step(insert);
        // Without the reset, the next item's binds would be refused as misuse.
        sqlite3_reset(insert);
    }
    // An unfinalized statement would also make sqlite3_close below fail as busy.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close(db);
    return seconds;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 10 gives
// 2.5. The list must not be empty, which main ensures with at least one run.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string LoadAverage()
{
    std::string one, five, fifteen;
    std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that isn't a number becomes 0 in atoi and is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string loadAtStart = LoadAverage();
    const std::string feed = Feed();
    Folivex::Test::LoopbackHttpServer server;
    // The handler holds the feed by reference, so the feed is declared before the server and
    // outlives it.
    server.Get("/large", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(feed, "application/rss+xml");
    });
    server.Start();
    // Set before the first download; the first bound lies one byte above the feed's size so that
    // the whole feed fits.
    CDownChannel::SetTransferBounds({feed.size() + 1, std::chrono::seconds(600), 1, std::chrono::seconds(60)});

    std::map<std::string, std::vector<double>> times;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        const auto parseStart = Clock::now();
        CRssReader reader;
        reader.LoadBytes(feed);
        times["parse only"].push_back(std::chrono::duration<double>(Clock::now() - parseStart).count());
        // References into a std::map stay valid when the next line adds another key. The map also
        // sorts the printed table by these names.
        auto& pipeline = times["download, parse, append"];
        auto& plain = times["parse, plain INSERT"];
        Bench::Alternate(
            run, [&] { pipeline.push_back(Pipeline(server.BaseUrl() + "/large")); },
            [&] { plain.push_back(Plain(feed)); });
        // Both sides have run by now, so the two last entries belong to the same run: 300 ms over
        // 200 ms gives 1.5. Pairing within a run lets slow drifts of the machine partly cancel
        // out.
        ratios.push_back(pipeline.back() / plain.back());
    }
    server.Stop();

    std::printf("%d items without links, %d runs, order alternated\n", kItems, runs);
    std::printf("machine: %u cores, load average %s at the start, %s at the end\n",
                std::thread::hardware_concurrency(), loadAtStart.c_str(), LoadAverage().c_str());
    std::printf("%-32s %12s\n", "work", "median ms");
    for (const auto& [name, values] : times)
        std::printf("%-32s %12.1f\n", name.c_str(), Median(values) * 1e3);
    std::printf("feed append/plain warm ratio: %.2f\n", Median(ratios));
    return 0;
}
