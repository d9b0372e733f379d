// The record set's loads over a database of its own: batches, categories and
// marks, announcements, replacing a running load, and the in-memory search.

#include "Folivex/library/records/tests/RecordSetFixture.h"

#include "FolIO/ISysTable.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Platform/ClassRegistry.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace LibraryTest {
namespace {

using RecordSet = RecordSetFixture;

TEST_F(RecordSet, LoadsAFolderInBatchesOfTwentyThenThousandsInIdOrder)
{
    // Ids are handed out in rising order, so the list of new ids is also the expected order of the
    // rows. The last batch holds the remaining 80 rows.
    const Ids ids = AddRecords(2, 2100);
    // Records in another folder, which must not turn up in the list or the counts.
    AddRecords(3, 5);
    records->SetNotifyWindow(waiter.GetSafeHwnd());
    records->LoadFolder(2, false);
    WaitForLoad();

    EXPECT_EQ(Shown(), ids);
    EXPECT_EQ(records->GetLoadedCount(), 2100);
    EXPECT_TRUE(records->IsLoaded());
    // Batches end after 20, 1020 and 2020 rows, and the rest at the end.
    EXPECT_EQ(ListPosts(records->GetLoadGeneration(), 0), 1 + 4) << "the reset and four batches";
    EXPECT_EQ(ListPosts(records->GetLoadGeneration(), 1), 1);
    const auto counts = waiter.Of(WM_SEARCH_COUNT);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].wParam, 2100u);
    // The panel hears the reset and then the five counts.
    const auto tabs = panel.Of(WM_CATEGORY_COUNT);
    ASSERT_EQ(tabs.size(), 6u);
    // The reset carries -1 in place of a category number. The counts after it carry the category
    // in wParam and the number of rows in lParam.
    EXPECT_EQ(static_cast<LPARAM>(tabs[0].wParam), -1);
    EXPECT_EQ(tabs[1].wParam, 0u);
    EXPECT_EQ(tabs[1].lParam, 2100);
    // The titles are numbered from 0, as the ids in the list are. This row came in a late batch,
    // so its text has to be found across batches.
    EXPECT_EQ(records->GetRecordFieldText(ids[1500], 7), "记录 1500");
}

TEST_F(RecordSet, ExactlyTwentyRecordsMakeOneBatch)
{
    AddRecords(2, 20);
    records->LoadFolder(2, false);
    WaitForLoad();
    EXPECT_EQ(records->GetShownCount(), 20);
    // Twenty rows fill the first batch exactly. Nothing is left for the end, so no second, empty
    // batch may be announced: one post for the reset and one for the batch.
    EXPECT_EQ(ListPosts(records->GetLoadGeneration(), 0), 1 + 1);
}

TEST_F(RecordSet, ARecordDeletedFromTwoFoldersShowsOnceInTheRecycleBin)
{
    const Ids ids = AddRecords(3, 2);
    // Two links of the same record into folder 99, one for each folder it came from (3 and 4). A
    // plain join would give the record twice.
    Sql().Execute("INSERT INTO FolderNexus(FOID,LIID,FromFOID) VALUES(99,?,3),(99,?,4)",
                  {Variant(ids[0]), Variant(ids[0])});
    // The second record has a link without a FromFOID and must show as well.
    File(ids[1], 99);
    records->LoadFolder(99, false);
    WaitForLoad();
    EXPECT_EQ(Shown(), ids);
}

