// RAL export against the RAL filter: every field, the note and every
// attachment of stored records, with the attachments' files and the folders
// they lie in, come back from the written file.

#include "FolIO/export/tests/ExportTestFixture.h"

#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/FolderTree.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/export/RecordSnapshot.h"
#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "FolIO/import/TypeMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace FolIO;

ImportAttachment Attachment(std::int32_t tag, std::string title, std::string link, std::string describe,
                            std::string data = {})
{
    ImportAttachment attachment;
    attachment.tag = tag;
    attachment.title = std::move(title);
    attachment.link = std::move(link);
    attachment.describe = std::move(describe);
    // Has to be read before the next line moves `data` away. Without data the attachment is a bare
    // link.
    attachment.hasData = !data.empty();
    attachment.data = std::move(data);
    return attachment;
}

// A value for every text column, a note with its formatted text, and one
// attachment of each kind.
ImportRecord EveryField()
{
    ImportRecord record;
    record.type = std::string(kJournalArticleType);
    std::size_t count = 0;
    const LiteratureField* columns = StoredColumns(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const LiteratureField& column = columns[i];
        // The LIID comes from storing the record and the type is set above, so neither is filled
        // in as a field.
        if (column.id == kFieldLiid || column.id == kFieldType)
            continue;
        // Each value carries its column's id, so swapped columns would show: id 12 gives a text
        // ending in `值 <&> "12"`, or the integer 1012. The angle brackets, ampersand and quotes
        // must be escaped in XML. Columns of other storage kinds stay unset.
        if (column.storage == FieldStorage::Text)
            record.Set(column.column, std::string(column.column) + " 值 <&> \"" + std::to_string(column.id) + "\"");
        else if (column.storage == FieldStorage::Integer)
            record.Set(column.column, std::to_string(1000 + column.id));
    }
    // Replaces the value from the loop. An XML parser turns a raw CR LF into a lone LF, so this
    // text comes back equal only if the writer encodes the line end.
    record.Set("Abstract", "第一段\r\nSecond paragraph");
    record.note.content = "note text\r\n笔记";
    record.note.fmtContent = "{\\rtf1 note}";
    std::string pdf(3000, '\0');
    // Steps of 7 wrap at 256 (byte 36 is 252, byte 37 is 3) and pass through all 256 byte values,
    // zero included, so data cut at a zero or converted as text would differ.
    for (std::size_t i = 0; i < pdf.size(); ++i)
        pdf[i] = static_cast<char>(i * 7);
    // Two of the four carry bytes. The related file has only a path, with no data behind it, and
    // must come back as that path.
    record.attachments = {
        Attachment(kAdjunctLink, "Publisher page", "https://example.org/a?b=1&c=2", "link"),
        Attachment(kAdjunctFullText, "Full text", "aspirin.pdf", "全文", pdf),
        Attachment(kAdjunctRelatedFile, "Table", "/nowhere/table.xls", "a file the engine does not keep"),
        Attachment(kAdjunctPicture, "图一", "figure1.png", "picture", "\x89PNG\r\n\x1a\nbytes"),
    };
    return record;
}

class RalExportTest : public Test::ExportFixture {
protected:
    // `key` names the records: kExportParamRecords (a collection) or
    // kExportParamFolder (a folder id).
    ImportResult ExportAndRead(ExportParam key, const Variant& records, const std::string& description, bool withFiles)
    {
        // The parameters are set on the same plug-in object that exports, because it keeps them
        // between the calls. The helper uses EXPECT, so a failed step is reported and the test
        // still gets a result to look at.
        const CComPtr<IExportPlugin> ral = Plugin(kRalExportId);
        EXPECT_EQ(ral->SetParam(Variant(std::int32_t{key}), records), S_OK);
        EXPECT_EQ(ral->SetParam(Variant(std::int32_t{kExportParamDescription}), Variant(description)), S_OK);
        // The flag goes in as a number, 0 or 1: with 1 the files' bytes are written into the RAL
        // file, with 0 the attachments leave as links.
        EXPECT_EQ(ral->SetParam(Variant(std::int32_t{kExportParamWithFiles}), Variant(std::int32_t{withFiles})), S_OK);
        const auto file = home.Path() / "out.ral";
        Variant written;
        EXPECT_EQ(ral->Export(db.Get(), Variant(file.string()), &written), S_OK);
        EXPECT_EQ(written.Type(), VT_I4);
        ImportResult result = RalReader().ReadFile(file);
        EXPECT_FALSE(result.Failed()) << (result.error ? result.error->Text() : "");
        // The count the export reports must be the count the RAL filter reads, so a record that
        // was written but cannot be read back fails here.
        EXPECT_EQ(static_cast<std::size_t>(written.IntValue()), result.records.size());
        return result;
    }
};

