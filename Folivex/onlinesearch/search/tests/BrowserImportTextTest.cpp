// The texts of the browser search's imports: the CNKI record list, the
// form a Web of Science page posts and the export form in its first reply.

#include "Folivex/onlinesearch/search/BrowserImportText.h"

#include <gtest/gtest.h>

namespace {

using BrowserImportText::CnkiRecordsXml;
using BrowserImportText::ParsePostedForm;
using BrowserImportText::PersContainerFormText;
using BrowserImportText::ResultIds;
using Form = std::map<std::string, std::string>;

// Text is split at "&" and each pair at "=", with empty segments dropped before the first two are
// taken as name and value. That is why "=self" yields the name "self" without a value, and "a=b=c"
// loses its "c".
TEST(BrowserImportTextTest, PostedFormPairs) {
  const struct {
    const char* text;
    Form pairs;
  } cases[] = {
      {"fromby=self&product=WOS", {{"fromby", "self"}, {"product", "WOS"}}},
      {"a=1&a=2&b=3&a=4", {{"a", "4"}, {"b", "3"}}},           // a later name replaces an earlier one
      {"a=b=c", {{"a", "b"}}},                                // only the first two segments
      {"&&a=1&&", {{"a", "1"}}},                              // empty segments dropped
      {"flag&x=", {{"flag", ""}, {"x", ""}}},                 // no "=" or nothing after it: no value
      {"=self&==v", {{"self", ""}, {"v", ""}}},               // empty segments skipped
      {"q=%E8%82%BA+1&r=a%26b", {{"q", "%E8%82%BA+1"}, {"r", "a%26b"}}},  // values stay as posted
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePostedForm(c.text), c.pairs) << c.text;
}

// The count is of non-empty pieces between commas, whatever they hold: "111,,333" gives 2 and
// "a,b,c" gives 3. A choice of commas alone counts as 0.
TEST(BrowserImportTextTest, TheQuestionCountsTheChosenRecords) {
  const struct {
    const char* choice;
    std::size_t count;
  } cases[] = {{"1,2,", 2}, {"111,,333", 2}, {",,,", 0}, {"", 0}, {"12", 1}, {"a,b,c", 3}};
  for (const auto& c : cases) EXPECT_EQ(BrowserImportText::ChosenCount(c.choice), c.count) << c.choice;
  EXPECT_EQ(BrowserImportText::ImportQuestion(2, "肺癌"), "将本页选中的2条题录导入到“肺癌”？");
}

TEST(BrowserImportTextTest, PostedFormOfTenMegabytes) {
  std::string text;
  // Nearly all pairs are 9 or 10 bytes long, so 10 MB holds about a million of them. The names
  // repeat after 1000, and the later pairs must replace earlier ones and not pile up.
  for (int i = 0; text.size() < 10u << 20; ++i) text += "name" + std::to_string(i % 1000) + "=v&";
  const Form pairs = ParsePostedForm(text);
  EXPECT_EQ(pairs.size(), 1000u);
}

// Only the first cell whose class is exactly NEWpersContainer counts, including inputs nested
// deeper in it. Values are decoded from HTML before they are encoded for the form: "Q1w&amp;2" is
// read as "Q1w&2" and sent as "Q1w%262", and a blank becomes "+".
TEST(BrowserImportTextTest, ExportFormFromTheFirstReply) {
  const struct {
    const char* what;
    // A std::string because the last sample begins with a zero byte, where a plain C string would
    // end; its length is therefore given.
    std::string html;
    std::string form;
  } cases[] = {
      {"inputs in order, values encoded",
       "<html><body><form><table><tr><td class=\"other\"><input id=\"skip\" value=\"x\"></td>"
       "<td class=\"NEWpersContainer\"><input type=\"hidden\" id=\"SID\" value=\"Q1w&amp;2\">"
       "<div><input id=\"qid\" value=\"5 6\"></div><input id=\"locale\" value=\"zh_CN 肺\"></td>"
       "<td class=\"NEWpersContainer\"><input id=\"second\" value=\"no\"></td></tr></table></form></body></html>",
       "SID=Q1w%262&qid=5+6&locale=zh_CN+%E8%82%BA"},
      {"an input without id or value", "<table><tr><td class=\"NEWpersContainer\"><input></td></tr></table>", "="},
      {"no cell", "<table><tr><td class=\"NEWpersContainerX\"><input id=\"a\" value=\"1\"></td></tr></table>", ""},
      {"a cell without inputs", "<table><tr><td class=\"NEWpersContainer\">text</td></tr></table>", ""},
      {"empty", "", ""},
      {"not HTML", std::string("\x00\x01\xff\xfe PK\x03\x04", 10), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PersContainerFormText(c.html), c.form) << c.what;
}

TEST(BrowserImportTextTest, ExportFormWithTenThousandInputs) {
  std::string html = "<table><tr><td class=\"NEWpersContainer\">";
  std::string wanted;
  for (int i = 0; i < 10000; ++i) {
    html += "<input id=\"i" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\">";
    // Fields are joined by "&" with none before the first, so the comparison checks the order as
    // well as the number of inputs.
    wanted += (i ? "&i" : "i") + std::to_string(i) + "=" + std::to_string(i);
  }
  EXPECT_EQ(PersContainerFormText(html + "</td></tr></table>"), wanted);
}

// Each row yields one Record, even without a link, so the number of records equals the number of
// rows. Query names match in any case, their values keep their percent escapes, and quotes and "<"
// are escaped for XML. The part before "?" becomes href, which is why an address without "?"
// leaves even href empty.
TEST(BrowserImportTextTest, CnkiRecordList) {
  const std::vector<std::optional<std::string>> rows = {
      std::string("/kns/detail.aspx?filename=F1&DBCODE=CJFQ&dbname=CJFD2020&x=1"),
      std::string("/kns/detail/F2"),  // no "?": every attribute empty
      std::nullopt,                   // no link: no attributes
      std::string("http://a/b?FileName=%E8%82%BA&DbCode=C\"<&DbName=&"),
  };
  EXPECT_EQ(CnkiRecordsXml(rows),
            "<Records>"
            "<Record id=\"F1\" dbcode=\"CJFQ\" dbname=\"CJFD2020\" href=\"/kns/detail.aspx\"/>"
            "<Record id=\"\" dbcode=\"\" dbname=\"\" href=\"\"/>"
            "<Record/>"
            "<Record id=\"%E8%82%BA\" dbcode=\"C&quot;&lt;\" dbname=\"\" href=\"http://a/b\"/>"
            "</Records>");
  EXPECT_EQ(CnkiRecordsXml({}), "<Records/>");
}

TEST(BrowserImportTextTest, ResultIdsForTheFulltextDownload) {
  // A piece must be a number as a whole: "8a" is dropped and not read as 8.
  EXPECT_EQ(ResultIds("12,13,,14,"), (std::vector<std::int32_t>{12, 13, 14}));
  EXPECT_EQ(ResultIds(""), std::vector<std::int32_t>{});
  EXPECT_EQ(ResultIds("7,x,8a,9"), (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(BrowserImportText::TrimTrailingCommas("123,456,,"), "123,456");
  EXPECT_EQ(BrowserImportText::TrimTrailingCommas(",,,"), "");
}

}  // namespace
