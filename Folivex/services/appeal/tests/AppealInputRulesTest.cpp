// The request input's rules over tables: which site a record link belongs
// to, the quick page's rows and the standard page's form with their
// messages, the record ids a plug-in hands back, and the exact form text of
// a record typed in by hand.
#include "Folivex/services/appeal/AppealInput.h"
#include "Folivex/services/appeal/AppealRequest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the input rules as plain functions, with no dialog, service or database. Most tests walk
// a table of cases and print the offending input or message when one fails. The page checks give
// back either accepted values or an error that names the place to correct, and the last test
// follows an accepted record into the text that is sent. No state is shared, so the tests can run
// in any order.
TEST(AppealInputRulesTest, SiteOfALinkIsItsExactHostOnAnyPort) {
  const AppealSiteHosts hosts{"cnki.test", "wanfang.test", "perio.test"};
  struct Case {
    const char* link;
    std::optional<AppealSource> site;
  } cases[] = {
      {"http://cnki.test/KCMS/detail/detail.aspx?DbCode=CJFQ&dbname=CJFD0608&filename=QLZL200712002",
       AppealSource::Cnki},
      {"https://wanfang.test/Periodical_fsmyxzz201203027.aspx", AppealSource::Wanfang},
      {"http://perio.test/QK/89516X/201221/42751451.html", AppealSource::Perioscan},
      {"http://cnki.test:80/x", AppealSource::Cnki},
      {"http://cnki.test:8080/x", AppealSource::Cnki},
      {"https://perio.test:8443/QK/1.html", AppealSource::Perioscan},
      {"http://user:pw@cnki.test/x", std::nullopt},
      {"http://user@cnki.test/x", std::nullopt},
      {"http://CNKI.test/x", std::nullopt},
      {"http://cnki.test.evil.example/x", std::nullopt},
      {"http://evil.example/cnki.test", std::nullopt},
      {"http://evil.example/?u=http://cnki.test/", std::nullopt},
      {"ftp://cnki.test/x", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"cnki.test/x", std::nullopt},
      {"", std::nullopt},
  };
  // The scheme must be http or https and the host must equal a configured one exactly, case
  // included, so "CNKI.test" finds no site. A port is ignored, but user information before the
  // host refuses the link, even when the host itself matches.
  for (const Case& c : cases) EXPECT_EQ(SiteOfAppealLink(c.link, hosts), c.site) << c.link;
  // The 17 characters of the prefix push this link over the limit, although its host is right.
  EXPECT_EQ(SiteOfAppealLink("http://cnki.test/" + std::string(kMaxAppealLinkLength, 'a'), hosts), std::nullopt);
  // A site the installation names no host for takes no link.
  EXPECT_EQ(SiteOfAppealLink("http:///x", {"", "", ""}), std::nullopt);
}