TEST_F(RalExportTest, EveryFieldNoteAndAttachmentComesBackWithTheFiles)
{
    const ImportRecord original = EveryField();
    const std::int32_t folder = AddFolder(1, "心血管");
    const std::int32_t liid = FolIO::Test::StoreRecord(Folder(folder), original, home.Path() / "scratch");
    // A second yardstick beside `original`: the record as the database returns it, with the
    // columns the engine filled in while storing. Those must travel too.
    const ImportRecord stored = SnapshotRecord(Record(liid).Get(), {true, false});

    // The collection names the records and the description their folders: here `\心血管:` followed by
    // the LIID, which comes back as the one folder path checked at the end.
    const ImportResult result =
        ExportAndRead(kExportParamRecords, Variant(CComPtr<IUnknown>(Records({liid}).Get())), "Count=1;\\心血管:" + std::to_string(liid), true);
    ASSERT_EQ(result.records.size(), 1u);
    const ImportRecord& read = result.records.front();

    EXPECT_EQ(read.type, original.type);
    // The LIID travels with the record as its source id; the folder tests further down use it to
    // tell records apart.
    EXPECT_EQ(read.sourceId, static_cast<std::uint32_t>(liid));
    for (const ImportField& field : original.fields) {
        SCOPED_TRACE(std::string(field.column));
        EXPECT_EQ(read.Get(field.column), field.value);
    }
    for (const ImportField& field : stored.fields) {
        SCOPED_TRACE(std::string(field.column));
        EXPECT_EQ(read.Get(field.column), field.value) << "the engine's own columns too";
    }
    // The loops above check that nothing is missing; equal sizes add that the file brings no
    // further column.
    EXPECT_EQ(read.fields.size(), stored.fields.size());
    EXPECT_EQ(read.note.content, original.note.content);
    EXPECT_EQ(read.note.fmtContent, original.note.fmtContent);

    // An ASSERT, because the loop indexes both lists with the same `i`; the attachments also have
    // to keep their order.
    ASSERT_EQ(read.attachments.size(), original.attachments.size());
    for (std::size_t i = 0; i < read.attachments.size(); ++i) {
        const ImportAttachment& want = original.attachments[i];
        const ImportAttachment& got = read.attachments[i];
        SCOPED_TRACE(want.title);
        EXPECT_EQ(got.Kind(), want.Kind());
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.describe, want.describe);
        EXPECT_EQ(got.hasData, want.hasData);
        EXPECT_EQ(got.data, want.data);
        if (want.hasData)
            EXPECT_EQ(got.link, want.link) << "the file's plain name";
        else
            EXPECT_EQ(got.link, want.link);
    }
    EXPECT_EQ(read.folderPaths, (std::vector<std::vector<std::string>>{{"心血管"}}));
}

TEST_F(RalExportTest, WithoutFilesTheAttachmentsKeepTheirPaths)
{
    const std::int32_t liid = FolIO::Test::StoreRecord(Folder(1), EveryField(), home.Path() / "scratch");
    const ImportResult result = ExportAndRead(kExportParamRecords, Variant(CComPtr<IUnknown>(Records({liid}).Get())), "", false);
    ASSERT_EQ(result.records.size(), 1u);
    for (const ImportAttachment& attachment : result.records.front().attachments) {
        EXPECT_FALSE(attachment.hasData);
        // The full text was stored under the plain name aspirin.pdf. Without its bytes the export
        // must give a path that leads to a file, and that is the copy made when the record was
        // stored.
        if (attachment.Kind() == kAdjunctFullText) {
            EXPECT_TRUE(std::filesystem::exists(attachment.link)) << attachment.link << " is the kept copy";
        }
    }
}