TEST_F(RecordSet, MarksRowsAndSortsThemIntoCategories)
{
    // A folder inside folder 5 and not folder 5 itself: filing a record anywhere below the
    // favourites has to count.
    const std::int32_t favourites = AddFolder(5, "常看");
    struct Case {
        const char* label;
        Columns columns;
        std::vector<std::int32_t> tags;
        std::vector<int> categories;
        bool favourite = false;
    };
    // The expected categories are 0 for all rows, 1 for reviews, 2 for full texts, 3 for essence
    // and 4 for free links. The review word is found anywhere in the type and in any case. Tags 1
    // and 0x8001 both count as full texts, and the bit 0x2000 makes the difference between 0x2003,
    // which is a free link, and 3, which is not.
    const std::vector<Case> cases = {
        {"plain article", {{"PubType", Variant("Journal Article")}}, {}, {0}},
        {"review in capitals", {{"PubType", Variant("REVIEW")}}, {}, {0, 1}},
        {"review inside a word", {{"PubType", Variant("Systematic Reviews")}}, {}, {0, 1}},
        {"Chinese review", {{"PubType", Variant("期刊综述")}}, {}, {0, 1}},
        {"traditional characters are another word", {{"PubType", Variant("綜述")}}, {}, {0}},
        {"essence", {{"ReadStatus", Variant(2)}}, {}, {0, 3}},
        {"two full texts stand once", {}, {1, 0x8001}, {0, 2}},
        {"free full-text link", {}, {0x2003}, {0, 4}},
        {"link without the free bit", {}, {3}, {0}},
        {"picture", {}, {4}, {0}},
        {"in a folder below the favourites", {}, {}, {0}, true},
    };
    std::vector<std::int32_t> liids;
    for (const Case& c : cases) {
        const std::int32_t liid = AddRecord(2, c.columns);
        for (const std::int32_t tag : c.tags)
            Attach(liid, tag);
        if (c.favourite)
            File(liid, favourites);
        // Kept in the order of the cases, so that liids[i] belongs to cases[i] in the checks
        // below.
        liids.push_back(liid);
    }
    records->LoadFolder(2, false);
    WaitForLoad();

    std::vector<Ids> categories;
    for (int category = 0; category < kCategoryCount; ++category)
        categories.push_back(Category(category));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        for (int category = 0; category < kCategoryCount; ++category) {
            const bool expected = std::find(c.categories.begin(), c.categories.end(), category) != c.categories.end();
            // Counts instead of merely looking for the id, so a record listed twice in a category
            // fails too, as one with two full texts might be.
            EXPECT_EQ(std::count(categories[category].begin(), categories[category].end(), liids[i]), expected ? 1 : 0)
                << c.label << ", category " << category;
        }
    }
    // Relies on the places in the table: the favourite is the last case and the plain article the
    // first. New cases belong between them.
    const LiteratureRow* favourite = records->FindLoadedRow(liids.back());
    const LiteratureRow* plain = records->FindLoadedRow(liids.front());
    ASSERT_TRUE(favourite && plain);
    // The rows belong to the record set, so their fields are read directly only while its lock is
    // held.
    auto lock = records->Lock();
    EXPECT_TRUE(favourite->Favourite);
    EXPECT_FALSE(plain->Favourite);
}

TEST_F(RecordSet, ReadsClassLabelsAndImpactFactors)
{
    home.CopyFromBuild("Magazine.fvs");
    home.CopyFromBuild("MeSH.fvs");
    CComPtr<ISysTable> sysTable;
    ASSERT_EQ(CreateInstance(CLSID_SysTable, &sysTable), S_OK);
    ASSERT_EQ(sysTable->LoadDataFiles((home.Path() / "Magazine.fvs").string(), (home.Path() / "MeSH.fvs").string()),
              S_OK);
    // The table is filled before the load, so the factors are there when the rows are read.
    GetJournalFactorTable().Load(sysTable);

    // The first record is found in the journal table by its ISSN, the second by its title alone,
    // and the third not at all.
    const std::int32_t labelled = AddRecord(2, {{"ISSN", Variant("1679-1266")}});
    const std::int32_t byTitle = AddRecord(2, {{"Magazine", Variant("实用呼吸病学杂志")}});
    const std::int32_t plain = AddRecord(2, {{"Magazine", Variant("无此期刊")}});
    Label(labelled, "待读");
    Label(labelled, "重要");
    // A label on an id that no record has; it must not appear on any of the three.
    Label(plain + 100, "别的记录");
    records->LoadFolder(2, false);
    WaitForLoad();

    EXPECT_EQ(records->GetRecordFieldText(labelled, 180), "待读,重要");
    EXPECT_EQ(records->GetRecordFieldText(plain, 180), "");
    // Field 179 is the factor as text; the same value as a number is checked further down under
    // the lock.
    EXPECT_EQ(records->GetRecordFieldText(labelled, 179), "4.215");
    EXPECT_EQ(records->GetRecordFieldText(byTitle, 179), "1.102");
    EXPECT_EQ(records->GetRecordFieldText(plain, 179), "");
    const LiteratureRow* row = records->FindLoadedRow(labelled);
    ASSERT_NE(row, nullptr);
    auto lock = records->Lock();
    EXPECT_DOUBLE_EQ(row->FactorValue(), 4.215);
}

