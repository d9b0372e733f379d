/*
 * Checks RAL, the XML form in which records are exchanged, from both ends. Records built in memory
 * go through MakeRalPathString and RalWriter into a memory stream, and RalReader must give them
 * back unchanged, from text as well as from a file. Other tests feed the reader handwritten
 * documents to fix how it treats folder lists, encodings, broken XML, bad parts of good records,
 * and names or entities from outside. The folder list travels apart from the records, as the
 * pathstring attribute, and is tied to them by record ID.
 */
#include "FolIO/import/RalFormat.h"

#include "FolIO/FolderTree.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/import/TypeMap.h"
#include "FolIO/import/tests/ImportTestSupport.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FolIO;
using ImportTest::Describe;
using ImportTest::WorstLoss;

// The folder list goes to the constructor, ahead of any record. The bytes are taken only after
// Finish, when the document is complete.
std::string WriteRal(const std::vector<ImportRecord>& records, const std::string& pathString)
{
    auto stream = CMemoryStream::Create();
    RalWriter writer(stream.Get(), pathString);
    for (const ImportRecord& record : records)
        writer.Write(record);
    EXPECT_TRUE(writer.Finish());
    const auto& bytes = stream->Bytes();
    return std::string(bytes.begin(), bytes.end());
}

// A value for every stored column, of the column's kind, with the characters
// that XML and the writer must carry: markup, line breaks, blanks at the
// ends, Chinese.
std::vector<ImportField> EveryField(int seed)
{
    // The id and type columns are skipped because RecordsToExchange sets them on the record
    // itself, as sourceId and type.
    std::vector<ImportField> fields;
    std::size_t count = 0;
    const LiteratureField* columns = StoredColumns(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const LiteratureField& column = columns[i];
        if (column.id == kFieldLiid || column.id == kFieldType)
            continue;
        std::string value;
        // Values are made so that a mix-up shows. An integer column with id 5 gets 205 for seed 2,
        // and a text begins with its own column name. Dates carry a fraction, 45001.25 for seed 1,
        // so a lost time of day would be noticed too. In the texts, ]]> would end a CDATA section
        // early, and an XML parser turns a bare CR LF into LF unless the CR is escaped.
        if (column.storage == FieldStorage::Integer)
            value = std::to_string(seed * 100 + column.id);
        else if (column.storage == FieldStorage::Date)
            value = std::to_string(45000 + seed) + ".25";
        else
            value = std::string(column.column) + " <&> \"'" + std::to_string(seed) + "\r\n第二行 ]]> \t ";
        fields.push_back({column.column, value});
    }
    return fields;
}

// Repeatable pseudo-random bytes: the same size and seed give the same string. The unsigned
// arithmetic may wrap, which is well defined, and each byte is taken from bits 16 to 23 of the
// state.
std::string Bytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The first record carries everything at once, the second has fields and a folder but no note or
// attachment, and the third has only a title and no folder path. The source ids 7, 9 and 11 are
// the numbers that the folder list refers to.
std::vector<ImportRecord> RecordsToExchange()
{
    ImportRecord first;
    first.type = kJournalArticleType;
    first.fields = EveryField(1);
    first.note = {"笔记\r\n第二行 & <b>", "{\\rtf1 笔记}"};
    first.sourceId = 7;
    // The empty path stands for the target folder itself. The colon in the second folder's name is
    // also the character that ends a path in the folder list, so the reader must not split at the
    // first one it meets.
    first.folderPaths = {{}, {"心血管", "瓣膜:病"}};
    ImportAttachment link;
    link.tag = kAdjunctLink | kAdjunctFreeFullTextLink;
    link.title = "全文链接";
    link.link = "http://example.cn/a?b=1&c=2";
    link.describe = "说明";
    ImportAttachment pdf;
    pdf.tag = kAdjunctFullText;
    pdf.title = "论文.pdf";
    pdf.link = "论文.pdf";
    // 786432 is a multiple of 3, so a full part encodes to base64 without padding. The 5 bytes
    // left over form a short last part that does need it.
    pdf.data = Bytes(786432 * 2 + 5, 1); // three <Data> parts
    pdf.hasData = true;
    ImportAttachment empty;
    empty.tag = kAdjunctPicture;
    empty.title = "empty.png";
    empty.link = "empty.png";
    // A file of zero bytes is still a file: hasData must come back true although data is empty,
    // which sets it apart from a mere link.
    empty.hasData = true;
    ImportAttachment related;
    related.tag = kAdjunctRelatedFile;
    related.title = "data.xlsx";
    // No data goes with this one, so its link must survive as a whole path. Links that come with
    // data are cut to a file name, as a later test shows.
    related.link = "/home/user/data.xlsx";
    first.attachments = {link, pdf, empty, related};

    ImportRecord second;
    second.type = kBookType;
    second.fields = EveryField(2);
    second.sourceId = 9;
    second.folderPaths = {{"心血管"}};

    ImportRecord third;
    third.type = kGeneralType;
    third.fields = {{"Title", "只有标题"}};
    third.sourceId = 11;
    return {first, second, third};
}

