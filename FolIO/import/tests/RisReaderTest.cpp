/*
 * Checks how RIS text turns into records: what reaches which column, what ends up in the remark,
 * the note or the attachments, and what counts as corrected or lost. Tests hand a string to
 * ReadText, or a fixture, corpus or temporary file to ReadFile, which also has to recognise the
 * encoding. Both give an ImportResult whose records, warnings, skipped count and error are
 * compared. Where records are read by index, their number is asserted first. The tests share no
 * objects, and tables of cases run in a loop with SCOPED_TRACE naming the row that failed.
 */
#include "FolIO/import/RisReader.h"

#include "FolIO/LiteratureFields.h"
#include "FolIO/import/TypeMap.h"
#include "FolIO/import/tests/ImportTestSupport.h"
#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace FolIO;
using ImportTest::Corpus;
using ImportTest::Describe;
using ImportTest::Fixture;
using ImportTest::WorstLoss;

// Works on its own copy, since text is passed by value, so the caller's string stays as it was.
// The pattern in from must not be empty: an empty pattern matches at any position, and with a
// non-empty replacement the end of the text would keep moving away from the search.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on behind the inserted text. For "\n" to "\r\n", "a\nb" becomes "a\r\nb" at
    // position 1 and the search resumes at 3. Resuming at 1 would find the same line feed again at
    // 2, and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An article, a thesis and a conference paper in one file. Repeated values come back as one string
// joined by semicolons, so a wrong count of authors or keywords shows up as a different string.
TEST(RisReaderTest, ChinesePeriodicalExportKeepsEveryField)
{
    const ImportResult result = RisReader().ReadFile(Fixture("chinese-periodical.ris"));
    ASSERT_FALSE(result.Failed()) << Describe(result);
    ASSERT_EQ(result.records.size(), 3u);
    // A file in good order must not produce remarks to the user. An unknown tag or a year that
    // can't be read would count as Corrected and show up here.
    EXPECT_TRUE(result.warnings.empty()) << Describe(result);

    const ImportRecord& article = result.records[0];
    EXPECT_EQ(article.type, kJournalArticleType);
    EXPECT_EQ(article.line, 1u);
    EXPECT_EQ(article.Get("Title"), "二甲双胍对2型糖尿病患者胰岛素抵抗的影响");
    EXPECT_EQ(article.Get("Author"), "王晓明;李红;张伟");
    EXPECT_EQ(article.Get("AuthorAddress"), "北京协和医院内分泌科;中国医学科学院基础医学研究所");
    EXPECT_EQ(article.Get("Magazine"), "中华内分泌代谢杂志");
    EXPECT_EQ(article.Get("Keyword"), "2型糖尿病;二甲双胍;胰岛素抵抗");
    EXPECT_EQ(article.Get("PubYear"), "2019");
    EXPECT_EQ(article.Get("PageNum"), "289-294");
    EXPECT_EQ(article.Get("Issue"), "04");
    EXPECT_EQ(article.Get("AccessNum"), "11-2177/R");
    EXPECT_EQ(article.Get("DOI"), "10.3760/cma.j.issn.1000-6699.2019.04.004");
    // A line wrapped inside Chinese text joins without a blank.
    EXPECT_EQ(article.Get("Abstract"), "目的　探讨二甲双胍对2型糖尿病患者胰岛素抵抗的影响。方法　选取2017年1月至2018年6月"
                                       "收治的2型糖尿病患者120例，随机分为两组。结果　治疗后观察组HOMA-IR显著降低（P<0.05）。");

    const ImportRecord& thesis = result.records[1];
    EXPECT_EQ(thesis.type, kThesisType);
    EXPECT_EQ(thesis.Get("Editor"), "刘建国");
    EXPECT_EQ(thesis.Get("Keyword"), "深度学习;肺结节;计算机辅助诊断");
    EXPECT_EQ(thesis.Get("WorksType"), "博士");

    const ImportRecord& paper = result.records[2];
    EXPECT_EQ(paper.type, kConferencePaperType);
    EXPECT_EQ(paper.Get("Author"), "赵磊;孙丽");
    EXPECT_EQ(paper.Get("PubYear"), "2018");
    // PubDate holds the full date beside the year in PubYear. A source with nothing but a year
    // leaves PubDate empty, which the row "bare year has no date" further down checks.
    EXPECT_EQ(paper.Get("PubDate"), "2018/10/12");
    EXPECT_EQ(paper.Get("PubPlace"), "上海");
    // The note is a member of the record and not a column read with Get. The corpus test below
    // checks that none of its fields has Note storage.
    EXPECT_EQ(paper.note.content, "会议摘要");
}