TEST(AppealInputRulesTest, QuickRowsAreRefusedWithTheirMessageAndRow) {
  using Rows = std::array<AppealFastRow, kAppealFastRows>;
  // row counts from 0. onEntry tells which cell is at fault: true for the PMID or link, false for
  // the score.
  struct Case {
    bool english;
    Rows rows;
    std::size_t row;
    bool onEntry;
    const char* message;
  } cases[] = {
      {true, {}, 0, true, "请输入文献的PMID！"},
      {false, {}, 0, true, "请输入文献链接！"},
      {true, {{{"", "50"}, {"123", ""}}}, 1, false, "请输入分值，中文不能低于20分，英文不能低于50分！"},
      {true, {{{"123", "49"}}}, 0, false, "请修改分值，英文不能低于50分！"},
      {true, {{{"123", "abc"}}}, 0, false, "请修改分值，英文不能低于50分！"},
      {true, {{{"123", "1e9"}}}, 0, false, "请修改分值，英文不能低于50分！"},
      {true, {{{"123", "-60"}}}, 0, false, "请修改分值，英文不能低于50分！"},
      {false, {{{"http://cnki.test/a", "19"}}}, 0, false, "请修改分值，中文不能低于20分！"},
      {true, {{{"12a", "50"}}}, 0, true, "请输入正确的PMID，PMID是不超过12位的数字！"},
      {true, {{{"1 2", "50"}}}, 0, true, "请输入正确的PMID，PMID是不超过12位的数字！"},
      {true, {{{"１２", "50"}}}, 0, true, "请输入正确的PMID，PMID是不超过12位的数字！"},
      {true, {{{"1234567890123", "50"}}}, 0, true, "请输入正确的PMID，PMID是不超过12位的数字！"},
      {false, {{{std::string(kMaxAppealLinkLength + 1, 'a'), "20"}}}, 0, true, "文献链接过长，不能超过2048个字符！"},
  };
  for (const Case& c : cases) {
    // A row with a score but no entry is skipped, which is why the third case reports row 1 and
    // not row 0. Scores must be plain numbers: "1e9" is refused rather than read as a thousand
    // million. PMIDs take ASCII digits only, so full-width digits fail, as do 13 digits.
    const auto result = CheckAppealFastRows(c.english, c.rows);
    const auto* error = std::get_if<AppealInputError>(&result);
    // get_if gives null when the rows were accepted, so the test must stop here before error is
    // read.
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->row, c.row) << c.message;
    EXPECT_EQ(error->onEntry, c.onEntry) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(AppealInputRulesTest, AnEntryGivenTwiceGoesOnceWithItsLaterScoreAndCountsOnce) {
  // "222" comes twice, with 60 and then 70. The later score replaces the earlier one, and the
  // total is 50 + 70 = 120, not 180. The 99 has no entry beside it and adds nothing.
  const auto result =
      CheckAppealFastRows(true, {{{"222", "60"}, {"", ""}, {"111", "50"}, {"222", "70"}, {"", "99"}}});
  const auto* entries = std::get_if<AppealFastEntries>(&result);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries->scores, (std::map<std::string, int>{{"111", 50}, {"222", 70}}));
  EXPECT_EQ(entries->total, 120);
  // A fraction is cut off, not rounded: "35.9" counts as 35.
  const auto chinese = CheckAppealFastRows(false, {{{"http://cnki.test/b", "20"}, {"http://cnki.test/a", "35.9"}}});
  ASSERT_TRUE(std::holds_alternative<AppealFastEntries>(chinese));
  EXPECT_EQ(std::get<AppealFastEntries>(chinese).scores,
            (std::map<std::string, int>{{"http://cnki.test/a", 35}, {"http://cnki.test/b", 20}}));
}

