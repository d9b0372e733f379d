/*
 * Checks one reader class in its two formats, Web of Science and MEDLINE, on corpus files and
 * short texts. The format is fixed when the reader is built, and two constant readers serve all
 * the tests. ReadFile and ReadText give an ImportResult, whose records are compared column by
 * column and whose worst loss shows whether damage was corrected or cost data. Much of the work is
 * in rules that need the whole record, such as which author tag wins or where a group author goes.
 * Sources without a record of the chosen format must fail.
 */
#include "FolIO/import/TaggedTextReader.h"

#include "FolIO/import/TypeMap.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace FolIO;
using ImportTest::Corpus;
using ImportTest::Describe;
using ImportTest::WorstLoss;

// Shared by all tests below and constant, so the tests can run in any order. The format comes from
// here and not from the file: the first test reads a file ending in .ris as Web of Science.
const TaggedTextReader kWebOfScience(TaggedTextReader::Format::WebOfScience);
const TaggedTextReader kMedline(TaggedTextReader::Format::Medline);

TEST(TaggedTextReaderTest, WebOfScienceExportKeepsAuthorsAddressesAndReferencesApart)
{
    const ImportResult result = kWebOfScience.ReadFile(Corpus("ris/rispy_example_wos.ris"));
    ASSERT_FALSE(result.Failed()) << Describe(result);
    ASSERT_EQ(result.records.size(), 2u);

    const ImportRecord& first = result.records[0];
    EXPECT_EQ(first.type, kJournalArticleType);
    EXPECT_EQ(first.line, 3u);
    // Full names (AF) win over the short ones (AU).
    EXPECT_EQ(first.Get("Author"), "Parkes-Loach, PS;Majeed, AP;Law, CJ;Loach, PA");
    EXPECT_EQ(first.Get("Title"), "Interactions stabilizing the structure of the core light-harvesting complex (LHl) of "
                                  "photosynthetic bacteria and its subunit (B820)");
    EXPECT_EQ(first.Get("Magazine"), "BIOCHEMISTRY");
    EXPECT_EQ(first.Get("PubYear"), "2004");
    EXPECT_EQ(first.Get("PageNum"), "7003-7016");
    EXPECT_EQ(first.Get("DOI"), "10.1021/bi049798f");
    EXPECT_EQ(first.Get("RefCount"), "59");
    EXPECT_EQ(first.Get("BerefCount"), "23");
    EXPECT_EQ(first.Get("AccessNum"), "WOS:000221807500019");
    // Keywords Plus wrap over lines and split at semicolons.
    EXPECT_TRUE(first.Get("Theme").starts_with("CHEMICALLY SYNTHESIZED POLYPEPTIDES;IN-VITRO RECONSTITUTION;"));
    EXPECT_TRUE(first.Get("Theme").ends_with(";CRYSTAL-STRUCTURE;ANTENNA COMPLEX"));
    // One cited reference per line.
    const std::string_view refs = first.Get("Refs");
    // 59 references are joined by 58 line ends, hence the + 1. The number agrees with the RefCount
    // checked above.
    EXPECT_EQ(std::count(refs.begin(), refs.end(), '\n') + 1, 59);
    EXPECT_TRUE(refs.starts_with("ALLEN JP, 1986, P NATL ACAD SCI USA, V83, P8589, DOI 10.1073/pnas.83.22.8589\r\n"));

    const ImportRecord& second = result.records[1];
    // Two addresses in one column, separated by a semicolon. The commas belong to the addresses
    // and separate nothing.
    EXPECT_EQ(second.Get("AuthorAddress"), "Northeastern Univ, Dept Phys, Boston, MA 02115 USA.;Northeastern Univ, Ctr "
                                           "Interdisciplinary Res Complex Syst, Boston, MA 02115 USA.");
    EXPECT_EQ(second.Get("EMail"), "jtsage@neu.edu;p.champion@neu.edu");
}