TEST(RisReaderTest, EveryEncodingAndLineEndReadsTheSameRecords)
{
    // Read as raw bytes, so the variants below differ from the fixture in encoding and line ends
    // alone. The fixture itself has to be UTF-8 with plain line feeds, or the CRLF rows would get
    // a doubled carriage return.
    const std::string utf8 = ImportTest::ReadBytes(Fixture("chinese-periodical.ris"));
    // Replacing line feeds in the GBK bytes works without decoding them, because both bytes of a
    // two-byte GBK character are 0x40 or higher. A byte 0x0A is therefore a line end and not half
    // of a character.
    const std::string gbk = Platform::FromUtf8(utf8, "GBK").value();
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-8 with CRLF", ReplaceAll(utf8, "\n", "\r\n")},
        {"GBK", gbk},
        {"GBK with CRLF", ReplaceAll(gbk, "\n", "\r\n")},
        {"UTF-16LE with byte-order mark", [&] {
             std::u16string wide = Platform::Utf8ToUtf16(utf8);
             // U+FEFF written low byte first is FF FE, which marks the byte order of what follows.
             std::string bytes = "\xFF\xFE";
             for (char16_t c : wide) {
                 // Low byte first: U+4E2D becomes 2D 4E. A character that needs two UTF-16 units
                 // is written unit by unit in the same way.
                 bytes += static_cast<char>(c & 0xFF);
                 // For ASCII this byte is 0, so the text is full of NUL bytes and must be handed
                 // on as a std::string with its length. Treated as a C string it would end after
                 // the first letter.
                 bytes += static_cast<char>(c >> 8);
             }
             return bytes;
         }()},
    };
    // The expected result comes from ReadText on the UTF-8 text, so the loop compares decoding
    // from a file with reading text that needs no conversion.
    const ImportResult expected = RisReader().ReadText(utf8);
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = RisReader().ReadFile(folder.WriteFile("export.ris", c.bytes));
        ASSERT_EQ(result.records.size(), expected.records.size()) << Describe(result);
        for (std::size_t i = 0; i < expected.records.size(); ++i) {
            EXPECT_EQ(result.records[i].type, expected.records[i].type);
            // The loop below walks the expected fields and would not notice an additional one in
            // the result. Comparing the counts catches it.
            ASSERT_EQ(result.records[i].fields.size(), expected.records[i].fields.size());
            for (const ImportField& field : expected.records[i].fields)
                EXPECT_EQ(result.records[i].Get(field.column), field.value) << field.column;
        }
    }
}

// A record of 100,000 author lines (and as many keyword, title and unknown
// tag lines) keeps each value once, in the order of the file. The time
// such a record takes is measured by import_bench (ReadRisManyAuthors).
TEST(RisReaderTest, AHugeRecordKeepsEachValueOnce)
{
    constexpr int kLines = 100000;
    std::string text = "TY  - JOUR\n";
    for (int i = 0; i < kLines; ++i) {
        // The names start again after 50,000 lines, so line i and line i + 50,000 hold the same
        // author. The first copy is then far back, and comparing with the previous value alone
        // would not find it.
        const std::string n = std::to_string(i % (kLines / 2));
        // The other tags repeat at their own pace: keywords after 1000 lines, titles after 3 and
        // the unknown tag ZZ after 100. Duplicates therefore have to be told apart field by field.
        text += "AU  - Author" + n + ", A.\nKW  - k" + std::to_string(i % 1000) + "\nT1  - Title " +
                std::to_string(i % 3) + "\nZZ  - v" + std::to_string(i % 100) + "\n";
    }
    text += "ER  - \n";
    const ImportResult result = RisReader().ReadText(text);
    ASSERT_EQ(result.records.size(), 1u);
    const ImportRecord& record = result.records[0];
    const std::string_view authors = record.Get("Author");
    // 50,000 different names need 49,999 separators. The comma in "Author0, A." belongs to the
    // name and separates nothing.
    EXPECT_EQ(std::count(authors.begin(), authors.end(), ';'), kLines / 2 - 1);
    EXPECT_TRUE(authors.starts_with("Author0, A.;Author1, A.;"));
    // The last name is still the one from the middle of the input: the second half repeats the
    // first and must not move a name to the end.
    EXPECT_TRUE(authors.ends_with(";Author49999, A."));
    const std::string_view keywords = record.Get("Keyword");
    // k0 to k999 are 1000 different keywords, hence 999 separators.
    EXPECT_EQ(std::count(keywords.begin(), keywords.end(), ';'), 999);
    // The first title wins. Title 1 and Title 2 differ from it and go to the remark; further
    // copies of the three add nothing.
    EXPECT_EQ(record.Get("Title"), "Title 0");
    const std::string_view remark = record.Get("Remark");
    // The remark follows the order of the lines. Pass 0 adds just "ZZ: v0", because its title
    // became the record's title. Passes 1 and 2 add a T1 line and a ZZ line each, and from pass 3
    // on the titles are repeats.
    EXPECT_TRUE(remark.starts_with("ZZ: v0\r\nT1: Title 1\r\nZZ: v1\r\nT1: Title 2\r\nZZ: v2\r\n")) << remark.substr(0, 80);
    // 100 different ZZ values and two leftover titles make 102 lines. They are joined by 101 line
    // ends, with none after the last.
    EXPECT_EQ(std::count(remark.begin(), remark.end(), '\n'), 101);
}

