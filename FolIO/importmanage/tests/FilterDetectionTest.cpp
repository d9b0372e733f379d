// The filter the general import chooses for a text by its first lines.

#include "FolIO/importmanage/FilterDetection.h"
#include "FolIO/import/ImportFilterIds.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace FolIO;

std::string FirstLines(const std::filesystem::path& file, int count)
{
    std::ifstream in(file, std::ios::binary);
    std::string text;
    std::string line;
    for (int i = 0; i < count && std::getline(in, line); ++i)
        text += line + '\n';
    return text;
}

// Every tagged file of the corpus, by its first ten lines: the MEDLINE
// files (one of them with "PT  - " lines before any "PMID-"), the RIS files
// (Web of Science's RIS export among them) and Web of Science's own export.
TEST(FilterDetectionTest, TaggedCorpusFilesByTheirFirstLines)
{
    const std::filesystem::path corpus = Folivex::Test::CorpusFolder();
    int files = 0;
    for (const char* folder : {"medline", "ris"}) {
        for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
            const std::filesystem::path& file = entry.path();
            const std::string extension = file.extension().string();
            if (extension != ".txt" && extension != ".nbib" && extension != ".ris")
                continue;
            const std::string_view expected = std::string_view(folder) == "medline" ? kMedlineFilterId
                                              : file.filename() == "rispy_example_wos.ris" ? kWebOfScienceFilterId
                                                                                           : kRisFilterId;
            EXPECT_EQ(FilterIdForText(FirstLines(file, 10)), expected) << file.filename();
            ++files;
        }
    }
    EXPECT_GT(files, 30);
}

TEST(FilterDetectionTest, TagShapeDecidesBetweenMedlineAndWebOfScience)
{
    const struct {
        const char* label;
        const char* text;
        std::string_view filterId;
    } cases[] = {
        {"MEDLINE type before the PMID", "PT  - Journal Article\nPMID- 123\nTI  - x\n", kMedlineFilterId},
        {"MEDLINE without PMID", "PT  - Editorial\nJT  - Journal\nFAU - Smith, John\n", kMedlineFilterId},
        {"Web of Science without header", "PT J\nAU Smith, J\nTI A title\nER\n", kWebOfScienceFilterId},
        {"Web of Science header", "FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\n", kWebOfScienceFilterId},
        {"RIS without its TY line", "T1  - A title\nAU  - Smith, J\nER  - \n", kRisFilterId},
        {"prose", "A paragraph of text.\nAnother one.\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterIdForText(c.text), c.filterId) << c.label;
}

} // namespace
