/*
 * Covers filing records in folders: linking, moving, copying, deleting and restoring, and what
 * becomes of notes, attachments and labels. A record may lie in several folders at once through
 * rows of FolderNexus, so the tests mostly act on db with id lists and then compare the folders of
 * a record or the records of a folder. Where an operation must change nothing, a snapshot of the
 * membership rows is taken before and compared after. Some tests write SQL directly, to set up
 * states or to make a write fail in the middle of an operation.
 */
#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/IdList.h"
#include "FolIO/tests/SqlFixtures.h"

#include <filesystem>
#include <functional>

namespace FolIO::Test {
namespace {

namespace fs = std::filesystem;

class RecordFilingTest : public UserTableFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since the folders and records below are made in the database it
        // prepares. Each test starts with r1 and r2 in a, and r3 in b.
        UserTableFixture::SetUp();
        a = AddFolder(2, "甲");
        b = AddFolder(2, "乙");
        r1 = NewRecord(a, "一");
        r2 = NewRecord(a, "二");
        r3 = NewRecord(b, "三");
    }
    static std::string List(const IdVector& ids) { return JoinIds(ids); }
    // Runs on the connection the engine itself uses. SQLite keeps temporary tables and triggers
    // per connection, so a trigger planted from another one would not see the engine's writes.
    void Execute(const std::string& sql) const
    {
        CComPtr<IUnknown> connection;
        ThrowIfFailed(db->GetConnection(&connection));
        SqlConnection(connection.Get()).Execute(sql);
    }
    // Every membership row, to compare a database before and after.
    std::string Memberships() const
    {
        // A row of folder 12 and record 5 without a FromFOID reads "12:5:". IFNULL is needed
        // because joining text with NULL gives NULL, and group_concat would then drop the row from
        // the snapshot.
        return Scalar("SELECT group_concat(FOID||':'||LIID||':'||IFNULL(FromFOID,''),' ') FROM "
                      "(SELECT * FROM FolderNexus ORDER BY FNID)");
    }

    std::int32_t a = 0, b = 0, r1 = 0, r2 = 0, r3 = 0;
};

TEST_F(RecordFilingTest, RecycleBinTakesRecordsAndGivesThemBack)
{
    ASSERT_EQ(db->LinkRecords(List({r1}), b), S_OK);
    // Only the places in a go to the bin. r1 is linked to b as well and keeps that link.
    ASSERT_EQ(db->DeleteRecords(List({r1, r2}), a, kDeleteToRecycleBin), S_OK);
    EXPECT_EQ(RecordsIn(a), IdVector{});
    EXPECT_EQ(RecordsIn(kRecycleBinFolder), (IdVector{r1, r2}));
    EXPECT_EQ(FoldersOf(r1), (IdVector{b, kRecycleBinFolder})) << "a linked record stays in its other folder";
    VARIANT_BOOL has = VARIANT_FALSE;
    db->FolderHasRecords(kRecycleBinFolder, &has);
    EXPECT_EQ(has, VARIANT_TRUE);

    // With -1 the records return from the bin to the folders they were deleted from, and no folder
    // has to be named.
    ASSERT_EQ(db->RestoreRecords(List({r1, r2}), -1), S_OK);
    EXPECT_EQ(RecordsIn(a), (IdVector{r1, r2}));
    EXPECT_EQ(RecordsIn(kRecycleBinFolder), IdVector{});
    // a now comes after b although r1 was filed there first: the restored place follows the one
    // that stayed.
    EXPECT_EQ(FoldersOf(r1), (IdVector{b, a}));

    // The undo of a deletion moves the records out of the bin into their folder.
    ASSERT_EQ(db->DeleteRecords(List({r3}), b, kDeleteToRecycleBin), S_OK);
    ASSERT_EQ(db->MoveRecords(List({r3}), kRecycleBinFolder, b), S_OK);
    EXPECT_EQ(FoldersOf(r3), IdVector{b});
}

