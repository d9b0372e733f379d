// The search object over a site of three pages (25 hits) and the real
// engine: paging, the record map, collecting the chosen records and the
// import into the target folder, with the user and without.

#include "FolIO/plugin/TaskValues.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/UiThread.h"
#include "Perioscan/tests/SearchFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace Perioscan::Test {

namespace {

// Both ends are included, so (1, 25) gives 25 titles in serial order, the form in which the tests
// compare a folder's content.
std::vector<std::string> SiteTitles(int first, int last)
{
    std::vector<std::string> titles;
    for (int serial = first; serial <= last; ++serial)
        titles.push_back(SiteTitle(serial));
    return titles;
}

std::vector<int> Serials(const std::vector<RecordMapEntry>& entries)
{
    std::vector<int> serials;
    for (const RecordMapEntry& entry : entries)
        serials.push_back(entry.serial);
    return serials;
}

// Keeps the order and the repeats of the messages, so a page shown twice appears twice.
std::vector<WPARAM> PagesShown(const Recorder& list)
{
    std::vector<WPARAM> pages;
    for (const Recorder::Message& message : list.Received())
        if (message.message == WM_RESULT_SHOWPAGE)
            pages.push_back(message.wParam);
    return pages;
}

// Collects the lParam of each busy message in order. The tests expect a single 0 once the first
// page is in and a single -1 after a refused start.
std::vector<LPARAM> BusyReports(const Recorder& page)
{
    std::vector<LPARAM> reports;
    for (const Recorder::Message& message : page.Received())
        if (message.message == WM_PLUGIN_BUSY)
            reports.push_back(message.lParam);
    return reports;
}

} // namespace

class PerioscanSearchTest : public SearchFixture {};

TEST_F(PerioscanSearchTest, PagesComeIntoTheRecordMapByTheirSerials)
{
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    ASSERT_EQ(search->Search(), S_OK);
    // Search returns before any page is there, as the driver only queues its answer; the total and
    // the page count are therefore checked after the pump.
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    EXPECT_EQ(search->Total(), 25);
    EXPECT_EQ(search->PageCount(), 3);
    EXPECT_EQ(search->CurrentPage(), 1);
    EXPECT_EQ(BusyReports(windows->hostPage), std::vector<LPARAM>{0});

    ASSERT_TRUE(search->GoToPage(3));
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(3).empty(); }));
    // Page 3 is read while page 2 is still missing: the serials must come from the page number (21
    // to 25 of 25), not from how many records were read before.
    EXPECT_EQ(Serials(search->PageEntries(3)), (std::vector<int>{21, 22, 23, 24, 25}));
    EXPECT_EQ(search->CurrentPage(), 3);
    // A page read before comes from the map, without the site.
    ASSERT_TRUE(search->GoToPage(1));
    // Page 1 is shown twice but asked for once. The second showing is checked without pumping, so
    // GoToPage has to post it before it returns.
    EXPECT_EQ(PagesShown(windows->resultList), (std::vector<WPARAM>{1, 3, 1}));
    EXPECT_EQ(site->pagesAsked, (std::vector<int>{1, 3}));
    // Destroy has to close the driver and empty the record map before it returns; nothing is
    // pumped in between.
    search->Destroy();
    EXPECT_EQ(site->open, 0);
    EXPECT_TRUE(search->PageEntries(1).empty());
}

TEST_F(PerioscanSearchTest, ImportingAllPagesReadsTheMissingOnesAndImportsEachRecordOnce)
{
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    search->Search();
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    // "全选所有页": every row read so far is ticked, and the import walks on.
    search->SetImportAll(true);
    // Only the ten rows of page 1 can be ticked here. Serials 11 to 25 are on pages not yet read
    // and reach the folder through the import-all switch alone.
    for (int serial = 1; serial <= 10; ++serial)
        search->SetChosen(serial, true);
    ASSERT_EQ(search->ImportChosen(), S_OK);
    // ImportChosen returns while pages 2 and 3 are still to come, so the closing of the driver
    // serves as the sign that the import has ended.
    ASSERT_TRUE(PumpUntil([&] { return site->open == 0; }));
    EXPECT_EQ(site->pagesAsked, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Titles(2), SiteTitles(1, 25));

    // The same records are not imported again by a later import.
    search->SetImportAll(false);
    // Serial 5 went in with the first import. Ticking it again must leave the folder at 25
    // records, not 26.
    search->SetChosen(5, true);
    search->ImportChosen();
    EXPECT_EQ(Titles(2).size(), 25u);
}

