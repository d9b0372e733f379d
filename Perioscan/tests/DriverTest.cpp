// The site driver in real hidden browser views over the fixture site on
// 127.0.0.1, with the engine's import reading the export answers.

#include "FolIO/importmanage/PluginLoader.h"
#include "FolIO/plugin/TaskValues.h"
#include "Perioscan/DownloadThreadDlg.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/UiThread.h"
#include "SRC/DownloadErrorText.h"
#include "Perioscan/tests/FixtureSite.h"
#include "Perioscan/tests/SearchFixture.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <wx/init.h>

namespace Perioscan::Test {
namespace {

std::vector<int> Serials(const std::vector<RecordMapEntry>& entries)
{
    std::vector<int> serials;
    for (const RecordMapEntry& entry : entries)
        serials.push_back(entry.serial);
    return serials;
}

std::vector<std::string> RecordTitles(const std::vector<RecordMapEntry>& entries)
{
    std::vector<std::string> titles;
    for (const RecordMapEntry& entry : entries) {
        Variant title;
        if (entry.record)
            entry.record->GetField(std::string("Title"), &title);
        titles.push_back(title.Type() == VT_BSTR ? title.StringValue() : std::string());
    }
    return titles;
}

std::vector<std::string> SiteTitles(int first, int last)
{
    std::vector<std::string> titles;
    for (int serial = first; serial <= last; ++serial)
        titles.push_back(SiteTitle(serial));
    return titles;
}

std::vector<WPARAM> PagesShown(const Recorder& list)
{
    std::vector<WPARAM> pages;
    for (const Recorder::Message& message : list.Received())
        if (message.message == WM_RESULT_SHOWPAGE)
            pages.push_back(message.wParam);
    return pages;
}

// The browser views need the toolkit's own events, which the user
// interface's loop would run.
bool Wait(const std::function<bool()>& done)
{
    return Folivex::Test::DispatchUntil(done);
}

std::string FailureText(PerioscanSearch& search)
{
    std::string text;
    search.GetFailureText(&text);
    return text;
}

int Failures(const Recorder& page)
{
    int failures = 0;
    for (const Recorder::Message& message : page.Received())
        failures += message.message == WM_PLUGIN_BUSY && message.wParam == 0 && message.lParam == -1 ? 1 : 0;
    return failures;
}

// The searches whose page left its busy state without a failure.
int BusyEnded(const Recorder& page)
{
    int ended = 0;
    for (const Recorder::Message& message : page.Received())
        ended += message.message == WM_PLUGIN_BUSY && message.wParam == 0 && message.lParam == 0 ? 1 : 0;
    return ended;
}

// The search fixture's own start of the toolkit must not end this
// program's application object with its test: the toolkit stays started
// from before the first test to the program's end.
class ToolkitKeptStarted : public ::testing::Environment {
public:
    void SetUp() override { wxInitialize(); }
};
const auto* const toolkitKept = ::testing::AddGlobalTestEnvironment(new ToolkitKeptStarted);

class PerioscanDriverTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        InstallSiteDriver();
        FullDeadlines();
        PointSiteTo(pages.Base());
    }

    void TearDown() override
    {
        SetDriverWaits(DriverWaits());
        SearchFixture::TearDown();
    }

    // Pages and exports that come are awaited as long as any test waits...
    static void FullDeadlines() { SetDeadlines(Folivex::Test::WaitDeadline(), Folivex::Test::WaitDeadline()); }
    // ...but where a test is about a deadline, a page or an export that
    // does not come in whole fails the search after two seconds (the pages
    // before an export that does not come are awaited in full).
    static void ShortPageDeadline() { SetDeadlines(kShortDeadline, Folivex::Test::WaitDeadline()); }
    static void ShortExportDeadline() { SetDeadlines(Folivex::Test::WaitDeadline(), kShortDeadline); }
    static constexpr std::chrono::milliseconds kShortDeadline{2000};
    static void SetDeadlines(std::chrono::milliseconds pageLoad, std::chrono::milliseconds exportDeadline)
    {
        DriverWaits waits;
        waits.pageLoad = pageLoad;
        waits.exportDeadline = exportDeadline;
        SetDriverWaits(waits);
    }

    void PointSiteTo(const std::string& address)
    {
        home.WriteFile("folivexcfg.ini", "[Quillet]\r\nPerioscanSite=" + address + "\r\n");
    }