// A new TY line closes a record that has no ER, and so does the end of the text if the record has
// a title; both count as Corrected. A tag line between ER and the next TY belongs to no record and
// is Lost, while plain text there is passed over without a loss.
TEST(RisReaderTest, DamagedStructureKeepsWhatCanBeRead)
{
    const struct {
        const char* label;
        std::string text;
        std::size_t records;
        // Records left out of the result. That is not the same as a loss: a TY and ER pair with
        // nothing between counts here with ImportLoss::None, while the cut record without a title
        // counts here with ImportLoss::Lost.
        std::size_t skipped;
        ImportLoss worst;
        // What the import's report tells the user, when it must.
        const char* told = nullptr;
    } cases[] = {
        {"well formed", "TY  - JOUR\nTI  - A\nER  - \n", 1, 0, ImportLoss::None},
        {"last record without ER", "TY  - JOUR\nTI  - A\nER  - \nTY  - BOOK\nTI  - B\n", 2, 0, ImportLoss::Corrected,
         "文件在一条记录的中间结束"},
        // A file cut before the last record's title: the text up to the cut
        // is no reference and is not stored.
        {"file cut in a record without its title",
         "TY  - JOUR\nTI  - A\nER  - \nTY  - JOUR\nAU  - Smith, J\nAB  - The text up to the c", 1, 1, ImportLoss::Lost,
         "文件在一条记录的中间结束（最后一条记录没有结束标记“ER”），这条记录没有标题，没有导入"},
        {"TY inside a record without ER", "TY  - JOUR\nTI  - A\nTY  - BOOK\nTI  - B\nER  - \n", 2, 0,
         ImportLoss::Corrected},
        {"text before, between and after records",
         "Record #1 of 2\nProvider: x\n1.\nTY  - JOUR\nTI  - A\nER  - \n\n2.\nTY  - JOUR\nTI  - B\nER  - \ntrailer\n", 2,
         0, ImportLoss::None},
        {"tag line after ER is lost, not added to the next record",
         "TY  - JOUR\nTI  - A\nER  - \nNL  - note\nTY  - JOUR\nTI  - B\nER  - \n", 2, 0, ImportLoss::Lost},
        {"empty record between good ones", "TY  - JOUR\nTI  - A\nER  - \nTY  - GEN\nER  - \nTY  - JOUR\nTI  - B\nER  - \n",
         2, 1, ImportLoss::None},
        {"unknown type", "TY  - ZZZZ\nTI  - A\nER  - \n", 1, 0, ImportLoss::Corrected},
        {"unknown tag kept in the remark", "TY  - JOUR\nTI  - A\nJP  - CRISPR\nER  - \n", 1, 0, ImportLoss::Corrected},
        {"no year in the year tag", "TY  - JOUR\nTI  - A\nPY  - 10 15\nER  - \n", 1, 0, ImportLoss::Corrected},
        {"ER inside a continuation line is text", "TY  - JOUR\nN2  - first,\nER then more\nER  - \n", 1, 0,
         ImportLoss::None},
    };
    // In the last row "ER then more" has no dash behind the letters, so it continues the N2 text.
    // Taken as the end mark it would close the record early and leave the real ER line outside a
    // record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = RisReader().ReadText(c.text);
        // Damage is no failure as long as a record can be stored. The next test covers sources
        // where none can.
        EXPECT_FALSE(result.Failed()) << Describe(result);
        EXPECT_EQ(result.records.size(), c.records) << Describe(result);
        EXPECT_EQ(result.skipped, c.skipped);
        EXPECT_EQ(WorstLoss(result), c.worst) << Describe(result);
        if (c.told) {
            const bool shown = std::ranges::any_of(result.warnings, [&](const ImportIssue& issue) {
                // The right words are not enough. The issue must also be marked told or be a loss,
                // so the same text in an ordinary warning does not pass.
                return (issue.told || issue.loss == ImportLoss::Lost) && issue.message.find(c.told) != std::string::npos;
            });
            EXPECT_TRUE(shown) << Describe(result);
        }
    }
}