TEST_F(PerioscanSearchTest, ARecordImportedOnceIsNotImportedAgain)
{
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    search->Search();
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    search->SetChosen(1, true);
    search->SetChosen(2, true);
    search->ImportChosen();
    // The chosen records are already in the map, so the import is complete when ImportChosen
    // returns and needs no pumping.
    EXPECT_EQ(Titles(2), SiteTitles(1, 2));
    // The imported mark must be set for serials 1 and 2 and for none of the other rows of the
    // page.
    for (const RecordMapEntry& entry : search->PageEntries(1))
        EXPECT_EQ(entry.imported, entry.serial <= 2) << entry.serial;

    // The test does not untick 1 and 2, so an import that went by the ticks alone, without regard
    // to what is already in, would add them twice.
    search->SetChosen(3, true);
    search->ImportChosen();
    EXPECT_EQ(Titles(2), SiteTitles(1, 3));
    // Nothing new chosen: nothing imported, not the last records again.
    search->ImportChosen();
    EXPECT_EQ(Titles(2), SiteTitles(1, 3));
}

TEST_F(PerioscanSearchTest, AOnePageResultImportsAtOnce)
{
    // Has to be set before Search, because the driver copies the total when it starts. Seven hits
    // fit on one page of ten.
    site->total = 7;
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    search->Search();
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    search->SetImportAll(true);
    for (int serial = 1; serial <= 7; ++serial)
        search->SetChosen(serial, true);
    search->ImportChosen();
    // With no page left to fetch, import-all must finish inside ImportChosen: the titles, the
    // single page request and the closed driver are all checked without pumping.
    EXPECT_EQ(Titles(2), SiteTitles(1, 7));
    EXPECT_EQ(site->pagesAsked, std::vector<int>{1});
    EXPECT_EQ(site->open, 0);
}

TEST_F(PerioscanSearchTest, ASecondSearchClosesTheFirstDriver)
{
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    search->Search();
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    // Searches again without Destroy. Two drivers made and one open means that the first was
    // closed and the second started within this call.
    search->Search();
    EXPECT_EQ(site->made, 2);
    EXPECT_EQ(site->open, 1);
    // The new query starts from its own first page.
    EXPECT_TRUE(search->PageEntries(1).empty());
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    search->Destroy();
    EXPECT_EQ(site->open, 0);
}

TEST_F(PerioscanSearchTest, AnEmptyQueryStartsNothingAndARefusedStartIsReported)
{
    // With an empty expression the setting gets no search terms either.
    const CComPtr<IPluginTask> empty = SearchTask("");
    const CComPtr<PerioscanSearch> search = NewSearch(empty.Get());
    ASSERT_EQ(search->Search(), S_OK);
    // Pumps three rounds, so that a start or a message that had only been queued would show up
    // before the checks for nothing.
    PumpUntil([] { return true; });
    EXPECT_EQ(site->made, 0);
    EXPECT_EQ(search->Total(), 0);
    EXPECT_TRUE(windows->hostPage.Received().empty());

    // Both searches report to the same host page. It was just found empty, so the single -1 below
    // can only come from the refused search.
    site->refuse = true;
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> refused = NewSearch(task.Get());
    refused->Search();
    PumpUntil([] { return true; });
    EXPECT_EQ(BusyReports(windows->hostPage), std::vector<LPARAM>{-1});
}

TEST_F(PerioscanSearchTest, SearchFromAnotherThreadWaitsForTheDriverOnTheUserInterfaceThread)
{
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    std::atomic<bool> returned{false};
    std::thread host([&] {
        search->Search();
        returned = true;
    });
    // The host thread's Search needs the user-interface thread to start the driver, so this thread
    // has to run events until the call returns. Joining first would hold up the very thread that
    // Search waits for.
    ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
    host.join();
    // Search must not return to the other thread before the driver has started, although the first
    // page may still be on its way.
    EXPECT_TRUE(search->Started());
    ASSERT_TRUE(PumpUntil([&] { return !search->PageEntries(1).empty(); }));
    EXPECT_EQ(BusyReports(windows->hostPage), std::vector<LPARAM>{0});
    search->Destroy();
}