    CComPtr<IPluginTask> YearsTask(const std::string& expression, int begin, int end) const
    {
        const CComPtr<IPluginTask> task = SearchTask(expression);
        const CComPtr<ISearchSetting> setting = SearchSettingOf(task.Get());
        SearchSettingData data = ReadSettingData(setting.Get());
        data.beginYear = begin;
        data.endYear = end;
        WriteSettingData(setting.Get(), data);
        return task;
    }

    // Searches and waits for page 1 or a failure; a failure says which.
    ::testing::AssertionResult SearchFirstPage(PerioscanSearch& search)
    {
        const int failures = Failures(windows->hostPage);
        search.Search();
        if (!Wait([&] { return !search.PageEntries(1).empty() || Failures(windows->hostPage) > failures; }))
            return ::testing::AssertionFailure() << "neither page 1 nor a failure came";
        if (search.PageEntries(1).empty())
            return ::testing::AssertionFailure() << "the search failed: " << FailureText(search);
        return ::testing::AssertionSuccess();
    }

    // Searches and waits for the failure report; true when it came.
    bool SearchFails(PerioscanSearch& search)
    {
        const int failures = Failures(windows->hostPage);
        search.Search();
        return Wait([&] { return Failures(windows->hostPage) > failures || !search.PageEntries(1).empty(); }) &&
               Failures(windows->hostPage) == failures + 1 && search.PageEntries(1).empty();
    }

    // A search against a site that never ends its page, failed by a short
    // page deadline of the driver's own. On a loaded machine the view may not
    // even send its request within that deadline, a run that shows nothing:
    // such a run is made again with twice the deadline, up to the tests' one
    // wait deadline. `reached` says whether the site was asked. Gives the
    // failed search of the run that reached the site (null if none did, or
    // if a search did not fail) and, in `messagesBefore`, how many messages
    // the host page had before that run.
    CComPtr<PerioscanSearch> FailOnAShortPageDeadline(const std::function<bool()>& reached,
                                                      std::size_t& messagesBefore)
    {
        for (std::chrono::milliseconds deadline = kShortDeadline; deadline <= Folivex::Test::WaitDeadline();
             deadline *= 2) {
            SetDeadlines(deadline, Folivex::Test::WaitDeadline());
            messagesBefore = windows->hostPage.Received().size();
            CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
            if (!SearchFails(*search)) {
                ADD_FAILURE() << "the search did not fail on its page deadline of " << deadline.count() << " ms";
                search->Destroy();
                return nullptr;
            }
            if (reached())
                return search;
            search->Destroy();
        }
        ADD_FAILURE() << "the site was never asked";
        return nullptr;
    }

    PeriodicalSite pages;
};

TEST_F(PerioscanDriverTest, TwentyFiveHitsGiveThreePagesAndPageThreeListsTwentyOneToTwentyFive)
{
    // The user's text reaches the site's field as text, never as script.
    const std::string expression = "T='\"\\</script>\n癌";
    const CComPtr<PerioscanSearch> search = NewSearch(YearsTask(expression, 2005, 2010).Get());
    ASSERT_TRUE(SearchFirstPage(*search));
    EXPECT_EQ(search->Total(), 25);
    EXPECT_EQ(search->PageCount(), 3);
    EXPECT_EQ(RecordTitles(search->PageEntries(1)), SiteTitles(1, 10));
    const SiteRequests first = pages.Log();
    ASSERT_FALSE(first.expressions.empty());
    // A form sends its line breaks as CR LF.
    std::string received = first.expressions.front();
    if (const std::size_t cr = received.find('\r'); cr != std::string::npos)
        received.erase(cr, 1);
    EXPECT_EQ(received, expression);
    EXPECT_EQ(first.years.front(), "2005-2010");

    ASSERT_TRUE(search->GoToPage(3));
    ASSERT_TRUE(Wait([&] { return !search->PageEntries(3).empty(); }));
    EXPECT_EQ(Serials(search->PageEntries(3)), (std::vector<int>{21, 22, 23, 24, 25}));
    EXPECT_EQ(RecordTitles(search->PageEntries(3)), SiteTitles(21, 25));
    EXPECT_EQ(search->CurrentPage(), 3);
    EXPECT_EQ(PagesShown(windows->resultList), (std::vector<WPARAM>{1, 3}));
    // The export fields' commas: the ends trimmed, the inner ones escaped.
    const SiteRequests log = pages.Log();
    ASSERT_EQ(log.exportBodies.size(), 2u);
    EXPECT_EQ(log.exportBodies.back(),
              "No=21%2C22%2C23%2C24%2C25&WXID=W1%2CW2&Class=J&Flag=0&Qw=0&To=&Zt=&Para=3&Type=1&DZSJ=1"
              "&UserNature=&UserRight=&UserID=0&UserName=&SysInfo=1&CustomField=");
    EXPECT_EQ(Failures(windows->hostPage), 0);
    search->Destroy();
}

