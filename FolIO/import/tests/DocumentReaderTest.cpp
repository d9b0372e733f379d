/*
 * Runs DocumentReader on intact, damaged and missing files, and FindDoi on short texts. An
 * accepted file becomes one general record, titled from the document or else from the file name,
 * with the file itself attached as full text. Refused sources fail the result instead, and a text
 * without a whole DOI gives an empty string.
 */
#include "FolIO/import/DocumentReader.h"

#include "FolIO/import/TypeMap.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace FolIO;
using ImportTest::Describe;
using ImportTest::Fixture;

TEST(DocumentReaderTest, FileBecomesARecordWithItsFullText)
{
    // Declared before the table, whose last two entries write their files into it while the table
    // is built.
    Folivex::Test::TempProgramFolder folder;
    const struct {
        const char* label;
        std::filesystem::path file;
        std::string title;
        std::string doi;
        bool warned;
    } cases[] = {
        {"PDF with title and DOI in its document information", Fixture("titled.pdf"), "二甲双胍与胰岛素抵抗",
         "10.3760/cma.j.issn.1000-6699.2019.04.004", false},
        {"PDF with a DOI in its XMP metadata only", Fixture("xmp-only.pdf"), "xmp-only", "10.1016/j.jmps.2004.03.010",
         false},
        {"damaged PDF", folder.WriteFile("草稿 v2.pdf", "%PDF-1.4\nnothing of a PDF here"), "草稿 v2", "", true},
        {"word-processor document", folder.WriteFile("报告.docx", "PK\x03\x04 not really"), "报告", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = DocumentReader().ReadFile(c.file);
        ASSERT_FALSE(result.Failed()) << Describe(result);
        ASSERT_EQ(result.records.size(), 1u);
        const ImportRecord& record = result.records[0];
        EXPECT_EQ(record.type, kGeneralType);
        EXPECT_EQ(record.Get("Title"), c.title);
        EXPECT_EQ(record.Get("DOI"), c.doi);
        // A damaged PDF costs a warning but not the record; the word-processor file has no real
        // content either, yet is expected without one.
        EXPECT_EQ(!result.warnings.empty(), c.warned) << Describe(result);
        ASSERT_EQ(record.attachments.size(), 1u);
        const ImportAttachment& attachment = record.attachments[0];
        EXPECT_EQ(attachment.Kind(), kAdjunctFullText);
        EXPECT_TRUE(attachment.tag & kAdjunctSaveToDB);
        EXPECT_EQ(attachment.title, c.file.filename().string());
        EXPECT_EQ(std::filesystem::path(attachment.link), std::filesystem::absolute(c.file));
    }
}

TEST(DocumentReaderTest, MissingFilesAndTextsAreRefused)
{
    Folivex::Test::TempProgramFolder folder;
    EXPECT_TRUE(DocumentReader().ReadFile(folder.Path() / "gone.pdf").Failed());
    // The folder exists, but is no file to import.
    EXPECT_TRUE(DocumentReader().ReadFile(folder.Path()).Failed());
    EXPECT_TRUE(DocumentReader().ReadText("%PDF-1.4").Failed());
}

TEST(DocumentReaderTest, FindDoiTakesTheFirstWholeDoi)
{
    // The full stop after "182" and the bracket closing "(https" must be dropped, while the
    // balanced brackets of "(SICI)" stay. "210.1234/x" must give nothing, its "10." being inside a
    // longer number.
    const struct {
        const char* text;
        const char* doi;
    } cases[] = {
        {"doi:10.1016/j.cell.2020.01.001", "10.1016/j.cell.2020.01.001"},
        {"Journal, 2010, doi:10.1000/182.", "10.1000/182"},
        {"<prism:doi>10.1002/(SICI)1097-4636</prism:doi>", "10.1002/(SICI)1097-4636"},
        {"see (https://doi.org/10.5555/abc)", "10.5555/abc"},
        {"version 10.2 and 210.1234/x", ""},
        {"10.12/short-registrant", ""},
        {"10.1234/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindDoi(c.text), c.doi) << c.text;
}

} // namespace
