// Changes of loaded records: the database and the rows change together, and
// record blocks of another database are refused.

#include "Folivex/library/records/tests/RecordSetFixture.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/records/RecordBlock.h"
#include "Platform/ComError.h"

#include "FolIO/IdList.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace LibraryTest {
namespace {

// The tests change records through the list and then look at both sides: Column and Scalar ask the
// database, while Status, Category and GetRecordFieldText ask the loaded rows. A change that
// reaches only one side fails. Rows are addressed by their shown index, records by their id.
class RecordSetUpdates : public RecordSetFixture {
protected:
    // Records in folder 2, loaded and shown in id order.
    Ids LoadFolderWith(const std::vector<Columns>& recordColumns)
    {
        // The records are added before the load, so the returned ids stand in the order of
        // recordColumns and, until a sort or removal, row i shows ids[i].
        Ids ids;
        for (const Columns& columns : recordColumns)
            ids.push_back(AddRecord(2, columns));
        records->LoadFolder(2, false);
        // The load runs on after LoadFolder returns. Row indices and row counts mean something
        // only once it has ended.
        WaitForLoad();
        return ids;
    }

    std::vector<int> AllRows() const
    {
        // The size is taken at the moment of the call, so ask again after rows have come or gone.
        // An empty list gives an empty vector.
        std::vector<int> rows(static_cast<std::size_t>(records->GetShownCount()));
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }

    std::string Column(std::int32_t liid, const std::string& column) const
    {
        // The column name and the id are put into the SQL as they are, so pass only literal column
        // names of Literature.
        return Scalar("SELECT " + column + " FROM Literature WHERE LIID=" + std::to_string(liid));
    }

    // Field 1 is the read status of the loaded row. std::stoi throws on an empty text, so the
    // record has to be loaded.
    int Status(std::int32_t liid) const { return std::stoi(records->GetRecordFieldText(liid, 1)); }

    // Counts the repaint messages since the start of the test, not since the last call. A test
    // that has caused some already must remember the earlier count and compare with it.
    std::size_t Repaints() const { return tree.Of(WM_FOLDER_TREE_REPAINT).size(); }
};

TEST_F(RecordSetUpdates, ReadStatusChangesDatabaseRowsAndTheEssenceCategory)
{
    const Ids ids = LoadFolderWith({{{"ReadStatus", Variant(0)}}, {{"ReadStatus", Variant(4)}},
                                    {{"ReadStatus", Variant(2)}}});
    // Category 3 holds the rows whose status is 2. Of the statuses 0, 4 and 2 only the third
    // qualifies.
    EXPECT_EQ(Category(3), Ids{ids[2]});

    // The third row has status 2 already and is in the category, so it must not be entered a
    // second time. The three rows together cause one repaint, not one each.
    records->SetReadStatus(AllRows(), 2);
    for (const std::int32_t liid : ids) {
        EXPECT_EQ(Column(liid, "ReadStatus"), "2");
        EXPECT_EQ(Status(liid), 2);
    }
    // The order in which rows join the category is left open, so a sorted copy is compared. A row
    // entered twice would still show, as the copy would be longer than ids.
    Ids essence = Category(3);
    std::sort(essence.begin(), essence.end());
    EXPECT_EQ(essence, ids) << "each row once";
    EXPECT_EQ(Repaints(), 1u);

    // The same status again changes nothing and repaints nothing.
    const std::vector<int> third{2};
    records->SetReadStatus(third, 2);
    EXPECT_EQ(Repaints(), 1u);

    // Leaving status 2 must take the row out of the category again, and the two others stay in it.
    records->SetReadStatus(third, 1);
    EXPECT_EQ(Column(ids[2], "ReadStatus"), "1");
    EXPECT_EQ(Category(3), (Ids{ids[0], ids[1]}));
}

TEST_F(RecordSetUpdates, ResettingReadMarksTouchesOnlyTheMarks)
{
    const Ids ids = LoadFolderWith({{{"ReadStatus", Variant(0)}}, {{"ReadStatus", Variant(4)}},
                                    {{"ReadStatus", Variant(2)}}});
    // The -1 is not stored as a status. It turns 4 into 1 and leaves 0 and 2 as they are, so the
    // third row also keeps its place in category 3.
    records->SetReadStatus(AllRows(), -1);
    EXPECT_EQ(Column(ids[0], "ReadStatus"), "0");
    EXPECT_EQ(Column(ids[1], "ReadStatus"), "1");
    EXPECT_EQ(Column(ids[2], "ReadStatus"), "2");
    EXPECT_EQ(Status(ids[0]), 0);
    EXPECT_EQ(Status(ids[1]), 1);
    EXPECT_EQ(Status(ids[2]), 2);
    EXPECT_EQ(Category(3), Ids{ids[2]});
}

TEST_F(RecordSetUpdates, FavouritesChangeFoldersAndMarks)
{
    const std::int32_t below = AddFolder(5, "常看");
    const Ids ids = LoadFolderWith({{}, {}});
    const std::vector<int> first{0};
    // Making a record a favourite files it in the given folder below folder 5, and the loaded row
    // has to learn of it without a new load.
    records->SetFavourite(first, below, true);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=" + std::to_string(below) +
                     " AND LIID=" + std::to_string(ids[0])),
              "1");
    EXPECT_TRUE(records->AnyFavourite(first, true));
    EXPECT_EQ(records->GetRowIconIndex(0, 0), 3) << "unread favourite";

    // No folder is named when the mark is taken away, yet the link to the folder below 5 must go.
    // The count leaves out folder 2, where the record was filed from the start, so 0 means that no
    // other link is left.
    records->SetFavourite(first, 0, false);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus WHERE LIID=" + std::to_string(ids[0]) + " AND FOID<>2"), "0");
    EXPECT_FALSE(records->AnyFavourite(AllRows(), true));
}