TEST_F(PerioscanDriverTest, ATotalOfNothingExportsPageOneAndListsNothing)
{
    SiteSettings site;
    site.total = 0;
    pages.Set(site);
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    search->Search();
    // The export's answer ends the page's busy state, listing nothing.
    ASSERT_TRUE(Wait([&] { return BusyEnded(windows->hostPage) + Failures(windows->hostPage) > 0; }))
        << pages.Log().exportBodies.size() << " exports asked";
    EXPECT_EQ(pages.Log().exportBodies.size(), 1u);
    EXPECT_EQ(search->Total(), 0);
    EXPECT_TRUE(search->PageEntries(1).empty());
    EXPECT_TRUE(PagesShown(windows->resultList).empty());
    EXPECT_EQ(Failures(windows->hostPage), 0);
    search->Destroy();
}

// The field inside the frame "fulliframe"; a hit count written with a
// thousands separator is read whole.
TEST_F(PerioscanDriverTest, TheSearchFieldIsFoundInsideItsFrame)
{
    SiteSettings site;
    site.fieldInFrame = true;
    site.trace = "共找到 1,234 条";
    pages.Set(site);
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask("T=肝癌").Get());
    ASSERT_TRUE(SearchFirstPage(*search));
    EXPECT_EQ(pages.Log().expressions.front(), "T=肝癌");
    EXPECT_EQ(search->Total(), 1234);
    EXPECT_EQ(search->PageCount(), 124);
    search->Destroy();
}

TEST_F(PerioscanDriverTest, EveryEncodingOfTheExportAnswerGivesTheSameRecords)
{
    for (const char* encoding : {"utf-8", "utf-8-bom", "utf-16", "gbk"}) {
        SCOPED_TRACE(encoding);
        SiteSettings site;
        site.encoding = encoding;
        pages.Set(site);
        const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
        ASSERT_TRUE(SearchFirstPage(*search));
        EXPECT_EQ(RecordTitles(search->PageEntries(1)), SiteTitles(1, 10));
        search->Destroy();
    }
}

// A site whose result page keeps its script busy for a while after it
// loaded (as a page on a loaded machine does) answers the driver late: the
// driver waits for it within the page's deadline instead of calling the page
// unreadable.
TEST_F(PerioscanDriverTest, APageThatAnswersLateIsReadWithinItsDeadline)
{
    SiteSettings site;
    site.resultExtra = "<script>addEventListener('load', function () { setTimeout(function () {"
                       " var end = Date.now() + 7000; while (Date.now() < end) {} }, 0); });</script>";
    pages.Set(site);
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    ASSERT_TRUE(SearchFirstPage(*search));
    EXPECT_EQ(RecordTitles(search->PageEntries(1)), SiteTitles(1, 10));
    search->Destroy();
}