// A source that yields no record has to give an error with a line and a message, not a success
// with an empty list.
TEST(RisReaderTest, SourcesWithoutRecordsFailWithTheirPosition)
{
    const struct {
        const char* label;
        std::string text;
        // Expected line, counted from 1. Blank lines count but are not blamed: two of them before
        // JF give 3. An empty text still gives 1, and a file of empty records gives the line of
        // its first TY.
        std::size_t line;
    } cases[] = {
        {"empty text", "", 1},
        {"prose", "This is not a reference list.\nNor is this.\n", 1},
        {"tags without TY", "\n\nJF  - Journal\nT1  - Title\nER  - \n", 3},
        {"only empty records", "TY  - JOUR\nER  - \nTY  - BOOK\nER  - \n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = RisReader().ReadText(c.text);
        // The error is read through a pointer-like member below, so an unexpected success has to
        // stop the test here.
        ASSERT_TRUE(result.Failed());
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(result.error->line, c.line);
        EXPECT_FALSE(result.error->message.empty());
    }

    Folivex::Test::TempProgramFolder folder;
    // The length is needed because of the NUL: 10 characters of the TY line, the line feed, NUL
    // and 0x01 make 13. Without it the string would end before the NUL and the file would hold an
    // ordinary TY line.
    const ImportResult binary = RisReader().ReadFile(folder.WriteFile("x.ris", std::string("TY  - JOUR\n\0\x01", 13)));
    ASSERT_TRUE(binary.Failed());
    EXPECT_EQ(binary.error->line, 2u);
    // A file that isn't there comes back as a failed result too, so a caller has one check for
    // unreadable content and a missing file.
    EXPECT_TRUE(RisReader().ReadFile(folder.Path() / "missing.ris").Failed());
}

// A row looks at one column and says nothing about the others. Pages show the kind of rule that is
// checked: SP 49 and EP 52 are joined to 49-52, but SP 49-52 already is a range and stays as it is
// instead of becoming 49-52-52.
TEST(RisReaderTest, ValuesAreJoinedTheWayTheirFieldNeeds)
{
    // Some rows differ in the order of their tags, because the outcome must not depend on it. SP
    // and EP win PageNum even when C7 comes first; C7 takes the column when there are no pages.
    const struct {
        const char* label;
        // The lines between TY and ER. The last one must end in a line feed, or the ER line added
        // below would become part of its value and the record would have no end mark.
        std::string body;
        std::string column;
        // An empty string means that the column must hold nothing: "PY  - 2016" gives a year but
        // no date, and a title repeated word for word leaves no remark.
        std::string expected;
    } cases[] = {
        {"authors of repeated tags", "AU  - Smith, J\nA1  - Doe, K\n", "Author", "Smith, J;Doe, K"},
        {"authors split at semicolons, each once", "AU  - Smith, J; Doe, K;\nAU  - Doe, K\n", "Author", "Smith, J;Doe, K"},
        {"keywords on continuation lines", "KW  - first\nsecond\nthird\n", "Keyword", "first;second;third"},
        {"wrapped title", "TI  - A long\n      title\n", "Title", "A long title"},
        {"second title kept in the remark", "TI  - One\nT1  - Two\n", "Remark", "T1: Two"},
        {"same title twice", "TI  - One\nT1  - One\n", "Remark", ""},
        {"abstract and identical N2 once", "AB  - Text.\nN2  - Text.\n", "Abstract", "Text."},
        {"start and end page", "SP  - 49\nEP  - 52\n", "PageNum", "49-52"},
        {"page range in SP", "SP  - 49-52\nEP  - 52\n", "PageNum", "49-52"},
        {"year and date", "PY  - 2001/09/01/\n", "PubDate", "2001/09/01"},
        {"year of a date", "Y1  - 2015/october\n", "PubYear", "2015"},
        {"bare year has no date", "PY  - 2016\n", "PubDate", ""},
        {"year of a date alone", "DA  - 2019/03/01\n", "PubYear", "2019"},
        {"a date beside the year keeps the year", "PY  - 2018\nDA  - 2019/03/01\n", "PubYear", "2018"},
        {"article number without pages", "C7  - e104501\n", "PageNum", "e104501"},
        {"pages before an article number", "C7  - 104501\nSP  - 49\nEP  - 52\n", "PageNum", "49-52"},
        {"article number beside pages kept in the remark", "SP  - 49\nC7  - 104501\n", "Remark", "C7: 104501"},
        {"DOI from a resolver address", "DO  - http://dx.doi.org/10.1002/cpp.2398\n", "DOI", "10.1002/cpp.2398"},
        {"DOI with prefix", "DO  - doi:10.1201/b19107-2\n", "DOI", "10.1201/b19107-2"},
        {"value that is no DOI", "DO  - none\n", "Remark", "DO: none"},
        {"single blank before the dash", "AU - 张三\nKW - 甲;乙;\n", "Keyword", "甲;乙"},
        {"value without blank after the dash", "VL  -27\n", "Vol", "27"},
    };
    // What a continuation line means depends on the field. Under KW it is another keyword, so
    // three lines give "first;second;third"; under TI it is the rest of the text and is joined
    // with one blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = RisReader().ReadText("TY  - JOUR\n" + c.body + "ER  - \n");
        // Many of these records have no title and are kept all the same, since ER closes them. The
        // record dropped for want of a title in DamagedStructureKeepsWhatCanBeRead was cut off by
        // the end of the text.
        ASSERT_EQ(result.records.size(), 1u) << Describe(result);
        // For the DOI rows the stored value is the bare identifier starting with "10.", without
        // resolver address or "doi:" prefix. A value with no DOI in it, such as "none", moves to
        // the remark with its tag.
        EXPECT_EQ(result.records[0].Get(c.column), c.expected);
    }
}