// The marks of a whole list (every row selected) are kept between questions
// and follow every change of its rows: a favourite, a title written, a row
// gone or added, an order.
TEST_F(RecordSetUpdates, TheWholeListsMarksFollowEveryChangeOfItsRows)
{
    const std::int32_t below = AddFolder(5, "常看");
    LoadFolderWith({{{"Title", Variant("肝癌的治疗")}}, {{"Title", Variant("胃癌的诊断")}}});
    // An empty row function stands for the whole list, and the selection number is then 0.
    const auto marks = [&] { return records->FindSelectionMarks({}, 0); };
    const auto expect = [&](bool favourite, bool notFavourite, bool latin, bool firstLatin, const char* after) {
        // Each state is asked for twice: the first question may have to work the marks out after
        // the change, the second can be answered from what was kept. Both must give the same
        // answer.
        for (int asked = 0; asked < 2; ++asked) {
            const CLIRecords::SelectionMarks m = marks();
            EXPECT_EQ(m.anyFavourite, favourite) << after;
            EXPECT_EQ(m.anyNotFavourite, notFavourite) << after;
            EXPECT_EQ(m.anyLatinTitle, latin) << after;
            EXPECT_EQ(m.firstLatinTitle, firstLatin) << after;
        }
    };
    expect(false, true, false, false, "the load");
    records->SetFavourite(AllRows(), below, true);
    expect(true, false, false, false, "both made favourites");
    // Field 7 is the title. Row 1 is the second record, so a Latin title now exists but does not
    // stand first.
    records->UpdateField(std::vector<int>{1}, 7, "Gastric cancer", false);
    expect(true, false, true, false, "the second title written in English");
    // Sorting changes no row, only which one is first, so anyLatinTitle stays and firstLatinTitle
    // turns true. Marks kept across a sort would still give the old answer for the first row.
    records->SortBy(7, true);
    expect(true, false, true, true, "sorted by title: the English one first");
    // Row 0 is counted in the sorted order, so this removes "Gastric cancer" and leaves the
    // Chinese title as the only row.
    records->RemoveRows(std::vector<int>{0});
    expect(true, false, false, false, "the English one gone");
    // The inner AddRecord writes the record to the database, the outer one brings it into the
    // list. It is no favourite, so both favourite marks are now true. The first title stays
    // Chinese: the new row is not put in front, although the list was sorted by title.
    records->AddRecord(AddRecord(2, {{"Title", Variant("Liver")}}));
    expect(true, true, true, false, "an English record added");
}

