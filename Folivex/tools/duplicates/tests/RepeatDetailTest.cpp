// The details of a record in the duplicate results.

#include "Folivex/tools/duplicates/RepeatDetail.h"
#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

using namespace ToolsTest;

namespace {

TEST(RepeatDetailTest, CaptionsArePaddedToFiveCharacters) {
  const struct {
    const char* caption;
    const char* padded;
  } cases[] = {
      {"ISSN", "\u3000\u3000 ISSN"},
      {"标题", "\u3000\u3000\u3000标题"},
      {"出版年份", "\u3000出版年份"},
      {"五个字标题", "五个字标题"},
      {"Abstract", "Abstract"},
      {"", "\u3000\u3000\u3000\u3000\u3000"},
  };
  for (const auto& c : cases) EXPECT_EQ(CRepeatDetail::PadCaption(c.caption), c.padded) << c.caption;
}

TEST(RepeatDetailTest, TextIsEscapedAndOnlyWebAddressesAreLinks) {
  const struct {
    const char* label;
    const char* text;
    const char* html;
  } cases[] = {
      {"markup", "<b>a&b</b>", "&lt;b&gt;a&amp;b&lt;/b&gt;"},
      {"line breaks", "a\r\nb\nc", "a<br>b<br>c"},
      {"a web address in brackets", "全文 (https://x.org/a?b=1&c=2)",
       "全文 (<a href=\"https://x.org/a?b=1&amp;c=2\">https://x.org/a?b=1&amp;c=2</a>)"},
      {"a quote cannot leave the link", "http://x.org/\"onclick=\"",
       "<a href=\"http://x.org/&quot;onclick=&quot;\">http://x.org/&quot;onclick=&quot;</a>"},
      {"no script", "javascript:alert(1)", "javascript:alert(1)"},
      {"no local file", "file:///etc/passwd", "file:///etc/passwd"},
      {"a scheme alone", "http://", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(CRepeatDetail::TextToHtml(c.text), c.html) << c.label;
}

TEST(RepeatDetailTest, RecordDetails) {
  ToolsDatabase db;
  CComPtr<ITemplates> types;
  ASSERT_EQ(CreateInstance(CLSID_Templates, &types), S_OK);
  ASSERT_EQ(types->Load(Variant((Folivex::Test::BuildProgramFolder() / "Template.xml").string())), S_OK);
  CComPtr<ITemplate> general;
  ASSERT_EQ(types->GetItem(Variant(0), &general), S_OK);
  const std::int32_t folder = db.AddFolder(1, "心血管");
  const std::int32_t liid = db.AddRecord({{"Title", Variant("心衰 <研究>")},
                                          {"Type", Variant("{041D4F77-279E-4405-0001-4388361B9CFF}")},
                                          {"PubYear", Variant(2021)}},
                                         {folder, 1});
  db.Label(liid, "待读");
  db.Label(liid, "重要");
  db.Attach(liid, kAdjunctLink, "链接", "https://example.org/x");
  db.SetNote(liid, "读过");
  const CRepeatDetail detail(db.DbPtr(), general, types);
  const std::string html = detail.Html(liid);
  for (const char* part : {"所属目录:</b> ", "心血管", "心衰 &lt;研究&gt;", "通用", "2021", "待读,重要", "读过",
                           "链接 (<a href=\"https://example.org/x\">"})
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  EXPECT_EQ(html.find("1899"), std::string::npos) << "no time never set\n" << html;
  EXPECT_EQ(detail.Html(4242), "") << "a record that is gone";
}

}  // namespace
