// The shipped citation formats applied to records: one, three and seven
// authors, a Chinese record, missing fields, other literature types.

#include "FolIO/citation/CitationOutput.h"
#include "FolIO/citation/CitationRenderer.h"
#include "FolIO/Templates.h"
#include "SRC/DomDocument.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace FolIO;
using Folivex::Test::SourceFolder;

constexpr const char* kJournal = "{041D4F77-279E-4405-0002-4388361B9CFF}";
constexpr const char* kBook = "{041D4F77-279E-4405-0003-4388361B9CFF}";
constexpr const char* kThesis = "{041D4F77-279E-4405-0005-4388361B9CFF}";

ImportRecord Make(const char* type, std::vector<std::pair<std::string_view, std::string>> fields)
{
    ImportRecord record;
    record.type = type;
    for (auto& [column, value] : fields)
        record.Set(column, std::move(value));
    return record;
}

const std::string kSeven = "Smith, John A.;Lee, Kim;Wong, Ann B;Brown, Peter;Garcia, Luis;Khan, Omar;Davis, Mary";

ImportRecord Journal(std::string authors)
{
    return Make(kJournal, {{"Author", std::move(authors)},
                           {"Title", "Aspirin in stroke prevention"},
                           {"Magazine", "The Lancet"},
                           {"MagazineAB", "Lancet"},
                           {"PubYear", "2015"},
                           {"Vol", "385"},
                           {"Issue", "9968"},
                           {"PageNum", "1234-1240"}});
}

ImportRecord Chinese()
{
    return Make(kJournal, {{"Author", "张三;李四;王五;赵六"},
                           {"Title", "阿司匹林预防脑卒中的研究"},
                           {"Magazine", "中华医学杂志"},
                           {"PubYear", "2019"},
                           {"Vol", "99"},
                           {"Issue", "3"},
                           {"PageNum", "201-205"}});
}

ImportRecord Sparse()
{
    return Make(kJournal, {{"Title", "Is aspirin useful?"}, {"Magazine", "BMJ"}, {"PubYear", "2020"}, {"Issue", "7"}});
}

class CitationFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto templates = MakeComObject<Templates>();
        ASSERT_EQ(templates->Load(Variant((SourceFolder() / "data/program/Template.xml").string())), S_OK);
        captions_ = new TemplateCaptions(templates.Get());
    }
    static void TearDownTestSuite() { delete captions_; }

    static CitationStyle Style(const char* file)
    {
        return LoadCitationStyle(SourceFolder() / "data/program/CitFormats" / file);
    }

    static std::string One(const CitationStyle& style, const ImportRecord& record)
    {
        return ReferencesText(style, {CitationRenderer(style, *captions_).Render(record)}, false);
    }

    static TemplateCaptions* captions_;
};

TemplateCaptions* CitationFormatTest::captions_ = nullptr;

std::string NodeText(const CDomDocument& document, const char* path)
{
    return document.SelectSingleNode(path).GetText().GetWideText();
}

struct Case {
    const char* label;
    ImportRecord record;
    const char* gbt;
    const char* vancouver;
    const char* concise;
};

TEST_F(CitationFormatTest, ReferencesOfTheShippedFormats)
{
    const Case cases[] = {
        {"one author", Journal("Smith, John A."),
         "SMITH J A. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240.",
         "Smith JA. Aspirin in stroke prevention. Lancet. 2015;385(9968):1234-1240.",
         "Smith, John A. Aspirin in stroke prevention. The Lancet, 2015, 385(9968): 1234-1240."},
        {"three authors", Journal("Smith, John A.;Lee, Kim;Wong, Ann B"),
         "SMITH J A, LEE K, WONG A B. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240.",
         "Smith JA, Lee K, Wong AB. Aspirin in stroke prevention. Lancet. 2015;385(9968):1234-1240.",
         "Smith, John A., Lee, Kim, Wong, Ann B. Aspirin in stroke prevention. The Lancet, 2015, 385(9968): 1234-1240."},
        {"seven authors", Journal(kSeven),
         "SMITH J A, LEE K, WONG A B, et al. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240.",
         "Smith JA, Lee K, Wong AB, Brown P, Garcia L, Khan O, et al. Aspirin in stroke prevention. Lancet. "
         "2015;385(9968):1234-1240.",
         nullptr},
        {"Chinese record", Chinese(), "张三, 李四, 王五, 等. 阿司匹林预防脑卒中的研究[J]. 中华医学杂志, 2019, 99(3): 201-205.",
         "张三, 李四, 王五, 赵六. 阿司匹林预防脑卒中的研究. 中华医学杂志. 2019;99(3):201-205.",
         "张三，李四，王五，赵六．阿司匹林预防脑卒中的研究．中华医学杂志，2019，99(3)：201-205．"},
        {"missing authors, volume and pages", Sparse(), "Is aspirin useful?[J]. BMJ, 2020(7).",
         "Is aspirin useful? BMJ. 2020(7).", "Is aspirin useful? BMJ, 2020(7)."},
        {"title alone", Make(kJournal, {{"Title", "Only a title"}}), "Only a title[J].", "Only a title.",
         "Only a title."},
        {"nothing at all", Make(kJournal, {}), "", "", ""},
        {"book", Make(kBook, {{"Author", "Brown, Peter"}, {"Title", "Clinical Pharmacology"}, {"Version", "2nd ed"},
                              {"PubPlace", "London"}, {"Publisher", "Elsevier"}, {"PubYear", "2012"}}),
         "BROWN P. Clinical Pharmacology[M]. 2nd ed. London: Elsevier, 2012.",
         "Brown P. Clinical Pharmacology. 2nd ed. London: Elsevier; 2012.",
         "Brown, Peter. Clinical Pharmacology. Elsevier, 2012."},
        {"thesis without place", Make(kThesis, {{"Author", "李明"}, {"Title", "肝癌的早期诊断"}, {"Publisher", "北京大学"},
                                                {"PubYear", "2018"}}),
         "李明. 肝癌的早期诊断[D]. 北京大学, 2018.", "李明. 肝癌的早期诊断. 北京大学; 2018.",
         "李明．肝癌的早期诊断．北京大学，2018．"},
        {"line breaks in a title", Make(kJournal, {{"Title", "Two\r\nlines"}, {"PubYear", "2001"}}),
         "Two lines[J]. 2001.", "Two lines. 2001.", "Two lines. 2001."},
    };
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationStyle vancouver = Style("Vancouver.xml");
    const CitationStyle concise = Style("Concise.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(One(gbt, c.record), c.gbt);
        EXPECT_EQ(One(vancouver, c.record), c.vancouver);
        if (c.concise) {
            EXPECT_EQ(One(concise, c.record), c.concise);
        }
    }
}