TEST_F(RecordFilingTest, DeletingFromAFolderTakesItsSubfoldersAlong)
{
    const std::int32_t sub = AddFolder(a, "甲下");
    const std::int32_t deep = NewRecord(sub, "深");
    // The record lies only in the subfolder, yet it is deleted by naming the parent. The restore
    // brings it back to the subfolder, so the bin remembers the folder it really lay in and not
    // the one named in the call.
    ASSERT_EQ(db->DeleteRecords(List({deep}), a, kDeleteToRecycleBin), S_OK)
        << "the list of a folder with its subfolders deletes what it shows";
    EXPECT_EQ(RecordsIn(sub), IdVector{});
    ASSERT_EQ(db->RestoreRecords(List({deep}), -1), S_OK);
    EXPECT_EQ(FoldersOf(deep), IdVector{sub});

    // A record that lies in the folder itself leaves only that folder.
    ASSERT_EQ(db->LinkRecords(List({deep}), a), S_OK);
    ASSERT_EQ(db->MoveRecords(List({deep}), a, b), S_OK);
    // With a place in the named folder itself, the subfolder is left alone: a is replaced by b,
    // and sub stays.
    EXPECT_EQ(FoldersOf(deep), (IdVector{sub, b}));
    ASSERT_EQ(db->DeleteRecords(List({deep, r3}), kRootFolder, kDeleteToRecycleBin), S_OK)
        << "the root shows every record";
    // The bin is listed once although the record left two folders, sub and b. Restoring only the
    // share of b below leaves the share of sub in the bin.
    EXPECT_EQ(FoldersOf(deep), IdVector{kRecycleBinFolder});
    ASSERT_EQ(db->RestoreRecords(List({deep}), b), S_OK);
    EXPECT_EQ(FoldersOf(deep), (IdVector{b, kRecycleBinFolder})) << "restored from one folder only";
}

TEST_F(RecordFilingTest, DeletingForGoodAndFromAllFolders)
{
    // Gives r2 a second home, so the same deletion destroys r1 and only unfiles r2.
    ASSERT_EQ(db->LinkRecords(List({r2}), b), S_OK);
    ASSERT_EQ(db->DeleteRecords(List({r1, r2}), a, kDeleteForGood), S_OK);
    EXPECT_FALSE(RecordExists(r1)) << "left in no folder: gone";
    EXPECT_TRUE(RecordExists(r2)) << "still in another folder";
    EXPECT_EQ(FoldersOf(r2), IdVector{b});

    // Folder 0 stands for all folders, so the records go wherever they are filed, and no
    // membership row may stay behind.
    ASSERT_EQ(db->DeleteRecords(List({r2, r3}), 0, kDeleteForGood), S_OK);
    EXPECT_FALSE(RecordExists(r2));
    EXPECT_FALSE(RecordExists(r3));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus"), "0");
}

TEST_F(RecordFilingTest, DeletingARecordTakesItsNoteAttachmentsAndLabels)
{
    auto record = Record(r1);
    // Field 11 is the note, kept in a table of its own, which is counted after the deletion.
    ASSERT_EQ(record->PutField(Variant(11), Variant("笔记")), S_OK);
    const fs::path pdf = home.WriteFile("in/全文.pdf", "pdf");
    CComPtr<ILIAdjunct> adjunct;
    ASSERT_EQ(record->AddAdjunct("全文", Variant(pdf.string()), "", 0x8001, &adjunct), S_OK);
    // The link of the adjunct is the full path of the stored copy, which allows the file to be
    // checked directly on disk.
    std::string kept;
    adjunct->GetLink(&kept);
    ASSERT_TRUE(fs::exists(kept));
    Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES('标签',0)");
    // The label id 1 relies on the label inserted just before being the first in its table.
    Execute("INSERT INTO ClassLabelNexus(CLID,LIID) VALUES(1," + std::to_string(r1) + ")");

    ASSERT_EQ(db->DeleteRecords(List({r1}), a, kDeleteToRecycleBin), S_OK);
    EXPECT_TRUE(fs::exists(kept)) << "the recycle bin keeps everything";
    ASSERT_EQ(db->ClearRecycleBin(), S_OK);
    EXPECT_FALSE(RecordExists(r1));
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Note"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adjunct"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ClassLabelNexus"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ClassLabel"), "1") << "the label itself stays";
}