// An ASSERT that fails here leaves only this helper, and the calling test goes on.
void ExpectSameRecords(const std::vector<ImportRecord>& actual, const std::vector<ImportRecord>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const ImportRecord& a = actual[i];
        const ImportRecord& e = expected[i];
        EXPECT_EQ(a.type, e.type);
        EXPECT_EQ(a.sourceId, e.sourceId);
        // With the counts equal, looking up each expected column is enough to notice a surplus
        // field as well as a missing one.
        ASSERT_EQ(a.fields.size(), e.fields.size());
        for (const ImportField& field : e.fields)
            EXPECT_EQ(a.Get(field.column), field.value) << field.column;
        EXPECT_EQ(a.note.content, e.note.content);
        EXPECT_EQ(a.note.fmtContent, e.note.fmtContent);
        ASSERT_EQ(a.attachments.size(), e.attachments.size());
        for (std::size_t j = 0; j < e.attachments.size(); ++j) {
            EXPECT_EQ(a.attachments[j].tag, e.attachments[j].tag);
            EXPECT_EQ(a.attachments[j].title, e.attachments[j].title);
            EXPECT_EQ(a.attachments[j].link, e.attachments[j].link);
            EXPECT_EQ(a.attachments[j].describe, e.attachments[j].describe);
            EXPECT_EQ(a.attachments[j].hasData, e.attachments[j].hasData);
            // Compared inside EXPECT_TRUE so that a mismatch does not print more than a megabyte
            // of binary data.
            EXPECT_TRUE(a.attachments[j].data == e.attachments[j].data) << "data of attachment " << j;
        }
        // A record written without any folder path is listed at the target, so it reads back with
        // one empty path instead of none.
        const auto targetItself = std::vector<std::vector<std::string>>{{}};
        EXPECT_EQ(a.folderPaths, e.folderPaths.empty() ? targetItself : e.folderPaths);
    }
}

TEST(RalFormatTest, RoundTripKeepsEveryFieldNoteAttachmentAndFolder)
{
    const std::vector<ImportRecord> records = RecordsToExchange();
    const std::string pathString = MakeRalPathString(records);
    // Count is 4 for three records because it counts listings: 7 and 11 at the target, 7 again in
    // the subfolder, and 9. Entries are ordered by path here, not by record.
    EXPECT_EQ(pathString, "Count=4;\\:7,11;\\心血管\\瓣膜:病:7;\\心血管:9;");
    const std::string ral = WriteRal(records, pathString);

    const ImportResult fromText = RalReader().ReadText(ral);
    ASSERT_FALSE(fromText.Failed()) << Describe(fromText);
    EXPECT_TRUE(fromText.warnings.empty()) << Describe(fromText);
    ExpectSameRecords(fromText.records, records);

    Folivex::Test::TempProgramFolder folder;
    const ImportResult fromFile = RalReader().ReadFile(folder.WriteFile("backup.ral", ral));
    ASSERT_FALSE(fromFile.Failed()) << Describe(fromFile);
    ExpectSameRecords(fromFile.records, records);
}