TEST_F(RecordSet, AnEmptyFolderStartsNoLoadAndCountsNothing)
{
    AddRecords(3, 3);
    records->SetNotifyWindow(waiter.GetSafeHwnd());
    records->LoadFolder(2, false);
    // Announced at once, without a worker.
    Pump();
    ASSERT_EQ(waiter.Of(WM_SEARCH_COUNT).size(), 1u);
    EXPECT_EQ(waiter.Of(WM_SEARCH_COUNT)[0].wParam, 0u);
    EXPECT_TRUE(records->IsLoaded());
    const auto tabs = panel.Of(WM_CATEGORY_COUNT);
    ASSERT_EQ(tabs.size(), 6u);
    // Starts at 1 to pass over the reset, which carries no category count.
    for (std::size_t i = 1; i < tabs.size(); ++i)
        EXPECT_EQ(tabs[i].lParam, 0);
    // The folder is remembered even though it gave no rows.
    EXPECT_EQ(records->GetSourceNodeCode(), 2);
}

TEST_F(RecordSet, TheSameFolderAgainIsOnlyAnnouncedUnlessForced)
{
    AddRecords(2, 3);
    records->LoadFolder(2, false);
    WaitForLoad();
    const std::uint64_t first = records->GetLoadGeneration();
    const Ids before = Shown();

    // A record added meanwhile shows only with force.
    AddRecords(2, 1);
    // Set only after the first load has ended, so the window hears just the second request.
    records->SetNotifyWindow(waiter.GetSafeHwnd());
    records->LoadFolder(2, false);
    Pump();
    // An unchanged generation shows that no new load was started. The list and the count stay at
    // 3, although the folder now holds four records.
    EXPECT_EQ(records->GetLoadGeneration(), first);
    EXPECT_EQ(Shown(), before);
    ASSERT_EQ(waiter.Of(WM_SEARCH_COUNT).size(), 1u);
    EXPECT_EQ(waiter.Of(WM_SEARCH_COUNT)[0].wParam, 3u);

    records->LoadFolder(2, true);
    WaitForLoad();
    EXPECT_GT(records->GetLoadGeneration(), first);
    EXPECT_EQ(records->GetShownCount(), 4);
}

TEST_F(RecordSet, ANewRequestStopsTheRunningLoadAndNoRowOfItRemains)
{
    // Enough rows that the first load is still under way when the second request comes.
    AddRecords(2, 20000);
    const Ids wanted = AddRecords(3, 5);
    records->SetNotifyWindow(waiter.GetSafeHwnd());
    records->LoadFolder(2, false);
    // Noted now, because the next request gives the record set a new generation and the old one
    // could no longer be asked for.
    const std::uint64_t stopped = records->GetLoadGeneration();
    records->LoadFolder(3, false);
    WaitForLoad();
    // Messages the stopped worker posted before it stopped arrive too.
    Pump();

    EXPECT_EQ(Shown(), wanted);
    EXPECT_EQ(records->GetLoadedCount(), 5);
    for (int category = 0; category < kCategoryCount; ++category)
        EXPECT_LE(records->GetCategoryCount(category), 5);
    EXPECT_EQ(ListPosts(stopped, 1), 0) << "the first load never finished";
    // The window that asked hears the count of the load that ran.
    ASSERT_EQ(waiter.Of(WM_SEARCH_COUNT).size(), 1u);
    // The window was named before the first request and not again. It passes on to the load that
    // replaces it and hears one count, not one for each request.
    EXPECT_EQ(waiter.Of(WM_SEARCH_COUNT)[0].wParam, 5u);
}

