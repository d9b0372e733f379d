// The readers of the service's replies over tables of hostile and ordinary
// bytes: XML replies, refinfo texts and the names of delivered files.
#include "Folivex/services/appeal/AppealReply.h"

#include <gtest/gtest.h>

namespace {

// The inner text goes in unescaped, so callers pass finished markup.
std::string Root(const std::string& inner) { return "<?xml version=\"1.0\"?><root>" + inner + "</root>"; }
// The value is not escaped either: a test that wants "a&b" read back has to write "a&amp;b".
std::string Field(const std::string& name, const std::string& value) {
  return "<field name=\"" + name + "\">" + value + "</field>";
}

// Expected values stand in the order score, locked score, Chinese price, English price. A missing
// record and a missing field give the same defaults, 0, 0, 20 and 120, and the status stays Ok. In
// the last case 99999999999 exceeds 2147483647 and falls back to 0, while "-5" is a whole number
// and is kept.
TEST(AppealReplyTest, LoginValuesAndTheirDefaults) {
  struct Case {
    const char* label;
    std::string xml;
    AppealAccountInfo expected;
  } cases[] = {
      {"no field", Root("<records><record/></records>"), {0, 0, 20, 120}},
      {"no record", Root("<records/>"), {0, 0, 20, 120}},
      {"all fields",
       Root("<records><record>" + Field("user_account_score", "300") + Field("user_account_scorelocked", "7") +
            Field("thesis_score_cn", "25") + Field("thesis_score_en", "60") + "</record></records>"),
       {300, 7, 25, 60}},
      {"numbers that are not whole 32-bit numbers count as missing",
       Root("<records><record>" + Field("user_account_score", "12abc") + Field("user_account_scorelocked", "99999999999") +
            Field("thesis_score_cn", "-5") + Field("thesis_score_en", "") + "</record></records>"),
       {0, 0, -5, 120}},
  };
  for (const Case& c : cases) {
    const AppealXmlReply reply = ReadAppealXmlReply(c.xml);
    EXPECT_EQ(reply.status, AppealXmlReply::Status::Ok) << c.label;
    EXPECT_EQ(reply.account, c.expected) << c.label;
  }
}

// The second record has no reftoken, which reads as an empty string, and its refinfo has no colon,
// which gives id 0 without dropping the item. State 77 comes through unchanged. The three zero
// bytes after the closing tag must not make the reply unreadable.
TEST(AppealReplyTest, RecordsGiveItemsInDocumentOrder) {
  const std::string xml =
      Root("<records><record>" + Field("thid", "7") + Field("refinfo", "db1:123") + Field("reftoken", "a&amp;b") +
           Field("state", "2") + "</record><record>" + Field("thid", "8") + Field("refinfo", "123") +
           Field("state", "77") + "</record></records>") +
      std::string(3, '\0');
  const AppealXmlReply reply = ReadAppealXmlReply(xml);
  ASSERT_EQ(reply.status, AppealXmlReply::Status::Ok);
  EXPECT_EQ(reply.items, (std::vector<AppealReplyItem>{{7, 123, "a&b", 2}, {8, 0, "", 77}}));
}

TEST(AppealReplyTest, RefusedReplies) {
  // Entity c stands for 8 times b, and b for 8 times a of 10 letters, so full expansion would give
  // 640 characters. The refusal therefore has to come from the entities and not from the size of
  // the result.
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><root><errMsg>&c;</errMsg></root>";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><root><errMsg>&x;</errMsg></root>";
  // The padding alone is as long as the cap, so the tags around it push the reply over. It is
  // otherwise well formed, which leaves size as the only ground for refusing it.
  const std::string huge = Root("<records>" + std::string(kMaxXmlReplyBytes, ' ') + "</records>");
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"not XML", "<html>Bad gateway"}, {"empty", ""}, {"only zeros", std::string(40, '\0')},
      {"entity bomb", bomb},          {"external entity", external}, {"over the size cap", huge},
  };
  for (const Case& c : cases) {
    const AppealXmlReply reply = ReadAppealXmlReply(c.bytes);
    EXPECT_EQ(reply.status, AppealXmlReply::Status::NotXml) << c.label;
    // Two of the cases carry an errMsg element, yet none of its text may come out of a refused
    // reply.
    EXPECT_TRUE(reply.errorText.empty()) << c.label;
  }
}

// Text inside the nested element is kept and only its tags go, while escaped brackets are decoded
// to plain characters. The result can thus hold "<script>" as literal text and is not markup. An
// errMsg makes the reply a ServiceError even when a records element follows it.
TEST(AppealReplyTest, ErrMsgIsTheServicesTextWithoutMarkup) {
  const AppealXmlReply reply = ReadAppealXmlReply(Root("<errMsg>余额<b>不足</b>&lt;script&gt;</errMsg><records/>"));
  EXPECT_EQ(reply.status, AppealXmlReply::Status::ServiceError);
  EXPECT_EQ(reply.errorText, "余额不足<script>");
}

// Zero means that no usable id was found. The part after the colon must be a positive whole number
// up to 2147483647: "12x", "-5" and a bare "123" all give 0.
TEST(AppealReplyTest, RefInfo) {
  struct Case {
    const char* refinfo;
    std::int32_t liid;
  } cases[] = {{"db:123", 123}, {"123", 0},     {"a:b:c", 0},         {":", 0},   {"db:-5", 0},
               {"db:99999999999", 0}, {"db:12x", 0}, {"{A-B}:2147483647", 2147483647}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseAppealRefInfo(c.refinfo), c.liid) << c.refinfo;
}

// A known extension in the file name wins and is returned in lower case. Otherwise the first bytes
// decide, where "%PDF" gives .pdf and the three bytes "%PD" are too few. Whatever is left becomes
// .dat, including the "filename*=" form.
TEST(AppealReplyTest, DeliveredExtension) {
  struct Case {
    const char* disposition;
    const char* head;
    const char* extension;
  } cases[] = {
      {"attachment; filename=\"paper.pdf\"", "", ".pdf"},
      {"attachment; filename=Paper.CAJ", "", ".caj"},
      {"attachment; filename=\"a.b.DocX\"; size=3", "", ".docx"},
      {"attachment; filename=\"../../.bashrc\"", "%PDF", ".pdf"},
      {"attachment; filename=\"/etc/x.sh\"", "", ".dat"},
      {"attachment; filename=\"run.desktop\"", "", ".dat"},
      {"attachment; filename=\"..\\\\evil.exe\"", "MZ", ".dat"},
      {"attachment; filename=noextension", "%PDF-1.7", ".pdf"},
      {"attachment; filename*=UTF-8''paper.pdf", "", ".dat"},
      {"attachment; filename=\"x.pdf\\\".sh\"", "", ".dat"},
      {"", "%PDF", ".pdf"},
      {"", "%PD", ".dat"},
      {"attachment; filename=\"dir/paper.djvu\"", "", ".djvu"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AppealFileExtension(c.disposition, c.head), c.extension) << c.disposition;
}

}  // namespace