// Links are split at semicolons and a repeated one is dropped, whereas a note keeps its repeated
// lines.
TEST(RisReaderTest, LinksBecomeAttachmentsAndNotesStayLineByLine)
{
    const ImportResult result = RisReader().ReadText("TY  - JOUR\n"
                                                     "UR  - http://a.example; http://b.example\n"
                                                     "UR  - http://a.example\n"
                                                     "L1  - /home/u/paper.pdf\n"
                                                     "N1  - None\n"
                                                     "N1  - None\n"
                                                     "      indented\n"
                                                     "ER  - \n");
    ASSERT_EQ(result.records.size(), 1u);
    const auto& attachments = result.records[0].attachments;
    // The first UR line gives two links, the second repeats one of them and adds nothing, and L1
    // gives the third. They stand in the order of the file.
    ASSERT_EQ(attachments.size(), 3u);
    EXPECT_EQ(attachments[0].Kind(), kAdjunctLink);
    EXPECT_EQ(attachments[0].link, "http://a.example");
    EXPECT_EQ(attachments[1].link, "http://b.example");
    EXPECT_EQ(attachments[2].Kind(), kAdjunctFullText);
    // The title is taken from the last part of the path.
    EXPECT_EQ(attachments[2].title, "paper.pdf");
    // Both "None" lines stay, and the blanks before "indented" are dropped. The continuation line
    // starts a new line here, where a title would join it with a blank.
    EXPECT_EQ(result.records[0].note.content, "None\r\nNone\r\nindented");
}

// A link the user may click later is a web address or nothing: the rest is
// kept as text in the remark, with a warning.
TEST(RisReaderTest, OnlyWebAddressesBecomeLinks)
{
    const ImportResult result = RisReader().ReadText("TY  - JOUR\n"
                                                     "UR  - javascript:alert(1)\n"
                                                     "UR  - file:///etc/passwd\n"
                                                     "L2  - /usr/bin/xterm\n"
                                                     "UR  - HTTPS://a.example/x\n"
                                                     "ER  - \n");
    ASSERT_EQ(result.records.size(), 1u);
    const auto& attachments = result.records[0].attachments;
    // L2 is stricter than L1: the whole path /usr/bin/xterm is refused here, while the next test
    // expects L1 to accept such a path.
    ASSERT_EQ(attachments.size(), 1u);
    // The scheme is recognised in capitals too, and the address is stored as written instead of
    // being put in lower case.
    EXPECT_EQ(attachments[0].link, "HTTPS://a.example/x");
    // Refused values keep their tag as a prefix and their order in the file, so it stays visible
    // which field each one came from.
    EXPECT_EQ(result.records[0].Get("Remark"), "UR: javascript:alert(1)\r\nUR: file:///etc/passwd\r\nL2: /usr/bin/xterm");
    // One warning for each refused value; the accepted address adds none.
    EXPECT_EQ(result.warnings.size(), 3u) << Describe(result);
}