TEST_F(RecordSet, ClearingDuringALoadLeavesAnEmptyList)
{
    AddRecords(2, 20000);
    records->LoadFolder(2, false);
    records->Clear();
    // Clearing also takes a generation and announces its end, and that is what this waits for.
    WaitForLoad();
    // Batches that the stopped worker had posted earlier may still arrive here and must not bring
    // rows back.
    Pump();
    EXPECT_EQ(records->GetShownCount(), 0);
    EXPECT_EQ(records->GetSourceNodeCode(), 0);
}

TEST_F(RecordSet, ClearingGivesTheRowsMemoryBackToTheSystem)
{
    AddRecords(2, 3000);
    // About 48 MB of texts: far more than the process holds besides.
    Sql().Execute("UPDATE Literature SET Abstract=hex(randomblob(8000))");
    // The second number in statm is the count of resident pages; times the page size it gives
    // bytes.
    const auto resident = [] {
        // Returns free heap memory to the system first, so that the figure shows what is still
        // held and not what the allocator keeps for later.
        malloc_trim(0);
        long pages = 0;
        long kept = 0;
        std::ifstream("/proc/self/statm") >> pages >> kept;
        return static_cast<double>(kept) * static_cast<double>(sysconf(_SC_PAGESIZE));
    };
    const double before = resident();
    records->LoadFolder(2, true);
    WaitForLoad();
    ASSERT_EQ(records->GetLoadedCount(), 3000);
    const double loaded = resident();
    // The hex text has two characters for each byte, so 3000 rows of 16000 characters make 48
    // million bytes. The limit of 40 million leaves room for memory that was already there and is
    // used again.
    EXPECT_GT(loaded - before, 40e6) << "the rows are resident";
    records->Clear();
    Pump();
    // A tenth above the starting figure is allowed for what the process gained besides the rows.
    EXPECT_LT(resident(), before * 1.1) << "before " << before << ", loaded " << loaded;
}

TEST_F(RecordSet, AFailingLoadIsReportedAndStillReleasesTheWaitingWindow)
{
    AddRecords(2, 3);
    // The unknown column makes the query itself fail, so no row is ever read.
    const ListWhere failing{"WHERE Literature.NoSuchColumn=1", {}, {}};
    records->SetNotifyWindow(waiter.GetSafeHwnd());
    records->LoadWhere(failing, false);
    // Waits for the window's count, as the point of the test is that a window waiting for a load
    // is released even when the load fails.
    WaitForSearchCounts(1);
    ASSERT_EQ(waiter.Of(WM_SEARCH_COUNT).size(), 1u);
    EXPECT_EQ(waiter.Of(WM_SEARCH_COUNT)[0].wParam, 0u);
    EXPECT_FALSE(records->IsLoaded());

    // Asked again as soon as the failure is heard (the failed worker may not
    // have ended yet), the query is read again, not taken as under way, and
    // the window hears the end once more.
    const std::uint64_t failed = records->GetLoadGeneration();
    records->SetNotifyWindow(waiter.GetSafeHwnd());
    records->LoadWhere(failing, false);
    EXPECT_GT(records->GetLoadGeneration(), failed);
    // The log still holds the message of the first failure, so the second one makes two.
    WaitForSearchCounts(2);
    EXPECT_EQ(waiter.Of(WM_SEARCH_COUNT).size(), 2u);
}