// Each page without one of its elements, or with one the driver cannot
// read, ends the step with the failure report; the same search then runs
// again on a whole site.
TEST_F(PerioscanDriverTest, AMissingElementEndsTheStepWithAFailureAndALaterSearchWorks)
{
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    const struct {
        const char* label;
        std::set<std::string> without;
        std::string trace;
        std::string advancedExtra;
        std::string exportNo;
    } cases[] = {
        {"the search field", {"Pso_Ext1_Textfield"}, "", "", ""},
        {"a year box", {"Pso_Ext1_BeginYear"}, "", "", ""},
        {"the search function", {"AdvanceSearch2"}, "", "", ""},
        {"a search function that throws", {}, "", "<script>AdvanceSearch2 = function () { throw 1; };</script>", ""},
        {"the hit count", {"trace"}, "", "", ""},
        {"a hit count without digits", {}, "没有找到", "", ""},
        {"the page list", {"ndo"}, "", "", ""},
        {"the page numbers", {"pages"}, "", "", ""},
        {"the select-all box", {"All"}, "", "", ""},
        {"the export form", {"DownForm"}, "", "", ""},
        {"the export frame", {"frame"}, "", "", ""},
        {"the export format", {"radio3"}, "", "", ""},
        {"an export field", {"No"}, "", "", ""},
        {"an export field GBK cannot hold", {}, "", "", "1,😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SiteSettings site;
        site.without = c.without;
        site.trace = c.trace;
        site.advancedExtra = c.advancedExtra;
        site.exportNo = c.exportNo;
        pages.Set(site);
        EXPECT_TRUE(SearchFails(*search));
        EXPECT_EQ(FailureText(*search), SiteFailureText(pages.Base(), kSiteUnreadableText));
    }
    pages.Set(SiteSettings());
    EXPECT_TRUE(SearchFirstPage(*search));
    search->Destroy();
}

// A site that answers its search page with an error says which: a 500 is
// the server's internal error, not a page the driver could not read.
TEST_F(PerioscanDriverTest, AnErrorAnswerOfTheSiteIsNamed)
{
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    for (const auto& [status, said] : {std::pair{500, "服务器内部错误"}, std::pair{404, "对象没有找到"}}) {
        SCOPED_TRACE(status);
        SiteSettings site;
        site.status = status;
        pages.Set(site);
        EXPECT_TRUE(SearchFails(*search));
        EXPECT_EQ(FailureText(*search), SiteFailureText(pages.Base(), said));
    }
    search->Destroy();
}

// 手动更新 against a site that answers 500 or refuses the connection: the
// update says the site's failure at once, never that there was nothing to
// update.
TEST_F(PerioscanDriverTest, ARecordUpdateAtAFailingSiteSaysTheSitesFailure)
{
    std::string dead;
    {
        Folivex::Test::LoopbackHttpServer gone;
        gone.Start();
        dead = gone.BaseUrl();
    }
    const struct {
        const char* what;
        int status;
        std::string site;
        const char* cause;
    } cases[] = {
        {"an error answer", 500, pages.Base(), "服务器内部错误"},
        {"a refused connection", 200, dead, kSiteLoadFailedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SiteSettings site;
        site.status = c.status;
        pages.Set(site);
        PointSiteTo(c.site);
        windows->errors.clear();
        const CComPtr<IPluginTask> task = SearchTask();
        task->PutValue(std::string(TaskValue::kSearchType), Variant::Integer(VT_INT, kModeUpdateWithUser));
        task->PutValue(std::string(TaskValue::kDefaultTitle), Variant("癌"));
        task->PutValue(std::string(TaskValue::kPdfUpdateId), Variant("1"));
        const CComPtr<PerioscanSearch> search = NewSearch(task.Get(), kModeUpdateWithUser);
        // As the list's 手动更新 runs it, on a worker thread of its own.
        std::atomic<bool> done{false};
        std::thread update([&] {
            EXPECT_EQ(search->UpdateRecords(), S_OK);
            done = true;
        });
        const bool ended = Wait([&] { return done.load(); });
        update.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(windows->messages, std::vector<std::string>{});
        EXPECT_EQ(windows->errors, std::vector<std::string>{SiteFailureText(c.site, c.cause)});
        EXPECT_FALSE(windows->waitBoxOpen);
        search->Destroy();
    }
}

TEST_F(PerioscanDriverTest, ADeadServerADrippingPageAndADrippingExportEachEndWithAFailure)
{
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    std::string dead;
    {
        Folivex::Test::LoopbackHttpServer gone;
        gone.Start();
        dead = gone.BaseUrl();
    }
    PointSiteTo(dead);
    EXPECT_TRUE(SearchFails(*search));
    EXPECT_EQ(FailureText(*search), SiteFailureText(dead, kSiteLoadFailedText));
    PointSiteTo(pages.Base());

    ShortPageDeadline();
    SiteSettings site;
    site.dripAdvancedPage = true;
    pages.Set(site);
    EXPECT_TRUE(SearchFails(*search));
    EXPECT_EQ(FailureText(*search), SiteFailureText(pages.Base(), kSiteTimeoutText));

    ShortExportDeadline();
    site = SiteSettings();
    site.dripExport = true;
    pages.Set(site);
    EXPECT_TRUE(SearchFails(*search));
    // The export download's own text names the cause.
    EXPECT_EQ(FailureText(*search), SiteFailureText(pages.Base(), kDownloadDeadlineText));

    FullDeadlines();
    pages.Set(SiteSettings());
    EXPECT_TRUE(SearchFirstPage(*search));
    search->Destroy();
}

// The browser refuses to open ports that other protocols use (9 is
// "discard") without any error: it shows an empty page in place of the one
// asked for. The search ends with that refusal at once, not after the page
// deadline as a site that was too slow, and then works against the site.
TEST_F(PerioscanDriverTest, APortTheBrowserRefusesEndsTheSearchAtOnceWithTheReason)
{
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    const std::string blocked = "http://127.0.0.1:9";
    PointSiteTo(blocked);
    EXPECT_TRUE(SearchFails(*search));
    EXPECT_EQ(FailureText(*search), SiteFailureText(blocked, std::string(kSiteLoadFailedText) + "（浏览器禁止连接端口9）"));

    PointSiteTo(pages.Base());
    EXPECT_TRUE(SearchFirstPage(*search));
    search->Destroy();
}

// The site takes the connection and never answers: the page shows the
// search under way until the page's load deadline ends it with the failure.
TEST_F(PerioscanDriverTest, ASiteThatNeverAnswersKeepsThePageBusyUntilItsDeadlineFailsIt)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> held{0};
    Folivex::Test::LoopbackHttpServer silent;
    silent.Get("/asp/advanced.asp", [&](const httplib::Request&, httplib::Response&) {
        ++held;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    silent.Start();
    // The held requests end before the server stops.
    const std::shared_ptr<void> releaseAtEnd(nullptr, [&](void*) {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    });
    PointSiteTo(silent.BaseUrl());
    std::size_t messagesBefore = 0;
    const CComPtr<PerioscanSearch> search = FailOnAShortPageDeadline([&] { return held.load() >= 1; }, messagesBefore);
    ASSERT_TRUE(search);
    std::vector<std::pair<WPARAM, LPARAM>> busy;
    const std::vector<Recorder::Message> received = windows->hostPage.Received();
    for (std::size_t i = messagesBefore; i < received.size(); ++i)
        if (received[i].message == WM_PLUGIN_BUSY)
            busy.emplace_back(received[i].wParam, received[i].lParam);
    EXPECT_EQ(busy, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 0}, {0, -1}}));
    EXPECT_EQ(FailureText(*search), SiteFailureText(silent.BaseUrl(), kSiteTimeoutText));
    search->Destroy();
}

