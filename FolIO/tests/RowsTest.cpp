/*
 * Checks three kinds of rows kept beside the records: update tasks, the history of their runs, and
 * full text requests. Each row follows the same path: it is created empty by the database object,
 * filled by column number, saved, and read back through a collection. Values that the caller does
 * not own, such as a task's id or the texts of a request's record, are refused on writing. Filters
 * and lookups are tested with both matching and non-matching input.
 */
#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/IRows.h"
#include "Platform/OleDate.h"

namespace FolIO::Test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RowsTest : public UserTableFixture {};

constexpr const char* kSearchTask = "{2E3D6B10-59AB-4C4F-9C4A-8A1F6F0C9E01}";
constexpr const char* kUsageTask = "{44FD7DC7-181A-455c-8EB1-B38612B22AD0}";

TEST_F(RowsTest, AutoUpdateTasksAreStoredAndReadBack)
{
    CComPtr<IAutoUpdateRow> row;
    ASSERT_EQ(db->NewAutoUpdateRow(&row), S_OK);
    // The zeros at the start and end would be lost if the bytes were ever handled as
    // zero-terminated text.
    const std::vector<std::uint8_t> policy{0, 1, 2, 0xFF, 0};
    ASSERT_EQ(row->PutField(1, Variant(kUsageTask)), S_OK);
    ASSERT_EQ(row->PutField(2, Variant("使用统计")), S_OK);
    ASSERT_EQ(row->PutField(5, Variant::Integer(VT_INT, 1)), S_OK);
    ASSERT_EQ(row->PutField(6, Variant(policy)), S_OK);
    // Column 0 is the id that Save assigns, and 7 lies past the last column written here.
    EXPECT_EQ(row->PutField(0, Variant(9)), E_INVALIDARG);
    EXPECT_EQ(row->PutField(7, Variant(9)), E_INVALIDARG);
    ASSERT_EQ(row->Save(), S_OK);
    Variant upid;
    ASSERT_EQ(row->GetField(0, &upid), S_OK);
    ASSERT_GT(upid.ToInt32().value_or(0), 0);

    CComPtr<IAutoUpdateRow> task;
    ASSERT_EQ(db->NewAutoUpdateRow(&task), S_OK);
    task->PutField(1, Variant(kSearchTask));
    task->PutField(2, Variant("心衰新文献"));
    ASSERT_EQ(task->Save(), S_OK);
    // Kept in a variable so that the stored time can be compared with the one written, not with a
    // later clock reading.
    const double ran = OleDateNow();
    task->PutField(4, Variant::Date(ran));
    task->PutField(5, Variant(0));
    ASSERT_EQ(task->Save(), S_OK) << "a second save updates the row";

    CComPtr<IUnknownCollection> all;
    ASSERT_EQ(db->GetAutoUpdateRows(&all), S_OK);
    auto rows = Elements<IAutoUpdateRow>(all);
    // Three saves leave two rows, because the second save of the search task updated its row. The
    // usage task, saved first, comes first.
    ASSERT_EQ(rows.size(), 2u);
    Variant value;
    rows[0]->GetField(6, &value);
    EXPECT_EQ(value, Variant(policy));
    rows[0]->GetField(4, &value);
    EXPECT_EQ(value.Type(), VT_DATE) << "a task that never ran";
    rows[1]->GetField(2, &value);
    EXPECT_EQ(value, Variant("心衰新文献"));
    rows[1]->GetField(4, &value);
    // OLE dates count days, so this tolerance is about 0.09 seconds.
    EXPECT_NEAR(value.DoubleValue(), ran, 1e-6);
    rows[1]->GetField(5, &value);
    EXPECT_EQ(value.ToInt32(), 0);

    VARIANT_BOOL exists = VARIANT_FALSE;
    EXPECT_EQ(db->ExistsUpdateTask("{44fd7dc7-181a-455C-8eb1-b38612b22ad0}", "使用统计", 0, &exists), S_OK);
    EXPECT_EQ(exists, VARIANT_TRUE) << "the type compares without letter case";
    // This type and this title both exist, but on different rows. The answer must be false because
    // one row has to match both.
    EXPECT_EQ(db->ExistsUpdateTask(kSearchTask, "使用统计", 0, &exists), S_OK);
    EXPECT_EQ(exists, VARIANT_FALSE);

    ASSERT_EQ(rows[0]->Delete(), S_OK);
    all = nullptr;
    ASSERT_EQ(db->GetAutoUpdateRows(&all), S_OK);
    EXPECT_EQ(Elements<IAutoUpdateRow>(all).size(), 1u);

    CComPtr<IAutoUpdateRow> untyped;
    ASSERT_EQ(db->NewAutoUpdateRow(&untyped), S_OK);
    EXPECT_EQ(untyped->Save(), E_INVALIDARG) << "a task needs its type";
}

