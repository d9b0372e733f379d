/*
 * Checks how text with captions in 【】 becomes import records: where one record ends and the next
 * begins, which column a caption fills, and when a text fails as a whole. A fixture page covers
 * the columns in detail, and short inline texts cover the separators.
 */
#include "FolIO/import/PeriodicalTextReader.h"

#include "FolIO/import/TypeMap.h"
#include "FolIO/import/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace FolIO;
using ImportTest::Describe;
using ImportTest::Fixture;
using ImportTest::WorstLoss;

TEST(PeriodicalTextReaderTest, ExportedPageBecomesJournalArticles)
{
    const ImportResult result = PeriodicalTextReader().ReadText(ImportTest::ReadBytes(Fixture("periodical-export.txt")));
    ASSERT_FALSE(result.Failed()) << Describe(result);
    // An ASSERT, because the lines below index records 0 to 2 and would read past the end of a
    // shorter list.
    ASSERT_EQ(result.records.size(), 3u);
    for (const ImportRecord& record : result.records)
        EXPECT_EQ(record.type, kJournalArticleType);

    const ImportRecord& first = result.records[0];
    EXPECT_EQ(first.line, 2u);
    EXPECT_EQ(first.Get("Title"), "肝癌患者术后复发的危险因素分析");
    EXPECT_EQ(first.Get("Author"), "周建华;吴敏");
    EXPECT_EQ(first.Get("AuthorAddress"), "浙江大学医学院附属第一医院肝胆胰外科，杭州310003");
    EXPECT_EQ(first.Get("Magazine"), "中华肝胆外科杂志");
    EXPECT_EQ(first.Get("ISSN"), "1007-8118");
    EXPECT_EQ(first.Get("PubYear"), "2020");
    EXPECT_EQ(first.Get("Vol"), "26");
    EXPECT_EQ(first.Get("Issue"), "3");
    EXPECT_EQ(first.Get("PageNum"), "181-185");
    EXPECT_EQ(first.Get("Keyword"), "肝癌;复发;危险因素");
    EXPECT_EQ(first.Get("Abstract"), "目的　分析肝癌患者术后复发的危险因素。方法　回顾性分析2015年至2018年"
                                     "收治的肝癌患者资料。结果　肿瘤直径与复发有关。");
    // A caption the filter does not know is kept, with a warning.
    EXPECT_EQ(first.Get("Remark"), "分类号: R735.7");

    // The second record has no blank line before the third: its title
    // begins the next record.
    EXPECT_EQ(result.records[1].Get("Title"), "老年高血压患者的降压治疗");
    ASSERT_EQ(result.records[1].attachments.size(), 1u);
    EXPECT_EQ(result.records[1].attachments[0].link, "http://example.cn/qk/12345.html");
    EXPECT_EQ(result.records[2].Get("Title"), "儿童哮喘的吸入治疗进展");
    EXPECT_EQ(result.records[2].Get("Author"), "孙平");
    // Corrected is the worst loss on the whole page, so moving an unknown caption to Remark must
    // not be reported as anything graver.
    EXPECT_EQ(WorstLoss(result), ImportLoss::Corrected);
}

TEST(PeriodicalTextReaderTest, SeparatorsAndTextsWithoutRecords)
{
    // Serial numbers separate records in three forms here: 1. and 2、 and [3]. The bare 120 has no
    // such mark and stays in the abstract.
    const struct {
        const char* label;
        std::string text;
        std::size_t records;
    } cases[] = {
        {"serial numbers only", "1.\n【题名】甲\n2、\n【题名】乙\n[3]\n【题名】丙\n", 3},
        {"blank lines only", "【题名】甲\n\n\n【题名】乙\n", 2},
        {"a number alone on a line continues the abstract", "【题名】甲\n【文摘】共纳入\n120\n例\n", 1},
        {"CRLF and a byte-order mark", "\xEF\xBB\xBF【题名】甲\r\n【作者】张三\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ImportResult result = PeriodicalTextReader().ReadText(c.text);
        EXPECT_EQ(result.records.size(), c.records) << Describe(result);
    }
    // Wrapped lines are joined without a blank, so 共纳入, 120 and 例 become one run of text.
    EXPECT_EQ(PeriodicalTextReader().ReadText("【题名】甲\n【文摘】共纳入\n120\n例\n").records[0].Get("Abstract"),
              "共纳入120例");

    // No record comes out of an empty text, a sentence without captions, serial numbers alone or
    // an empty caption. Each must fail instead of passing as an empty import.
    for (const char* text : {"", "检索结果为空", "1.\n2.\n", "【】\n"}) {
        const ImportResult result = PeriodicalTextReader().ReadText(text);
        EXPECT_TRUE(result.Failed()) << text;
    }
}

} // namespace