// A file's full texts, related files and pictures are kept as links to
// where they are: a web address or a whole path on this machine. A "file:"
// address or a path relative to somewhere unknown ("../../x", another
// program's "internal-pdf://") names no file the user chose: it is no
// attachment, is kept as text in the remark, and the import's answer says so.
TEST(RisReaderTest, FileAddressesAndRelativePathsNeverBecomeFullTexts)
{
    const struct {
        const char* label;
        const char* line;
        // Whether the value becomes an attachment. If not, it has to appear both in the remark and
        // in a warning, so that it can't vanish unnoticed.
        bool attached;
    } cases[] = {
        {"whole path", "L1  - /home/u/paper.pdf", true},
        {"whole Windows path", "L1  - C:\\Papers\\paper.pdf", true},
        {"Windows network path", "L1  - \\\\server\\papers\\paper.pdf", true},
        {"web address", "L1  - https://a.example/paper.pdf", true},
        {"file address", "L1  - file:///etc/passwd", false},
        {"file address in capitals", "L1  - FILE:/etc/passwd", false},
        {"relative path up", "L1  - ../../x", false},
        {"plain file name", "L1  - paper.pdf", false},
        {"another program's store", "L1  - internal-pdf://0123456789/paper.pdf", false},
        {"related file up", "L3  - ../table.xls", false},
        {"picture as file address", "L4  - file:///home/u/figure.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The title gives the record content of its own, so one record is expected whether the
        // link is taken or refused.
        const ImportResult result = RisReader().ReadText("TY  - JOUR\nTI  - A\n" + std::string(c.line) + "\nER  - \n");
        ASSERT_EQ(result.records.size(), 1u) << Describe(result);
        const ImportRecord& record = result.records[0];
        // The value starts at offset 6, after two letters of tag, two blanks, the dash and a
        // blank. New rows must keep this spacing, or the wrong text is compared.
        const std::string link = std::string(c.line).substr(6);
        if (c.attached) {
            ASSERT_EQ(record.attachments.size(), 1u);
            EXPECT_EQ(record.attachments[0].link, link);
            EXPECT_EQ(record.Get("Remark"), "");
            EXPECT_TRUE(result.warnings.empty()) << Describe(result);
            continue;
        }
        // The message is built only when the check fails, which means there is an attachment, so
        // index 0 is valid there.
        EXPECT_TRUE(record.attachments.empty()) << record.attachments[0].link;
        // The expected remark is put together from the row itself: "L3  - ../table.xls" gives "L3:
        // ../table.xls".
        EXPECT_EQ(record.Get("Remark"), std::string(c.line).substr(0, 2) + ": " + link);
        ASSERT_EQ(result.warnings.size(), 1u) << Describe(result);
        EXPECT_TRUE(result.warnings[0].told) << "the import's answer names it";
        // The message has to quote the refused value, so the user can tell which link is meant.
        EXPECT_NE(result.warnings[0].message.find(link), std::string::npos) << result.warnings[0].message;
    }
}

// A patent's RIS number (SN, or M1 when SN is empty) and country (CY) go
// to the columns the patent type shows, 专利号 and 国别, not to the ISSN
// and the place of publication, which it hides.
TEST(RisReaderTest, PatentsKeepTheirNumberAndCountry)
{
    // Rows point at records inside the results file and more. Both must stay alive and unchanged
    // until the loop is over.
    struct Case {
        const char* label;
        const ImportRecord* record;
        const char* number;
        const char* country;
        // Rows that leave this out expect an empty remark, which shows that the number and the
        // country were not stored there as well.
        const char* remark = "";
    };
    const ImportResult file = RisReader().ReadFile(Fixture("patents.ris"));
    // Has to stop on a wrong count, because the table takes the addresses of elements 0 to 2.
    ASSERT_EQ(file.records.size(), 3u) << Describe(file);
    EXPECT_TRUE(file.warnings.empty()) << Describe(file);
    // Beside the number, M1 and a database's accession number are other
    // numbers: kept in the remark, whichever comes first.
    const ImportResult more = RisReader().ReadText("TY  - PAT\nTI  - A\nAN  - 1987-123456\nM1  - 07/123,456\n"
                                                   "SN  - US 4683202\nCY  - US\nER  - \n");
    ASSERT_EQ(more.records.size(), 1u) << Describe(more);
    // Keeping a patent's spare numbers in the remark is no loss, unlike an unknown tag, which
    // counts as Corrected.
    EXPECT_EQ(WorstLoss(more), ImportLoss::None) << Describe(more);
    const Case cases[] = {
        {"English", &file.records[0], "US 4683202", "United States"},
        {"Chinese", &file.records[1], "88105607.3", "中国"},
        {"M1 with an empty SN", &file.records[2], "EP 0123456", "European Patent Office"},
        {"AN and M1 beside SN", &more.records[0], "US 4683202", "US", "AN: 1987-123456\r\nM1: 07/123,456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.record->type, kPatentType);
        // In the last row AN and M1 stand before SN, yet SN gives the number. The first tag that
        // could supply one must not settle the column.
        EXPECT_EQ(c.record->Get("AccessNum"), c.number);
        EXPECT_EQ(c.record->Get("City"), c.country);
        // The number and the country are moved and not copied, so the columns they have in other
        // types must stay empty.
        EXPECT_EQ(c.record->Get("ISSN"), "");
        EXPECT_EQ(c.record->Get("PubPlace"), "");
        EXPECT_EQ(c.record->Get("Remark"), c.remark);
    }

    // Other types keep SN as the ISSN and CY as the place.
    const ImportResult journal = RisReader().ReadText("TY  - JOUR\nTI  - A\nSN  - 0140-6736\nCY  - London\nER  - \n");
    ASSERT_EQ(journal.records.size(), 1u);
    EXPECT_EQ(journal.records[0].Get("ISSN"), "0140-6736");
    EXPECT_EQ(journal.records[0].Get("PubPlace"), "London");
    // The reverse check: a journal article's SN must not leak into the column used for patent
    // numbers.
    EXPECT_EQ(journal.records[0].Get("AccessNum"), "");
}

// The record counts and values below are read off the files themselves.
TEST(RisReaderTest, CorpusFilesImportWithTheirRecords)
{
    const struct {
        const char* file;
        std::size_t records;
        std::size_t skipped;
        // Position among the imported records. Skipped ones are not counted, so it can differ from
        // the position in the file.
        std::size_t index;
        // A sample of that record's columns, not its full content. An empty string says that the
        // column must hold nothing: the year tag with "10 15" leaves PubYear empty and goes to the
        // remark.
        std::map<std::string, std::string> values;
    } cases[] = {
        {"asreview_baseline_empty_values.ris", 4, 0, 0, {{"Title", "Title of reference"}}},
        // 61 TY lines: two of them carry nothing but their type.
        {"asreview_baseline_reference_types.ris", 59, 2, 0, {{"Remark", ""}}},
        {"asreview_baseline_tag-notes.ris", 12, 0, 0, {{"Title", "Only title"}}},
        {"asreview_faulty_year.ris", 1, 0, 0, {{"PubYear", ""}, {"Remark", "PY: 10 15"}}},
        {"asreview_ovid_psycinfo.ris", 6, 0, 0,
         {{"DOI", "10.1002/cpp.2398"}, {"Publisher", "John Wiley & Sons"}, {"ISSN", "1063-3995"}}},
        {"asreview_proquest.ris", 6, 0, 0, {{"DOI", "10.1002/jts.22387"}, {"PubYear", "2019"}}},
        {"asreview_pubmed_zotero.ris", 6, 0, 0,
         {{"Magazine", "Przeglad gastroenterologiczny"}, {"MagazineAB", "Prz Gastroenterol"}, {"PageNum", "121-128"}}},
        {"asreview_ris_issue_1099.txt", 7, 0, 0, {{"PageNum", "271-278"}, {"Issue", "3"}}},
        {"asreview_ris_issue_992.txt", 19, 0, 0, {{"Vol", "11"}, {"PageNum", "1-5"}}},
        {"asreview_web_of_science.txt", 10, 0, 0,
         {{"Author", "Alceste, F;Luke, TJ;Kassin, SM"}, {"ISSN", "2211-3681;2211-369X"}, {"Publisher", "ELSEVIER SCIENCE INC"}}},
        {"jabref_RisImporterTest1.ris", 3, 8, 0, {{"Magazine", "Empirical Software Engineering"}}},
        {"jabref_RisImporterTest4a.ris", 1, 0, 0, {{"Publisher", "HarperPerennial"}, {"PubPlace", "New York"}}},
        {"jabref_RisImporterTest4b.ris", 1, 0, 0, {{"Editor", "Robinson, W. F.;Huxtable, C. R. R."}}},
        {"jabref_RisImporterTest4c.ris", 1, 0, 0, {{"Vol", "50(2)"}, {"PageNum", "49-52"}}},
        {"jabref_RisImporterTest5b.ris", 1, 0, 0, {{"ISSN", "1873-3441"}, {"PubYear", "2009"}}},
        {"jabref_RisImporterTest6.ris", 1, 0, 0, {{"DOI", "10.1155/2013/219840"}, {"PubDate", "2013/04/18"}}},
        {"jabref_RisImporterTest7.ris", 1, 0, 0, {{"Author", "Smith, Bob;Doe, Jan;Brown, Judy"}, {"PubYear", "2015"}}},
        {"jabref_RisImporterTest9.ris", 1, 0, 0, {{"Magazine", "Neuron"}, {"PageNum", "280-284"}}},
        {"jabref_RisImporterTestDOI.ris", 1, 0, 0, {{"ISSN", "0915-5287;2187-5626"}}},
        {"jabref_RisImporterTestDate1.1.ris", 1, 0, 0, {{"PubYear", "2005"}, {"PubDate", "2005/07/15"}}},
        {"jabref_RisImporterTestDoiAndJournalTitle.ris", 1, 0, 0, {{"DOI", "10.1201/b19107-2"}, {"Magazine", "Journal"}}},
        {"jabref_RisImporterTestScience.ris", 1, 0, 0, {{"Magazine", "Acta Materialia"}, {"Issue", ""}}},
        {"jabref_RisImporterTestScopus.ris", 1, 0, 0, {{"DOI", "10.1016/j.jmps.2004.03.010"}, {"Vol", "52"}}},
        {"rispy_example_basic.ris", 1, 0, 0,
         {{"Title", "A Mathematical Theory of Communication"}, {"Author", "Shannon,Claude E."}, {"PageNum", "379-423"}}},
        {"rispy_example_bom.ris", 1, 0, 0, {{"DOI", "10.1186/s40981-020-0316-0"}}},
        {"rispy_example_custom_list_tags.ris", 1, 0, 0, {{"ISSN", "12345;ABCDEFG;666666"}}},
        {"rispy_example_extraneous_data.ris", 2, 0, 1, {{"Title", "The title of the reference"}}},
        {"rispy_example_full.ris", 2, 0, 0, {{"Keyword", "Pippi;Nordwind;Piraten"}, {"MagazineAB", "lorem"}}},
        {"rispy_example_full_without_whitespace.ris", 2, 0, 0, {{"Keyword", "Pippi;Nordwind;Piraten"}}},
        {"rispy_example_multi_unknown_tags.ris", 1, 0, 0, {{"Remark", "JP: CRISPR\r\nDC: Direct Current"}}},
        {"rispy_example_multiline.ris", 3, 0, 2,
         {{"Abstract", "first line, ER then second line and at the end the last line"}}},
        {"rispy_example_single_unknown_tag.ris", 1, 0, 0, {{"Remark", "JP: CRISPR\r\nJP: Direct Current"}}},
        {"rispy_example_urls.ris", 4, 0, 0, {{"Vol", "27"}}},
        {"rispy_example_utf_chars.ris", 1, 0, 0, {{"Magazine", "Gynecology, Obstetrics and Perinatology"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ImportResult result = RisReader().ReadFile(Corpus(std::string("ris/") + c.file));
        ASSERT_FALSE(result.Failed()) << Describe(result);
        // The index below relies on this count. A mismatch ends the whole test, so the rows after
        // the failing one are not run.
        ASSERT_EQ(result.records.size(), c.records) << Describe(result);
        EXPECT_EQ(result.skipped, c.skipped);
        for (const auto& [column, value] : c.values)
            EXPECT_EQ(result.records[c.index].Get(column), value) << column;
        // These checks go over all records of a file and not just the one at index.
        for (const ImportRecord& record : result.records) {
            EXPECT_FALSE(record.type.empty());
            for (const ImportField& field : record.fields) {
                // A column must be one that FindField knows. Note and Attachments storage is ruled
                // out because a record carries those in members of its own, and Folders storage is
                // not accepted among the fields either.
                const auto stored = FindField(field.column);
                ASSERT_TRUE(stored && stored->storage != FieldStorage::Note &&
                            stored->storage != FieldStorage::Attachments && stored->storage != FieldStorage::Folders)
                    << field.column;
            }
        }
    }

    const ImportResult corrupted = RisReader().ReadFile(Corpus("ris/jabref_RisImporterCorrupted.ris"));
    ASSERT_TRUE(corrupted.Failed());
    EXPECT_EQ(corrupted.error->line, 2u);
}

// The records in this corpus file name their reference type in their note, which lets the test
// look them up by name instead of by position.
TEST(RisReaderTest, ReferenceTypesLeadToTheirLiteratureTypes)
{
    const ImportResult result = RisReader().ReadFile(Corpus("ris/asreview_baseline_reference_types.ris"));
    std::map<std::string, std::string> typeOf;
    std::map<std::string, std::string> kindOf;
    for (const ImportRecord& record : result.records) {
        const std::string_view note = record.note.content;
        // The key is what follows the colon and one blank, so a note "x: Book" gives "Book". Each
        // note has to contain a colon for this to work.
        typeOf[std::string(note.substr(note.find(':') + 2))] = record.type;
        kindOf[std::string(note.substr(note.find(':') + 2))] = record.Get("PubType");
    }
    // The file gives 59 records, so 59 keys mean that no two share a name and overwrite each other
    // in the maps.
    ASSERT_EQ(typeOf.size(), 59u);
    // A sample of the 59 names. Several reference types share one literature type, and Map,
    // Generic and Podcast end up as general records.
    const std::pair<const char*, std::string_view> expected[] = {
        {"Journal Article", kJournalArticleType},   {"Full Journal", kJournalArticleType},
        {"In Press Article", kJournalArticleType},  {"Magazine Article", kJournalArticleType},
        {"Book", kBookType},                        {"Edited Book", kBookType},
        {"Book Section", kBookChapterType},         {"Electronic Book Section", kBookChapterType},
        {"Thesis", kThesisType},                    {"Conference Paper", kConferencePaperType},
        {"Conference Proceeding", kConferencePaperType}, {"Patent", kPatentType},
        {"Newspaper Article", kNewspaperArticleType}, {"Web Page", kWebPageType},
        {"Blog", kWebPageType},                     {"Map", kGeneralType},
        {"Generic", kGeneralType},                  {"Podcast", kGeneralType},
    };
    // Looking up a name that is missing yields an empty string, so a misspelt name fails as a
    // wrong type.
    for (const auto& [name, type] : expected)
        EXPECT_EQ(typeOf[name], type) << name;
    // A report and a standard are general records that keep their kind.
    EXPECT_EQ(kindOf["Report"], "Report");
    EXPECT_EQ(kindOf["Standard"], "Standard");
    // Map is a general record as well but keeps no kind. A missing name would also read as empty
    // here; the Map row in the table above shows that the name is present.
    EXPECT_EQ(kindOf["Map"], "");
    EXPECT_EQ(typeOf["Standard"], kGeneralType);
}

} // namespace
