// The request dialogs' decisions over tables: Chinese or English, the
// preview line, typed points, and the exact form text of a submission.
#include "Folivex/services/appeal/AppealRequest.h"

#include <gtest/gtest.h>

namespace {

// Both mixed texts contain two Chinese characters; what separates them is how many plain
// characters stand beside these. Empty text counts as not Chinese.
TEST(AppealRequestTest, IsMostlyChinese) {
  struct Case {
    const char* text;
    bool chinese;
  } cases[] = {
      {"肺癌的靶向治疗", true},
      {"Targeted therapy of lung cancer", false},
      {"", false},
      {"CD4+ T细胞", true},  // 5 below 128, 2 others: 5 < 20
      {"A survey of 20 cohorts of lung cancer patients 肺癌", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMostlyChinese(c.text), c.chinese) << c.text;
}

// An empty part takes its separator with it, so a lone volume gives "12" and no stray semicolon or
// line break. An issue keeps its brackets even without a volume. The title "t" appears in none of
// the lines.
TEST(AppealRequestTest, PreviewLine) {
  struct Case {
    AppealRecordFields fields;
    const char* preview;
  } cases[] = {
      {{1, "t", "张三", "中华医学杂志", "2020", "12", "3", "1-5", "12345"}, "中华医学杂志\r\n张三\r\n2020;12(3);1-5;12345"},
      {{1, "t", "", "", "", "12", "", "", ""}, "12"},
      {{1, "t", "", "", "", "", "3", "7", ""}, "(3);7"},
      {{1, "t", "", "", "", "", "", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AppealPreviewLine(c.fields), c.preview);
}

// A fraction is cut off, not rounded: "35.9" gives 35. Signs, exponents, overflow and a fraction
// that is not digits give no value instead of a partial one.
TEST(AppealRequestTest, TypedScores) {
  struct Case {
    const char* text;
    std::optional<int> score;
  } cases[] = {{"35.9", 35}, {"120", 120}, {" 50 ", 50}, {"", std::nullopt}, {"abc", std::nullopt},
               {"1e9", std::nullopt}, {"-5", std::nullopt}, {"99999999999", std::nullopt}, {"3.x", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseAppealScore(c.text), c.score) << c.text;
}

// Each row's fields follow the two shared ones as a group, in a fixed order, and empty fields are
// still sent so that the groups stay aligned. Only the third row fills pmid: the first has
// "PMC123", and the second is all digits but marked Chinese. Spaces become %20, and the colon
// before the row's id stays unencoded.
TEST(AppealRequestTest, FullReferRequestText) {
  const std::vector<AppealRequestRow> rows = {
      {{7, "CD4+ T cells & more", "Li, A", "Cell", "2021", "5", "2", "10-20", "PMC123"}, 35, false},
      {{8, "肺癌", "王五", "中华医学杂志", "2020", "", "", "", "12345678"}, 20, true},
      {{9, "Lung", "", "Lancet", "2019", "", "", "", "12345678"}, 120, false},
  };
  EXPECT_EQ(SumAppealScores(rows), 175);
  EXPECT_EQ(BuildFullReferRequest("只要PDF", {2026, 12, 22}, "{AB-1}", rows),
            "notes=%E5%8F%AA%E8%A6%81PDF&timelimit=2026-12-22"
            "&score=35&lantype=2&publication=Cell&year=2021&volume=5&issue=2&pagenum=10-20"
            "&thesisTitle=CD4%2B%20T%20cells%20%26%20more&author=Li%2C%20A&pmid=&link=&refinfo=%7BAB-1%7D:7"
            "&score=20&lantype=1&publication=%E4%B8%AD%E5%8D%8E%E5%8C%BB%E5%AD%A6%E6%9D%82%E5%BF%97&year=2020"
            "&volume=&issue=&pagenum=&thesisTitle=%E8%82%BA%E7%99%8C&author=%E7%8E%8B%E4%BA%94&pmid=&link="
            "&refinfo=%7BAB-1%7D:8"
            "&score=120&lantype=2&publication=Lancet&year=2019&volume=&issue=&pagenum=&thesisTitle=Lung&author="
            "&pmid=12345678&link=&refinfo=%7BAB-1%7D:9");
}

}  // namespace