TEST_F(RalExportTest, RecordsGoBackIntoTheFoldersOfTheDescription)
{
    const std::int32_t a = AddFolder(1, "A");
    const std::int32_t b = AddFolder(a, "B");
    const std::int32_t first = Article(a, "first");
    const std::int32_t second = Article(b, "second");
    // Puts the first article into B as well, so one record lies in two folders and its export has
    // two paths to carry.
    FolIO::Test::LinkRecord(Record(first).Get(), Folder(b));
    // Reads like `Count=3;\A:5;\A\B:6,5;` for ids 5 and 6. The count is of listings, not of
    // records: the first article is listed twice, yet the file holds two records.
    const std::string description = "Count=3;\\A:" + std::to_string(first) + ";\\A\\B:" + std::to_string(second) +
                                    "," + std::to_string(first) + ";";
    const ImportResult result = ExportAndRead(kExportParamFolder, Variant(std::int32_t{a}), description, false);
    ASSERT_EQ(result.records.size(), 2u) << "the folder with the folders below it";
    for (const ImportRecord& record : result.records) {
        SCOPED_TRACE(record.Get("Title"));
        // Matched by source id, so the test does not depend on the order of the records. The first
        // has a path for each folder that lists it, the second just the one.
        if (record.sourceId == static_cast<std::uint32_t>(first))
            EXPECT_EQ(record.folderPaths, (std::vector<std::vector<std::string>>{{"A"}, {"A", "B"}}));
        else
            EXPECT_EQ(record.folderPaths, (std::vector<std::vector<std::string>>{{"A", "B"}}));
    }
}

// Folder names XML cannot carry leave under cleaned names that no sibling
// holds, so that two folders never come back as one; a folder without
// records is listed and comes back too.
TEST_F(RalExportTest, CleanedFolderNamesStayApartFromTheirSiblingsAndEmptyFoldersTravel)
{
    // Only A exists in the database, and both articles lie in it. The folders below it appear in
    // the description alone, which is where the export takes the paths from.
    const std::int32_t a = AddFolder(1, "A");
    const std::int32_t controlled = Article(a, "controlled");
    // The literal is split after \x7f because `b` is a hex digit and would be read as part of the
    // escape.
    const std::int32_t plain = Article(a, "plain");
    const std::string description = "Count=2;\\A:;\\A\\a\x7f" "b:" + std::to_string(controlled) +
                                    ";\\A\\a b:" + std::to_string(plain) + ";\\A\\空:;\\A\\a\x7f" "b\\子:;";
    const ImportResult result = ExportAndRead(kExportParamFolder, Variant(std::int32_t{a}), description, false);
    ASSERT_EQ(result.records.size(), 2u);
    for (const ImportRecord& record : result.records) {
        SCOPED_TRACE(record.Get("Title"));
        // The control character becomes a space, which makes "a b", a name the sibling already
        // has. The sibling keeps it although it is listed later, and the cleaned folder becomes "a
        // b (2)".
        if (record.sourceId == static_cast<std::uint32_t>(controlled))
            EXPECT_EQ(record.folderPaths, (std::vector<std::vector<std::string>>{{"A", "a b (2)"}}));
        else
            EXPECT_EQ(record.folderPaths, (std::vector<std::vector<std::string>>{{"A", "a b"}}));
    }
    // The folders keep the order of the description. The two without records, 空 and 子, are there
    // as well, and 子 lies under the new name of its parent, so a renamed folder has to be renamed
    // in every path through it.
    EXPECT_EQ(result.folders, (std::vector<std::vector<std::string>>{
                                  {"A"}, {"A", "a b (2)"}, {"A", "a b"}, {"A", "空"}, {"A", "a b (2)", "子"}}));
}