TEST(RalFormatTest, JournalServiceReplyGoesIntoTheChosenFolder)
{
    // This reply differs from what the writer makes: the id list ends in a comma, one title
    // element is in lower case, and no record has a Type. All three must pass without a warning,
    // and the missing type becomes the general one.
    const ImportResult result = RalReader().ReadText("<RAL><Records pathstring=\"Count=3;\\:1,2,3,\">"
                                                     "<Record ID=\"1\"><Title>甲</Title><Author>张三;李四</Author></Record>"
                                                     "<Record ID=\"2\"><title>乙</title></Record>"
                                                     "<Record ID=\"3\"><Title>丙</Title><Magazine>中华医学杂志</Magazine></Record>"
                                                     "</Records></RAL>");
    ASSERT_FALSE(result.Failed()) << Describe(result);
    ASSERT_EQ(result.records.size(), 3u);
    for (const ImportRecord& record : result.records) {
        EXPECT_EQ(record.folderPaths, std::vector<std::vector<std::string>>{{}});
        EXPECT_EQ(record.type, kGeneralType);
    }
    EXPECT_EQ(result.records[0].Get("Author"), "张三;李四");
    EXPECT_EQ(result.records[1].Get("Title"), "乙");
    EXPECT_EQ(WorstLoss(result), ImportLoss::None) << Describe(result);
}

