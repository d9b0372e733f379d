#include "FolIO/import/ImportReader.h"

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace FolIO;

TEST(ImportReaderTest, FilterIdsChooseTheirReader)
{
    const struct {
        std::string_view id;
        bool reads;
    } cases[] = {
        {kRisFilterId, true},
        {"{8144cbad-1e89-4c25-9c27-6b4ae1378399}", true},
        {kRalFilterId, true},
        {kWebOfScienceFilterId, true},
        {kMedlineFilterId, true},
        {kPeriodicalTextFilterId, true},
        {kPeriodicalRecordPageFilterId, true},
        {kDocumentFilterId, true},
        {kPdfFilterId, true},
        {kPubMedPluginId, false},
        {kRalExportFilterId, false},
        {"", false},
        {"not a GUID", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeImportReader(c.id) != nullptr, c.reads) << c.id;

    // The same RIS text through the reader the RIS id chooses.
    const ImportResult result =
        MakeImportReader(kRisFilterId)->ReadFile(ImportTest::Fixture("chinese-periodical.ris"));
    EXPECT_EQ(result.records.size(), 3u) << ImportTest::Describe(result);
}

// Files without a byte-order mark that are no UTF-8: both fixtures are
// valid GBK and valid Windows-1252 alike, and of the same length; the
// reading that makes sense is taken, and the report says it was a guess.
TEST(ImportReaderTest, UnmarkedEncodingIsWeighedAndTheGuessReported)
{
    const struct {
        const char* label;
        std::string bytes;
        const char* author;
        const char* title;
        const char* warning; // empty: no guess to report
    } cases[] = {
        {"Latin-1 German and French names", ImportTest::ReadBytes(ImportTest::Fixture("latin1-names.ris")),
         "Müller, Jürgen;Lefèvre, Hélène;Schäfer, Françoise;Böhm, Gérard",
         "Dysplastischer Nävus und Morbus Ménière: Übersicht", "Windows-1252"},
        {"GBK Chinese titles", ImportTest::ReadBytes(ImportTest::Fixture("gbk-titles.ris")), "王晓明;李红",
         "二甲双胍对2型糖尿病患者胰岛素抵抗的影响", "GBK"},
        {"Latin-1 that is no GBK", "TY  - JOUR\nAU  - Dupr\xE9, Andr\xE9\nTI  - Caf\xE9\nER  - \n", "Dupré, André",
         "Café", "Windows-1252"},
        // "Größe": F6 DF weighs as much as one GB2312 character as it does
        // as two Latin letters; inside a plain-letter word it is Latin.
        {"accented pair inside a word", "TY  - JOUR\nAU  - Gr\xF6\xDF" "e, Anna\nTI  - Gr\xF6\xDF" "e\nER  - \n",
         "Größe, Anna", "Größe", "Windows-1252"},
        {"Chinese pair after a Latin word stays Chinese", "TY  - JOUR\nAU  - \xCD\xF5\nTI  - CT\xBC\xEC\xB2\xE9\nER  - \n",
         "王", "CT检查", "GBK"},
        // GBK writes "í" and "á" as A8AA and A8A2, which Windows-1252 reads
        // as the symbols "¨ª" and "¨¢" inside the words.
        {"GBK's accented Latin letters inside Western names",
         "TY  - JOUR\r\nAU  - Gonz\xA8\xA2lez, Mar\xA8\xAA" "a\r\nTI  - Molina-Bol\xA8\xAAvar and Gonz\xA8\xA2lez\r\nER  - \r\n",
         "González, María", "Molina-Bolívar and González", "GBK"},
        {"UTF-8 is no guess", "TY  - JOUR\nAU  - Müller, Jürgen\nTI  - 糖尿病\nER  - \n", "Müller, Jürgen", "糖尿病", ""},
    };
    ASSERT_EQ(cases[0].bytes.size(), cases[1].bytes.size());
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = MakeImportReader(kRisFilterId)->ReadFile(folder.WriteFile("unmarked.ris", c.bytes));
        ASSERT_EQ(result.records.size(), 1u) << ImportTest::Describe(result);
        EXPECT_EQ(result.records[0].Get("Author"), c.author);
        EXPECT_EQ(result.records[0].Get("Title"), c.title);
        const bool guessed = !result.warnings.empty() && result.warnings[0].line == 0 && result.warnings[0].told;
        EXPECT_EQ(guessed, *c.warning != 0) << ImportTest::Describe(result);
        if (guessed && *c.warning) {
            EXPECT_NE(result.warnings[0].message.find(c.warning), std::string::npos) << result.warnings[0].message;
        }
    }
    // Chinese text with a broken character is no text in GBK, and is not
    // taken for Windows-1252 either.
    std::string broken = cases[1].bytes;
    broken.insert(broken.find("ER  - "), "\xB0\n");
    EXPECT_TRUE(Platform::ToUtf8(broken, "WINDOWS-1252"));
    const ImportResult refused = MakeImportReader(kRisFilterId)->ReadFile(folder.WriteFile("broken.ris", broken));
    EXPECT_TRUE(refused.Failed()) << ImportTest::Describe(refused);

    // The first two are a real choice: each decodes in both code pages.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Platform::ToUtf8(cases[i].bytes, "GBK")) << cases[i].label;
        EXPECT_TRUE(Platform::ToUtf8(cases[i].bytes, "WINDOWS-1252")) << cases[i].label;
    }
}