TEST_F(RecordSet, ALoadWhoseCompletingFailsIsReported)
{
    // Completing a batch reads the attachments: without their table it
    // fails, while the records themselves read well. A few records meet the
    // failure at the load's end, many while reading goes on.
    Sql().Execute("DROP TABLE Adjunct");
    // Three rows do not fill the first batch of twenty, so it is completed only at the end; 20000
    // rows fill it long before the reading is over.
    const struct {
        std::int32_t folder;
        int records;
    } cases[] = {{2, 3}, {3, 20000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        AddRecords(c.folder, c.records);
        // Emptied for each case, so that waiting for one message cannot be satisfied by the case
        // before.
        waiter.received.clear();
        records->SetNotifyWindow(waiter.GetSafeHwnd());
        records->LoadFolder(c.folder, false);
        WaitForSearchCounts(1);
        ASSERT_EQ(waiter.Of(WM_SEARCH_COUNT).size(), 1u) << "the waiting window was never released";
        EXPECT_EQ(waiter.Of(WM_SEARCH_COUNT)[0].wParam, 0u);
        EXPECT_FALSE(records->IsLoaded());
    }
}

TEST_F(RecordSet, SearchesTheLoadedRowsAndEndsTheSearchWithAnEmptyText)
{
    const std::int32_t title = AddRecord(2, {{"Title", Variant("Hypertension in the ELDERLY")}});
    const std::int32_t note = AddRecord(2, {{"Note", Variant("老年高血压随访")}});
    const std::int32_t review = AddRecord(2, {{"Abstract", Variant("elderly patients")}, {"PubType", Variant("Review")}});
    // The word stands only in the remark, which is not searched, so this record must not be found.
    AddRecord(2, {{"Remark", Variant("elderly")}, {"Title", Variant("其他")}});
    // An accented É is not folded to E, so this title does not match either.
    AddRecord(2, {{"Title", Variant("Élderly in accents")}});

    records->SetSearchText("elderly");
    EXPECT_FALSE(records->IsSearchMode()) << "no search before the load has finished";

    records->LoadFolder(2, false);
    WaitForLoad();
    records->SetSearchText("elderly");
    // A search runs and ends like a load, with a generation and an end message of its own.
    WaitForLoad();
    EXPECT_TRUE(records->IsSearchMode());
    EXPECT_EQ(Sorted(Shown()), Sorted({title, review}));
    // During a search the categories count only the hits: of the two, one is a review. The loaded
    // rows themselves stay at five.
    EXPECT_EQ(records->GetCategoryCount(1), 1);
    EXPECT_EQ(records->GetLoadedCount(), 5);

    records->SetSearchText("高血压");
    WaitForLoad();
    EXPECT_EQ(Shown(), Ids{note});

    // Ending the search needs no waiting: the full list and its counts are there again as soon as
    // the call returns.
    records->SetSearchText("");
    EXPECT_FALSE(records->IsSearchMode());
    EXPECT_EQ(records->GetShownCount(), 5);
    EXPECT_EQ(records->GetCategoryCount(1), 1);
}

TEST_F(RecordSet, SortsTheCurrentListByItsRememberedOrderWhenTheLoadEnds)
{
    const std::int32_t b = AddRecord(2, {{"Title", Variant("北京")}});
    const std::int32_t a = AddRecord(2, {{"Title", Variant("安徽")}});
    const std::int32_t none = AddRecord(2);
    const std::int32_t z = AddRecord(2, {{"Title", Variant("浙江")}});
    records->SelectCategory(0);
    // A window that made a row current hears from the order count that the
    // rows it lists moved: at the load's end that sorts, at every sort.
    const std::uint64_t order = records->GetOrderChanges();
    records->LoadFolder(2, false);
    // Given after the load was asked for: the order is remembered for the current list and applied
    // when the load ends. Descending by sound gives zhe, bei, an, and the record without a title
    // last.
    records->SetCurrentSort({7, false});
    WaitForLoad();
    EXPECT_EQ(Shown(), (Ids{z, b, a, none}));
    EXPECT_EQ(records->GetOrderChanges(), order + 1);
    // Sorts before it returns, so the list can be checked without pumping messages.
    records->SortBy(7, true);
    EXPECT_EQ(Shown(), (Ids{none, a, b, z}));
    EXPECT_EQ(records->GetOrderChanges(), order + 2);
    records->SetCurrentSort({7, false});
    EXPECT_EQ(Shown(), (Ids{z, b, a, none})) << "an order set after the load sorts at once";
    EXPECT_EQ(records->GetOrderChanges(), order + 3);
    // Field -1 stands for no sorting, which leaves the rows as they are read, by id.
    records->SetCurrentSort({-1, true});
    // Forced, because the same folder again would only be announced and the rows would keep their
    // old order.
    records->LoadFolder(2, true);
    WaitForLoad();
    EXPECT_EQ(Shown(), (Ids{b, a, none, z}));
    EXPECT_EQ(records->GetOrderChanges(), order + 3) << "a load in its reading order moves nothing";
    // The loaded rows keep their id order for look-ups.
    ASSERT_NE(records->FindLoadedRow(z), nullptr);
    EXPECT_EQ(records->GetRecordFieldText(z, 7), "浙江");
}

} // namespace
} // namespace LibraryTest