// The marks of a partial selection are kept for that selection: the states
// asked after every event walk its rows again only once the selection (its
// owner's count of changes) or the rows have changed.
TEST_F(RecordSetUpdates, ASelectionsMarksAreKeptUntilItOrItsRowsChange)
{
    const std::int32_t below = AddFolder(5, "常看");
    LoadFolderWith({{{"Title", Variant("肝癌的治疗")}}, {{"Title", Variant("胃癌的诊断")}}, {{"Title", Variant("肺癌")}}});
    int walked = 0;
    // The walk starts with a negative row and gets the next selected row each time, until -1 ends
    // it: -1 gives 1, 1 gives 2, 2 gives -1. The selection is therefore rows 1 and 2, and walked
    // counts the calls.
    const auto rowsOneAndTwo = [&](int row) {
        ++walked;
        return row < 0 ? 1 : row < 2 ? row + 1 : -1;
    };
    const auto ask = [&](std::uint64_t selection) { return records->FindSelectionMarks(rowsOneAndTwo, selection); };
    EXPECT_TRUE(ask(7).anyNotFavourite);
    // How many calls one walk takes is left open; the later checks only need it to be more than 0
    // and count in multiples of it.
    const int once = walked;
    EXPECT_GT(once, 0);
    EXPECT_TRUE(ask(7).anyNotFavourite);
    EXPECT_EQ(walked, once) << "the same selection of the same rows walks nothing";
    // The row function is the same and only the number differs. The number alone tells one
    // selection from another, so an owner that changes its selection without a new number would
    // get the old marks.
    ask(8);
    EXPECT_EQ(walked, 2 * once) << "another selection is walked";
    // Here the number stays 8 and the rows change, which must void the kept marks just as a new
    // number does.
    records->SetFavourite(std::vector<int>{1, 2}, below, true);
    const CLIRecords::SelectionMarks marks = ask(8);
    EXPECT_EQ(walked, 3 * once) << "its rows changed";
    EXPECT_TRUE(marks.anyFavourite);
    EXPECT_FALSE(marks.anyNotFavourite);
    EXPECT_FALSE(marks.anyLatinTitle);
}

TEST_F(RecordSetUpdates, FieldsAreWrittenWithTheirQuotesAndTheNoteLinkIsNot)
{
    const Ids ids = LoadFolderWith({{{"Note", Variant("笔记")}}, {}});
    // Field 16 is the author. The apostrophe would end a quoted SQL text early, so it has to
    // arrive unchanged in the database and in the loaded row.
    records->UpdateField(AllRows(), 16, "O'Brien J", false);
    for (const std::int32_t liid : ids) {
        EXPECT_EQ(Column(liid, "Author"), "O'Brien J");
        EXPECT_EQ(records->GetRecordFieldText(liid, 16), "O'Brien J");
    }
    // Field 11 shows the text of the note, but the column NOID of the record only holds the link
    // to it. Writing "7" there would tie the record to another note, and writing field 0 would
    // change its id. Both calls must leave the database and the shown text alone.
    const std::string noteLink = Column(ids[0], "NOID");
    records->UpdateField(AllRows(), 11, "7", false);
    records->UpdateField(AllRows(), 0, "7", false);
    EXPECT_EQ(Column(ids[0], "NOID"), noteLink);
    EXPECT_EQ(Column(ids[0], "LIID"), std::to_string(ids[0]));
    EXPECT_EQ(records->GetRecordFieldText(ids[0], 11), "笔记");
}

TEST_F(RecordSetUpdates, NothingIsWrittenBeforeTheLoadHasFinished)
{
    // The records are in the database, but no load was started, so row 0 stands for no record. The
    // call must then do nothing, and the author stays empty.
    const Ids ids = AddRecords(2, 3);
    records->UpdateField(std::vector<int>{0}, 16, "Someone", false);
    EXPECT_EQ(Column(ids[0], "Author"), "");
}