// A whole library's folder list names the favourites and the recycle bin
// below the library's root; its paths are then read from the root on (the
// root's own name goes), so that an import files them into the library's
// own folders. A list that names them at its top starts below the root.
TEST(RalFormatTest, AWholeLibrarysFolderListIsReadFromTheLibrarysRoot)
{
    using Paths = std::vector<std::vector<std::string>>;
    // The first case loses 我的文献库 from the front of each path, and the root's own entry vanishes
    // from the folder list. In the second there is nothing to remove. The third has favourites but
    // no recycle bin, and the fourth has the two under different parents, so both are read as
    // ordinary folders with their paths whole.
    const struct {
        const char* label;
        std::string pathString;
        bool fromRoot;
        Paths folders;
        Paths recordPaths;
    } cases[] = {
        {"a backup of a library", "Count=2;\\我的文献库:;\\我的文献库\\我的题录\\糖尿病:1;\\我的文献库\\收藏夹:1;"
                                  "\\我的文献库\\回收站:;",
         true, {{"我的题录", "糖尿病"}, {"收藏夹"}, {"回收站"}}, {{"我的题录", "糖尿病"}, {"收藏夹"}}},
        {"a list below the root", "Count=2;\\我的题录:1;\\收藏夹:1;\\回收站:;", true,
         {{"我的题录"}, {"收藏夹"}, {"回收站"}}, {{"我的题录"}, {"收藏夹"}}},
        {"a folder with a favourites folder of its own", "Count=1;\\课题\\收藏夹:1;\\课题\\其他:;", false,
         {{"课题", "收藏夹"}, {"课题", "其他"}}, {{"课题", "收藏夹"}}},
        {"the two under two roots", "Count=1;\\甲\\收藏夹:1;\\乙\\回收站:;", false,
         {{"甲", "收藏夹"}, {"乙", "回收站"}}, {{"甲", "收藏夹"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = RalReader().ReadText("<RAL><Records pathstring=\"" + c.pathString +
                                                         "\"><Record ID=\"1\"><Title>甲</Title></Record></Records></RAL>");
        ASSERT_FALSE(result.Failed()) << Describe(result);
        ASSERT_EQ(result.records.size(), 1u);
        EXPECT_EQ(result.records[0].pathsFromRoot, c.fromRoot);
        EXPECT_EQ(result.records[0].folderPaths, c.recordPaths);
        // The list lands in exactly one of the two members and the other stays empty. Folders
        // without records, such as 回收站 in the first two cases, are listed as well.
        EXPECT_EQ(c.fromRoot ? result.rootFolders : result.folders, c.folders);
        EXPECT_TRUE((c.fromRoot ? result.folders : result.rootFolders).empty());
    }
}

// The folder list of a tree 3,000 levels deep, every folder's whole path
// as the tree writes it: the writer keeps the depth an import makes, listing
// the records of deeper folders at their ancestor on that level, counts the
// folders it cut, and asks for a cancel while it works through the list.
TEST(RalFormatTest, AFolderListDeeperThanTheLimitIsCutAndMayBeCancelled)
{
    // Since each entry repeats its whole path, the list grows with the square of the depth, to
    // about 24 million characters. Only the deepest folder holds the record.
    std::string pathString = "Count=1;", path;
    for (int level = 1; level <= 3000; ++level) {
        path += "\\d" + std::to_string(level);
        pathString += path + (level == 3000 ? ":1;" : ":;");
    }
    ImportRecord record;
    record.type = std::string(kGeneralType);
    record.fields = {{"Title", "最深"}};
    record.sourceId = 1;
    int asked = 0;
    auto stream = CMemoryStream::Create();
    RalWriter writer(stream.Get(), pathString, [&] { ++asked; });
    writer.Write(record);
    ASSERT_TRUE(writer.Finish());
    // Levels 101 to 3000 are cut, which makes 2900 folders. Record 1, listed at d3000, must
    // therefore turn up at d100, the last level kept.
    EXPECT_EQ(writer.DeepFolders(), 2900u);
    EXPECT_GT(asked, 2) << "a cancel is asked for along the list";
    const auto& bytes = stream->Bytes();
    const ImportResult result = RalReader().ReadText(std::string(bytes.begin(), bytes.end()));
    ASSERT_FALSE(result.Failed()) << Describe(result);
    ASSERT_EQ(result.records.size(), 1u);
    ASSERT_EQ(result.records[0].folderPaths.size(), 1u);
    EXPECT_EQ(result.records[0].folderPaths[0].size(), static_cast<std::size_t>(kFolderDepthLimit));
    EXPECT_EQ(result.records[0].folderPaths[0].back(), "d" + std::to_string(kFolderDepthLimit));

    // A cancel ends the writing where it is asked.
    asked = 0;
    // Only the constructor runs here, so the list is worked through, and the cancel asked for,
    // before any record is written. The exception must leave the constructor as it was thrown, and
    // a count of exactly 2 shows that nothing asks again afterwards.
    EXPECT_THROW(RalWriter(CMemoryStream::Create().Get(), pathString,
                           [&] {
                               if (++asked == 2)
                                   throw CComError(E_ABORT, "导出已取消");
                           }),
                 CComError);
    EXPECT_EQ(asked, 2);
}

TEST(RalFormatTest, EncodingsOfTextAndFile)
{
    // One string serves both halves. Read as text its declaration is untrue and must be ignored;
    // converted to GBK, which contains GB2312, and read from a file, the declaration is true and
    // must be followed.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<RAL><Records><Record><Title>糖尿病</Title>"
                             "</Record></Records></RAL>";
    // A text is UTF-8 whatever its declaration says.
    const ImportResult text = RalReader().ReadText(utf8);
    ASSERT_EQ(text.records.size(), 1u) << Describe(text);
    EXPECT_EQ(text.records[0].Get("Title"), "糖尿病");
    // A file is in the encoding its declaration names.
    Folivex::Test::TempProgramFolder folder;
    const ImportResult file =
        RalReader().ReadFile(folder.WriteFile("gbk.ral", Platform::FromUtf8(utf8, "GBK").value()));
    ASSERT_EQ(file.records.size(), 1u) << Describe(file);
    EXPECT_EQ(file.records[0].Get("Title"), "糖尿病");
}

TEST(RalFormatTest, BrokenDocumentsImportNothingAndSayWhere)
{
    const struct {
        const char* label;
        std::string text;
        std::size_t line;
    } cases[] = {
        {"empty text", "", 1},
        {"cut off", "<RAL>\n<Records>\n<Record><Title>x</Title></Record>\n<Record><Title>y", 4},
        {"mismatched tag", "<RAL>\n<Records>\n<Record><Title>x</Records>\n</RAL>", 3},
        {"another root", "<?xml version=\"1.0\"?>\n<root><Records/></root>", 2},
        {"no records", "<RAL>\n<Records/>\n</RAL>", 1},
        {"only empty records", "<RAL><Records><Record ID=\"1\"/></Records></RAL>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = RalReader().ReadText(c.text);
        ASSERT_TRUE(result.Failed());
        // The cut-off text holds one complete record before the break, and even that must not be
        // returned: a broken document imports all or nothing.
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(result.error->line, c.line) << result.error->Text();
    }
}

TEST(RalFormatTest, BadPartsOfGoodRecordsAreReported)
{
    // Wraps the part under test in a record that is otherwise good, with a title and a place in
    // folder A, so that only this part can cause a warning.
    const auto read = [](const std::string& record) {
        return RalReader().ReadText("<RAL><Records pathstring=\"Count=1;\\A:1;\"><Record ID=\"1\"><Title>t</Title>" +
                                    record + "</Record></Records></RAL>");
    };
    // Lost means that the attachment is dropped, Corrected that the content is kept in another
    // form or replaced. Base64 comes in groups of four characters, so QUJ is one short, and the $
    // in ab$c is outside its alphabet.
    const struct {
        const char* label;
        std::string record;
        ImportLoss loss;
        std::size_t attachments;
    } cases[] = {
        {"data that is no base64", "<Adjunct Tag=\"1\"><Link>a.pdf</Link><Data>ab$c</Data></Adjunct>", ImportLoss::Lost, 0},
        {"data cut inside a group", "<Adjunct Tag=\"1\"><Link>a.pdf</Link><Data>QUJ</Data></Adjunct>", ImportLoss::Lost,
         0},
        {"unknown attachment kind", "<Adjunct Tag=\"9\"><Link>x</Link></Adjunct>", ImportLoss::Lost, 0},
        {"attachment without kind", "<Adjunct><Link>x</Link></Adjunct>", ImportLoss::Lost, 0},
        {"unknown element kept in the remark", "<Colour>red</Colour>", ImportLoss::Corrected, 0},
        {"type that is no GUID", "<Type>journal</Type>", ImportLoss::Corrected, 0},
        {"good attachment", "<Adjunct Tag=\"1\"><Link>a.pdf</Link><Data>QUJD</Data></Adjunct>", ImportLoss::None, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = read(c.record);
        ASSERT_EQ(result.records.size(), 1u) << Describe(result);
        EXPECT_EQ(result.records[0].attachments.size(), c.attachments);
        EXPECT_EQ(WorstLoss(result), c.loss) << Describe(result);
        // Whatever happens to the bad part, the record itself and its folder must remain.
        EXPECT_EQ(result.records[0].folderPaths, std::vector<std::vector<std::string>>{{"A"}});
    }
    EXPECT_EQ(read("<Colour>red</Colour>").records[0].Get("Remark"), "Colour: red");
    EXPECT_EQ(read("<Adjunct Tag=\"1\"><Link>a.pdf</Link><Data>QUJD</Data></Adjunct>").records[0].attachments[0].data,
              "ABC");
}

TEST(RalFormatTest, NamesAndEntitiesFromOutsideStayHarmless)
{
    // A link that comes with data is reduced to what follows the last slash or backslash, so
    // ../../etc/cron.d/job becomes job. From ../.. no name is left, and the title takes its place.
    // Each change is reported as Corrected.
    const struct {
        const char* label;
        std::string link;
        std::string title;
        std::string name;
    } names[] = {
        {"parent folder", "../../etc/cron.d/job", "x", "job"},
        {"absolute path", "/etc/passwd", "x", "passwd"},
        {"Windows path", "C:\\Windows\\evil.dll", "x", "evil.dll"},
        {"nothing left", "../..", "paper.pdf", "paper.pdf"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.label);
        const ImportResult result = RalReader().ReadText(
            "<RAL><Records><Record><Title>t</Title><Adjunct Tag=\"1\"><Title>" + n.title + "</Title><Link>" + n.link +
            "</Link><Data>QUJD</Data></Adjunct></Record></Records></RAL>");
        ASSERT_EQ(result.records.size(), 1u) << Describe(result);
        ASSERT_EQ(result.records[0].attachments.size(), 1u);
        EXPECT_EQ(result.records[0].attachments[0].link, n.name);
        EXPECT_EQ(WorstLoss(result), ImportLoss::Corrected);
    }

    Folivex::Test::TempProgramFolder folder;
    const auto secret = folder.WriteFile("secret.txt", "TOP-SECRET");
    // The entity names a file that really exists, so an empty result cannot come from a failed
    // open. The reference must add nothing, leaving "ab", and the rest of the record is still
    // imported.
    const ImportResult external = RalReader().ReadText(
        "<!DOCTYPE RAL [<!ENTITY x SYSTEM \"file://" + secret.string() +
        "\">]><RAL><Records><Record><Title>a&x;b</Title></Record></Records></RAL>");
    ASSERT_EQ(external.records.size(), 1u) << Describe(external);
    EXPECT_EQ(external.records[0].Get("Title"), "ab");

    // Ten levels of ten references each: 10^10 characters if expanded.
    std::string bomb = "<!DOCTYPE RAL [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity refers ten times to the letter before it, so the length grows tenfold per level:
    // a is 10 characters, b 100, c 1,000, and so on up to k.
    for (char c = 'b'; c <= 'k'; ++c) {
        bomb += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += std::string("&") + char(c - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><RAL><Records><Record><Title>&k;</Title></Record></Records></RAL>";
    const ImportResult expanded = RalReader().ReadText(bomb);
    ASSERT_TRUE(expanded.Failed());
    EXPECT_EQ(expanded.error->line, 1u);
}

} // namespace