// Unmarked titles as Western and Chinese programs write them: typographic
// quotes and dashes, "µg" and "°C", accented words read as Windows-1252
// (also where GBK reads the bytes as well, or where it cannot read them);
// Chinese titles, holding the same bytes as lead bytes, stay GBK. Read
// whole and streamed alike.
TEST(ImportReaderTest, WesternPunctuationAndSignsReadAsWindows1252)
{
    const struct {
        const char* label;
        std::string title; // the title's bytes
        const char* text;  // as stored
        const char* guess;
    } cases[] = {
        {"curly apostrophe only", "The patient\x92s view", "The patient’s view", "Windows-1252"},
        {"curly apostrophe and micro sign", "The patient\x92s dose was 10 \xB5g daily",
         "The patient’s dose was 10 µg daily", "Windows-1252"},
        {"apostrophe and dash GBK cannot read", "Patients\x92 outcomes \x96 a review", "Patients’ outcomes – a review",
         "Windows-1252"},
        {"dashes only", "Pain \x96 a review \x97 part 2", "Pain – a review — part 2", "Windows-1252"},
        {"double quotes", "\x93Smart\x94 stents", "“Smart” stents", "Windows-1252"},
        {"micro sign", "Dose: 5 \xB5g/kg", "Dose: 5 µg/kg", "Windows-1252"},
        {"degree sign", "Stored at 4 \xB0" "C", "Stored at 4 °C", "Windows-1252"},
        {"accented words GBK cannot read", "d\xE9j\xE0 vu \xE0 la carte", "déjà vu à la carte", "Windows-1252"},
        {"accented name", "Caf\xE9 au lait spots in M\xFCller\x92s patients", "Café au lait spots in Müller’s patients",
         "Windows-1252"},
        {"Chinese title", "\xB6\xFE\xBC\xD7\xCB\xAB\xEB\xD2\xB5\xC4\xD7\xF7\xD3\xC3", "二甲双胍的作用", "GBK"},
        {"Chinese with micro and degree lead bytes", "\xB0\xA1\xB5\xC4 10\xA6\xCCg \xCE\xC2\xB6\xC8",
         "啊的 10μg 温度", "GBK"},
        {"Chinese with full-width quotes", "\xA1\xB0\xCC\xC7\xC4\xF2\xB2\xA1\xA1\xB1\xBB\xBC\xD5\xDF",
         "“糖尿病”患者", "GBK"},
        {"Chinese after a Latin abbreviation", "CT\xBC\xEC\xB2\xE9", "CT检查", "GBK"},
    };
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes = "TY  - JOUR\nTI  - " + c.title + "\nER  - \n";
        ImportResult decoded;
        const std::optional<std::string> whole = DecodeSource(bytes, decoded);
        ASSERT_TRUE(whole) << ImportTest::Describe(decoded);
        EXPECT_NE(whole->find(c.text), std::string::npos) << *whole;
        const ImportResult result = MakeImportReader(kRisFilterId)->ReadFile(folder.WriteFile("unmarked.ris", bytes));
        ASSERT_EQ(result.records.size(), 1u) << ImportTest::Describe(result);
        EXPECT_EQ(result.records[0].Get("Title"), c.text);
        ASSERT_FALSE(result.warnings.empty());
        EXPECT_NE(result.warnings[0].message.find(c.guess), std::string::npos) << result.warnings[0].message;
    }
}

