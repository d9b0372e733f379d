// Show requests against a database of their own: every request kind, every
// virtual node, the quick filter, refused texts and the folders' sort orders.

#include "Folivex/library/records/tests/RecordSetFixture.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/ITemplates.h"
#include "Folivex/library/records/ListQuery.h"
#include "Folivex/library/records/ListShowRequest.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"

#include <algorithm>

namespace LibraryTest {
namespace {

// The day the virtual nodes compare with: 7 days before "now".
constexpr double kNow = 45000.5;
// 5.5 days before kNow, within the limit of 44993.5. kOld lies about 5000 days back and keeps a
// record out of the nodes that ask for recent dates.
constexpr double kRecent = 44995;
constexpr double kOld = 40000;

// SetUp files five records, each made to be found by some requests and missed by others, and
// stores the lists and queries the virtual nodes read. A test builds a request with Request or
// Node, and Show passes it with the context to LoadShowRequest, waits and returns the ids. The ids
// rise in the order the records are added, so expected lists are written in that order.
class ShowRequests : public RecordSetFixture {
protected:
    void SetUp() override
    {
        // The base class comes first: the folders, records and named values below need its
        // database.
        RecordSetFixture::SetUp();
        subfolder = AddFolder(2, "子目录");
        hypertension = AddRecord(2, {{"Title", Variant("高血压患者的随访")}, {"ModifyTime", Variant(kRecent)}});
        // Read recently but created long ago, so node 53 shows it and node 52 does not.
        percent = AddRecord(2, {{"Title", Variant("100% pure_data")},
                                {"ReadStatus", Variant(1)},
                                {"ReadTime", Variant(kRecent)},
                                {"CreateTime", Variant(kOld)}});
        // The counterpart for the wildcard tests. If the percent sign were a wildcard, "100%"
        // would also find "1000 mg", and if the underscore were one, "e_d" would find the "end" in
        // "ended".
        lookalike = AddRecord(2, {{"Title", Variant("1000 mg, ended")}});
        // Lies only in the subfolder, so folder 2 shows it just when subfolders are included. Its
        // creation date of 44999 is enough for node 52, without a ModifyTime.
        quoted = AddRecord(subfolder, {{"Author", Variant("O'Brien J")},
                                       {"LITag", Variant(2)},
                                       {"CreateTime", Variant(kRecent + 4)},
                                       {"Note", Variant("笔记里的词")}});
        // Its title matches the kept query of node 57 from another folder, while its old date
        // keeps it out of node 52.
        elsewhere = AddRecord(3, {{"Title", Variant("高血压 elsewhere")}, {"ModifyTime", Variant(kOld)}});

        const auto id = [](std::int32_t liid) { return std::to_string(liid); };
        ThrowIfFailed(db->SetNamedValue("LastImportIDs", id(hypertension) + "," + id(quoted)));
        ThrowIfFailed(db->SetNamedValue("LastSearch", id(percent)));
        // A kept query is its condition, three underscores and its caption. The second one has no
        // caption and shows nothing; the third holds two statements and is refused.
        ThrowIfFailed(db->SetSysinfoText("LastSearch", 1, "WHERE Literature.Title LIKE '%高血压%'___标题：高血压"));
        ThrowIfFailed(db->SetSysinfoText("LastSearch", 2, "WHERE Literature.Title LIKE '%x%'"));
        ThrowIfFailed(db->SetSysinfoText("LastSearch", 3, "WHERE 1; DELETE FROM Literature___删除"));

        home.CopyFromBuild("Template.xml");
        CComPtr<ITemplates> templates;
        ASSERT_EQ(CreateInstance(CLSID_Templates, &templates), S_OK);
        ASSERT_EQ(templates->Load(Variant((home.Path() / "Template.xml").string())), S_OK);
        ASSERT_EQ(templates->GetTemplate(Variant(FormatGuid(kGeneralTemplateGuid)), &context.literatureType), S_OK);
        context.database = db;
        // A fixed time makes the seven-day nodes independent of the day the tests run.
        context.now = kNow;
    }

    static ListShowRequest Request(std::uint8_t kind)
    {
        ListShowRequest request;
        request.kind = kind;
        request.force = 1;
        return request;
    }
    // The code is a folder id such as 2 or the number of a virtual node such as 52. The quick
    // filter tests pass kFilteredNode instead of the default kind.
    static ListShowRequest Node(std::int32_t code, std::uint8_t kind = ListShowRequest::kNode)
    {
        ListShowRequest request = Request(kind);
        request.nodeCode = code;
        return request;
    }

