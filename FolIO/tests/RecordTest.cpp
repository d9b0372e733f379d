/*
 * Runs records, their notes, their attachments and their folders against a real database supplied
 * by the fixture. The usual path is to change one object, save it, and read the same id through a
 * separately fetched object, so that a value held in memory is not mistaken for a stored one.
 * Fields are addressed by number or by name. Record fields wait for Save, whereas a stored
 * record's note, its read mark, its folders and its attachments are written by the call itself.
 * Refused calls are checked for their error code and often for leaving the data unchanged.
 */
#include "FolIO/tests/UserTableFixture.h"

#include "FolIO/tests/SqlFixtures.h"
#include "FolIO/plugin/IIORecordset.h"
#include "Platform/ComObject.h"
#include "Platform/MemoryStream.h"

#include <filesystem>

namespace FolIO::Test {
namespace {

namespace fs = std::filesystem;

// A record as a search plug-in hands it over: names and texts.
class CFetchedRecord final : public CComObjectRoot<IIORecord> {
public:
    // The order of the pairs is the field order: the index passed to GetFieldName and
    // GetFieldValue is a position in this vector.
    explicit CFetchedRecord(std::vector<std::pair<std::string, Variant>> fields) : fields_(std::move(fields)) {}
    HRESULT GetFieldCount(std::int32_t* count) override
    {
        *count = static_cast<std::int32_t>(fields_.size());
        return S_OK;
    }
    // A bad index makes at() throw std::out_of_range instead of returning an HRESULT. A negative
    // one becomes a huge size_t in the cast and ends the same way. Callers must stay below
    // GetFieldCount.
    HRESULT GetFieldName(std::int32_t index, std::string* name) override
    {
        *name = fields_.at(static_cast<std::size_t>(index)).first;
        return S_OK;
    }
    HRESULT GetFieldValue(std::int32_t index, Variant* value) override
    {
        *value = fields_.at(static_cast<std::size_t>(index)).second;
        return S_OK;
    }
    // Access by name and the changing calls are refused, so UpdateFrom can get the names and texts
    // just through the three index calls above.
    HRESULT GetField(const std::string&, Variant*) override { return E_NOTIMPL; }
    HRESULT PutField(const std::string&, const Variant&) override { return E_NOTIMPL; }
    HRESULT AddField(const std::string&, const Variant&) override { return E_NOTIMPL; }
    HRESULT Trim() override { return E_NOTIMPL; }
    HRESULT FillDefaultType() override { return E_NOTIMPL; }
    HRESULT ClearFormatted() override { return E_NOTIMPL; }

private:
    std::vector<std::pair<std::string, Variant>> fields_;
};

class RecordTest : public UserTableFixture {
protected:
    // Reads one field by number or name. A failed read is recorded as a test failure, but the test
    // goes on with whatever value is there.
    Variant Field(ILIRecord* record, const Variant& field) const
    {
        Variant value;
        EXPECT_EQ(record->GetField(field, &value), S_OK);
        return value;
    }
    // Reads a field whose value is a collection object and unpacks its attachments. If the value
    // holds no such collection the result is an empty vector, so a following at(0) throws instead
    // of reaching into nothing.
    std::vector<CComPtr<ILIAdjunct>> AdjunctsOfKind(ILIRecord* record, std::int32_t field) const
    {
        const Variant value = Field(record, Variant(field));
        EXPECT_EQ(value.Type(), VT_UNKNOWN);
        CComQIPtr<IUnknownCollection> collection(value.ObjectValue().Get());
        return collection ? Elements<ILIAdjunct>(collection) : std::vector<CComPtr<ILIAdjunct>>{};
    }
};

TEST_F(RecordTest, FieldsRoundTripThroughTheDatabase)
{
    CComPtr<ILIRecord> record;
    ASSERT_EQ(Folder(2)->NewRecord(&record), S_OK);
    VARIANT_BOOL isNew = VARIANT_FALSE;
    record->IsNew(&isNew);
    EXPECT_EQ(isNew, VARIANT_TRUE);

    // The same table drives both the writing and the later comparison. It mixes the ways to name a
    // field: a number, a VT_UINT number, a name, and a name in other letter case.
    struct Case {
        const char* label;
        Variant field;
        Variant value;
    } cases[] = {
        {"title by id", Variant(7), Variant("冠心病的介入治疗进展")},
        {"formatted companion by VT_UINT id", Variant::Integer(VT_UINT, 59), Variant("冠心病的<i>介入</i>治疗进展")},
        {"author by name", Variant("Author"), Variant("张三;李四")},
        {"name in other letter case", Variant("magazine"), Variant("中华心血管病杂志")},
        {"Email names EMail", Variant("Email"), Variant("zhang@example.invalid")},
        {"year as a number", Variant(27), Variant(2021)},
        {"type GUID", Variant(6), Variant("{041D4F77-279E-4405-0002-4388361B9CFF}")},
        {"fund", Variant(53), Variant("国家自然科学基金")},
        {"a quote is a value", Variant("Abstract"), Variant("it's '); DROP TABLE Literature; --")},
    };
    for (const auto& c : cases)
        ASSERT_EQ(record->PutField(c.field, c.value), S_OK) << c.label;
    // Kept out of the table because it does not read back alike: this object still returns 3.21
    // after Save, while a freshly fetched one returns an empty value.
    ASSERT_EQ(record->PutField(Variant("Factor"), Variant("3.21")), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
    record->IsNew(&isNew);
    EXPECT_EQ(isNew, VARIANT_FALSE);
    // The id is read after Save, once the record is stored. A missing id becomes 0 here and is
    // caught by the next check.
    const std::int32_t liid = Field(record, Variant(0)).ToInt32().value_or(0);
    ASSERT_GT(liid, 0);
    EXPECT_EQ(FoldersOf(liid), IdVector{2}) << "a new record is filed into its folder";

    // A second object for the same row, so the comparison does not read the values still held by
    // the first one.
    auto stored = Record(liid);
    for (const auto& c : cases)
        EXPECT_EQ(Field(stored, c.field), c.value) << c.label;
    EXPECT_EQ(Field(stored, Variant("Factor")), Variant()) << "computed values are not stored";
    EXPECT_EQ(Field(record, Variant("Factor")), Variant("3.21"));
    EXPECT_EQ(Field(stored, Variant(3)).Type(), VT_DATE);
    EXPECT_EQ(Field(stored, Variant("Keyword")), Variant()) << "an unset column is empty";

    // The change goes through the second object and is looked for in the first, which still holds
    // the earlier title until Refresh. The author is cleared by name and checked as field 16, the
    // same field.
    ASSERT_EQ(stored->PutField(Variant(7), Variant("改过的标题")), S_OK);
    ASSERT_EQ(stored->PutField(Variant("Author"), Variant()), S_OK);
    ASSERT_EQ(stored->Save(), S_OK);
    ASSERT_EQ(record->Refresh(), S_OK);
    EXPECT_EQ(Field(record, Variant(7)), Variant("改过的标题"));
    EXPECT_EQ(Field(record, Variant(16)), Variant());
    EXPECT_EQ(Field(record, Variant(23)), Variant("中华心血管病杂志")) << "unchanged fields stay";
}

TEST_F(RecordTest, UpdateFromTakesNewTextsOnly)
{
    const std::int32_t liid = NewRecord(2, "旧标题");
    auto record = Record(liid);
    // Field 59 is the formatted companion of the title in field 7. It is filled here so that the
    // update below has something to clear.
    record->PutField(Variant(59), Variant("<b>旧标题</b>"));
    record->PutField(Variant(27), Variant(2019));
    record->PutField(Variant("Author"), Variant("王五"));
    record->Save();

    // Seven fields arrive and two may be taken. The year comes as the text "2019" against the
    // stored number 2019 and counts as equal. "Unknown" matches no field and must be passed over
    // without failing the call.
    auto fetched = MakeComObject<CFetchedRecord>(std::vector<std::pair<std::string, Variant>>{
        {"Title", Variant("新标题")},
        {"PubYear", Variant("2019")},
        {"Author", Variant("")},
        {"Type", Variant("{041D4F77-279E-4405-0002-4388361B9CFF}")},
        {"NOID", Variant("不进笔记")},
        {"Magazine", Variant("柳叶刀")},
        {"Unknown", Variant("x")},
    });
    // Starts at a value that no count can have, so the check below also proves that UpdateFrom
    // wrote it.
    std::int32_t changed = -1;
    ASSERT_EQ(record->UpdateFrom(fetched, &changed), S_OK);
    EXPECT_EQ(changed, 2) << "the title and the journal; same year, empty author, type and note stay";
    ASSERT_EQ(record->Save(), S_OK);
    auto stored = Record(liid);
    EXPECT_EQ(Field(stored, Variant(7)), Variant("新标题"));
    // Replacing the title empties its formatted companion to an empty text. The type, which was
    // offered but not taken, is expected as an empty Variant instead.
    EXPECT_EQ(Field(stored, Variant(59)), Variant("")) << "the formatted title no longer belongs to the title";
    EXPECT_EQ(Field(stored, Variant(16)), Variant("王五"));
    EXPECT_EQ(Field(stored, Variant(23)), Variant("柳叶刀"));
    EXPECT_EQ(Field(stored, Variant(6)), Variant());
    CComPtr<ILINote> note;
    EXPECT_EQ(stored->GetNote(&note), S_FALSE);
    // A folder is a valid object but not a record, so the source is refused by what it is.
    EXPECT_EQ(record->UpdateFrom(Folder(2), &changed), E_INVALIDARG);
}

TEST_F(RecordTest, BadFieldsAreRefused)
{
    const std::int32_t liid = NewRecord(2, "题录");
    auto record = Record(liid);
    Variant value;
    // Both a number without a readable field and a number that is not whole are refused as field
    // keys.
    EXPECT_EQ(record->GetField(Variant(79), &value), E_INVALIDARG);
    EXPECT_EQ(record->GetField(Variant(1.5), &value), E_INVALIDARG);
    EXPECT_EQ(record->PutField(Variant(0), Variant(5)), E_INVALIDARG) << "the id is the database's";
    // Field 80 can be read, as the list of full text attachments, but not written.
    EXPECT_EQ(record->PutField(Variant(80), Variant("x")), E_INVALIDARG);
    // The field is valid and the value is not: an object cannot become a title. That gives a type
    // mismatch rather than an invalid argument.
    EXPECT_EQ(record->PutField(Variant(7), Variant(CComPtr<IUnknown>(Folder(2).Get()))), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Field(Record(liid), Variant(7)), Variant("题录"));
}

TEST_F(RecordTest, NotesKeepPlainAndFormattedText)
{
    CComPtr<ILIRecord> fresh;
    ASSERT_EQ(Folder(2)->NewRecord(&fresh), S_OK);
    CComPtr<ILINote> note;
    // GetNote just looks and answers S_FALSE when there is no note. GetRecordNote supplies one to
    // fill in, even while the record is unsaved, and its texts are stored by the time the record's
    // Save returns.
    EXPECT_EQ(fresh->GetNote(&note), S_FALSE);
    ASSERT_EQ(fresh->GetRecordNote(&note), S_OK);
    ASSERT_EQ(note->SetContent("新题录的笔记"), S_OK);
    ASSERT_EQ(note->SetFmtContent("{\\rtf1 新题录的笔记}"), S_OK);
    ASSERT_EQ(fresh->Save(), S_OK);
    const std::int32_t liid = Field(fresh, Variant(0)).ToInt32().value_or(0);

    auto stored = Record(liid);
    CComPtr<ILINote> read;
    ASSERT_EQ(stored->GetNote(&read), S_OK);
    std::string text;
    read->GetContent(&text);
    EXPECT_EQ(text, "新题录的笔记");
    read->GetFmtContent(&text);
    EXPECT_EQ(text, "{\\rtf1 新题录的笔记}");
    // Field 11 is the note's plain text seen as a record field; the formatted text is reached
    // through the note object.
    EXPECT_EQ(Field(stored, Variant(11)), Variant("新题录的笔记"));
    EXPECT_EQ(Scalar("SELECT Note.Content FROM Literature JOIN Note ON Note.NOID=Literature.NOID WHERE Literature.LIID=" +
                     std::to_string(liid)),
              "新题录的笔记") << "the searches read the plain text from Note";

    const std::int32_t plain = NewRecord(2, "无笔记");
    auto other = Record(plain);
    CComPtr<ILINote> none;
    EXPECT_EQ(other->GetNote(&none), S_FALSE);
    // No Save follows on purpose. Writing field 11 of a stored record that has no note also
    // creates the note.
    ASSERT_EQ(other->PutField(Variant(11), Variant("直接写入的笔记")), S_OK);
    CComPtr<ILINote> made;
    ASSERT_EQ(Record(plain)->GetNote(&made), S_OK) << "a stored record's note is written at once";
    made->GetContent(&text);
    EXPECT_EQ(text, "直接写入的笔记");
}

TEST_F(RecordTest, AttachmentsKeepTheirFilesInTheAttachmentFolder)
{
    const std::int32_t liid = NewRecord(2, "有附件的题录");
    auto record = Record(liid);
    const fs::path pdf = home.WriteFile("下载/全文.pdf", "%PDF-1.4 全文");
    const fs::path picture = home.WriteFile("下载/图.png", "PNG");
    const fs::path related = home.WriteFile("资料/相关.doc", "doc");

    CComPtr<ILIAdjunct> fullText;
    // With kAdjunctSaveToDB the file is copied into the attachment folder. The name argument is
    // empty, so the copy takes the source's own file name, as the path check below shows.
    ASSERT_EQ(record->AddAdjunct("全文", Variant(pdf.string()), "", kAdjunctFullText | kAdjunctSaveToDB, &fullText),
              S_OK);
    CComPtr<ILIAdjunct> fromStream;
    // A stream has no file name of its own, so one is passed. The number 0x8001 makes this a full
    // text attachment too, which is why two are counted later.
    ASSERT_EQ(record->AddAdjunct("全文文件", Variant(CComPtr<IUnknown>(CMemoryStream::Create({'%', 'P', 'D', 'F'}).Get())),
                                 "AppealResult.pdf", 0x8001, &fromStream),
              S_OK);
    CComPtr<ILIAdjunct> image;
    ASSERT_EQ(record->AddAdjunct("图", Variant(picture.string()), "", kAdjunctPicture | kAdjunctSaveToDB, &image), S_OK);
    CComPtr<ILIAdjunct> file;
    // Without kAdjunctSaveToDB nothing is copied, and the link stays the path that was given.
    ASSERT_EQ(record->AddAdjunct("相关", Variant(related.string()), "", kAdjunctRelatedFile, &file), S_OK);
    CComPtr<ILIAdjunct> link;
    ASSERT_EQ(record->AddAdjunct("原文", Variant("https://example.invalid/a"), "",
                                 kAdjunctLink | kAdjunctFreeFullTextLink, &link),
              S_OK);

    // The attachment folder lies beside the database file.
    const fs::path folder = databasePath.parent_path() / "文献库_mdb";
    std::string path;
    fullText->GetLink(&path);
    EXPECT_EQ(fs::path(path), fs::absolute(folder / "全文.pdf"));
    EXPECT_EQ(FileBytes(path), "%PDF-1.4 全文");
    fromStream->GetLink(&path);
    EXPECT_EQ(FileBytes(path), "%PDF");
    file->GetLink(&path);
    EXPECT_EQ(path, related.string()) << "a related file stays where it lies";
    link->GetLink(&path);
    EXPECT_EQ(path, "https://example.invalid/a");
    std::int32_t tag = 0;
    link->GetKind(&tag);
    // The tag carries a kind and extra flags in one number. Mask it before comparing the kind, or
    // a flag such as kAdjunctFreeFullTextLink makes the comparison fail.
    EXPECT_EQ(tag & kAdjunctKindMask, kAdjunctLink);
    EXPECT_TRUE(tag & kAdjunctFreeFullTextLink);
    // GetLink builds the absolute path from this bare name and the attachment folder.
    EXPECT_EQ(Scalar("SELECT Link FROM Adjunct WHERE Title='全文'"), "全文.pdf")
        << "the table keeps the name inside the attachment folder";

    auto stored = Record(liid);
    AdjunctCounts counts;
    ASSERT_EQ(stored->CountAdjuncts(&counts), S_OK);
    // Two full texts, one from the file and one from the stream. Field 80 lists the same two, and
    // field 83 holds the picture.
    EXPECT_EQ(counts.fullText, 2);
    EXPECT_EQ(counts.relatedFile, 1);
    EXPECT_EQ(counts.link, 1);
    EXPECT_EQ(counts.picture, 1);
    EXPECT_EQ(AdjunctsOfKind(stored, 80).size(), 2u);
    EXPECT_EQ(AdjunctsOfKind(stored, 82).size(), 1u);
    EXPECT_EQ(AdjunctsOfKind(stored, 83).size(), 1u);

    // An attachment has no separate save step here: the new title and description are read back
    // through a newly fetched record straight away.
    ASSERT_EQ(image->PutTitle("新标题"), S_OK);
    ASSERT_EQ(image->PutDescribe("说明"), S_OK);
    auto reread = AdjunctsOfKind(Record(liid), 83).at(0);
    std::string text;
    reread->GetTitle(&text);
    EXPECT_EQ(text, "新标题");
    reread->GetDescribe(&text);
    EXPECT_EQ(text, "说明");
    EXPECT_EQ(image->PutLink("/etc/passwd"), E_ACCESSDENIED) << "a kept copy cannot be pointed elsewhere";

    // The path is fetched before Delete because the check afterwards needs it to see that the kept
    // copy is gone.
    fullText->GetLink(&path);
    ASSERT_EQ(fullText->Delete(), S_OK);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(AdjunctsOfKind(Record(liid), 80).size(), 1u);
}

TEST_F(RecordTest, AttachmentNamesNeverLeaveTheAttachmentFolder)
{
    const std::int32_t liid = NewRecord(2, "题录");
    auto record = Record(liid);
    const fs::path pdf = home.WriteFile("in/a.pdf", "pdf");
    // A file outside the attachment folder. Its bytes are compared after the refused names and
    // again after the damaged entry is deleted.
    const std::string keep = home.WriteFile("DB/important.txt", "keep").string();
    // The name must be a plain file name. Even "sub/a.pdf", which would stay below the folder, is
    // refused, and the backslash counts as a separator on every platform.
    for (const char* name : {"../important.txt", "/tmp/evil.pdf", "sub/a.pdf", "..", "..\\important.txt"}) {
        CComPtr<ILIAdjunct> adjunct;
        EXPECT_EQ(record->AddAdjunct("t", Variant(pdf.string()), name, 0x8001, &adjunct), E_INVALIDARG) << name;
        EXPECT_FALSE(adjunct);
    }
    EXPECT_EQ(FileBytes(keep), "keep");
    // A refused attachment must not leave a row behind either.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adjunct"), "0");

    // A damaged name in the table cannot reach outside either.
    CComPtr<ILIAdjunct> added;
    ASSERT_EQ(record->AddAdjunct("t", Variant(pdf.string()), "a.pdf", 0x8001, &added), S_OK);
    {
        // The bad name is written by direct SQL, since AddAdjunct would refuse it. The block ends
        // the use of the connection before the record is read again.
        CComPtr<IUnknown> connection;
        db->GetConnection(&connection);
        SqlConnection(connection.Get()).Execute("UPDATE Adjunct SET Link='../important.txt'");
    }
    auto damaged = AdjunctsOfKind(Record(liid), 80).at(0);
    std::string path;
    // The name is checked again when it is read, not just when it is added. Delete still succeeds,
    // so a damaged entry can be removed without touching the file it points to.
    EXPECT_EQ(damaged->GetLink(&path), E_INVALIDARG);
    EXPECT_EQ(damaged->Delete(), S_OK);
    EXPECT_EQ(FileBytes(keep), "keep");

    CComPtr<ILIRecord> unsaved;
    ASSERT_EQ(Folder(2)->NewRecord(&unsaved), S_OK);
    CComPtr<ILIAdjunct> early;
    // An attachment needs a record that is already stored. This is a failure of state, E_FAIL,
    // unlike the bad arguments around it.
    EXPECT_EQ(unsaved->AddAdjunct("t", Variant(pdf.string()), "", 0x8001, &early), E_FAIL);
    EXPECT_EQ(record->AddAdjunct("t", Variant("x"), "", 9, &early), E_INVALIDARG) << "no such kind";
}

TEST_F(RecordTest, MarkReadFoldersAndTheRecordsOfAFolder)
{
    // The subfolder lies under folder 2. The first record is in folder 2, the second in the
    // subfolder and the third in folder 3, with all of them below the root, folder 1.
    const std::int32_t sub = AddFolder(2, "子目录");
    const std::int32_t r1 = NewRecord(2, "一");
    const std::int32_t r2 = NewRecord(sub, "二");
    const std::int32_t r3 = NewRecord(3, "三");

    auto record = Record(r1);
    // MarkRead and AddToFolder take effect without Save, as the freshly fetched record shows.
    // Field 84 then lists two folders, 2 and 3.
    ASSERT_EQ(record->MarkRead(2), S_OK);
    EXPECT_EQ(Field(Record(r1), Variant(1)), Variant(2));
    ASSERT_EQ(record->AddToFolder(Folder(3)), S_OK);
    EXPECT_EQ(record->AddToFolder(Folder(99)), E_INVALIDARG);
    const Variant folders = Field(Record(r1), Variant(84));
    CComQIPtr<IUnknownCollection> collection(folders.ObjectValue().Get());
    ASSERT_TRUE(collection);
    EXPECT_EQ(Elements<ILIFolder>(collection).size(), 2u);
    CComPtr<ILIFolder> own;
    // A record knows its own folder when it was fetched through one. Without that, GetFolder
    // answers S_FALSE although the record is filed in two folders.
    EXPECT_EQ(Record(r1)->GetFolder(&own), S_FALSE);
    CComPtr<ILIRecord> inFolder;
    ASSERT_EQ(db->GetRecord(r1, Folder(3), &inFolder), S_OK);
    ASSERT_EQ(inFolder->GetFolder(&own), S_OK);

    // A flag of 0 means the folder alone, while both 1 and -1 include its subfolders. The root
    // holds no record itself: it gives none with 0 and all three with 1. A filter narrows that
    // set, so -1 with two ids leaves r2 and r3.
    struct Case {
        const char* label;
        std::int32_t folder;
        std::string filter;
        std::int32_t flag;
        IdVector expected;
    } cases[] = {
        {"folder only", 2, "", 0, {r1}},
        {"with subfolders", 2, "", -1, {r1, r2}},
        {"root with subfolders", 1, "", 1, {r1, r2, r3}},
        {"root alone", 1, "", 0, {}},
        {"filtered list", 1, "WHERE Literature.LIID IN (" + std::to_string(r3) + "," + std::to_string(r2) + ")", -1, {r2, r3}},
        {"one id", 2, "WHERE Literature.LIID=" + std::to_string(r1), 0, {r1}},
    };
    for (const auto& c : cases) {
        CComPtr<ILIRecordCollection> records;
        ASSERT_EQ(Folder(c.folder)->GetRecords(c.filter, c.flag, &records), S_OK) << c.label;
        EXPECT_EQ(Ids(records), c.expected) << c.label;
    }
    CComPtr<ILIRecordCollection> records;
    EXPECT_EQ(Folder(1)->GetRecords("WHERE 1=1 OR Literature.LIID IN (1)", 1, &records), E_INVALIDARG);
    ASSERT_EQ(db->QueryRecords("", " WHERE Literature.LIID IN (" + std::to_string(r2) + ")", 0, &records), S_OK);
    EXPECT_EQ(Ids(records), IdVector{r2});
    CComPtr<ILIRecord> item;
    ASSERT_EQ(records->GetItem(0, &item), S_OK);
    EXPECT_EQ(Field(item, Variant(7)), Variant("二"));
    item = nullptr;
    // Items are counted from 0, so index 1 is already past the end of this single record.
    EXPECT_EQ(records->GetItem(1, &item), E_INVALIDARG);
    records = nullptr;
    // The first argument is refused both when it is not an id list and when it is well formed but
    // names an unknown id. GetRecord below treats an unknown id as S_FALSE with a null result
    // instead.
    EXPECT_EQ(db->QueryRecords("2,abc", "", 0, &records), E_INVALIDARG);
    EXPECT_EQ(db->QueryRecords("424242", "", 0, &records), E_INVALIDARG);

    CComPtr<ILIRecord> gone;
    EXPECT_EQ(db->GetRecord(987654, nullptr, &gone), S_FALSE);
    EXPECT_FALSE(gone);
}

} // namespace
} // namespace FolIO::Test