TEST_F(RecordFilingTest, MoveLinkAndCopy)
{
    // A record shown from a subfolder leaves that subfolder; a vanished
    // record (reported) and a repeated one change nothing more.
    const std::int32_t below = AddFolder(a, "丙");
    const std::int32_t deep = NewRecord(below, "四");
    // One list with an ordinary record, an id that does not exist, a record from a subfolder and a
    // repetition. The result is S_FALSE because one id could not be moved, yet the others are
    // moved all the same.
    ASSERT_EQ(db->MoveRecords(List({r1, 424242, deep, r1}), a, b), S_FALSE);
    EXPECT_EQ(FoldersOf(r1), IdVector{b});
    EXPECT_EQ(FoldersOf(deep), IdVector{b});
    EXPECT_EQ(FoldersOf(r2), IdVector{a});
    // The unknown id must not leave a membership row that points to no record.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus WHERE LIID=424242"), "0");
    ASSERT_EQ(db->LinkRecords(List({r1, r3}), 3), S_OK);
    EXPECT_EQ(FoldersOf(r1), (IdVector{b, 3}));
    ASSERT_EQ(db->LinkRecords(List({r1}), 3), S_OK);
    EXPECT_EQ(FoldersOf(r1), (IdVector{b, 3})) << "linking twice files once";

    auto record = Record(r2);
    // Gives r2 a note, a file and a web link, so the copies below have something of each kind to
    // carry or leave out.
    ASSERT_EQ(record->PutField(Variant(11), Variant("二的笔记")), S_OK);
    const fs::path pdf = home.WriteFile("in/二.pdf", "二");
    CComPtr<ILIAdjunct> adjunct;
    ASSERT_EQ(record->AddAdjunct("全文", Variant(pdf.string()), "", 0x8001, &adjunct), S_OK);
    ASSERT_EQ(record->AddAdjunct("网址", Variant("https://example.invalid"), "", kAdjunctLink, nullptr), S_OK);

    std::string copies;
    // The third argument asks for full texts to be copied along. The ids of the new records come
    // back as a list in the last one.
    ASSERT_EQ(db->CopyRecords(List({r2}), b, 1, &copies), S_OK);
    const IdVector withFiles = ParseIdList(copies);
    ASSERT_EQ(withFiles.size(), 1u);
    auto copy = Record(withFiles[0]);
    Variant title;
    copy->GetField(Variant(7), &title);
    EXPECT_EQ(title, Variant("二"));
    copy->GetField(Variant(11), &title);
    EXPECT_EQ(title, Variant("二的笔记"));
    AdjunctCounts counts;
    copy->CountAdjuncts(&counts);
    EXPECT_EQ(counts.fullText, 1);
    EXPECT_EQ(counts.link, 1);
    EXPECT_EQ(FoldersOf(withFiles[0]), IdVector{b});

    // Without full texts the web link still comes along, so only attached files depend on the
    // argument.
    ASSERT_EQ(db->CopyRecords(List({r2}), b, 0, &copies), S_OK);
    auto lean = Record(ParseIdList(copies).at(0));
    lean->CountAdjuncts(&counts);
    EXPECT_EQ(counts.fullText, 0) << "full texts only when asked";
    EXPECT_EQ(counts.link, 1);

    // The copy's file is its own: deleting it leaves the original's.
    std::string original;
    adjunct->GetLink(&original);
    ASSERT_EQ(db->DeleteRecords(List({withFiles[0]}), 0, kDeleteForGood), S_OK);
    EXPECT_TRUE(fs::exists(original));
    EXPECT_EQ(db->CopyRecords(List({r2}), kRecycleBinFolder, 0, &copies), E_INVALIDARG);
}