TEST_F(RecordSetUpdates, ASavedRecordMovesBetweenCategoriesAlsoInSearchResults)
{
    const Ids ids = LoadFolderWith({{{"PubType", Variant("Review")}, {"Title", Variant("Cancer review")}},
                                    {{"Title", Variant("Cancer trial")}}});
    // Both titles contain the word, so the search shows both records, and the one review among
    // them is counted in category 1.
    records->SetSearchText("cancer");
    WaitForLoad();
    EXPECT_EQ(records->GetCategoryCount(1), 1);

    // The database is changed behind the list, which learns of it only through ReloadRecord. The
    // new title still contains "cancer", so the record stays a search result and only its category
    // changes.
    Sql().Execute("UPDATE Literature SET PubType='Journal Article', Title='Cancer article' WHERE LIID=?",
                  {Variant(ids[0])});
    records->ReloadRecord(ids[0]);
    EXPECT_EQ(records->GetCategoryCount(1), 0) << "search results";
    EXPECT_EQ(records->GetRecordFieldText(ids[0], 7), "Cancer article");
    // Without a search text the count comes from the loaded rows again. They must have lost the
    // review too, not only the search results.
    records->SetSearchText("");
    EXPECT_EQ(records->GetCategoryCount(1), 0) << "loaded rows";
}

TEST_F(RecordSetUpdates, RefreshesAttachmentMarksAndRemovesRows)
{
    const Ids ids = LoadFolderWith({{}, {}, {}});
    // The record is written after the load has ended, so it can only appear through the AddRecord
    // call on the list. Its publication type puts it into category 1.
    const std::int32_t added = AddRecord(2, {{"PubType", Variant("综述")}});
    records->AddRecord(added);
    EXPECT_EQ(records->GetLoadedCount(), 4);
    EXPECT_EQ(Category(1), Ids{added});

    // A stored full text marks its record once, however often it is told;
    // a record not loaded is no error.
    Sql().Execute("INSERT INTO Adjunct(TableID,LIID,Title,Link,Tag) VALUES(1,?,'全文文件','a.pdf',32769)",
                  {Variant(ids[1])});
    for (const std::int32_t liid : {ids[1], ids[1], std::int32_t{99999}})
        records->RefreshAdjunctMarks(liid);
    EXPECT_EQ(Category(2), Ids{ids[1]});
    Sql().Execute("DELETE FROM Adjunct WHERE LIID=?", {Variant(ids[1])});
    records->RefreshAdjunctMarks(ids[1]);
    EXPECT_EQ(Category(2), Ids{}) << "a removed full text takes its mark along";
    // The full text is put back so that the row removed below is in category 2. Otherwise the
    // count of 0 afterwards would prove nothing.
    Sql().Execute("INSERT INTO Adjunct(TableID,LIID,Title,Link,Tag) VALUES(1,?,'全文文件','a.pdf',32769)",
                  {Variant(ids[1])});
    records->RefreshAdjunctMarks(ids[1]);

    const std::size_t repaints = Repaints();
    // The shown rows are ids[0], ids[1], ids[2] and the added one. Indices 1 and 3 both refer to
    // the list before the call: if 1 were removed first and the rest counted anew, 3 would miss
    // the added record. Index 17 lies past the end and is passed over. The whole call repaints
    // once.
    records->RemoveRows(std::vector<int>{1, 3, 17});
    EXPECT_EQ(Shown(), (Ids{ids[0], ids[2]}));
    EXPECT_EQ(records->GetCategoryCount(1), 0);
    EXPECT_EQ(records->GetCategoryCount(2), 0);
    EXPECT_EQ(records->FindLoadedRow(ids[1]), nullptr);
    EXPECT_EQ(Repaints(), repaints + 1);
}

TEST_F(RecordSetUpdates, BuildsTheRecordBlockOfTheSelectedRows)
{
    const Ids ids = LoadFolderWith({{}, {}, {}});
    // Row 9 does not exist and is left out. The ids stand in the order of the given rows, not in
    // list order, so ids[2] comes before ids[0].
    const auto bytes = records->BuildClipboardData(std::vector<int>{2, 0, 9}, 1, 1);
    ASSERT_TRUE(bytes);
    // A block is 29 bytes plus 4 for each id, here 29 + 8 = 37.
    ASSERT_EQ(bytes->size(), 29u + 4 * 2);
    const RecordBlockReading reading = ReadRecordBlock(*bytes, GetDatabaseIdentity(db));
    ASSERT_EQ(reading.status, RecordBlockStatus::kValid);
    EXPECT_EQ(reading.block.sourceFolder, 2);
    EXPECT_EQ(reading.block.mode, 1);
    EXPECT_EQ(reading.block.flag, 1);
    EXPECT_EQ(reading.block.ids, (Ids{ids[2], ids[0]}));

    // A cleared list has no source folder to write into the block, so no block is built at all.
    records->Clear();
    EXPECT_FALSE(records->BuildClipboardData(std::vector<int>{0}, 2, 0)) << "a cut from a list of no folder";
}

