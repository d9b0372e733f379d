#include "FolIO/import/ImportReader.h"

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include "Platform/TextCodec.h"

#include <gtest/gtest.h>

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

} // namespace
