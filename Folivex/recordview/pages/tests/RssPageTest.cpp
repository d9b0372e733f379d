// Feed item pages through a feed manager that holds a few items.
#include <gtest/gtest.h>

#include "Folivex/recordview/pages/RssDisposal.h"
#include "Folivex/recordview/pages/tests/FakeFeeds.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "Platform/MemoryStream.h"
#include "SRC/WebPagePolicy.h"
#include "SRC/XmlHelper.h"

namespace {

using Folivex::Test::FeedsInstalled;
using Folivex::Test::PageFolder;
using Folivex::Test::Serve;
using Folivex::Test::StreamText;

// A variant date counts days from 30 December 1899 and the fraction is the time of day: 45000 is
// 15 March 2023 and .5 is noon.
constexpr double kMarch15Noon2023 = 45000.5;

class RssPage : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& item = feeds.AddItem(7);
    // The ampersand here and the one in the link below have to be escaped in the page, but come
    // back plain from the item's XML.
    item.values[emTitle] = Variant(std::string("心力衰竭 & 依从性"));
    item.values[emLink] = Variant(std::string("https://example.org/a?x=1&y=2"));
    item.values[emPubDate] = Variant::Date(kMarch15Noon2023);
    item.values[emAuthor] = Variant(std::string("张三"));
    // The description is markup that goes into the page as markup, which is why a script in it
    // needs the policy checked below.
    item.values[emDescription] = Variant(std::string("<p>摘要 <b>正文</b></p><script>document.title='x'</script>"));
    feeds.AddItem(8);  // everything empty
  }
  PageFolder folder;
  // Puts a feed manager in place for the length of one test. RssPageWithoutFeeds shows what the
  // same request gives when there is none.
  FeedsInstalled feeds;
};

TEST_F(RssPage, ShowsTheItemWithItsScriptsBlocked) {
  const auto page = Serve("folivex://local/rss?id=7");
  EXPECT_EQ(page.result, S_OK);
  EXPECT_EQ(page.mimeType, "text/html; charset=UTF-8");
  // A policy in a meta element governs what follows it, so it has to stand in front of the body
  // that holds the item's markup. The test checks the policy's place and text; it runs no script.
  const size_t policy = page.text.find("<meta http-equiv=\"Content-Security-Policy\"");
  ASSERT_NE(policy, std::string::npos);
  EXPECT_LT(policy, page.text.find("<body")) << page.text;
  // The search starts at the meta element, so the same text earlier in the page would not count.
  EXPECT_NE(page.text.find(CWebPagePolicy::OutsidePages().ContentSecurityPolicy(), policy), std::string::npos);
  EXPECT_NE(page.text.find("心力衰竭 &amp; 依从性"), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("href=\"https://example.org/a?x=1&amp;y=2\""), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("2023-03-15 12:00:00"), std::string::npos);
  EXPECT_NE(page.text.find("张三"), std::string::npos);
  // The description's tags arrive unescaped, unlike the title, whose ampersand was escaped above.
  EXPECT_NE(page.text.find("<p>摘要 <b>正文</b></p>"), std::string::npos);
}

TEST_F(RssPage, AnEmptyItemStillHasAPage) {
  const auto page = Serve("folivex://local/Rss?ID=8");
  EXPECT_EQ(page.result, S_OK);
  // Without a publication date the line is kept and says 未知 (unknown) instead of being left out.
  EXPECT_NE(page.text.find("发布时间：未知"), std::string::npos) << page.text;
}

TEST_F(RssPage, ErrorPages) {
  // A missing id and -1 give the same message without a number, so -1 counts as no id. "abc" reads
  // as 0 and is reported as [0], as the feeds hold items 7 and 8 but no item 0.
  const struct {
    const char* label;
    const char* url;
    const char* message;
  } cases[] = {
      {"no id", "folivex://local/Rss", "无效的RSS记录号！"},
      {"id -1", "folivex://local/Rss?ID=-1", "无效的RSS记录号！"},
      {"unknown id", "folivex://local/Rss?ID=99", "无效的RSS记录号[99]！"},
      {"id that is no number", "folivex://local/Rss?ID=abc", "无效的RSS记录号[0]！"},
  };
  for (const auto& c : cases) {
    const auto page = Serve(c.url);
    EXPECT_EQ(page.result, S_OK) << c.label;
    EXPECT_NE(page.text.find("无法显示页面"), std::string::npos) << c.label;
    EXPECT_NE(page.text.find(c.message), std::string::npos) << c.label << page.text;
  }
}

// A plain TEST without the RssPage fixture, so no feed manager is installed.
TEST(RssPageWithoutFeeds, AMissingFeedManagerIsTheErrorPage) {
  PageFolder folder;
  const auto page = Serve("folivex://local/Rss?ID=7");
  EXPECT_EQ(page.result, S_OK);
  // 0x80004003 is E_POINTER. The failure is turned into a page, so the browser still gets S_OK.
  EXPECT_NE(page.text.find("Exception[0x80004003]"), std::string::npos) << page.text;
}

TEST_F(RssPage, ItemDocument) {
  CComPtr<IRssItem> item;
  ASSERT_EQ(feeds.manager->GetRssItem(7, &item), S_OK);
  CComPtr<IStream> xml(CMemoryStream::Create().Get());
  CRssDisposal::WriteItemXml(item, xml);
  // Reading the text back proves that it is well formed, which a title with a bare "&" would
  // prevent.
  XmlDocPtr doc = ReadXmlText(StreamText(xml));
  ASSERT_TRUE(doc);
  xmlNodePtr root = AsXmlNode(doc.get());
  EXPECT_EQ(GetXmlText(root, "ROOT/TEMPLATE", ""), "0");
  EXPECT_EQ(GetXmlText(root, "ROOT/RECORD/@TITLE", ""), "心力衰竭 & 依从性");
  EXPECT_EQ(GetXmlText(root, "ROOT/RECORD/@PUB_DATE", ""), "2023-03-15 12:00:00");
  EXPECT_EQ(GetXmlText(root, "ROOT/RECORD/@AUTHOR", ""), "张三");
  // The text itself begins with the tag, so the description is stored as characters. As child
  // elements it would begin with 摘要.
  EXPECT_EQ(GetXmlText(root, "ROOT/RECORD", "").substr(0, 3), "<p>");
}

TEST(FormatVariantDate, Cases) {
  // The third argument is the answer for a value that cannot be shown as a date.
  EXPECT_EQ(FormatVariantDate(Variant::Date(kMarch15Noon2023), "%Y-%m-%d", "-"), "2023-03-15");
  // The same number as above but without the date type: the type decides, not the value. Text that
  // looks like a date is not parsed either.
  EXPECT_EQ(FormatVariantDate(Variant(kMarch15Noon2023), "%Y", "-"), "-") << "a number is no date";
  EXPECT_EQ(FormatVariantDate(Variant(std::string("2023-03-15")), "%Y", "未知"), "未知");
  EXPECT_EQ(FormatVariantDate(Variant(), "%Y", "未知"), "未知");
  EXPECT_EQ(FormatVariantDate(Variant::Date(1e12), "%Y", "未知"), "未知") << "does not convert";
}

}  // namespace