// The site sends its search page forever: once the page's deadline failed
// the search, the views leave it. A browser that reads on takes all the
// site sends; one that left it lets the connection fill up, and the site's
// write fails after its own time-out.
TEST_F(PerioscanDriverTest, AnEndlessPageGivenUpOnIsNoLongerLoaded)
{
    std::atomic<bool> streaming{false};
    std::atomic<bool> ended{false};
    Folivex::Test::LoopbackHttpServer endless;
    endless.Get("/asp/advanced.asp", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/html", [&](std::size_t offset, httplib::DataSink& sink) {
            const std::string piece = offset == 0 ? "<html><body>" : std::string(8192, 'x') + "\n";
            streaming = true;
            if (!sink.write(piece.data(), piece.size())) {
                ended = true;
                return false;
            }
            // A page that trickles on, not one that fills the memory.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        }, [&](bool) { ended = true; });
    });
    endless.Start();
    PointSiteTo(endless.BaseUrl());
    std::size_t messagesBefore = 0;
    const CComPtr<PerioscanSearch> search = FailOnAShortPageDeadline([&] { return streaming.load(); }, messagesBefore);
    ASSERT_TRUE(search);
    EXPECT_EQ(FailureText(*search), SiteFailureText(endless.BaseUrl(), kSiteTimeoutText));
    EXPECT_TRUE(Wait([&] { return ended.load(); })) << "the page is still being read";
    search->Destroy();
}