TEST_F(RecordSetUpdates, PastesCopiesAndMovesIntoTheShownFolder)
{
    const std::int32_t target = AddFolder(2, "目标");
    const Ids copied = AddRecords(3, 2);
    const Ids moved = AddRecords(4, 2);
    records->LoadFolder(target, false);
    WaitForLoad();
    const GUID tid = GetDatabaseIdentity(db);

    // The values are the identity of the database, the source folder, the mode, a flag and the
    // ids. Mode 1 is a copy, mode 2 a cut.
    const auto copy = WriteRecordBlock({tid, 3, 1, 0, copied});
    const PasteUndo copyUndo = records->PasteRecords(copy, 3, 0);
    // Kind 0 undoes a copy and kind 1 a move. folderA is the folder pasted into; for a move,
    // folderB is the one the records came from.
    EXPECT_EQ(copyUndo.kind, 0);
    EXPECT_EQ(copyUndo.folderA, target);
    ASSERT_EQ(copyUndo.ids.size(), 2u);
    EXPECT_EQ(Shown(), copyUndo.ids);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=3"), "2") << "the originals stay";

    // Out of order, one record twice and one that no longer exists: each
    // existing record moves and shows once, and every loaded row is found.
    const auto cut = WriteRecordBlock({tid, 4, 2, 0, {moved[1], 424242, moved[0], moved[1]}});
    const PasteUndo moveUndo = records->PasteRecords(cut, 3, 0);
    EXPECT_EQ(moveUndo.kind, 1);
    EXPECT_EQ(moveUndo.folderB, 4);
    // group_concat lists all folders of the record, so the bare number of the target shows both
    // that the record arrived and that it left folder 4.
    for (const std::int32_t id : moved)
        EXPECT_EQ(Scalar("SELECT group_concat(FOID) FROM FolderNexus WHERE LIID=" + std::to_string(id)),
                  std::to_string(target));
    // The moved rows follow the copies, and in id order, although the block names moved[1] first.
    EXPECT_EQ(Shown(), (Ids{copyUndo.ids[0], copyUndo.ids[1], moved[0], moved[1]}));
    for (const std::int32_t id : Shown())
        EXPECT_NE(records->FindLoadedRow(id), nullptr) << id;
}