// Files of odd shapes stream in chunks of bounded size: lines ending in
// "\r" alone are lines, and a line far longer than any field is cut (at a
// whole character) while the records after it read as they stand.
TEST(ImportReaderTest, LongLinesAreCutAndCarriageReturnsEndLines)
{
    constexpr std::size_t kHuge = std::size_t(9) << 20;
    constexpr std::size_t kBound = std::size_t(4) << 20; // the longest chunk a cut line makes
    const auto ris = [](const std::string& title, const char* end) {
        return "TY  - JOUR" + std::string(end) + "TI  - " + title + end + "ER  - " + end + "TY  - JOUR" + end +
               "TI  - After" + end + "ER  - " + end;
    };
    const std::string chinese = *Platform::FromUtf8("糖尿病", "GBK");
    std::string gbkHuge;
    while (gbkHuge.size() < kHuge)
        gbkHuge += chinese;
    std::string utf8Huge;
    while (utf8Huge.size() < kHuge)
        utf8Huge += "糖尿病";
    const struct {
        const char* label;
        std::string bytes;
        const char* firstTitleStart; // UTF-8
        std::size_t secondLine;     // where "After"'s record starts
        std::size_t block;
    } cases[] = {
        {"carriage returns only", ris("Short", "\r"), "Short", 4, 8},
        {"a huge line, LF", ris(std::string(kHuge, 'x'), "\n"), "xxxx", 4, std::size_t(1) << 20},
        {"a huge line, CRLF", ris(std::string(kHuge, 'x'), "\r\n"), "xxxx", 4, std::size_t(1) << 20},
        {"a huge line, CR", ris(std::string(kHuge, 'x'), "\r"), "xxxx", 4, std::size_t(1) << 20},
        {"a huge GBK line", ris(gbkHuge, "\n"), "糖尿病糖尿病", 4, std::size_t(1) << 20},
        {"a huge UTF-8 line", ris(utf8Huge, "\n"), "糖尿病糖尿病", 4, std::size_t(1) << 20},
        {"a huge UTF-16 line", "\xFF\xFE" + *Platform::FromUtf8(ris(utf8Huge, "\r\n"), "UTF-16LE"), "糖尿病糖尿病", 4,
         std::size_t(1) << 20},
    };
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder.WriteFile("shaped.ris", c.bytes);
        std::size_t chunks = 0, longest = 0;
        ImportResult fed;
        ASSERT_TRUE(FeedTextSource(file, fed, [&](std::string_view chunk) {
            ++chunks;
            longest = std::max(longest, chunk.size());
        }, c.block));
        EXPECT_FALSE(fed.Failed()) << ImportTest::Describe(fed);
        EXPECT_LE(longest, kBound * 3 / 2) << "UTF-8 of a cut line, at most";
        if (c.block < 64) {
            EXPECT_GT(chunks, 1u) << "lines end at \\r";
        }

        const ImportResult result = MakeImportReader(kRisFilterId)->ReadFile(file);
        ASSERT_EQ(result.records.size(), 2u) << ImportTest::Describe(result);
        const std::string first(result.records[0].Get("Title"));
        EXPECT_TRUE(first.starts_with(c.firstTitleStart)) << first.substr(0, 40);
        EXPECT_LT(first.size(), kHuge);
        EXPECT_TRUE(Platform::IsValidUtf8(first)) << "cut at a whole character";
        EXPECT_EQ(result.records[1].Get("Title"), "After");
        EXPECT_EQ(result.records[1].line, c.secondLine);
    }
}

// A problem on every record keeps no more of them than a few would: a
// million empty records before a real one are skipped and counted, and the
// real one is read.
TEST(ImportReaderTest, AMillionEmptyRecordsAreCountedNotKept)
{
    constexpr std::size_t kEmpty = 1000000;
    std::string text;
    for (std::size_t i = 0; i < kEmpty; ++i)
        text += "TY  - \nER  - \n";
    text += "TY  - JOUR\nTI  - Real\nER  - \n";
    Folivex::Test::TempProgramFolder folder;
    const ImportResult result = MakeImportReader(kRisFilterId)->ReadFile(folder.WriteFile("empty.ris", text));
    ASSERT_FALSE(result.Failed()) << ImportTest::Describe(result);
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].Get("Title"), "Real");
    EXPECT_EQ(result.records[0].line, 2 * kEmpty + 1);
    EXPECT_EQ(result.skipped, kEmpty);
    EXPECT_EQ(result.warnings.size(), ImportResult::kKeptWarnings);
    EXPECT_EQ(result.unlistedLosses, 0u) << "an empty record loses nothing";

    // Without the real one the failure says the records were all empty,
    // not that there were none.
    text.resize(2 * kEmpty * std::string_view("TY  - \n").size());
    const ImportResult empty = MakeImportReader(kRisFilterId)->ReadFile(folder.WriteFile("only-empty.ris", text));
    ASSERT_TRUE(empty.Failed());
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->message, "文件中的1000000条RIS记录都是空记录（“TY”与“ER”之间没有内容），没有可导入的题录");
}