TEST_F(RecordFilingTest, UnlinkingFavouritesNeverLosesARecord)
{
    const std::int32_t favourite = AddFolder(kFavouritesFolder, "重要");
    ASSERT_EQ(db->LinkRecords(List({r1}), favourite), S_OK);
    // Moved, not linked, so the favourite is now the only folder of r3, while r1 still lies in a
    // as well.
    ASSERT_EQ(db->MoveRecords(List({r3}), b, favourite), S_OK);
    ASSERT_EQ(db->UnlinkFavourites(List({r1, r3})), S_OK);
    EXPECT_EQ(FoldersOf(r1), IdVector{a});
    EXPECT_EQ(FoldersOf(r3), IdVector{kRecycleBinFolder}) << "kept only as a favourite: into the recycle bin";
}

TEST_F(RecordFilingTest, BadInputIsRefusedAndChangesNothing)
{
    const std::string before = Memberships();
    // Each call is wrapped in a function so that it runs in the loop, after the snapshot was
    // taken. In the first two rows a valid id stands before the bad part: the whole list must be
    // checked before the first record is touched.
    struct Case {
        const char* label;
        std::function<HRESULT()> call;
    } cases[] = {
        {"bad id list", [&] { return db->DeleteRecords(List({r1}) + ";DROP TABLE Literature", a, kDeleteForGood); }},
        {"id list with a word", [&] { return db->MoveRecords(List({r1}) + ",x", a, b); }},
        {"missing target folder", [&] { return db->MoveRecords(List({r1, r2}), a, 777777); }},
        {"missing source folder", [&] { return db->DeleteRecords(List({r1}), 777777, kDeleteToRecycleBin); }},
        {"link into the recycle bin", [&] { return db->LinkRecords(List({r1}), kRecycleBinFolder); }},
        {"unknown delete mode", [&] { return db->DeleteRecords(List({r1}), a, 7); }},
        {"recycling from all folders", [&] { return db->DeleteRecords(List({r1}), 0, kDeleteToRecycleBin); }},
        {"bad restore list", [&] { return db->RestoreRecords("1,,2", -1); }},
        {"bad read-status list", [&] { return db->SetReadStatus("all", 1); }},
    };
    for (const auto& c : cases) {
        const HRESULT hr = c.call();
        EXPECT_EQ(hr, E_INVALIDARG) << c.label;
        // Besides the code there must be a text that can be shown. Its wording is left open here.
        try {
            ThrowIfFailed(hr, IUserTable::kIID);
        } catch (const CComError& e) {
            EXPECT_FALSE(e.Description().empty()) << c.label << ": the error says what was wrong";
        }
    }
    EXPECT_EQ(Memberships(), before);
    EXPECT_TRUE(RecordExists(r1) && RecordExists(r2) && RecordExists(r3));
}

TEST_F(RecordFilingTest, AFailureInTheMiddleUndoesTheWholeOperation)
{
    // The n-th membership row written fails, so the operation stops half-way.
    const std::int32_t r4 = NewRecord(a, "四");
    // Moves the planted failure one row further each time. The trigger adds a row to Writes after
    // each insert and aborts once n are there: with n = 2 the first insert passes and the second
    // fails. Three records mean three inserts, so n = 3 fails on the very last one.
    for (int n = 1; n <= 3; ++n) {
        Execute("DROP TRIGGER IF EXISTS FailNth");
        Execute("CREATE TEMP TABLE IF NOT EXISTS Writes(n integer)");
        // Starts the count anew for each n. Within a round, undoing the failed move takes its rows
        // out of Writes too, so the deletion that follows counts from zero again.
        Execute("DELETE FROM Writes");
        Execute("CREATE TEMP TRIGGER FailNth AFTER INSERT ON FolderNexus BEGIN INSERT INTO Writes VALUES(1); "
                "SELECT RAISE(ABORT,'planted failure') WHERE (SELECT COUNT(*) FROM Writes)>=" +
                std::to_string(n) + "; END");
        const std::string before = Memberships();
        EXPECT_TRUE(FAILED(db->MoveRecords(List({r1, r2, r4}), a, 3))) << n;
        EXPECT_EQ(Memberships(), before) << "failure at write " << n;
        if (n <= 2) { // a deletion of two records writes two rows
            EXPECT_TRUE(FAILED(db->DeleteRecords(List({r1, r2}), a, kDeleteToRecycleBin))) << n;
            EXPECT_EQ(Memberships(), before) << "failure at write " << n;
        }
    }
    Execute("DROP TRIGGER FailNth");
    // The same kind of move works once the trigger is gone, so the failures came from it and left
    // no half-open transaction in the way.
    EXPECT_EQ(db->MoveRecords(List({r1, r2}), a, 3), S_OK);
    EXPECT_EQ(RecordsIn(3), (IdVector{r1, r2}));
}

