// Every text filter over cut-off and garbled copies of real sources: none
// may crash, and a read either fails with no records or gives records that
// all have a literature type.

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/ImportReader.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FolIO;

struct Source {
    std::string_view filterId;
    std::filesystem::path file;
};

// A read that succeeds must also give at least one record, so a source with nothing to import has
// to fail. The label tells which copy went wrong, as the text itself is not printed.
void ExpectSound(const ImportReader& reader, const std::string& text, const std::string& label)
{
    const ImportResult result = reader.ReadText(text);
    if (result.Failed()) {
        EXPECT_TRUE(result.records.empty()) << label;
        return;
    }
    EXPECT_FALSE(result.records.empty()) << label;
    for (const ImportRecord& record : result.records)
        EXPECT_FALSE(record.type.empty()) << label;
}

TEST(ImportFuzzTest, CutAndGarbledSourcesNeverCrashAReader)
{
    const Source sources[] = {
        {kRisFilterId, ImportTest::Fixture("chinese-periodical.ris")},
        {kRisFilterId, ImportTest::Corpus("ris/rispy_example_multiline.ris")},
        {kRisFilterId, ImportTest::Corpus("ris/jabref_RisImporterTest1.ris")},
        {kRisFilterId, ImportTest::Corpus("ris/asreview_baseline_tag-notes.ris")},
        {kWebOfScienceFilterId, ImportTest::Corpus("ris/rispy_example_wos.ris")},
        {kMedlineFilterId, ImportTest::Corpus("medline/jabref_MedlinePlainImporterTestMultipleEntries.txt")},
        {kMedlineFilterId, ImportTest::Corpus("medline/jabref_NbibImporterTest.nbib")},
        {kPeriodicalTextFilterId, ImportTest::Fixture("periodical-export.txt")},
        {kRalFilterId, ImportTest::Fixture("journal-reply.ral")},
    };
    // A fixed seed gives the same garbled copies on each run, so the number in a failure's label
    // leads back to its input.
    unsigned seed = 20240601;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps, which the generator relies on. The lowest bit of the seed
        // merely alternates between 0 and 1, so the low bits are shifted away before next() % 2
        // can use them.
        seed = seed * 1664525 + 1013904223;
        return seed >> 8;
    };
    // Bytes that mean something to one of the formats.
    const std::string specials[] = {"\n", "\r", std::string(1, '\0'), "-", "  - ", "【", "】", "<", ">", "&", "\xEF\xBB\xBF",
                                    "\xE4", "ER  - ", "TY  - ", "PT ", "\"", "]]>", ";"};
    for (const Source& source : sources) {
        const auto reader = MakeImportReader(source.filterId);
        ASSERT_TRUE(reader);
        const std::string text = ImportTest::ReadBytes(source.file);
        ASSERT_FALSE(text.empty()) << source.file;
        // Cuts run from the empty text (i = 0) to the whole one (i = 40): 1000 bytes are cut at
        // 25, 50 and so on. They count bytes, so a cut can fall inside a character.
        for (int i = 0; i <= 40; ++i) {
            const std::size_t cut = text.size() * i / 40;
            ExpectSound(*reader, text.substr(0, cut), source.file.string() + " cut at " + std::to_string(cut));
        }
        for (int i = 0; i < 60; ++i) {
            std::string garbled = text;
            // Copies get 1 to 8 changes in turn: i = 7 gives 8, i = 8 gives 1 again. The changes
            // build on each other, and as no special is empty the text never shrinks, which keeps
            // the modulo by its size valid.
            for (int change = 0; change < 1 + i % 8; ++change) {
                const std::size_t at = next() % garbled.size();
                const std::string& with = specials[next() % std::size(specials)];
                if (next() % 2)
                    garbled.replace(at, 1, with);
                else
                    garbled.insert(at, with);
            }
            ExpectSound(*reader, garbled, source.file.string() + " garbled " + std::to_string(i));
        }
    }
}

} // namespace
