#include "FolIO/import/ImportReader.h"

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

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
    const struct {
        const char* label;
        std::string bytes;
        const char* guess; // the code page the warning names; empty: none
    } cases[] = {
        {"Windows-1252", *Platform::FromUtf8(accented, "WINDOWS-1252"), "Windows-1252"},
        {"GBK", *Platform::FromUtf8(quoted, "GBK"), "GBK"},
        {"GBK Chinese", *Platform::FromUtf8(chinese, "GBK"), "GBK"},
        {"UTF-16LE", utf16(accented, "UTF-16LE", "\xFF\xFE"), ""},
        {"UTF-16BE", utf16(quoted, "UTF-16BE", "\xFE\xFF"), ""},
        {"UTF-16LE Chinese", utf16(chinese, "UTF-16LE", "\xFF\xFE"), ""},
        {"UTF-8", accented, ""},
    };
    Folivex::Test::TempProgramFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = folder.WriteFile("encoded.ris", c.bytes);
        ImportResult decoding;
        std::string whole = *DecodeSource(c.bytes, decoding);
        if (whole.starts_with("\xEF\xBB\xBF"))
            whole.erase(0, 3);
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
            EXPECT_EQ(joined, whole);
            EXPECT_EQ(ImportTest::Describe(feeding), ImportTest::Describe(decoding));
        }
        const bool guessed = !decoding.warnings.empty();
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

} // namespace