TEST_F(RecordFilingTest, AMoveFilesOnlyTheRecordsStillInItsSource)
{
    // A cut taken earlier names records that have gone elsewhere since:
    // they stay where they are now, and the move says so.
    const std::int32_t sub = AddFolder(a, "甲下");
    const std::int32_t deep = NewRecord(sub, "深");
    // Each case says what happens to r1 between the cut and the paste, and where it must still lie
    // afterwards.
    const struct {
        const char* label;
        // Returns nothing because gtest's ASSERT macros need a void function. A failed one leaves
        // only this function, not the test.
        std::function<void()> since;
        IdVector foldersAfter;
    } cases[] = {
        {"deleted into the recycle bin",
         [&] { ASSERT_EQ(db->DeleteRecords(List({r1}), a, kDeleteToRecycleBin), S_OK); },
         IdVector{kRecycleBinFolder}},
        {"moved to another folder", [&] { ASSERT_EQ(db->MoveRecords(List({r1}), a, 3), S_OK); }, IdVector{3}},
    };
    for (const auto& c : cases) {
        // Puts r1 back into a alone, whatever the previous case did with it.
        Execute("DELETE FROM FolderNexus WHERE LIID=" + std::to_string(r1));
        Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(" + std::to_string(a) + "," + std::to_string(r1) + ")");
        c.since();
        EXPECT_EQ(db->MoveRecords(List({r1, r2, deep}), a, b), S_FALSE) << c.label;
        EXPECT_EQ(FoldersOf(r1), c.foldersAfter) << c.label;
        EXPECT_EQ(FoldersOf(r2), IdVector{b}) << c.label << ": the record still there moves";
        EXPECT_EQ(FoldersOf(deep), IdVector{b}) << c.label << ": so does one below the source";
        // Restores the starting point of the next case, with deep going back to the subfolder and
        // not to a itself.
        ASSERT_EQ(db->MoveRecords(List({r2}), b, a), S_OK);
        ASSERT_EQ(db->MoveRecords(List({deep}), b, sub), S_OK);
    }
}

TEST_F(RecordFilingTest, ReadStatusAndFolderOfRemovedRecord)
{
    ASSERT_EQ(db->SetReadStatus(List({r1, r2}), 1), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature WHERE ReadStatus=1 AND ReadTime>0"), "2");
    // Starts at -1 so that a call which writes nothing cannot pass for a count of 0.
    std::int32_t unread = -1;
    ASSERT_EQ(Folder(a)->GetNewCount(&unread), S_OK);
    EXPECT_EQ(unread, 0);
    ASSERT_EQ(Folder(a)->RemoveRecord(r1, kRemoveToRecycleBin), S_OK);
    EXPECT_EQ(FoldersOf(r1), IdVector{kRecycleBinFolder});
    // Recycling from the bin succeeds without removing the record, which the next call still has
    // to find there. Only kRemoveForGood ends it.
    ASSERT_EQ(Folder(kRecycleBinFolder)->RemoveRecord(r1, kRemoveToRecycleBin), S_OK)
        << "a record of the recycle bin is there already";
    ASSERT_EQ(Folder(kRecycleBinFolder)->RemoveRecord(r1, kRemoveForGood), S_OK);
    EXPECT_FALSE(RecordExists(r1));
}

} // namespace
} // namespace FolIO::Test