TEST(AppealInputRulesTest, TheStandardFormIsRefusedWithItsMessageAndField) {
  // Valid as it stands, with the score exactly at the English minimum of 50. Each case spoils a
  // copy of it, so the error can only come from that change.
  const AppealStandardForm good{true, "50", "Lancet", "2020", "", "", "", "A title", "123", "", ""};
  struct Case {
    std::function<void(AppealStandardForm&)> change;
    // Id of the input field that the error must point to.
    int control;
    const char* message;
  } cases[] = {
      {[](auto& f) { f.score = ""; }, 1259, "请输入分值，中文不能低于20分，英文不能低于50分！"},
      {[](auto& f) { f.score = "49"; }, 1259, "请修改分值，英文不能低于50分！"},
      {[](auto& f) { f.english = false, f.pmid = "", f.score = "19"; }, 1259, "请修改分值，中文不能低于20分！"},
      {[](auto& f) { f.journal = ""; }, 1042, "请输入期刊名称！"},
      {[](auto& f) { f.year = ""; }, 1043, "请输入出版年！"},
      {[](auto& f) { f.title = ""; }, 1047, "请输入文献标题！"},
      {[](auto& f) { f.pmid = "12x"; }, 1048, "请输入正确的PMID，PMID是不超过12位的数字！"},
      {[](auto& f) { f.title = std::string(1001, 'x'); }, 1047, "输入的内容过长，不能超过1000个字符！"},
      {[](auto& f) { f.notes = std::string(1001, 'x'); }, 1051, "输入的内容过长，不能超过1000个字符！"},
  };
  EXPECT_EQ(CheckAppealStandardForm(good), std::nullopt);
  AppealStandardForm chinese = good;
  chinese.english = false;
  chinese.score = "20";
  chinese.pmid = "";
  // Exactly 1000 characters pass; the cases above use 1001 to be refused. An empty PMID is
  // accepted as well.
  chinese.title = std::string(1000, 'x');
  EXPECT_EQ(CheckAppealStandardForm(chinese), std::nullopt);
  // A thousand Chinese characters are a thousand, whatever their bytes.
  chinese.title.clear();
  // Each character takes three bytes in UTF-8, so a limit counted in bytes would see 3000 and
  // refuse this title.
  for (int i = 0; i < 1000; ++i) chinese.title += "题";
  EXPECT_EQ(CheckAppealStandardForm(chinese), std::nullopt);
  for (const Case& c : cases) {
    AppealStandardForm form = good;
    c.change(form);
    const std::optional<AppealFormError> error = CheckAppealStandardForm(form);
    ASSERT_TRUE(error) << c.message;
    EXPECT_EQ(error->control, c.control) << c.message;
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(AppealInputRulesTest, RecordIdsAreNumbersOnly) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"12,13", {12, 13}},
      {"", {}},
      {"7", {7}},
      {"12,x,0,-3,13 ,99999999999,14", {12, 14}},
      {"1) OR 1=1 --", {}},
      {"5,", {5}},
  };
  // Bad pieces are dropped one by one and the good ones kept in order. In the long case "x", 0,
  // -3, "13 " with its trailing space and 99999999999, which does not fit 32 bits, all go, leaving
  // 12 and 14. Text that is no number at all yields an empty list, so none of it can reach a
  // query.
  for (const Case& c : cases) EXPECT_EQ(ParseRecordIds(c.text), c.ids) << c.text;
}

TEST(AppealInputRulesTest, ARecordTypedByHandIsSentAsTyped) {
  AppealRequestRow row;
  // The leading 7 is the LIID, which reappears at the end of refinfo. The quotes, markup and
  // Chinese text are there to exercise the encoding.
  row.fields = {7, "A \"quoted\" & <b>title</b>", "O'Neil A;张三", "中华医学杂志", "2020", "3", "2", "10-12", "123"};
  row.score = 60;
  // Values are encoded one by one before they are joined: the "&" in database "T&1" becomes %26,
  // while the colon before the LIID stays literal. Spaces become %20, not "+". Empty values such
  // as link keep their names in the form.
  EXPECT_EQ(BuildStandardRequest(row, "T&1", "pdf only, 只要", {2026, 12, 22}),
            "score=60&lantype=2&publication=%E4%B8%AD%E5%8D%8E%E5%8C%BB%E5%AD%A6%E6%9D%82%E5%BF%97&year=2020"
            "&volume=3&issue=2&pagenum=10-12&thesisTitle=A%20%22quoted%22%20%26%20%3Cb%3Etitle%3C%2Fb%3E"
            "&author=O%27Neil%20A%3B%E5%BC%A0%E4%B8%89&pmid=123&link=&refinfo=T%261:7"
            "&notes=pdf%20only%2C%20%E5%8F%AA%E8%A6%81&timelimit=2026-12-22");
  row.chinese = true;
  row.score = 20;
  EXPECT_EQ(BuildStandardRequest(row, "T1", "", {2027, 1, 2}).substr(0, 21), "score=20&lantype=1&pu");
  // The row still holds PMID 123, but a request for a Chinese text sends the field empty.
  EXPECT_NE(BuildStandardRequest(row, "T1", "", {2027, 1, 2}).find("&pmid=&link="), std::string::npos);
}

}  // namespace