TEST_F(PerioscanDriverTest, AWantedPageWithoutALinkStoresTheShownPageUnderItsOwnSerials)
{
    SiteSettings site;
    site.total = 45;
    site.linkWindow = 1;
    pages.Set(site);
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    ASSERT_TRUE(SearchFirstPage(*search));
    ASSERT_TRUE(search->GoToPage(2));
    ASSERT_TRUE(Wait([&] { return !search->PageEntries(2).empty(); }));
    // Page 2 links only pages 1 and 3.
    ASSERT_TRUE(search->GoToPage(5));
    ASSERT_TRUE(Wait([&] { return PagesShown(windows->resultList).size() == 3; }));
    EXPECT_EQ(PagesShown(windows->resultList), (std::vector<WPARAM>{1, 2, 2}));
    EXPECT_TRUE(search->PageEntries(5).empty());
    EXPECT_EQ(RecordTitles(search->PageEntries(2)), SiteTitles(11, 20));
    EXPECT_EQ(search->CurrentPage(), 2);
    EXPECT_EQ(Failures(windows->hostPage), 0);
    search->Destroy();
}

TEST_F(PerioscanDriverTest, NoRequestLeavesForAnotherPlace)
{
    OtherPlace other;
    const std::string there = "'" + other.Base() + "/x'";
    const struct {
        const char* label;
        std::string advancedExtra;
        std::string resultExtra;
        bool searchGoesOn;
    } cases[] = {
        // Windows are refused and pictures never loaded: the search goes on.
        {"a window from the search page", "<script>window.open(" + there + ");</script>", "", true},
        {"a window and a picture on the result page", "",
         "<img src=" + there + "><script>window.open(" + there + ", '_blank');</script>", true},
        // A page that would load another place ends the search.
        {"a frame of another place", "", "<iframe src=" + there + "></iframe>", false},
        {"a move to another place", "", "<script>location.href = " + there + ";</script>", false},
        // The browser refuses a web page's move to a file by itself.
        {"a move to a file", "", "<script>location.href = 'file:///etc/hostname';</script>", true},
    };
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SiteSettings site;
        site.advancedExtra = c.advancedExtra;
        site.resultExtra = c.resultExtra;
        pages.Set(site);
        if (c.searchGoesOn)
            EXPECT_TRUE(SearchFirstPage(*search));
        else
            EXPECT_TRUE(SearchFails(*search));
    }
    // With the search's views gone no page of it asks for anything more.
    search->Destroy();
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
    EXPECT_EQ(other.Requests(), 0);
}

// The engine runs an automatic update through its own copy of the plug-in
// library, which drives the site itself: the record limit stops it at 15.
TEST_F(PerioscanDriverTest, AnAutomaticUpdateThroughTheEngineImportsItsRecordLimit)
{
    const auto folder = home.Path() / "Plugins";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(PERIOSCAN_PLUGIN, folder / "Perioscan.ipm");
    const auto plugins = FolIO::PluginLoader::Load(folder, {});
    ASSERT_EQ(plugins.size(), 1u);
    const CComPtr<IImportPlugin> loaded = plugins.front().QueryInterface<IImportPlugin>();
    ASSERT_TRUE(loaded);

    const CComPtr<IPluginTask> task = Task(Variant(CComPtr<IUnknown>(static_cast<IUnknown*>(loaded.Get()))));
    ASSERT_TRUE(task);
    const CComPtr<ISearchSetting> setting = SearchSettingOf(task.Get());
    SearchSettingData data = ReadSettingData(setting.Get());
    data.terms = {{"", "T", "癌"}};
    data.expression = "T=癌";
    WriteSettingData(setting.Get(), data);
    task->PutValue(std::string(TaskValue::kSearchType), Variant::Integer(VT_INT, kModeWithoutUser));
    task->PutValue(std::string(TaskValue::kUpdateId), Variant(std::uint32_t{7}));
    const std::int32_t target = AddFolder(2, "自动更新");
    ASSERT_EQ(task->SetTargetFolder(Folder(target).Get()), S_OK);

    // As the update server runs it, on a worker thread of its own.
    HRESULT run = E_PENDING;
    std::atomic<bool> done{false};
    std::thread engine([&] {
        run = task->Run(15);
        done = true;
    });
    const bool ended = Wait([&] { return done.load(); });
    engine.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(run, S_OK);
    std::vector<std::string> imported = Titles(target);
    std::sort(imported.begin(), imported.end());
    std::vector<std::string> expected = SiteTitles(1, 15);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(imported, expected);
}

} // namespace
} // namespace Perioscan::Test