TEST(TaggedTextReaderTest, WebOfScienceTypesAndDamage)
{
    // PT alone does not settle the type. PT J becomes a conference paper through DT, and PT B
    // becomes a chapter when "Book Chapter" is one of the entries in "Article; Book Chapter";
    // without DT it stays a book.
    const struct {
        const char* label;
        std::string text;
        std::size_t records;
        std::string type;
        // As in RIS, a new PT closes a record that lacks ER and counts as Corrected, while the AU
        // line after ER belongs to neither neighbour and is Lost.
        ImportLoss worst;
    } cases[] = {
        {"proceedings paper", "FN x\nVR 1.0\nPT J\nTI A\nDT Proceedings Paper\nER\nEF\n", 1,
         std::string(kConferencePaperType), ImportLoss::None},
        {"book", "PT B\nTI A\nER\n", 1, std::string(kBookType), ImportLoss::None},
        {"book chapter", "PT B\nTI A\nDT Article; Book Chapter\nER\n", 1, std::string(kBookChapterType),
         ImportLoss::None},
        {"patent", "PT P\nTI A\nER\n", 1, std::string(kPatentType), ImportLoss::None},
        {"record without ER", "PT J\nTI A\nPT J\nTI B\nER\n", 2, std::string(kJournalArticleType),
         ImportLoss::Corrected},
        {"tag after ER", "PT J\nTI A\nER\nAU X\nPT J\nTI B\nER\n", 2, std::string(kJournalArticleType), ImportLoss::Lost},
        {"short author only", "PT J\nAU Smith, J\n   Doe, K\nER\n", 1, std::string(kJournalArticleType),
         ImportLoss::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = kWebOfScience.ReadText(c.text);
        ASSERT_EQ(result.records.size(), c.records) << Describe(result);
        // Only the first record's type is compared; in the rows with two records both start with
        // PT J.
        EXPECT_EQ(result.records.front().type, c.type);
        EXPECT_EQ(WorstLoss(result), c.worst) << Describe(result);
    }
    // An indented line under AU is another author and not the rest of the first name. The loop has
    // shown that this text gives one record, so index 0 is valid, and the temporary result lives
    // until the comparison is done.
    EXPECT_EQ(kWebOfScience.ReadText("PT J\nAU Smith, J\n   Doe, K\nER\n").records[0].Get("Author"), "Smith, J;Doe, K");

    // A header and an end mark with no PT between them are a failure and not an empty success.
    const ImportResult none = kWebOfScience.ReadText("FN Clarivate Analytics Web of Science\nVR 1.0\nEF\n");
    ASSERT_TRUE(none.Failed());
    // RIS text has records, but not in this format, so it must be refused as well.
    EXPECT_TRUE(kWebOfScience.ReadText("TY  - JOUR\nER  - \n").Failed());
}

// The record counts and values below are read off the files themselves.
TEST(TaggedTextReaderTest, MedlineCorpusFilesImportWithTheirRecords)
{
    const struct {
        const char* file;
        std::size_t records;
        // Position of the compared record in the result, counted from 0: index 2 is the third of
        // the seven records.
        std::size_t index;
        std::map<std::string, std::string> values;
    } cases[] = {
        {"biopython_pubmed_result2.txt", 4, 0,
         {{"AccessNum", "16403221"},
          {"Title", "A high level interface to SCOP and ASTRAL implemented in python."},
          {"Author", "Casbon, James A;Crooks, Gavin E;Saqi, Mansoor A S"},
          {"ISSN", "1471-2105"},
          {"Magazine", "BMC bioinformatics"},
          {"MagazineAB", "BMC Bioinformatics"},
          {"PubYear", "2006"},
          {"PageNum", "10"}}},
        {"biopython_pubmed_result3.txt", 1, 0,
         {{"DOI", "10.1118/1.4748329"}, {"PubDate", "2012 Oct"}, {"Issue", "10"}, {"PageNum", "5795-813"}}},
        {"jabref_MedlinePlainImporterTestCompleteEntry.txt", 1, 0,
         {{"Title", "From danger and motherhood to health and beauty: health advice for the factory girl in early "
                    "twentieth-century Britain."},
          {"AuthorAddress", "Centre for the History of Science, Technology and Medicine, University of Manchester. "
                            "Vicky.Long@manchester.ac.uk"},
          {"ISSN", "0955-2359"},
          {"PubType", "Historical Article;Journal Article;Research Support, Non-U.S. Gov't"}}},
        {"jabref_MedlinePlainImporterTestInproceeding.txt", 1, 0,
         {{"AccessNum", "22664238"}, {"Magazine", "Inproceedings book title"}}},
        {"jabref_MedlinePlainImporterTestMultiAbstract.txt", 1, 0,
         {{"Abstract", "Old Abstract\r\nnew abstract"}, {"Editor", "Some Editor;Some test data"}}},
        {"jabref_MedlinePlainImporterTestMultipleEntries.txt", 7, 2,
         {{"Title", "This is a Testtitle This title should be appended: This title should also be appended. Another "
                    "append to the Title? LastTitle"}}},
        {"jabref_MedlinePlainImporterStringOutOfBounds.txt", 2, 1, {{"Title", "This is also a test title"}}},
        {"jabref_NbibImporterTest.nbib", 1, 0,
         {{"DOI", "10.4103/2277-9175.180636"},
          {"Keyword", "Biomarkers;electrophoresis;neoplasia;spectrometry;translation"},
          {"Author", "Shruthi, Basavaradhya Sahukar;Vinodhkumar, Palani;Selvamani;corporater,"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ImportResult result = kMedline.ReadFile(Corpus(std::string("medline/") + c.file));
        ASSERT_FALSE(result.Failed()) << Describe(result);
        // The index in the row relies on this count, so a mismatch has to stop the test before a
        // record is read.
        ASSERT_EQ(result.records.size(), c.records) << Describe(result);
        for (const auto& [column, value] : c.values)
            EXPECT_EQ(result.records[c.index].Get(column), value) << column;
    }

    const ImportResult invalid = kMedline.ReadFile(Corpus("medline/jabref_MedlinePlainImporterTestInvalidFormat.xml"));
    EXPECT_TRUE(invalid.Failed()) << Describe(invalid);
    const ImportResult xml = kMedline.ReadFile(Corpus("medline/biopython_pubmed1.xml"));
    EXPECT_TRUE(xml.Failed()) << Describe(xml);
}

// MEDLINE "CN" names a group author: it joins the authors after the
// persons, whichever comes first, with the comma that keeps it whole.
TEST(TaggedTextReaderTest, MedlineGroupAuthorsFollowThePersons)
{
    // FAU wins over AU, so Johnson appears once, under the full name. AU is used when there is no
    // FAU, as in the second row. Groups go to the end in their own order: "Horby, Peter" comes
    // before the group although CN is the first tag.
    const struct {
        const char* label;
        const char* text;
        const char* authors;
    } cases[] = {
        {"full names and a group", "PMID- 1\nFAU - Johnson, Catherine Owens\nAU  - Johnson CO\n"
                                   "CN  - GBD 2016 Stroke Collaborators\n",
         "Johnson, Catherine Owens;GBD 2016 Stroke Collaborators,"},
        {"short names alone and a group",
         "PMID- 1\nAU  - Johnson CO\nAU  - Nguyen M\nCN  - GBD 2016 Stroke Collaborators\n",
         "Johnson CO;Nguyen M;GBD 2016 Stroke Collaborators,"},
        {"group before the persons", "PMID- 1\nCN  - RECOVERY Collaborative Group\nFAU - Horby, Peter\nAU  - Horby P\n",
         "Horby, Peter;RECOVERY Collaborative Group,"},
        {"a group alone, two groups", "PMID- 1\nCN  - Writing Committee\nCN  - Steering Group\n",
         "Writing Committee,;Steering Group,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = kMedline.ReadText(c.text);
        ASSERT_EQ(result.records.size(), 1u) << Describe(result);
        EXPECT_EQ(result.records[0].Get("Author"), c.authors);
        // Leaving out the short names beside the full ones is no loss. Nor is the missing end
        // mark: a MEDLINE record may simply end with the text, where a RIS record without ER
        // counts as Corrected.
        EXPECT_EQ(WorstLoss(result), ImportLoss::None) << Describe(result);
    }
}

TEST(TaggedTextReaderTest, MedlineRecordBoundariesAndTypes)
{
    const ImportResult entries = kMedline.ReadFile(Corpus("medline/jabref_MedlinePlainImporterTestMultipleEntries.txt"));
    // The types of records 0 to 3 are read by index next, so the count comes first.
    ASSERT_EQ(entries.records.size(), 7u);
    EXPECT_EQ(entries.records[0].type, kJournalArticleType);
    EXPECT_EQ(entries.records[1].type, kConferencePaperType);
    EXPECT_EQ(entries.records[2].type, kBookType);
    EXPECT_EQ(entries.records[3].type, kGeneralType);
    EXPECT_EQ(entries.records[3].Get("DOI"), "10.1016/j.cpr.2005.02.002");

    // A line that is neither a field nor indented is reported, not merged.
    const ImportResult loose = kMedline.ReadFile(Corpus("medline/jabref_MedlinePlainImporterStringOutOfBounds.txt"));
    EXPECT_EQ(WorstLoss(loose), ImportLoss::Lost);
    // The loose line is reported as lost above and must leave no trace in the title.
    EXPECT_EQ(loose.records[0].Get("Title"), "This is a test title");

    // The second PMID starts a new record even without a blank line between them. Without that
    // rule the two titles would end up in one record.
    const ImportResult joined = kMedline.ReadText("PMID- 1\nTI  - A\nPMID- 2\nTI  - B\n");
    ASSERT_EQ(joined.records.size(), 2u);
    EXPECT_EQ(joined.records[1].line, 3u);
    // Splitting the two records is reported as a correction, since the blank line that normally
    // parts them is not there.
    EXPECT_EQ(WorstLoss(joined), ImportLoss::Corrected);
}

} // namespace