TEST_F(CitationFormatTest, DoiFollowsWhereTheFormatWantsIt)
{
    ImportRecord record = Journal("Smith, John A.");
    record.Set("DOI", "10.1016/S0140-6736(15)60001-1");
    EXPECT_EQ(One(Style("GBT7714-2015.xml"), record),
              "SMITH J A. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): 1234-1240. "
              "DOI:10.1016/S0140-6736(15)60001-1.");
    EXPECT_EQ(One(Style("Vancouver.xml"), record),
              "Smith JA. Aspirin in stroke prevention. Lancet. 2015;385(9968):1234-1240. "
              "doi: 10.1016/S0140-6736(15)60001-1");
}

TEST_F(CitationFormatTest, DetailedListsShownFieldsOfTheTypeUnderTheirCaptions)
{
    ImportRecord record = Journal("Smith, John A.;Lee, Kim");
    record.Set("TITrans", "阿司匹林");
    record.Set("Remark", "hidden in the journal type");
    record.note.content = "first line\r\nsecond line";
    const std::string text = One(Style("Detailed.xml"), record);
    EXPECT_EQ(text, "标题：Aspirin in stroke prevention\r\n"
                    "翻译标题：阿司匹林\r\n"
                    "作者：Smith, John A.; Lee, Kim\r\n"
                    "期刊：The Lancet\r\n"
                    "期刊缩写：Lancet\r\n"
                    "出版年：2015\r\n"
                    "卷：385\r\n"
                    "期：9968\r\n"
                    "页码：1234-1240\r\n"
                    "笔记：first line\r\nsecond line");
}

TEST_F(CitationFormatTest, ListsAreNumberedAndPagesDeclareUtf8)
{
    const CitationStyle gbt = Style("GBT7714-2015.xml");
    const CitationRenderer renderer(gbt, *captions_);
    const std::vector<RenderedRecord> records{renderer.Render(Journal("Smith, John A.")), renderer.Render(Chinese())};
    const std::string text = ReferencesText(gbt, records, true);
    EXPECT_TRUE(text.starts_with("[1] SMITH J A. "));
    EXPECT_NE(text.find(".\r\n[2] 张三, 李四, 王五, 等. "), std::string::npos);

    const std::string page = ReferencesHtml(gbt, records, true, true);
    EXPECT_NE(page.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(page.find("<p>[2] <span class=\"Author\">张三, 李四, 王五, 等</span>. "), std::string::npos);
    EXPECT_NE(page.find("<span class=\"Magazine\">The Lancet</span>"), std::string::npos);

    ImportRecord markup = Make(kJournal, {{"Title", "A <b> & \"c\""}});
    EXPECT_NE(ReferencesHtml(gbt, {renderer.Render(markup)}, false, false).find("A &lt;b&gt; &amp; &quot;c&quot;"),
              std::string::npos);
}

TEST_F(CitationFormatTest, RecordDocumentKeepsFieldsAndPunctuationInOrder)
{
    const CitationStyle concise = Style("Concise.xml");
    ImportRecord record = Journal("Smith JA");
    record.sourceId = 42;
    const std::string xml = ReferencesXml(concise, {CitationRenderer(concise, *captions_).Render(record)}, false);
    CDomDocument document;
    ASSERT_TRUE(document.LoadXml(xml)) << xml;
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/@FORMAT"), "{71518EA1-C6B2-4C8D-B4B3-E78B3740F9B3}");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/@NAME"), "简洁输出格式");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/@ID"), "42");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/@TYPENAME"), "期刊");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/FIELD[@ID='Title']/@NAME"), "标题");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/*[2]"), ". ");
    EXPECT_EQ(NodeText(document, "/EXPORTDATA/RECORD/*[3]"), "Aspirin in stroke prevention");
}

TEST_F(CitationFormatTest, RisFormatGivesTheRecordsRisText)
{
    const std::string text = One(Style("RIS.xml"), Journal("Smith, John A."));
    EXPECT_TRUE(text.starts_with("TY  - JOUR\r\nTI  - Aspirin in stroke prevention\r\n")) << text;
    EXPECT_TRUE(text.ends_with("ER  - \r\n\r\n"));
}

} // namespace
