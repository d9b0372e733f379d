#include "FolIO/import/ImportReader.h"

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/tests/ImportTestSupport.h"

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

} // namespace