// Real files in every encoding the reader knows stream a chunk at a time:
// the chunks decode to the text that decoding the whole file gives (with
// the same guess reported), end at line ends, and a RIS reading of the file
// gives the records and line numbers of reading that text. Small blocks
// make many chunks, so that multibyte characters and UTF-16 units meet
// the chunk ends.
TEST(ImportReaderTest, FilesInEveryEncodingStreamAsTheirWholeText)
{
    const std::string accented = ImportTest::ReadBytes(ImportTest::Corpus("ris/asreview_ris_issue_1099.txt"));
    const std::string quoted = ImportTest::ReadBytes(ImportTest::Corpus("ris/asreview_web_of_science.txt"));
    const std::string chinese = *Platform::ToUtf8(ImportTest::ReadBytes(ImportTest::Fixture("gbk-titles.ris")), "GBK");
    const auto utf16 = [](const std::string& text, const char* charset, const char* mark) {
        return std::string(mark) + *Platform::FromUtf8(text, charset);
    };
    // Cut inside the last character: a file that lost its end on the way.
    const auto cut = [](std::string text, std::size_t bytes) { return text.substr(0, text.size() - bytes); };
    const std::string chineseEnd = chinese + "TY  - JOUR\nTI  - 心力衰竭";
    const struct {
        const char* label;
        std::string bytes;
        const char* guess; // the code page the warning names; empty: none
        // The bytes at the end that are no whole character, dropped and said.
        std::size_t cutBytes = 0;
    } cases[] = {
        {"Windows-1252", *Platform::FromUtf8(accented, "WINDOWS-1252"), "Windows-1252"},
        {"GBK", *Platform::FromUtf8(quoted, "GBK"), "GBK"},
        {"GBK Chinese", *Platform::FromUtf8(chinese, "GBK"), "GBK"},
        {"UTF-16LE", utf16(accented, "UTF-16LE", "\xFF\xFE"), ""},
        {"UTF-16BE", utf16(quoted, "UTF-16BE", "\xFE\xFF"), ""},
        {"UTF-16LE Chinese", utf16(chinese, "UTF-16LE", "\xFF\xFE"), ""},
        {"UTF-8", accented, ""},
        {"UTF-8 cut after the first byte of a character", cut(chineseEnd, 2), "", 1},
        {"UTF-8 cut after the second byte of a character", cut(chineseEnd, 1), "", 2},
        {"UTF-8 with its mark, cut inside a character", "\xEF\xBB\xBF" + cut(chineseEnd, 1), "", 2},
        {"UTF-8 cut inside a four-byte character", accented + "TY  - JOUR\nTI  - \xF0\x9F\x98", "", 3},
    };
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder.WriteFile("encoded.ris", c.bytes);
        ImportResult decoding;
        const std::optional<std::string> decoded = DecodeSource(c.bytes, decoding);
        ASSERT_TRUE(decoded) << ImportTest::Describe(decoding);
        std::string whole = *decoded;
        if (whole.starts_with("\xEF\xBB\xBF"))
            whole.erase(0, 3);
        if (c.cutBytes) {
            EXPECT_TRUE(c.bytes.ends_with(whole + c.bytes.substr(c.bytes.size() - c.cutBytes)));
            ASSERT_EQ(decoding.warnings.size(), 1u) << ImportTest::Describe(decoding);
            EXPECT_EQ(decoding.warnings[0].loss, ImportLoss::Lost);
            EXPECT_NE(decoding.warnings[0].message.find("文件在一个字符的中间结束"), std::string::npos);
        }
        for (const std::size_t block : {std::size_t(7), std::size_t(64), std::size_t(1) << 20}) {
            SCOPED_TRACE(block);
            std::vector<std::string> chunks;
            ImportResult feeding;
            ASSERT_TRUE(FeedTextSource(file, feeding, [&](std::string_view chunk) { chunks.emplace_back(chunk); },
                                       block));
            ASSERT_FALSE(feeding.Failed()) << ImportTest::Describe(feeding);
            std::string joined;
            for (std::size_t i = 0; i < chunks.size(); ++i) {
                EXPECT_TRUE(i + 1 == chunks.size() || chunks[i].ends_with('\n')) << i;
                joined += chunks[i];
            }
            if (joined.starts_with("\xEF\xBB\xBF"))
                joined.erase(0, 3);
            EXPECT_EQ(joined, whole);
            EXPECT_EQ(ImportTest::Describe(feeding), ImportTest::Describe(decoding));
        }
        const bool guessed = !decoding.warnings.empty() && !c.cutBytes;
        EXPECT_EQ(guessed, *c.guess != 0) << ImportTest::Describe(decoding);
        if (guessed && *c.guess) {
            EXPECT_NE(decoding.warnings[0].message.find(c.guess), std::string::npos);
        }

        const ImportResult fromFile = MakeImportReader(kRisFilterId)->ReadFile(file);
        ImportResult fromText = MakeImportReader(kRisFilterId)->ReadText(whole);
        ASSERT_GT(fromFile.records.size(), 0u) << ImportTest::Describe(fromFile);
        ASSERT_EQ(fromFile.records.size(), fromText.records.size());
        for (std::size_t i = 0; i < fromFile.records.size(); ++i) {
            EXPECT_EQ(fromFile.records[i].line, fromText.records[i].line);
            EXPECT_EQ(fromFile.records[i].Get("Title"), fromText.records[i].Get("Title"));
            EXPECT_EQ(fromFile.records[i].Get("Author"), fromText.records[i].Get("Author"));
        }
    }
}