// A record's file link that points outside the attachment folder (a plain
// path as a RIS "L1" brings it, or a file: address stored otherwise)
// leaves with an export only as its text: the file itself is never read.
TEST_F(RalExportTest, AFileOutsideTheAttachmentFolderLeavesAsItsLinkOnly)
{
    // Lies beside the attachment folder, not in it. The content is a text that occurs nowhere
    // else, so finding it in the exported file would prove that this file was read.
    const auto secret = home.Path() / "private" / "secret.txt";
    std::filesystem::create_directories(secret.parent_path());
    const std::string secretBytes = "TOP-SECRET-7f3a9c";
    std::ofstream(secret, std::ios::binary) << secretBytes;
    const std::string fileAddress = "file://" + secret.string();
    // L1 and L4 each bring the path as an attachment of its own, so the record starts with two
    // links to the same file.
    const ImportResult ris = RisReader().ReadText("TY  - JOUR\nTI  - Linked files\nL1  - " + secret.string() +
                                                  "\nL4  - " + secret.string() + "\nER  - \n");
    ASSERT_EQ(ris.records.size(), 1u);
    ImportRecord record = ris.records.front();
    ImportAttachment address;
    address.tag = kAdjunctFullText;
    address.link = fileAddress;
    // Goes between the two plain paths, which gives the order path, address, path expected below.
    record.attachments.insert(record.attachments.begin() + 1, address);
    const std::int32_t liid = FolIO::Test::StoreRecord(Folder(1), record, home.Path() / "scratch");

    // Asks for the files to be included; without that, missing bytes would prove nothing.
    const ImportResult result = ExportAndRead(kExportParamRecords, Variant(CComPtr<IUnknown>(Records({liid}).Get())), "", true);
    ASSERT_EQ(result.records.size(), 1u);
    std::vector<std::string> links;
    for (const ImportAttachment& attachment : result.records.front().attachments) {
        EXPECT_FALSE(attachment.hasData) << attachment.link;
        links.push_back(attachment.link);
    }
    EXPECT_EQ(links, (std::vector<std::string>{secret.string(), fileAddress, secret.string()})) << "the links as text";
    // The raw file is searched too, since the reader would not show bytes that ended up outside an
    // attachment.
    std::ifstream written(home.Path() / "out.ral", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(bytes.find(secretBytes), std::string::npos) << "the outside file's bytes were written";
    // The finish notice says how many files stayed out, and why.
    std::string notes;
    // Plugin() fetches the format from exportManage again, so the notes of the export just run
    // must still be found there. The 3 in the text stands for the three links.
    ASSERT_EQ(Plugin(kRalExportId)->GetExportNotes(&notes), S_OK);
    EXPECT_NE(notes.find("3个全文或附件的文件存放在附件文件夹之外"), std::string::npos) << notes;
}

// A library whose folders lie 3,000 levels deep exports its folder list,
// as the tree describes it (every folder's whole path), cut at the depth an
// import makes: the file reads back, its records listed at the deepest
// folder kept, and the finish notice says how many folders lay deeper.
TEST_F(RalExportTest, ATreeDeeperThanTheLimitIsWrittenDownToItAndSaysSo)
{
    // Folder 1000 + n is d<n>, below d<n-1>.
    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    // One statement makes the whole chain: d1 gets number 1001 below folder 1, d2 gets 1002 below
    // 1001, and so on to d3000 with number 4000.
    SqlConnection(connection.Get())
        .Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                 "INSERT INTO Folder(FOID,Name,ParentID,OrderNum) "
                 "SELECT 1000+i,'d'||i,CASE i WHEN 1 THEN 1 ELSE 999+i END,1 FROM n");
    // Each level adds its full path, so two levels give `\d1:;\d1\d2:;`. The text grows with the
    // square of the depth, to more than 20 million characters at 3,000 levels.
    std::string path, description;
    for (int level = 1; level <= 3000; ++level) {
        path += "\\d" + std::to_string(level);
        description += path + ":;";
    }
    // Folder 4000 is d3000, so the record lies far below the depth that is kept.
    const std::int32_t liid = Article(4000, "最深");
    // Takes off the last `;` so that the LIID follows the colon of the deepest folder, then closes
    // the entry again.
    description = "Count=1;" + description.substr(0, description.size() - 1) + std::to_string(liid) + ";";
    const ImportResult result = ExportAndRead(kExportParamFolder, Variant(std::int32_t{1}), description, false);
    ASSERT_EQ(result.records.size(), 1u);
    ASSERT_EQ(result.records.front().folderPaths.size(), 1u);
    // The record is not dropped with its folder: its path is cut to the first kFolderDepthLimit
    // names and ends at the last folder kept.
    const std::vector<std::string>& kept = result.records.front().folderPaths.front();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(kFolderDepthLimit));
    EXPECT_EQ(kept.back(), "d" + std::to_string(kFolderDepthLimit));
    // One folder for each level kept: the paths cut to the same folder must not be listed again
    // and again.
    EXPECT_EQ(result.folders.size(), static_cast<std::size_t>(kFolderDepthLimit));
    std::string notes;
    // Of 3,000 levels the first 100 are kept, so the notice counts 2,900 folders below level 100.
    ASSERT_EQ(Plugin(kRalExportId)->GetExportNotes(&notes), S_OK);
    EXPECT_NE(notes.find("2900个目录在第100层以下"), std::string::npos) << notes;
}

} // namespace
