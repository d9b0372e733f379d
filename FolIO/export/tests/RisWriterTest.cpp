// RIS export against the RIS filter: what the writer writes, the reader
// reads back into the same fields.

#include "FolIO/export/RisWriter.h"

#include "FolIO/import/RisReader.h"
#include "FolIO/import/TypeMap.h"

#include <gtest/gtest.h>

namespace {

using namespace FolIO;

ImportRecord FullRecord()
{
    ImportRecord record;
    record.type = std::string(kJournalArticleType);
    const std::pair<std::string_view, std::string> fields[] = {
        {"Title", "Aspirin for the primary prevention of stroke"},
        {"TITrans", "阿司匹林一级预防脑卒中"},
        {"Author", "Smith, John A.;Lee, Kim;张三"},
        {"AuthorTrans", "Zhang, San"},
        {"Editor", "Brown, Peter;Garcia, Luis"},
        {"Translator", "Wang, Wu"},
        {"AuthorAddress", "Dept of Neurology, Oxford;北京大学医学部"},
        {"Magazine", "The Lancet"},
        {"MagazineAB", "Lancet"},
        {"PubYear", "2015"},
        {"PubDate", "2015/03/14"},
        {"Vol", "385"},
        {"Issue", "9968"},
        {"PageNum", "1234-1240"},
        {"Version", "2"},
        {"PubPlace", "London"},
        {"Publisher", "Elsevier"},
        {"ISSN", "0140-6736;1474-547X"},
        {"Language", "eng"},
        {"Keyword", "aspirin;stroke;一级预防"},
        {"Abstract", "Background text.\r\nMethods text.\r\n结果。"},
        {"DOI", "10.1016/S0140-6736(15)60001-1"},
        {"AccessNum", "25712345"},
        {"DBName", "PubMed"},
        {"DBProvider", "NLM"},
        {"WorksType", "Randomized Controlled Trial"},
        {"AccessTime", "2020-01-02"},
        {"Label", "important"},
        {"Custom1", "c1"},
        {"Custom2", "c2"},
        {"Custom3", "c3"},
        {"Custom4", "c4"},
        {"Custom5", "c5"},
    };
    for (const auto& [column, value] : fields)
        record.Set(column, value);
    record.note.content = "Read again.\r\n第二行";
    for (const auto& [tag, link] : {std::pair{kAdjunctLink, "https://doi.org/10.1016/x"},
                                    std::pair{kAdjunctFullText, "/data/full/aspirin.pdf"},
                                    std::pair{kAdjunctRelatedFile, "/data/more/table.xls"},
                                    std::pair{kAdjunctPicture, "/data/fig/figure1.png"}}) {
        ImportAttachment attachment;
        attachment.tag = tag;
        attachment.link = link;
        record.attachments.push_back(attachment);
    }
    return record;
}

ImportRecord ReadBack(const std::string& text)
{
    const ImportResult result = RisReader().ReadText(text);
    EXPECT_FALSE(result.Failed());
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front().Text() << "\n" << text;
    EXPECT_EQ(result.records.size(), 1u);
    return result.records.empty() ? ImportRecord() : result.records.front();
}

TEST(RisWriterTest, EveryFieldRisCarriesComesBack)
{
    const ImportRecord written = FullRecord();
    const ImportRecord read = ReadBack(WriteRisRecord(written));
    EXPECT_EQ(read.type, written.type);
    for (const ImportField& field : written.fields) {
        SCOPED_TRACE(std::string(field.column));
        EXPECT_EQ(read.Get(field.column), field.value);
    }
    EXPECT_EQ(read.fields.size(), written.fields.size()) << "nothing more, nothing in the remark";
    EXPECT_EQ(read.note.content, written.note.content);
    ASSERT_EQ(read.attachments.size(), written.attachments.size());
    for (std::size_t i = 0; i < read.attachments.size(); ++i) {
        EXPECT_EQ(read.attachments[i].Kind(), written.attachments[i].Kind());
        EXPECT_EQ(read.attachments[i].link, written.attachments[i].link);
    }
}

TEST(RisWriterTest, EachLiteratureTypeComesBackAsItself)
{
    for (const std::string_view type : {kJournalArticleType, kBookType, kBookChapterType, kThesisType,
                                        kConferencePaperType, kPatentType, kNewspaperArticleType, kWebPageType,
                                        kGeneralType}) {
        SCOPED_TRACE(std::string(type));
        ImportRecord record;
        record.type = std::string(type);
        record.Set("Title", "t");
        EXPECT_EQ(ReadBack(WriteRisRecord(record)).type, type);
    }
    ImportRecord lower;
    lower.type = "{041d4f77-279e-4405-0003-4388361b9cff}";
    EXPECT_EQ(RisTypeOf(lower.type), "BOOK") << "GUID texts compare as values";
}

TEST(RisWriterTest, ValuesOfOtherShapesSurvive)
{
    struct Case {
        const char* label;
        std::string_view column;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"single page", "PageNum", "e1234", "e1234"},
        {"page range with more", "PageNum", "12-15, 18-20", "12-15, 18-20"},
        {"open range", "PageNum", "12-", "12-"},
        {"title over two lines", "Title", "First line\r\nsecond line", "First line second line"},
        {"year with date", "PubYear", "1999", "1999"},
        {"Chinese title", "Title", "中文标题：研究", "中文标题：研究"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImportRecord record;
        record.type = std::string(kJournalArticleType);
        record.Set(c.column, c.value);
        EXPECT_EQ(ReadBack(WriteRisRecord(record)).Get(c.column), c.readBack);
    }
}

TEST(RisWriterTest, RecordsFollowEachOther)
{
    ImportRecord first = FullRecord();
    ImportRecord second;
    second.type = std::string(kBookType);
    second.Set("Title", "Second");
    const ImportResult result = RisReader().ReadText(WriteRisRecord(first) + WriteRisRecord(second));
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].Get("Title"), "Second");
    EXPECT_EQ(result.records[1].type, kBookType);
}

} // namespace