TEST_F(RowsTest, UpdateHistoryIsSelectedByTask)
{
    // The tasks run 7, 8, 7, so rows of one task are not adjacent. The second match for task 7 is
    // the one with ids "4", which is checked below.
    for (const auto& [task, ids] : {std::pair{7, "1,2"}, std::pair{8, "3"}, std::pair{7, "4"}}) {
        CComPtr<IUpdateHistoryRow> row;
        ASSERT_EQ(db->NewUpdateHistoryRow(&row), S_OK);
        row->PutField(1, Variant(task));
        row->PutField(2, Variant::Date(OleDateNow()));
        row->PutField(3, Variant("心力衰竭[标题]"));
        row->PutField(4, Variant(2));
        row->PutField(5, Variant::Integer(VT_UI4, 2));
        row->PutField(6, Variant(ids));
        ASSERT_EQ(row->Save(), S_OK);
    }
    // The filter tolerates a closing semicolon, blanks and lower case. An empty filter selects all
    // three rows, and a task without history gives an empty collection with S_OK rather than an
    // error.
    struct Case {
        const char* filter;
        std::size_t count;
    } cases[] = {{"UPID=7;", 2}, {"UPID=8", 1}, {" upid = 7 ", 2}, {"", 3}, {"UPID=9;", 0}};
    for (const auto& c : cases) {
        CComPtr<IUnknownCollection> rows;
        ASSERT_EQ(db->GetUpdateHistory(c.filter, &rows), S_OK) << c.filter;
        EXPECT_EQ(Elements<IUpdateHistoryRow>(rows).size(), c.count) << c.filter;
    }
    CComPtr<IUnknownCollection> rows;
    ASSERT_EQ(db->GetUpdateHistory("UPID=7;", &rows), S_OK);
    Variant value;
    Elements<IUpdateHistoryRow>(rows).at(1)->GetField(6, &value);
    EXPECT_EQ(value, Variant("4"));
    for (const char* bad : {"UPID=7 OR 1=1", "1=1", "UPID=7;DELETE FROM AtUpdHistory", "UPID=a"}) {
        CComPtr<IUnknownCollection> refused;
        EXPECT_EQ(db->GetUpdateHistory(bad, &refused), E_INVALIDARG) << bad;
    }
    // All three rows are still there, so the DELETE inside a refused filter was not run.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AtUpdHistory"), "3");
}

TEST_F(RowsTest, FullTextRequestsCarryTheirRecord)
{
    const std::int32_t liid = NewRecord(2, "请求全文的题录");
    auto record = Record(liid);
    // These fields must be saved first, because the request later shows them as its columns 6 to
    // 9.
    record->PutField(Variant(23), Variant("中华医学杂志"));
    record->PutField(Variant(51), Variant("31415926"));
    record->PutField(Variant(27), Variant(2020));
    record->Save();

    // Starts as the opposite of the expected answer, so the check fails if the call leaves it
    // untouched.
    VARIANT_BOOL has = VARIANT_TRUE;
    ASSERT_EQ(db->HasFullTextRequest(liid, &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);

    CComPtr<IAppeal> appeal;
    ASSERT_EQ(db->NewAppeal(&appeal), S_OK);
    // Column 1 ties the request to its record; HasFullTextRequest finds it by this id.
    ASSERT_EQ(appeal->PutValue(1, Variant::Integer(VT_UI4, static_cast<std::uint32_t>(liid))), S_OK);
    ASSERT_EQ(appeal->PutValue(4, Variant::Integer(VT_UI4, 900001)), S_OK);
    ASSERT_EQ(appeal->PutValue(5, Variant("token-ab")), S_OK);
    EXPECT_EQ(appeal->PutValue(6, Variant("x")), E_INVALIDARG) << "the record's values are read only";
    ASSERT_EQ(appeal->Save(), S_OK);
    ASSERT_EQ(db->HasFullTextRequest(liid, &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);

    CComPtr<IUnknownCollection> all;
    ASSERT_EQ(db->GetAppeals(&all), S_OK);
    auto appeals = Elements<IAppeal>(all);
    ASSERT_EQ(appeals.size(), 1u);
    Variant value;
    // Column 3 was not set and is expected as 0. Columns 8 and 9 repeat the record's fields 51 and
    // 27.
    struct Case {
        std::int32_t column;
        Variant expected;
    } cases[] = {{1, Variant(liid)}, {3, Variant(0)}, {4, Variant(900001)}, {5, Variant("token-ab")},
                 {6, Variant("请求全文的题录")}, {7, Variant("中华医学杂志")}, {8, Variant("31415926")},
                 {9, Variant(2020)}};
    for (const auto& c : cases) {
        ASSERT_EQ(appeals[0]->GetValue(c.column, &value), S_OK) << c.column;
        EXPECT_EQ(value, c.expected) << c.column;
    }
    appeals[0]->GetValue(2, &value);
    // Column 2 was not set by the test either, yet holds the current time. The tolerance of 0.01
    // days is about 14 minutes.
    EXPECT_NEAR(value.DoubleValue(), OleDateNow(), 0.01);

    // A row read from the collection can be changed, saved and deleted like the one that created
    // it. Once it is deleted, the record counts as having no request.
    appeals[0]->PutValue(3, Variant(10));
    ASSERT_EQ(appeals[0]->Save(), S_OK);
    ASSERT_EQ(appeals[0]->Delete(), S_OK);
    ASSERT_EQ(db->HasFullTextRequest(liid, &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
}

} // namespace
} // namespace FolIO::Test