// The engine runs the saved strategy of an automatic update: the search
// goes through every page although the task carries its update id, the
// records land in the task's target folder, and the run ends with the last
// page, from the engine's worker thread and from the user-interface thread.
TEST_F(PerioscanSearchTest, SearchWithSettingImportsEveryPageIntoTheTargetFolder)
{
    for (const bool fromWorker : {true, false}) {
        SCOPED_TRACE(fromWorker ? "worker thread" : "user-interface thread");
        // The log outlives each round, so the page list is cleared; the new folder likewise keeps
        // the titles of the two rounds apart.
        site->pagesAsked.clear();
        const std::int32_t folder = AddFolder(2, fromWorker ? "自动更新" : "界面线程");
        const CComPtr<IPluginTask> task = SearchTask();
        ASSERT_EQ(task->SetTargetFolder(Folder(folder).Get()), S_OK);
        task->PutValue(std::string(TaskValue::kUpdateId), Variant(std::uint32_t{7}));
        // Starts as E_PENDING so that a run that stored no result cannot pass for S_OK.
        HRESULT run = E_PENDING;
        if (fromWorker) {
            std::atomic<bool> done{false};
            std::thread engine([&] {
                run = task->Run(kAllRecords);
                done = true;
            });
            ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
            engine.join();
        } else {
            // Nobody pumps around this call, and the driver answers only through queued events.
            // Run therefore has to process events itself while it waits, or no page would arrive.
            run = task->Run(kAllRecords);
        }
        EXPECT_EQ(run, S_OK);
        EXPECT_EQ(Titles(folder), SiteTitles(1, 25));
        EXPECT_EQ(site->pagesAsked, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(site->open, 0);
        std::int32_t imported = 0;
        task->GetImportedCount(&imported);
        EXPECT_EQ(imported, 25);

        // The selection is handed over once.
        CComPtr<IIORecordset> first;
        CComPtr<IIORecordset> second;
        // The first call takes the 25 records away. The second still succeeds and gives a
        // recordset, but an empty one, so a caller has to check the count and not only the
        // pointer.
        ASSERT_EQ(plugin->GetSelectedRecordset(task.Get(), 0, &first), S_OK);
        ASSERT_EQ(plugin->GetSelectedRecordset(task.Get(), 0, &second), S_OK);
        std::int32_t count = 0;
        ASSERT_TRUE(first && second);
        first->get_Count(&count);
        EXPECT_EQ(count, 25);
        second->get_Count(&count);
        EXPECT_EQ(count, 0);
    }
}

TEST_F(PerioscanSearchTest, ARecordLimitStopsAtThePageThatHoldsIt)
{
    const std::int32_t folder = AddFolder(2, "限15条");
    const CComPtr<IPluginTask> task = SearchTask();
    ASSERT_EQ(task->SetTargetFolder(Folder(folder).Get()), S_OK);
    // Page 1 brings serials 1 to 10 and page 2 brings 11 to 20. The limit of 15 falls within page
    // 2, so page 3 is not requested and 16 to 20 are left out of the folder.
    EXPECT_EQ(task->Run(15), S_OK);
    EXPECT_EQ(site->pagesAsked, (std::vector<int>{1, 2}));
    EXPECT_EQ(Titles(folder), SiteTitles(1, 15));
}

TEST_F(PerioscanSearchTest, ANothingFoundRunEndsWithoutWaitingForPages)
{
    site->total = 0;
    const CComPtr<IPluginTask> task = SearchTask();
    // A total of zero has to end the run by itself with S_OK and a closed driver, since no record
    // will follow.
    EXPECT_EQ(task->Run(kAllRecords), S_OK);
    EXPECT_EQ(site->open, 0);
    EXPECT_TRUE(Titles(2).empty());
}

TEST_F(PerioscanSearchTest, TheTasksValuesSetTheModeAndTheRecordUpdateQuery)
{
    // The search type counts only as an integer, whatever its width: VT_I4 and VT_I2 are both
    // taken. A text "3" or a double 3.0 is treated like a missing value and gives the mode with
    // the user.
    const struct {
        const char* label;
        Variant type;
        int mode;
    } cases[] = {
        {"none", Variant(), kModeWithUser},
        {"VT_I4 2", Variant(std::int32_t{2}), kModeWithoutUser},
        {"VT_I2 4", Variant::Integer(VT_I2, 4), kModeUpdateWithoutUser},
        {"text", Variant("3"), kModeWithUser},
        {"double", Variant(3.0), kModeWithUser},
    };
    for (const auto& c : cases) {
        const CComPtr<IPluginTask> task = SearchTask();
        task->PutValue(std::string(TaskValue::kSearchType), c.type);
        // The blanks around the title are deliberate: they must be gone from the expression built
        // below.
        task->PutValue(std::string(TaskValue::kDefaultTitle), Variant("  肝癌的治疗 "));
        task->PutValue(std::string(TaskValue::kDefaultMagazine), Variant("中华医学杂志"));
        task->PutValue(std::string(TaskValue::kDefaultPubYear), Variant("2020"));
        CComPtr<IOnlineSearch> made;
        plugin->CreateOnlineSearch(&made);
        // A borrowed pointer; made keeps the object alive until the end of the round.
        auto* search = static_cast<PerioscanSearch*>(made.Get());
        EXPECT_EQ(search->putref_Setting(task.Get()), S_FALSE) << c.label;
        EXPECT_EQ(search->Mode(), c.mode) << c.label;
        const SearchSettingData data = ReadSettingData(SearchSettingOf(task.Get()).Get());
        Variant dbid;
        task->GetValue(std::string(TaskValue::kPluginDatabaseId), &dbid);
        // Update modes replace the task's query with one built from its default values: title and
        // magazine are joined by "*", and the single year 2020 becomes both ends of the range. In
        // the other modes the expression stays "T=癌" and no database id is written, although the
        // same defaults are present.
        if (c.mode >= kModeUpdateWithUser) {
            EXPECT_EQ(data.expression, "T=肝癌的治疗*J=中华医学杂志") << c.label;
            EXPECT_EQ(data.beginYear, 2020);
            EXPECT_EQ(data.endYear, 2020);
            EXPECT_EQ(dbid.StringValue(), "PSO_MZ");
        } else {
            EXPECT_EQ(data.expression, "T=癌") << c.label;
            EXPECT_TRUE(dbid.IsEmpty()) << c.label;
        }
    }
    CComPtr<IOnlineSearch> made;
    plugin->CreateOnlineSearch(&made);
    // A null setting is accepted with S_OK, whereas a task gave S_FALSE in each of the cases
    // above.
    EXPECT_EQ(made->putref_Setting(nullptr), S_OK);
    std::int32_t kind = 0;
    GUID id{};
    EXPECT_EQ(made->GetPluginInfo(&kind, &id), S_OK);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(id, kPerioscanPluginId);
    // Both results are optional, so a caller may pass null for them.
    EXPECT_EQ(made->GetPluginInfo(nullptr, nullptr), S_OK);
}

TEST_F(PerioscanSearchTest, TheSearchFormsDoSearchReachesEverySinkUntilItUnadvises)
{
    // Keeps the arguments of each DoSearch call, so that the test can count the calls per sink and
    // look at the code passed.
    struct Sink final : CComObjectRoot<_IOnlineSearchEvents> {
        HRESULT DoSearch(std::int32_t code, std::int32_t param) override
        {
            calls.push_back({code, param});
            return S_OK;
        }
        HRESULT DoFinish(std::int32_t, IUnknown*) override { return S_OK; }
        std::vector<std::pair<std::int32_t, std::int32_t>> calls;
    };
    const auto first = MakeComObject<Sink>();
    const auto second = MakeComObject<Sink>();
    const CComPtr<PerioscanSearch> search = NewSearch(SearchTask().Get());
    DWORD one = 0;
    DWORD two = 0;
    ASSERT_EQ(search->Advise(first.Get(), &one), S_OK);
    ASSERT_EQ(search->Advise(second.Get(), &two), S_OK);
    EXPECT_NE(one, two);
    // The refused call is given the address of a cookie in use. Unadvise(one) must still work
    // afterwards, so a failing Advise may not overwrite it.
    EXPECT_EQ(search->Advise(nullptr, &one), E_POINTER);
    EXPECT_EQ(search->Advise(first.Get(), nullptr), E_POINTER);
    search->FireDoSearch(MakeSearchCode(kSitePerioscan, kSearchPage), 0);
    ASSERT_EQ(search->Unadvise(one), S_OK);
    // A cookie is good for one Unadvise; using it again is an error, not a silent success.
    EXPECT_EQ(search->Unadvise(one), E_INVALIDARG);
    search->FireDoSearch(MakeSearchCode(kSitePerioscan, kSearchPage), 0);
    // Two calls were fired. The first sink left between them and has one, while the second stayed
    // and has both.
    EXPECT_EQ(first->calls.size(), 1u);
    ASSERT_EQ(second->calls.size(), 2u);
    // The code is compared with a literal, 65540 = 1 * 65536 + 4, so a change in how
    // MakeSearchCode packs its two parts would fail here.
    EXPECT_EQ(second->calls[0].first, 65540);
}

TEST_F(PerioscanSearchTest, WithoutItsWindowLibraryTheWindowsCannotBeMade)
{
    // Takes away the factory that SetUp installed, so the search has nothing to make its windows
    // with; both calls must then report E_FAIL.
    SetSearchWindowsFactory(nullptr);
    CComPtr<IOnlineSearch> made;
    plugin->CreateOnlineSearch(&made);
    HWND window(5);
    EXPECT_EQ(made->CreateSearchWindow(HWND(), VARIANT_FALSE, VARIANT_FALSE, &window), E_FAIL);
    EXPECT_EQ(made->CreateResultWindow(HWND(), VARIANT_FALSE, VARIANT_FALSE, &window), E_FAIL);
    EXPECT_EQ(made->ImportFromText("x"), E_NOTIMPL);
}

} // namespace Perioscan::Test