    // Carries the request out and waits for its load; the shown LIIDs in
    // id order.
    Ids Show(const ListShowRequest& request)
    {
        LoadShowRequest(*records, request, context);
        WaitForLoad();
        Ids shown = Shown();
        // The list may be in any sort order, so the ids are sorted before they are compared.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    ShowRequestContext context;
    std::int32_t subfolder = 0;
    std::int32_t hypertension = 0;
    std::int32_t percent = 0;
    std::int32_t lookalike = 0;
    std::int32_t quoted = 0;
    std::int32_t elsewhere = 0;
};

TEST_F(ShowRequests, EveryKindAndVirtualNodeShowsItsRecords)
{
    struct Case {
        const char* label;
        ListShowRequest request;
        Ids expected;
        std::int32_t sourceNode;
    };
    ListShowRequest record = Request(ListShowRequest::kRecord);
    record.recordId = percent;
    ListShowRequest idList = Request(ListShowRequest::kIdList);
    // The blank after the comma and the comma at the end must both be accepted.
    idList.idList = std::to_string(quoted) + ", " + std::to_string(hypertension) + ",";
    ListShowRequest subQuery = Request(ListShowRequest::kIdQuery);
    // The lower-case text finds "O'Brien J" because LIKE in SQLite ignores the case of ASCII
    // letters.
    subQuery.idQuery = "SELECT LIID FROM Literature WHERE ( Author LIKE '%brien%' )";

    // The cases run in this order on one list. Kinds 4, 5 and 7 name no node and expect 2, the
    // code of the folder request before them, so moving cases around can change the expected
    // source node.
    const std::vector<Case> cases = {
        {"kind 6, a folder", Node(2), {hypertension, percent, lookalike}, 2},
        {"kind 4, one record", record, {percent}, 2},
        {"kind 5, an id list", idList, {hypertension, quoted}, 2},
        {"kind 7, a sub-query", subQuery, {quoted}, 2},
        {"kind 0, empty", Request(ListShowRequest::kClear), {}, 0},
        {"node 50, the group of virtual folders", Node(50), {}, 0},
        {"node 51, last import", Node(51), {hypertension, quoted}, 51},
        {"node 52, modified in 7 days", Node(52), {hypertension, quoted}, 52},
        {"node 53, read in 7 days", Node(53), {percent}, 53},
        {"node 54, updated automatically", Node(54), {quoted}, 54},
        {"node 55, the strategies", Node(55), {}, 0},
        {"node 56, last search", Node(56), {percent}, 56},
        {"node 57, first kept query", Node(57), {hypertension, elsewhere}, 57},
        {"node 58, a query without its caption", Node(58), {}, 0},
        {"node 60, no query", Node(60), {}, 0},
        {"kind 6, a folder again after others", Node(3), {elsewhere}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(c.request), c.expected) << c.label;
        EXPECT_EQ(records->GetSourceNodeCode(), c.sourceNode) << c.label;
    }
}

TEST_F(ShowRequests, TheLastSevenDaysEndExactlySevenDaysAgo)
{
    // Day fractions as OLE dates keep them: a minute is 1/1440 of a day.
    constexpr double kMinute = 1.0 / 1440;
    // The limit is 45000.5 - 7 = 44993.5. One date lies a minute after it and one a minute before,
    // so a limit rounded to whole days would fail.
    const double inside = kNow - 7 + kMinute;
    const double outside = kNow - 7 - kMinute;
    // The old creation date leaves ModifyTime as the only reason for node 52 to show the record.
    const std::int32_t modifiedInside = AddRecord(3, {{"ModifyTime", Variant(inside)}, {"CreateTime", Variant(kOld)}});
    AddRecord(3, {{"ModifyTime", Variant(outside)}, {"CreateTime", Variant(kOld)}});
    const std::int32_t readInside = AddRecord(
        3, {{"ReadStatus", Variant(2)}, {"ReadTime", Variant(inside)}, {"CreateTime", Variant(kOld)}});
    AddRecord(3, {{"ReadStatus", Variant(2)}, {"ReadTime", Variant(outside)}, {"CreateTime", Variant(kOld)}});
    // Node 54 goes by the creation date here. The same date brings the record into node 52 as
    // well, which is why that node expects two ids.
    const std::int32_t updatedInside = AddRecord(3, {{"LITag", Variant(2)}, {"CreateTime", Variant(inside)}});
    AddRecord(3, {{"LITag", Variant(2)}, {"CreateTime", Variant(outside)}});

    // Records from SetUp match these nodes too. Their ids are lower than the first one added here,
    // so dropping the lower ids leaves only the records of this test, including any that should
    // have stayed out.
    const auto from = [&](Ids shown, std::int32_t first) {
        std::erase_if(shown, [&](std::int32_t liid) { return liid < first; });
        return shown;
    };
    EXPECT_EQ(from(Show(Node(52)), modifiedInside), (Ids{modifiedInside, updatedInside}))
        << "7 days less a minute is in, 7 days and a minute is out";
    EXPECT_EQ(from(Show(Node(53)), modifiedInside), Ids{readInside});
    EXPECT_EQ(from(Show(Node(54)), modifiedInside), Ids{updatedInside});
}

TEST_F(ShowRequests, KindsOneToThreeAndUnknownKindsLoadNothing)
{
    Show(Node(2));
    // The generation changes with each load, so an equal number shows that none was started, and
    // there is nothing to wait for.
    const std::uint64_t generation = records->GetLoadGeneration();
    for (const std::uint8_t kind : {1, 2, 3, 9, 200}) {
        LoadShowRequest(*records, Request(kind), context);
        EXPECT_EQ(records->GetLoadGeneration(), generation) << int(kind);
    }
    EXPECT_EQ(records->GetShownCount(), 3);
}

TEST_F(ShowRequests, TheQuickFilterMatchesItsTextAsTyped)
{
    struct Case {
        const char* label;
        std::int32_t node;
        bool subfolders;
        const char* filter;
        Ids expected;
    };
    // Cases in folder 2 that look for the quoted record include subfolders, as it lies in one.
    // Node 51 finds it without them because the last import lists it by id. Node 56 holds only the
    // percent record, whose title lacks the text, so nothing is left.
    const std::vector<Case> cases = {
        {"Chinese text in a title", 2, false, "高血压", {hypertension}},
        {"a quote, any ASCII case", 2, true, "o'brien", {quoted}},
        {"a percent sign is no wildcard", 2, false, "100%", {percent}},
        {"an underscore is no wildcard", 2, false, "e_d", {percent}},
        {"the note", 2, true, "笔记里", {quoted}},
        {"without text: the folder", 2, false, "", {hypertension, percent, lookalike}},
        {"without text: with subfolders", 2, true, "", {hypertension, percent, lookalike, quoted}},
        {"virtual node 52", 52, false, "高血压", {hypertension}},
        {"virtual node 51", 51, false, "BRIEN", {quoted}},
        {"virtual node 56", 56, false, "高血压", {}},
    };
    for (const Case& c : cases) {
        ListShowRequest request = Node(c.node, ListShowRequest::kFilteredNode);
        request.includeSubfolders = c.subfolders;
        request.filterText = c.filter;
        EXPECT_EQ(Show(request), c.expected) << c.label;
    }
}

TEST_F(ShowRequests, TheQuickFilterLeavesTheKeptQueriesAlone)
{
    // Folder 3 shows one record. Had node 57 been loaded, the record from folder 2 with the same
    // word in its title would appear beside it.
    Show(Node(3));
    const std::uint64_t generation = records->GetLoadGeneration();
    ListShowRequest request = Node(57, ListShowRequest::kFilteredNode);
    request.filterText = "高血压";
    LoadShowRequest(*records, request, context);
    EXPECT_EQ(records->GetLoadGeneration(), generation);
    EXPECT_EQ(Shown(), Ids{elsewhere});
}

TEST_F(ShowRequests, RefusedRequestsLeaveTheListAsItWas)
{
    Show(Node(3));
    const std::uint64_t generation = records->GetLoadGeneration();
    ListShowRequest notIds = Request(ListShowRequest::kIdList);
    // Put between parentheses as an id list, this text would close them and add a condition that
    // is true for every record.
    notIds.idList = "1) OR (1=1";
    ListShowRequest twoStatements = Request(ListShowRequest::kIdQuery);
    twoStatements.idQuery = "SELECT LIID FROM Literature; DELETE FROM Literature";
    const struct {
        const char* label;
        ListShowRequest request;
    } cases[] = {
        {"an id list that is not one", notIds},
        {"a sub-query of two statements", twoStatements},
        {"a kept query of two statements", Node(59)},
    };
    for (const auto& c : cases) {
        // The exception has to come before the list is touched: the generation and the shown rows
        // are those of folder 3, as before the request.
        EXPECT_THROW(LoadShowRequest(*records, c.request, context), CComError) << c.label;
        EXPECT_EQ(records->GetLoadGeneration(), generation) << c.label;
        EXPECT_EQ(Shown(), Ids{elsewhere}) << c.label;
    }
    // All five records of SetUp are still there, so the second statement of neither query was run.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature"), "5");
}

TEST_F(ShowRequests, TheQuickFilterUsesOnlyColumnsOfTheRecord)
{
    // "Type" and the text with the semicolon are no columns of the record and are dropped. "Email"
    // is written the way the column is spelled, and NOID searches the content of the note instead
    // of the link. Three conditions remain, and each needs its own bound value.
    const ListWhere filter = QuickFilterWhere("x", {"Title", "Type", "Title; DROP TABLE Literature", "NOID", "Email"});
    EXPECT_EQ(filter.text, "( Literature.Title LIKE ? ESCAPE '\\' OR Literature.NOID IN( SELECT NOID FROM Note WHERE "
                           "Content LIKE ? ESCAPE '\\') OR Literature.EMail LIKE ? ESCAPE '\\' )");
    EXPECT_EQ(filter.values, (std::vector<std::string>(3, "%x%")));
    // Backslash, percent sign and underscore each get a backslash in front, the escape character
    // named in the SQL. Only the outer percent signs stay wildcards.
    EXPECT_EQ(QuickFilterWhere("a\\b%c_", {"Title"}).values, std::vector<std::string>{"%a\\\\b\\%c\\_%"});
}

TEST_F(ShowRequests, FoldersRememberTheirSortOrder)
{
    // A sort text is a column name, two underscores and 1 for ascending or 0 for descending. A
    // case without a key is a text that must be refused.
    struct Case {
        const char* text;
        std::optional<RowSortKey> key;
    };
    const Case cases[] = {
        {"Title__1", RowSortKey{7, true}},   {"PubYear__0", RowSortKey{27, false}},
        {"Factor__1", RowSortKey{179, true}}, {"ClassLabel__0", RowSortKey{180, false}},
        {"NoSuchColumn__1", std::nullopt},   {"", std::nullopt},
        {"1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto key = ParseFolderSortText(c.text);
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.text;
        if (key) {
            EXPECT_EQ(key->fieldId, c.key->fieldId) << c.text;
            EXPECT_EQ(key->ascending, c.key->ascending) << c.text;
            // Formatting the key must give back the very text it was read from, so that a stored
            // order survives being read and written again.
            EXPECT_EQ(FormatFolderSortText(*key), c.text);
        }
    }
    // Field -2 has no column name to write, so the text is empty.
    EXPECT_EQ(FormatFolderSortText({-2, true}), "");

    CComPtr<ILIFolder> folder;
    ASSERT_EQ(db->GetFolder(2, &folder), S_OK);
    ASSERT_EQ(folder->PutSortText("Title__0"), S_OK);
    LoadShowRequest(*records, Node(2), context);
    // The order is restored after the load was requested and before it has ended, so the rows must
    // come out sorted once the wait is over.
    const RowSortKey restored = RestoreFolderSort(*records, db, 2);
    WaitForLoad();
    EXPECT_EQ(restored.fieldId, 7);
    // Ascending, "100% pure_data" comes before "1000 mg, ended", because the percent sign sorts
    // before the digit 0, and the Chinese title comes last. Descending turns this round.
    EXPECT_EQ(Shown(), (Ids{hypertension, lookalike, percent})) << "descending, Chinese after Latin";
    EXPECT_EQ(FormatFolderSortText(records->GetCurrentSort()), "Title__0");

    LoadShowRequest(*records, Node(52), context);
    // Node 52 is virtual and has no folder with a stored order, which field -1 reports.
    EXPECT_EQ(RestoreFolderSort(*records, db, 52).fieldId, -1);
    WaitForLoad();
}

} // namespace
} // namespace LibraryTest