TEST_F(RecordSetUpdates, APasteFilesNothingTwiceAndOnlyWhereAsked)
{
    const std::int32_t target = AddFolder(2, "目标");
    const std::int32_t other = AddFolder(2, "别处");
    const Ids inTarget = AddRecords(target, 2);
    const GUID tid = GetDatabaseIdentity(db);
    const auto folderOf = [&](std::int32_t id) {
        return Scalar("SELECT group_concat(FOID) FROM FolderNexus WHERE LIID=" + std::to_string(id));
    };
    // Each case is one paste into the same target. The block is built by a function because the
    // records in elsewhere are created only when the case runs; since changes the database between
    // the load and the paste.
    const struct {
        const char* label;
        std::function<LiteratureClipboardData(const Ids& elsewhere)> block;
        int operation;
        std::int32_t pasteInto; // 0: the folder the list shows
        std::function<void(const Ids& elsewhere)> since;
        int addedRows;
        std::string elsewhereFolder; // where the first record of `elsewhere` lies afterwards
    } cases[] = {
        {"a drag block (mode 0)", [&](const Ids& e) { return LiteratureClipboardData{tid, 3, 0, 0, e}; }, 3, 0, {},
         0, "3"},
        {"a cut into the folder it came from",
         [&](const Ids&) { return LiteratureClipboardData{tid, target, 2, 0, inTarget}; }, 3, 0, {}, 0, "3"},
        {"a link of listed records", [&](const Ids&) { return LiteratureClipboardData{tid, 3, 1, 0, inTarget}; }, 5,
         0, {}, 0, "3"},
        {"a stale cut: the record was deleted since",
         [&](const Ids& e) { return LiteratureClipboardData{tid, 3, 2, 0, e}; }, 3, 0,
         [&](const Ids& e) {
             // The first record is deleted after the list was loaded and lies in folder 99 from
             // then on. The paste must leave it there and move only the second, so one row is
             // added.
             ASSERT_EQ(db->DeleteRecords(FolIO::JoinIds({e[0]}), 3, kDeleteToRecycleBin), S_OK);
         },
         1, "99"},
        {"a cut into a folder the list does not show",
         [&](const Ids& e) { return LiteratureClipboardData{tid, 3, 2, 0, e}; }, 3, other, {}, 0,
         std::to_string(other)},
    };
    for (const auto& c : cases) {
        // Fresh records for each case, as an earlier case may have moved its own out of folder 3.
        const Ids elsewhere = AddRecords(3, 2);
        records->LoadFolder(target, false);
        WaitForLoad();
        const Ids before = Shown();
        if (c.since)
            c.since(elsewhere);
        const PasteUndo undo = records->PasteRecords(WriteRecordBlock(c.block(elsewhere)), c.operation, 0, c.pasteInto);
        Ids after = Shown();
        EXPECT_EQ(after.size(), before.size() + c.addedRows) << c.label;
        // Sorting brings equal ids side by side, which is what adjacent_find looks for.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(std::adjacent_find(after.begin(), after.end()), after.end()) << c.label << ": a row twice";
        EXPECT_EQ(folderOf(elsewhere[0]), c.elsewhereFolder) << c.label;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=" + std::to_string(target)),
                  std::to_string(inTarget.size() + c.addedRows))
            << c.label;
        // A cut that moves nothing must not report kind 1: its block does not name elsewhere[0],
        // so the count could not be 1. In the stale case the deleted record must be missing from
        // the undo, which would otherwise take it out of folder 99.
        if (undo.kind == 1) {
            EXPECT_EQ(std::count(undo.ids.begin(), undo.ids.end(), elsewhere[0]), c.elsewhereFolder == "99" ? 0 : 1)
                << c.label << ": the undo takes back only what moved";
        }
        EXPECT_EQ(undo.stale, c.elsewhereFolder == "99") << c.label;
        // Back to the start: the records of the case out of the target.
        Sql().Execute("DELETE FROM FolderNexus WHERE FOID=" + std::to_string(target) +
                " AND LIID NOT IN (" + FolIO::JoinIds(inTarget) + ")");
    }
}

TEST_F(RecordSetUpdates, RefusesBlocksOfAnotherDatabaseAndBrokenBlocks)
{
    const Ids ids = AddRecords(3, 2);
    const std::int32_t target = AddFolder(2, "目标");
    records->LoadFolder(target, false);
    WaitForLoad();
    const std::string before = Scalar("SELECT COUNT(*) FROM Literature");

    // This block is well formed and differs from an accepted one only in its database identity.
    auto foreign = WriteRecordBlock({GuidLiteral("{8E1B7C2A-1111-4A5B-9C3D-0123456789AB}"), 3, 1, 1, ids});
    auto broken = WriteRecordBlock({GetDatabaseIdentity(db), 3, 1, 1, ids});
    // Two ids make 37 bytes. With 36 the last id is incomplete.
    broken.pop_back();
    // Returning normally is a failure as well, so the lambda checks both that an exception comes
    // and that it carries E_INVALIDARG.
    const auto refused = [&](const std::vector<std::uint8_t>& block, const char* label) {
        try {
            records->PasteRecords(block, 1, 0);
            ADD_FAILURE() << label << ": a refused block was pasted";
        } catch (const CComError& error) {
            EXPECT_EQ(error.Error(), E_INVALIDARG) << label;
        }
    };
    refused(foreign, "another database");
    refused(broken, "a broken block");
    // A database that lost its identity takes no block, not even one whose
    // zero GUID equals its missing one.
    Sql().Execute("DELETE FROM Sysinfo WHERE SID='TID'");
    ASSERT_EQ(GetDatabaseIdentity(db), GUID_NULL);
    refused(WriteRecordBlock({GUID_NULL, 3, 1, 1, ids}), "a zero GUID");
    // No refused block may leave a part of itself behind, neither a record in the database nor a
    // row in the list.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature"), before);
    EXPECT_EQ(records->GetShownCount(), 0);
}

} // namespace
} // namespace LibraryTest