// A file that lost its end on the way (a download or a copy broken off)
// is said to be cut, with what was kept of its last record; one whose only
// record was cut fails with the cut, not with "no records found".
TEST(ImportReaderTest, CutFilesAreSaidToBeCut)
{
    std::string fiveRis;
    for (int i = 1; i <= 5; ++i)
        fiveRis += "TY  - JOUR\nTI  - 心力衰竭病例" + std::to_string(i) + "\nAU  - 王明\nER  - \n";
    // Inside the "竭" of the fifth title.
    const std::string risCutInCharacter = fiveRis.substr(0, fiveRis.rfind("竭") + 1);
    const std::string medline = "PMID- 1\nTI  - First whole title.\nAB  - Whole abstract.\n\n"
                                "PMID- 2\nTI  - Second title.\nAB  - The abstract cut mid-wo";
    const struct {
        const char* label;
        std::string_view filter;
        std::string bytes;
        std::size_t records;
        // Said in a warning shown with the result, or in the error when
        // nothing was read; null: no warning at all.
        std::vector<const char*> said;
        // The title of the last record kept, when the cut kept it.
        const char* lastTitle = nullptr;
    } cases[] = {
        {"RIS cut inside a character of its last title", kRisFilterId, risCutInCharacter, 5,
         {"文件在一个字符的中间结束", "文件在一条记录的中间结束"}, "心力衰"},
        {"RIS whole", kRisFilterId, fiveRis, 5, {}},
        {"RIS whose only record is cut before its title", kRisFilterId,
         "TY  - JOUR\nAU  - Smith, J\nAB  - The text up to the c", 0, {"文件在一条记录的中间结束", "没有标题"}},
        {"RIS cut right after TY", kRisFilterId, "TY  - JOUR\nTI  - A\nER  - \nTY  - ", 1,
         {"文件在一条记录的中间结束", "还没有内容"}},
        {"RIS whose only record is cut right after TY", kRisFilterId, "TY  - ", 0,
         {"文件在一条记录的中间结束", "还没有内容"}},
        // MEDLINE has no end mark, and some programs end their last line
        // without a line end: a file that ends inside a value cannot be told
        // from a whole one, and is read as whole.
        {"MEDLINE without the line end of its last abstract", kMedlineFilterId, medline, 2, {}, "Second title."},
        {"MEDLINE ending with its line end", kMedlineFilterId, medline + "rd.\n", 2, {}},
        {"MEDLINE ending with a blank line", kMedlineFilterId,
         "PMID- 1\nTI  - A title.\n\n", 1, {}},
        {"MEDLINE without a title, without its last line end", kMedlineFilterId, "PMID- 7\nOWN - NLM\nDP  - 2020", 1,
         {}},
        {"MEDLINE whose only record is cut right after its first tag", kMedlineFilterId, "PMID- ", 0,
         {"文件在一条记录的中间结束", "还没有内容"}},
        {"MEDLINE cut inside a character of its title", kMedlineFilterId, "PMID- 3\nTI  - 心力衰竭\xE7", 1,
         {"文件在一个字符的中间结束", "文件在一条记录的中间结束"}, "心力衰竭"},
        // A cut inside a tag: the tag's letters are no text of the field
        // before them, and are dropped with a word.
        {"RIS cut inside a tag", kRisFilterId, "TY  - JOUR\nTI  - A Mathematical Theory of Communication\nJ", 1,
         {"文件在字段名“J”的中间结束", "文件在一条记录的中间结束"}, "A Mathematical Theory of Communication"},
        {"Web of Science cut inside a tag", kWebOfScienceFilterId,
         "PT J\nTI A Mathematical Theory of Communication\nS", 1,
         {"文件在字段名“S”的中间结束", "文件在一条记录的中间结束"}, "A Mathematical Theory of Communication"},
        {"MEDLINE cut inside a tag", kMedlineFilterId,
         "PMID- 1\nTI  - A Mathematical Theory of Communication\nJT  ", 1,
         {"文件在字段名“JT”的中间结束", "文件在一条记录的中间结束"}, "A Mathematical Theory of Communication"},
        // Cut before its title, a record is no reference in either format.
        {"RIS whose only record is cut right after TI", kRisFilterId, "TY  - JOUR\nAU  - Smith, J\nTI  - ", 0,
         {"文件在一条记录的中间结束", "没有标题"}},
        {"MEDLINE whose only record is cut right after TI", kMedlineFilterId, "PMID- 7\nFAU - Smith, J\nTI  - ", 0,
         {"文件在一条记录的中间结束", "没有标题"}},
        {"MEDLINE record cut inside a tag before its title", kMedlineFilterId,
         "PMID- 1\nTI  - Whole.\n\nPMID- 2\nFAU - Smith, J\nT", 1, {"文件在字段名“T”的中间结束", "没有标题"}, "Whole."},
        {"MEDLINE record cut inside a character before its title", kMedlineFilterId,
         "PMID- 1\nTI  - Whole.\n\nPMID- 2\nAB  - 心力衰竭\xE7", 1, {"文件在一个字符的中间结束", "没有标题"}, "Whole."},
    };
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = MakeImportReader(c.filter)->ReadFile(folder.WriteFile("cut.txt", c.bytes));
        EXPECT_EQ(result.records.size(), c.records) << ImportTest::Describe(result);
        EXPECT_EQ(result.Failed(), c.records == 0) << ImportTest::Describe(result);
        std::string shown;
        for (const ImportIssue& issue : result.warnings)
            if (issue.told || issue.loss == ImportLoss::Lost)
                shown += issue.message + "\n";
        if (c.records == 0 && result.error)
            shown = result.error->message;
        for (const char* said : c.said)
            EXPECT_NE(shown.find(said), std::string::npos) << said << "\n" << ImportTest::Describe(result);
        if (c.said.empty()) {
            EXPECT_EQ(ImportTest::Describe(result), "");
        }
        if (c.lastTitle && !result.records.empty()) {
            EXPECT_EQ(result.records.back().Get("Title"), c.lastTitle);
        }
    }

    // A MEDLINE test file of another reference manager, shipped without the
    // line end of its last line: its answer says nothing of a cut.
    const ImportResult shipped =
        MakeImportReader(kMedlineFilterId)->ReadFile(ImportTest::Corpus("medline/jabref_MedlinePlainImporterTestMultiAbstract.txt"));
    ASSERT_EQ(shipped.records.size(), 1u) << ImportTest::Describe(shipped);
    EXPECT_EQ(shipped.records[0].Get("Remark"), "PMC: 22664230\r\nCON: First Comment");
    for (const ImportIssue& issue : shipped.warnings)
        EXPECT_TRUE(!issue.told && issue.loss != ImportLoss::Lost) << issue.Text();
}

} // namespace
