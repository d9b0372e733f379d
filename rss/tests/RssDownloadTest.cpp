/*
 * Drives the feed download manager from end to end against an HTTP server on the loopback address
 * and a private copy of the feed database. A test serves a body, makes a channel with its address
 * and calls Fetch, which queues the channel and blocks until one more ChannelFinish event has
 * come. Events may arrive on other threads, so EventLog keeps them under a lock and wakes the
 * waiting test. The tests then look at stored items, reported counts, times and refusal texts.
 * Those about locking and stopping slow the inserts with SQL triggers or watch the database
 * through further connections, so that the moment they need is really reached.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FolIO/ISqlDatabase.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "Platform/TextCodec.h"
#include "SRC/tests/GzipTestData.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "rss/DownChannel.h"
#include "rss/RssChannel.h"
#include "rss/RssDownManager.h"
#include "rss/RssFolder.h"
#include "rss/RssManager.h"
#include "rss/RssReader.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Folivex::Test::BuildProgramFolder;
using Folivex::Test::CorpusFolder;
using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::TempProgramFolder;

std::string ReadCorpus(const std::string& name)
{
    // Binary, because the bytes must reach the reader as they are. A file that cannot be opened
    // gives an empty string and no error.
    std::ifstream file(CorpusFolder() / "feeds" / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// An item of a feed made by a test; an empty link or guid leaves the
// element out.
struct FeedItem {
    // A constructor of its own lets a row leave out the guid and lets emplace_back build an item
    // from two strings.
    FeedItem(std::string title, std::string link, std::string guid = {})
        : title(std::move(title)), link(std::move(link)), guid(std::move(guid))
    {
    }
    std::string title;
    std::string link;
    std::string guid;
};

// A small feed of its own.
std::string MakeFeed(const std::vector<FeedItem>& items)
{
    // The texts go in unescaped, so a title, link or guid given here must not contain an ampersand
    // or an angle bracket.
    std::string feed = "<rss version=\"2.0\"><channel><title>T</title>";
    for (const auto& [title, link, guid] : items) {
        feed += "<item><title>" + title + "</title>";
        if (!link.empty())
            feed += "<link>" + link + "</link>";
        if (!guid.empty())
            feed += "<guid isPermaLink=\"false\"> " + guid + " </guid>";
        feed += "</item>";
    }
    return feed + "</channel></rss>";
}

// Records the events with the channel's id, on whatever thread they come.
class EventLog final : public CComObjectRoot<_IRssDownManagerEvents> {
public:
    // A finished job appears twice in the log, as a change of state to emFinish and as a
    // ChannelFinish. Both carry the state emFinish, so `finish` is what tells them apart; without
    // it a count of ended jobs would double.
    struct Event {
        ULONG channel;
        DownState state; // emFinish for ChannelFinish too, with `count`
        std::int32_t count;
        bool finish;
    };

    HRESULT ChannelFinish(IRssChannel* channel, std::int32_t count) override
    {
        // The channel is asked for its id before Add takes the lock, so no call into the channel
        // is made while the log is locked.
        Add({Id(channel), emFinish, count, true});
        return S_OK;
    }
    HRESULT Finish() override { return S_OK; }
    HRESULT ChannelChangeState(IRssChannel* channel, DownState state) override
    {
        Add({Id(channel), state, 0, false});
        return S_OK;
    }

    // Waits until `n` ChannelFinish events came.
    bool WaitFinished(std::size_t n, std::chrono::milliseconds limit = Folivex::Test::WaitDeadline())
    {
        std::unique_lock guard(lock_);
        // The condition is tested before the first wait, so events that came earlier count. `n` is
        // a total over all channels since the log was made, not a number of new events. With a
        // limit of 0s this only asks whether they are already there.
        return changed_.wait_for(guard, limit, [&] { return Finished() >= n; });
    }
    bool WaitState(ULONG channel, DownState state)
    {
        std::unique_lock guard(lock_);
        // True once the state has been recorded at some time; the channel may have moved on since.
        return changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [&] {
            for (const Event& e : events_)
                if (e.channel == channel && !e.finish && e.state == state)
                    return true;
            return false;
        });
    }
    // Returns a copy, so a test can walk through the events while more arrive.
    std::vector<Event> Events()
    {
        std::lock_guard guard(lock_);
        return events_;
    }
    // Takes the first end recorded for the channel, or -1 if there is none. For a channel fetched
    // more than once use Fetch, which looks for the latest.
    std::int32_t FinishCount(ULONG channel)
    {
        std::lock_guard guard(lock_);
        for (const Event& e : events_)
            if (e.finish && e.channel == channel)
                return e.count;
        return -1;
    }
    std::size_t Count(ULONG channel, DownState state, bool finish = false)
    {
        std::lock_guard guard(lock_);
        std::size_t n = 0;
        for (const Event& e : events_)
            n += e.channel == channel && e.state == state && e.finish == finish;
        return n;
    }

private:
    static ULONG Id(IRssChannel* channel)
    {
        ULONG id = 0;
        channel->get_ID(&id);
        return id;
    }
    void Add(Event event)
    {
        std::lock_guard guard(lock_);
        events_.push_back(event);
        changed_.notify_all();
    }
    // Call it with the lock held, as the condition in WaitFinished does. Taking the lock here
    // again would block, since the mutex is not recursive.
    std::size_t Finished() const
    {
        std::size_t n = 0;
        for (const Event& e : events_)
            n += e.finish;
        return n;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Sets up the database, the server, the manager and the event log for each test. The download
// manager is not started here, so a test can queue jobs and look at them before a worker takes
// them; Fetch starts it itself.
class RssDownloadTest : public ::testing::Test {
protected:
    RssDownloadTest()
    {
        fs::create_directories(folder_.Path() / "DB");
        fs::copy_file(BuildProgramFolder() / "NewRssTab.fvr", folder_.Path() / "DB" / "RssTab.fvr");
        server_.Get("/feed/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            // The server answers on threads of its own while a test may be changing a body, so
            // both sides take this lock.
            std::lock_guard guard(bodiesLock_);
            const auto found = bodies_.find(request.matches[1]);
            if (found == bodies_.end()) {
                response.status = 404;
                response.set_content("<html><body>not here</body></html>", "text/html");
                return;
            }
            response.set_content(found->second, "application/rss+xml");
        });
        server_.Get("/gb2312", [](const httplib::Request&, httplib::Response& response) {
            // The feed carries no XML declaration, so the charset in the reply's header is the one
            // thing that names its encoding.
            const std::string feed = MakeFeed({{"新闻一", "http://g/1"}, {"新闻二", "http://g/2"}});
            response.set_content(Platform::FromUtf8(feed, "GB2312").value(), "application/rss+xml; charset=gb2312");
        });
        server_.Get("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            // An error status with a perfectly readable feed as its body: if the status were
            // ignored, the item would be stored and the test would see it.
            response.set_content(MakeFeed({{"error page", "http://e/1"}}), "application/rss+xml");
        });
        server_.Get("/gzip", [](const httplib::Request&, httplib::Response& response) {
            const auto member = GzipTest::Member(ReadCorpus("rsparser_rubenerd.rss"));
            response.set_header("Content-Encoding", "gzip");
            response.set_content(std::string(member.begin(), member.end()), "application/rss+xml");
        });
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            std::string body = MakeFeed({{"big", "http://b/1"}});
            // The closing tags of channel and rss take 16 characters, so 17 from the end lies just
            // before the ">" of "</item>". White space is allowed there, so the document stays
            // well formed while it grows past the reader's limit.
            body.insert(body.size() - 17, std::string(CRssReader::kMaxFeedBytes + 1024, ' '));
            response.set_content(body, "application/rss+xml");
        });
        server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/feed.xml");
        });
        // Answers when the test ends (or its deadline has passed).
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            Folivex::Test::PollUntil([&] { return stopping_.load(); });
            // Set only after the wait, so as long as it is false no answer has been given to a
            // request for this path.
            slowAnswered_ = true;
            response.set_content(MakeFeed({{"late", "http://l/1"}}), "application/rss+xml");
        });
        server_.Start();

        manager_ = MakeComObject<CRssManager>();
        EXPECT_EQ(manager_->Open((folder_.Path() / "DB" / "RssTab.fvr").string()), S_OK);
        // The getter returns a counted reference in a raw pointer. The smart pointer adds its own
        // count, so the getter's has to be released, or the manager would stay alive after the
        // test.
        IRssDownManager* down = nullptr;
        EXPECT_EQ(manager_->get_DownManager(&down), S_OK);
        down_ = static_cast<CRssDownManager*>(down);
        down->Release();
        events_ = MakeComObject<EventLog>();
        // Done before a job is queued, so the log holds a job's events from its first state on.
        EXPECT_EQ(down_->Advise(events_, &cookie_), S_OK);
        EXPECT_EQ(manager_->AddFolder("G", &group_), S_OK);
    }

    ~RssDownloadTest() override
    {
        // Comes first so that a /slow answer still waiting is let go. Then the downloads stop, the
        // log is detached, the database's owner is released, and the server goes last, while the
        // members its handlers use still exist.
        stopping_ = true;
        down_->Stop(VARIANT_TRUE);
        down_->Unadvise(cookie_);
        manager_ = nullptr;
        server_.Stop();
    }

    void Serve(const std::string& name, std::string body)
    {
        std::lock_guard guard(bodiesLock_);
        bodies_[name] = std::move(body);
    }

    // An item limit of 0 leaves the channel with the limit it was created with.
    CComPtr<IRssChannel> Channel(const std::string& name, const std::string& url, ULONG itemMax = 0)
    {
        CComPtr<IRssChannel> channel;
        EXPECT_EQ(group_->AppendChannel(name, url, &channel), S_OK);
        if (channel && itemMax) {
            EXPECT_EQ(channel->put_ItemMax(itemMax), S_OK);
        }
        return channel;
    }

    static ULONG Id(IRssChannel* channel)
    {
        ULONG id = 0;
        channel->get_ID(&id);
        return id;
    }

    // Fetches one channel and waits for its end; the number stored.
    std::int32_t Fetch(IRssChannel* channel)
    {
        // The events pile up over a test, so the wait is for one more end than there was before.
        // After two earlier fetches it waits for the third.
        const std::size_t before = Finished();
        EXPECT_EQ(down_->Start(VARIANT_FALSE), S_OK);
        EXPECT_EQ(down_->AddChannel(channel), S_OK);
        EXPECT_TRUE(events_->WaitFinished(before + 1));
        const auto events = events_->Events();
        // Searches from the back, so a second fetch of the same channel gives its own count and
        // not that of the first. -1 means that no end was recorded, which differs from 0, an end
        // with nothing stored.
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (e->finish && e->channel == Id(channel))
                return e->count;
        return -1;
    }

    std::size_t Finished()
    {
        std::size_t n = 0;
        for (const auto& e : events_->Events())
            n += e.finish;
        return n;
    }

    std::vector<std::string> Titles(IRssChannel* channel)
    {
        std::vector<std::string> titles;
        CComPtr<IRssItemCollection> items;
        EXPECT_EQ(channel->get_Items(&items), S_OK);
        std::int32_t count = 0;
        items->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IRssItem> item;
            items->get_Item(i, &item);
            Variant title;
            item->get_Value(emTitle, &title);
            titles.push_back(title.StringValue());
        }
        return titles;
    }

    // Reads the database and not the channel object, so a test can compare the two. A value that
    // is empty or null reads as 0.0.
    double StoredLastDownTime(IRssChannel* channel)
    {
        std::string value;
        manager_->Database()->ExecuteScalar(
            FormatSql("SELECT LastDownTime FROM Channel WHERE CNID=%d", static_cast<int>(Id(channel))), &value);
        return std::strtod(value.c_str(), nullptr);
    }

    std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

    TempProgramFolder folder_;
    LoopbackHttpServer server_;
    // Guards the bodies below, which tests write and server threads read.
    std::mutex bodiesLock_;
    std::map<std::string, std::string> bodies_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> slowAnswered_{false};
    CComPtr<CRssManager> manager_;
    CComPtr<CRssDownManager> down_;
    CComPtr<EventLog> events_;
    DWORD cookie_ = 0;
    CComPtr<IRssFolder> group_;
};

// Reads the document with the program's reader but without a download. Comparing this list with
// the stored titles tests storing and order, not parsing.
std::vector<std::string> DocumentTitles(const std::string& body)
{
    CRssReader reader;
    EXPECT_TRUE(reader.LoadBytes(body));
    std::vector<std::string> titles;
    for (const tagRssItem& item : reader.Items())
        titles.push_back(item.Title);
    return titles;
}

TEST_F(RssDownloadTest, ANewestFirstFeedKeepsItsNewestItemsUnderItemMax)
{
    const std::string body = ReadCorpus("rsparser_aktuality.rss");
    const std::vector<std::string> document = DocumentTitles(body);
    ASSERT_EQ(document.size(), 30u);
    // The same document under two addresses serves two separate channels, one with a limit and one
    // without.
    Serve("aktuality", body);
    Serve("aktuality-all", body);

    CComPtr<IRssChannel> limited = Channel("limited", Url("/feed/aktuality"), 20);
    // The event counts what was stored before the trim: all 30 are reported although the limit
    // leaves 20 in the list.
    EXPECT_EQ(Fetch(limited), 30);
    // The list shows newest first: the first 20 of the document, in order.
    EXPECT_EQ(Titles(limited), std::vector<std::string>(document.begin(), document.begin() + 20));

    CComPtr<IRssChannel> all = Channel("all", Url("/feed/aktuality-all"));
    EXPECT_EQ(Fetch(all), 30);
    EXPECT_EQ(Titles(all), document);
    // Fetched again, nothing is new.
    EXPECT_EQ(Fetch(all), 0);
    EXPECT_EQ(Titles(all).size(), 30u);
    EXPECT_EQ(events_->Count(Id(all), emDowning), 2u);
}

TEST_F(RssDownloadTest, ItemsAreOneOnlyWhenTheirGuidsOrTheirLinksAndTitlesMatch)
{
    // One or two fetches of a single channel: each must report the given number of newly stored
    // items, and at the end exactly the given titles must be there.
    struct Case {
        const char* label;
        std::vector<FeedItem> first;
        std::vector<FeedItem> second; // fetched after the first; empty: no second fetch
        int storedFirst;
        int storedSecond;
        std::vector<std::string> titles; // sorted
    };
    // The rows fix one rule. Two items with guids are the same when the guids match, whatever
    // their link and title. When one of them has no guid, link and title together decide, so a new
    // title alone makes a new item and a shared link alone does not join two.
    const std::vector<Case> cases = {
        {"two articles of one issue share the issue's link",
         {{"文章甲", "http://j/issue/3"}, {"文章乙", "http://j/issue/3"}}, {}, 2, 0, {"文章乙", "文章甲"}},
        {"one item twice in a feed", {{"x", "http://r/1"}, {"x", "http://r/1"}}, {}, 1, 0, {"x"}},
        {"without a link: the title", {{"plain", ""}}, {{"plain", ""}, {"fresh", "http://x/2"}}, 1, 1,
         {"fresh", "plain"}},
        {"a retitled item without guid is another item", {{"linked", "http://x/1"}},
         {{"linked, retitled", "http://x/1"}}, 1, 1, {"linked", "linked, retitled"}},
        {"its guid keeps a retitled, moved item one", {{"a", "http://g/1", "id-1"}},
         {{"a, retitled", "http://g/2", "id-1"}}, 1, 0, {"a"}},
        {"other guids with one link and title are two items",
         {{"same", "http://g/1", "id-1"}, {"same", "http://g/1", "id-2"}}, {}, 2, 0, {"same", "same"}},
        {"a guid meets its copy stored without one", {{"old", "http://o/1"}}, {{"old", "http://o/1", "id-9"}}, 1, 0,
         {"old"}},
        {"a guid's item that dropped its guid meets its copy", {{"kept", "http://k/1", "id-3"}},
         {{"kept", "http://k/1"}}, 1, 0, {"kept"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row gets its own channel and address, so the items of one row cannot count as
        // duplicates in the next.
        const std::string name = "dups" + std::to_string(n++);
        CComPtr<IRssChannel> channel = Channel(name, Url("/feed/" + name));
        Serve(name, MakeFeed(c.first));
        EXPECT_EQ(Fetch(channel), c.storedFirst);
        if (!c.second.empty()) {
            Serve(name, MakeFeed(c.second));
            EXPECT_EQ(Fetch(channel), c.storedSecond);
        }
        std::vector<std::string> titles = Titles(channel);
        // Sorted because this test is about which items are kept, not about their order. The
        // expected titles are in byte order for the same reason.
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(RssDownloadTest, TrailingZeroBytesAndGzipBodiesParse)
{
    std::string padded = MakeFeed({{"a", "http://z/1"}, {"b", "http://z/2"}});
    // Adds zero bytes after the closing tag. They must not turn a readable feed into a broken
    // document.
    padded.append(20, '\0');
    Serve("padded", padded);
    EXPECT_EQ(Fetch(Channel("padded", Url("/feed/padded"))), 2);
    const auto rubenerd = DocumentTitles(ReadCorpus("rsparser_rubenerd.rss"));
    CComPtr<IRssChannel> gzip = Channel("gzip", Url("/gzip"));
    // The expected number comes from the unpacked corpus file, so the body has to be unpacked
    // completely before it is read.
    EXPECT_EQ(Fetch(gzip), static_cast<std::int32_t>(rubenerd.size()));
    EXPECT_EQ(Titles(gzip), rubenerd);
}

TEST_F(RssDownloadTest, TheReplysCharsetReadsAFeedWithoutDeclaration)
{
    CComPtr<IRssChannel> channel = Channel("gb", Url("/gb2312"));
    EXPECT_EQ(Fetch(channel), 2);
    EXPECT_EQ(Titles(channel), (std::vector<std::string>{"新闻一", "新闻二"}));
}

TEST_F(RssDownloadTest, TheChannelKeepsWhyItsLastDownloadStoredNothing)
{
    Serve("atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>");
    Serve("fine", MakeFeed({{"read", "http://r/1"}}));
    Serve("untitled", "<rss version=\"2.0\"><channel><title>c</title><item><description>one</description></item>"
                      "<item><description>two</description></item></channel></rss>");
    // KOI8-R bytes ("Новости") in a document that names no encoding.
    Serve("koi8", "<rss version=\"2.0\"><channel><title>c</title><item><title>\xEE\xCF\xD7\xCF\xD3\xD4\xC9"
                  "</title></item></channel></rss>");
    // Each row names a piece of the reason, and the last, readable feed expects none at all. The
    // file address is refused for its scheme; its reason has to mention http.
    const struct {
        const char* label;
        std::string url;
        const char* refusalPart; // "": none
    } cases[] = {
        {"atom", Url("/feed/atom"), "订阅源是Atom格式，这里只读取RSS格式（0.9x、1.0、2.0）的订阅源"},
        {"items with a description only", Url("/feed/untitled"), "订阅源的2个条目都没有标题，这里只收取有标题的条目"},
        {"another encoding undeclared", Url("/feed/koi8"), "订阅源没有声明字符集，它的内容也不是UTF-8文本，无法读取"},
        {"missing", Url("/feed/missing"), "下载失败"},
        {"not a web address", "file:///etc/passwd", "http"},
        {"a feed", Url("/feed/fine"), ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CComPtr<IRssChannel> channel = Channel("why" + std::to_string(n++), c.url);
        Fetch(channel);
        std::string refusal;
        ASSERT_EQ(channel->get_FetchRefusal(&refusal), S_OK);
        if (*c.refusalPart)
            EXPECT_NE(refusal.find(c.refusalPart), std::string::npos) << refusal;
        else
            EXPECT_EQ(refusal, "");
    }
    // A later download that reads the feed clears the reason.
    CComPtr<IRssChannel> channel = Channel("later", Url("/feed/later"));
    Serve("later", "<feed/>");
    Fetch(channel);
    Serve("later", MakeFeed({{"now", "http://n/1"}}));
    Fetch(channel);
    // Starts as "?" so that a getter that writes nothing fails the check for an empty reason.
    std::string refusal = "?";
    channel->get_FetchRefusal(&refusal);
    EXPECT_EQ(refusal, "");
}

// What the channel shows when its feed cannot be read, each class of fault
// in full. The rows run in turn on one channel through one worker, each
// failing otherwise than the row before it: a row told in the words of the
// one before, or in the parser's English, fails.
TEST_F(RssDownloadTest, EachFaultOfAFeedIsToldOnTheChannelInItsOwnChineseWords)
{
    std::string dead;
    {
        // The server is started only to obtain an address and is gone at the closing brace. Its
        // port no longer answers, so a connection to it is refused.
        LoopbackHttpServer gone;
        gone.Start();
        dead = gone.BaseUrl() + "/feed/fault";
    }
    const std::string fault = Url("/feed/fault");
    const std::string unreadable = "RSS频道内容无法读取：";
    const std::string failed = "RSS频道下载失败：";
    const struct {
        const char* label;
        std::string url;
        std::string body; // served at /feed/fault
        std::string told;
    } rows[] = {
        {"a feed cut inside its XML", fault,
         "<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n<channel><title>t</title>\n<item><title>a</ti",
         unreadable + fault + "[订阅源的内容不完整，在第4行中断]"},
        {"an error answer carrying a feed", Url("/status/500"), "", failed + Url("/status/500") + "[服务器内部错误]"},
        {"a web page", fault,
         "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>登录</title></head>\n"
         "<body><p>请先登录<br>再查看</p></body>\n</html>\n",
         unreadable + fault + "[订阅源不是格式正确的XML文档（第3行）]"},
        {"gbk bytes without a declaration", fault,
         "<rss version=\"2.0\"><channel><title>c</title><item><title>" +
             Platform::FromUtf8("新闻", "GBK").value() + "</title></item></channel></rss>",
         unreadable + fault + "[订阅源没有声明字符集，它的内容也不是UTF-8文本，无法读取]"},
        {"a refused connection", dead, "", failed + dead + "[无法连接到服务器]"},
        {"an unknown declared charset", fault,
         "<?xml version=\"1.0\" encoding=\"bogus\"?>\n<rss version=\"2.0\"><channel><title>c</title></channel></rss>",
         unreadable + fault + "[订阅源声明的字符集这里不支持]"},
        {"an empty body", fault, "", unreadable + fault + "[订阅源内容为空]"},
        // "新闻" with the second character's last byte missing.
        {"a feed cut inside a character", fault,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>\xE6\x96\xB0\xE9\x97",
         unreadable + fault + "[订阅源的内容不完整，在第2行中断]"},
    };
    // One worker: every row's parse runs on the thread of the row before.
    ASSERT_EQ(down_->put_PoolSize(1), S_OK);
    CComPtr<IRssChannel> channel = Channel("fault", fault);
    // The parser's words are lowercase English; the causes here name XML and UTF-8 only.
    const std::regex english("[a-z]{2,}");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Serve("fault", row.body);
        // Points the same channel at the row's address, so the reason of the row before is still
        // on it when the fetch begins and has to be replaced.
        ASSERT_EQ(channel->put_RssUrl(row.url), S_OK);
        EXPECT_EQ(Fetch(channel), 0);
        std::string told;
        ASSERT_EQ(channel->get_FetchRefusal(&told), S_OK);
        EXPECT_EQ(told, row.told);
        // Only the part from the bracket on is searched for English, because the address before it
        // has lowercase letters of its own.
        const std::size_t cause = told.find('[');
        // The test for a missing bracket has to come first: substr with npos as its start would
        // throw.
        EXPECT_FALSE(cause == std::string::npos || std::regex_search(told.substr(cause), english)) << told;
    }
    EXPECT_TRUE(Titles(channel).empty());
}

TEST_F(RssDownloadTest, BadAnswersStoreNothingButStillSetLastDownTime)
{
    Serve("empty", "");
    Serve("html", "<!DOCTYPE html><html><head><title>x</title></head><body>no feed</body></html>");
    // Error statuses, empty or foreign content, too large a body, a redirect away from http and a
    // missing path. They fail in different places, but each ends as a job with 0 items and a new
    // time.
    const char* paths[] = {"/status/404", "/status/500", "/feed/empty", "/feed/html", "/huge", "/to-ftp",
                           "/feed/missing"};
    int n = 0;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        CComPtr<IRssChannel> channel = Channel("bad" + std::to_string(n++), Url(path));
        const double before = OleDateNow();
        EXPECT_EQ(Fetch(channel), 0);
        EXPECT_TRUE(Titles(channel).empty());
        // Allows one second, 1/86400 of a day, for rounding between the clock and the stored
        // number.
        EXPECT_GE(StoredLastDownTime(channel), before - 1.0 / 86400);
        // The channel object made before the fetch tells the new time too.
        double told = 0;
        EXPECT_EQ(channel->get_LastDownTime(&told), S_OK);
        // A millionth of a day is under a tenth of a second, so this accepts a rounding difference
        // but not an old time.
        EXPECT_NEAR(told, StoredLastDownTime(channel), 1e-6);
    }
    // An address that is not a web address is never requested.
    CComPtr<IRssChannel> local = Channel("file", "file:///etc/passwd");
    EXPECT_EQ(Fetch(local), 0);
    EXPECT_TRUE(Titles(local).empty());
}

// A hostile feed server holds a worker only within the feed's bounds: the
// job ends with no items and a warning that names the address without its
// query.
TEST_F(RssDownloadTest, ABombOrATrickleEndsTheJobWithNoItemsAndAWarning)
{
    // The bounds are static and hold for every download of the process, so they are put back in
    // the last line. The checks in between are EXPECT, since an ASSERT would return early and
    // leave the tight bounds to later tests.
    const CDownChannel::TransferBounds saved = CDownChannel::GetTransferBounds();
    CDownChannel::SetTransferBounds({1 << 20, 1500ms, 0, 1s});
    // Declared before the server, whose handlers refer to it, so it is destroyed after the server.
    std::atomic<bool> stopping{false};
    LoopbackHttpServer hostile;
    hostile.Get("/bomb", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        // Shared, because the content is produced after this handler has returned and the provider
        // must keep its source alive.
        auto bomb = std::make_shared<GzipTest::ZeroBomb>(100);
        response.set_chunked_content_provider("application/rss+xml", [bomb](std::size_t, httplib::DataSink& sink) {
            const std::string piece = bomb->Next();
            if (piece.empty())
                sink.done();
            return piece.empty() || sink.write(piece.data(), piece.size());
        });
    });
    hostile.Get("/trickle", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/rss+xml", [&](std::size_t, httplib::DataSink& sink) {
            // One byte every 100 ms: the connection is never idle for long and never finishes by
            // itself, so a limit on silence alone would not end it.
            std::this_thread::sleep_for(100ms);
            return !stopping && sink.write("<", 1);
        });
    });
    hostile.Start();
    for (const std::string path : {"/bomb", "/trickle"}) {
        SCOPED_TRACE(path);
        CComPtr<IRssChannel> channel = Channel(path, hostile.BaseUrl() + path + "?token=secret");
        EXPECT_EQ(Fetch(channel), 0);
        EXPECT_TRUE(Titles(channel).empty());
        const std::string log = TraceLogTest::CurrentLogText();
        // The bracket directly after the path shows that the query was cut off before the address
        // was written; the next check looks for it in the rest of the log.
        EXPECT_NE(log.find("RSS频道下载失败：" + hostile.BaseUrl() + path + "["), std::string::npos);
        EXPECT_EQ(log.find("token=secret"), std::string::npos);
    }
    // Lets a trickle still running end at its next byte, before the server is destroyed at the end
    // of the test.
    stopping = true;
    CDownChannel::SetTransferBounds(saved);
}

TEST_F(RssDownloadTest, AddingTwiceQueuesOneJobAndRemovingAQueuedJobEndsIt)
{
    CComPtr<IRssChannel> channel = Channel("queued", Url("/feed/none"));
    // Not started: the job waits in the queue.
    EXPECT_EQ(down_->AddChannel(channel), S_OK);
    // The second call succeeds too but adds nothing: the log shows one waiting state, not two.
    EXPECT_EQ(down_->AddChannel(channel), S_OK);
    EXPECT_EQ(events_->Count(Id(channel), emWaiting), 1u);
    EXPECT_EQ(down_->RemoveChannel(channel), S_OK);
    // Ended before RemoveChannel returned, without a download.
    EXPECT_EQ(events_->Count(Id(channel), emFinish), 1u);
    // The job reports both ends, the change of state counted above and a ChannelFinish with 0
    // items.
    EXPECT_EQ(events_->FinishCount(Id(channel)), 0);
    EXPECT_EQ(events_->Count(Id(channel), emDowning), 0u);
    // Null is accepted when removing and refused when adding.
    EXPECT_EQ(down_->RemoveChannel(nullptr), S_OK);
    EXPECT_EQ(down_->AddChannel(nullptr), E_INVALIDARG);

    ULONG size = 0;
    // A size of 0 is not an error; the pool then has 2 workers.
    EXPECT_EQ(down_->put_PoolSize(0), S_OK);
    EXPECT_EQ(down_->get_PoolSize(&size), S_OK);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(down_->get_PoolSize(nullptr), E_POINTER);
}

TEST_F(RssDownloadTest, AFolderQueuesItsOwnChannelsBeforeThoseOfSubfolders)
{
    CComPtr<IRssFolder> sub;
    ASSERT_EQ(group_->AddFolder("sub", &sub), S_OK);
    CComPtr<IRssChannel> inner;
    // Created before the outer channel on purpose, so an order by age or id would put it first and
    // fail.
    ASSERT_EQ(sub->AppendChannel("inner", Url("/feed/inner"), &inner), S_OK);
    CComPtr<IRssChannel> outer = Channel("outer", Url("/feed/outer"));
    EXPECT_EQ(down_->AddFolder(group_), S_OK);
    // Nothing is started, so the log holds just the two waiting states, in the order of the queue.
    const auto events = events_->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].channel, Id(outer));
    EXPECT_EQ(events[1].channel, Id(inner));
    EXPECT_EQ(down_->RemoveFolder(group_), S_OK);
    EXPECT_EQ(events_->Count(Id(outer), emFinish, true), 1u);
    EXPECT_EQ(events_->Count(Id(inner), emFinish, true), 1u);
    EXPECT_EQ(down_->AddFolder(nullptr), E_INVALIDARG);
}

TEST_F(RssDownloadTest, ADatabaseFailureEndsThatJobAndLaterJobsStillFinish)
{
    CComPtr<IRssChannel> broken = Channel("broken", Url("/feed/one"));
    CComPtr<IRssChannel> fine = Channel("fine", Url("/feed/two"));
    Serve("one", MakeFeed({{"1", "http://o/1"}}));
    Serve("two", MakeFeed({{"2", "http://t/2"}}));
    // The trigger aborts inserts for the broken channel alone, so the other channel's job runs
    // through the same database without a fault.
    ASSERT_EQ(manager_->Database()->Execute(
                  FormatSql("CREATE TRIGGER planted BEFORE INSERT ON Item WHEN NEW.CNID=%d "
                            "BEGIN SELECT RAISE(ABORT,'planted failure'); END;",
                            static_cast<int>(Id(broken)))),
              S_OK);
    EXPECT_EQ(Fetch(broken), 0);
    EXPECT_EQ(Fetch(fine), 1);
    EXPECT_TRUE(Titles(broken).empty());
    // The failed job was rolled back whole, its time included.
    EXPECT_EQ(StoredLastDownTime(broken), 0.0);
}

// While one lives, the connections SQLite opens count each pause they take
// waiting for another connection's lock (its busy wait sleeps through the
// file layer): the sign that a writer waits for the write lock. Connections
// opened before keep the file layer they had.
class LockWaits {
public:
    LockWaits()
    {
        // Static because SQLite keeps a pointer to the structure, and connections opened with it
        // may outlive this object. It copies the normal file layer, so everything but the pause
        // works as usual.
        static sqlite3_vfs counting = [] {
            sqlite3_vfs layer = *Base();
            layer.zName = "folivex-test-lock-waits";
            layer.pNext = nullptr;
            // SQLite takes a plain function pointer here, so the lambda cannot capture; the
            // counter and the original layer are therefore reached through static functions. The
            // pause itself is still taken.
            layer.xSleep = [](sqlite3_vfs*, int microseconds) {
                ++Naps();
                return Base()->xSleep(Base(), microseconds);
            };
            return layer;
        }();
        sqlite3_vfs_register(&counting, 1);
        // The counter runs on for the whole process, so each object remembers where it began and
        // Count gives the difference.
        first_ = Naps();
    }
    // The file layer stays registered for the connections still open, no
    // longer the default.
    ~LockWaits() { sqlite3_vfs_register(Base(), 1); }
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;

    int Count() const { return Naps() - first_; }

private:
    // Looks up the default layer once, on the first call, which happens before the counting one is
    // registered. A later lookup could find the counting layer itself, and its pause would then
    // call itself for ever.
    static sqlite3_vfs* Base()
    {
        static sqlite3_vfs* const base = sqlite3_vfs_find(nullptr);
        return base;
    }
    // Atomic because the pauses are taken on whichever thread waits for the lock, while the test
    // reads the number.
    static std::atomic<int>& Naps()
    {
        static std::atomic<int> naps{0};
        return naps;
    }

    int first_ = 0;
};

TEST_F(RssDownloadTest, TheAppendDoesNotJoinATransactionTheUserInterfaceHoldsOpen)
{
    CComPtr<IRssChannel> channel = Channel("tx", Url("/feed/tx"));
    Serve("tx", MakeFeed({{"kept", "http://k/1"}}));
    ISqlDatabase* database = manager_->Database();
    // Opens the transaction before the download starts, so the append is sure to find the write
    // lock taken.
    ASSERT_EQ(database->BeginTrans(), S_OK);
    // The append thread's connection opens at the start, after this.
    const LockWaits waits;
    ASSERT_EQ(down_->Start(VARIANT_FALSE), S_OK);
    ASSERT_EQ(down_->AddChannel(channel), S_OK);
    // The append has to meet the open transaction: it waits for the write
    // lock, which only a connection of its own does.
    ASSERT_TRUE(Folivex::Test::PollUntil([&] { return waits.Count() > 0; }))
        << "the append never waited for the user interface's write";
    // The user-interface thread gives up its own work: the items stay.
    ASSERT_EQ(database->RollbackTrans(), S_OK);
    ASSERT_TRUE(events_->WaitFinished(1));
    EXPECT_EQ(events_->FinishCount(Id(channel)), 1);
    EXPECT_EQ(Titles(channel), std::vector<std::string>{"kept"});
}

TEST_F(RssDownloadTest, TheDueQueryQueuesChannelsWhoseIntervalRanOut)
{
    struct Case {
        const char* label;
        ULONG interval;
        // Minutes since the last download; the loop leaves the time unset for a negative value.
        double minutesAgo; // < 0: never fetched
        bool due;
    };
    // The times lie a minute either side of a 30-minute interval. An interval of 0 turns updating
    // off however long ago the last download was, and a channel with an interval that was never
    // fetched is due at once.
    const Case cases[] = {
        {"interval 30, fetched 31 minutes ago", 30, 31, true},
        {"interval 30, fetched 29 minutes ago", 30, 29, false},
        {"interval 0, fetched long ago", 0, 100000, false},
        {"interval 30, never fetched", 30, -1, true},
    };
    std::vector<CComPtr<IRssChannel>> channels;
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "due" + std::to_string(n++);
        CComPtr<IRssChannel> channel = Channel(name, Url("/feed/" + name));
        EXPECT_EQ(channel->put_IntervalTime(c.interval), S_OK);
        if (c.minutesAgo >= 0) {
            // The time is counted in days, so 31 minutes are 31/1440 of a day taken from now.
            EXPECT_EQ(channel->put_LastDownTime(OleDateNow() - c.minutesAgo / (24.0 * 60.0)), S_OK);
        }
        channels.push_back(channel);
    }
    // Called directly, so the test waits for no timer. The manager is not started, and a due
    // channel therefore shows as one waiting state and goes no further.
    down_->RunAutoUpdate();
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(events_->Count(Id(channels[i]), emWaiting), cases[i].due ? 1u : 0u);
    }
}

TEST_F(RssDownloadTest, StopIsNotHeldUpByASlowServerAndCancelsTheRunningJob)
{
    CComPtr<IRssChannel> channel = Channel("slow", Url("/slow"));
    ASSERT_EQ(down_->Start(VARIANT_FALSE), S_OK);
    ASSERT_EQ(down_->AddChannel(channel), S_OK);
    // Waits until the job is running, since stopping a job that is still queued would test
    // something else.
    ASSERT_TRUE(events_->WaitState(Id(channel), emDowning));
    EXPECT_EQ(down_->Stop(VARIANT_TRUE), S_OK);
    // The server holds its answer until the fixture is torn down, so a false flag here shows that
    // Stop returned without it.
    EXPECT_FALSE(slowAnswered_) << "the stop waited for the server's answer";
    // The cancelled job waits for the next start of the append thread.
    ASSERT_EQ(down_->Start(VARIANT_FALSE), S_OK);
    ASSERT_TRUE(events_->WaitFinished(1));
    EXPECT_EQ(events_->FinishCount(Id(channel)), 0);
    EXPECT_TRUE(Titles(channel).empty());
}

// A feed of `n` items without links, titled "item 0" .. "item n-1".
std::string LinklessFeed(int n)
{
    std::vector<FeedItem> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items.emplace_back("item " + std::to_string(i), "");
    return MakeFeed(items);
}

TEST_F(RssDownloadTest, StopDuringALargeAppendReturnsAtOnceAndKeepsWholeBatches)
{
    CComPtr<IRssChannel> channel = Channel("large", Url("/feed/large"));
    Serve("large", LinklessFeed(20000));
    // Each stored row costs a little work, so the append is still running
    // when Stop comes.
    ASSERT_EQ(manager_->Database()->Execute(
                  "CREATE TRIGGER slow AFTER INSERT ON Item BEGIN SELECT count(*) FROM (WITH RECURSIVE "
                  "c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<3000) SELECT x FROM c); END;"),
              S_OK);
    ASSERT_EQ(down_->Start(VARIANT_FALSE), S_OK);
    ASSERT_EQ(down_->AddChannel(channel), S_OK);
    const std::string count = FormatSql("SELECT count(*) FROM Item WHERE CNID=%d", static_cast<int>(Id(channel)));
    // Counts through the manager's connection, which sees the batches that are already committed
    // while the append goes on.
    const auto Stored = [&] {
        std::string value;
        manager_->Database()->ExecuteScalar(count, &value);
        return std::atoi(value.c_str());
    };
    // Stop has to fall inside the append, so this waits for the first batch. The check after it
    // separates a wait that ran out from one that succeeded.
    Folivex::Test::PollUntil([&] { return Stored() > 0; });
    ASSERT_GT(Stored(), 0);

    // The stop ends the append between batches and reports it before it returns.
    EXPECT_EQ(down_->Stop(VARIANT_TRUE), S_OK);
    // A limit of 0s does not wait: the end must already have been reported when Stop returns.
    ASSERT_TRUE(events_->WaitFinished(1, 0s));
    const int stored = Stored();
    EXPECT_LT(stored, 20000);
    // What the job reports is what the store holds, and the channel's time
    // was set as after any download.
    EXPECT_EQ(events_->FinishCount(Id(channel)), stored);
    EXPECT_GT(StoredLastDownTime(channel), 0.0);
    // The next download stores the rest, none twice.
    ASSERT_EQ(manager_->Database()->Execute("DROP TRIGGER slow"), S_OK);
    // With 3000 stored at the stop, say, this fetch has to report 17000. Fewer would mean lost
    // items, and more would mean items stored twice.
    EXPECT_EQ(Fetch(channel), 20000 - stored);
    EXPECT_EQ(Stored(), 20000);
}

// A channel's property saved while a fetch stores its items (the user's
// 频道属性 during a download): the save waits for the fetch's write, and the
// fetch, whose last batch trims to the channel's item limit, does not wait
// for the save's hold on the feed manager in turn.
TEST_F(RssDownloadTest, APropertySavedWhileAFetchStoresItsItemsIsKept)
{
    CComPtr<IRssChannel> channel = Channel("saved", Url("/feed/saved"));
    // One batch, each row slow: the fetch's one transaction stays open a
    // while.
    Serve("saved", LinklessFeed(200));
    ASSERT_EQ(manager_->Database()->Execute(
                  "CREATE TRIGGER slow AFTER INSERT ON Item BEGIN SELECT count(*) FROM (WITH RECURSIVE "
                  "c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<20000) SELECT x FROM c); END;"),
              S_OK);
    // However loaded the machine, the save outwaits the fetch's write.
    ASSERT_EQ(manager_->Database()->SetBusyTimeout(120000), S_OK);
    std::string fileName;
    manager_->Database()->GetFileName(&fileName);
    // A connection of its own, with no waiting time set, so a taken lock is reported at once.
    sqlite3* probe = nullptr;
    ASSERT_EQ(sqlite3_open_v2(fileName.c_str(), &probe, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Asks whether someone else holds the write lock by trying to take it. If that works the lock
    // is given back immediately, so the probe does not keep the fetch from writing; only a busy
    // answer means that the fetch is inside its transaction.
    const auto fetchWrites = [&] {
        const int rc = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_BUSY;
    };

    ASSERT_EQ(down_->Start(VARIANT_FALSE), S_OK);
    ASSERT_EQ(down_->AddChannel(channel), S_OK);
    // Tries until the fetch is seen writing or has ended. The second condition keeps the loop from
    // running for ever when the write was missed, and the check of `during` below then fails the
    // test.
    bool during = false;
    while (!(during = fetchWrites()) && !events_->WaitFinished(1, 0s))
        std::this_thread::yield();
    sqlite3_close(probe);
    // Made while the fetch's transaction is open, so it has to wait for that and still succeed.
    // The limit of 150 is below the 200 items, which makes the trim at the end of the fetch
    // matter.
    EXPECT_EQ(channel->put_ItemMax(150), S_OK);
    ASSERT_TRUE(events_->WaitFinished(1));
    EXPECT_TRUE(during) << "the fetch had ended before the save: nothing was shown";
    std::string stored;
    const int id = static_cast<int>(Id(channel));
    manager_->Database()->ExecuteScalar(FormatSql("SELECT ItemMax FROM Channel WHERE ROWID=%d", id), &stored);
    EXPECT_EQ(stored, "150");
}

TEST_F(RssDownloadTest, AnotherConnectionMarksAnItemReadWhileALargeFeedIsStored)
{
    CComPtr<IRssChannel> channel = Channel("large", Url("/feed/large"));
    Serve("large", LinklessFeed(20000));
    const int id = static_cast<int>(Id(channel));
    std::string fileName;
    manager_->Database()->GetFileName(&fileName);
    // A second connection to the same file stands in for a user who works in the program while the
    // feed is stored.
    CComPtr<ISqlDatabase> user;
    ASSERT_EQ(CreateInstance(CLSID_Database, &user), S_OK);
    ASSERT_EQ(user->Open(fileName, ""), S_OK);

    ASSERT_EQ(down_->Start(VARIANT_FALSE), S_OK);
    ASSERT_EQ(down_->AddChannel(channel), S_OK);
    std::string first;
    // min() over no rows is null, which reads as an empty text, so a value means that a first
    // batch is committed and visible to the other connection.
    Folivex::Test::PollUntil([&] {
        user->ExecuteScalar(FormatSql("SELECT min(ITID) FROM Item WHERE CNID=%d", id), &first);
        return !first.empty();
    });
    ASSERT_FALSE(first.empty());
    // The write has to find a gap in the append. If all 20000 items were one transaction, nothing
    // would be visible yet and the lock would be held to the end.
    EXPECT_EQ(user->Execute("UPDATE Item SET State=1 WHERE ITID=?", {Variant(first)}), S_OK);
    ASSERT_TRUE(events_->WaitFinished(1));
    EXPECT_EQ(events_->FinishCount(Id(channel)), 20000);
    std::string state;
    // Read after the fetch has ended, so it also shows that the later batches did not set the mark
    // back.
    user->ExecuteScalar("SELECT State FROM Item WHERE ITID=" + first, &state);
    EXPECT_EQ(state, "1");
}

} // namespace
