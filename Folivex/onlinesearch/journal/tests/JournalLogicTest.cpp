// The journal pages without windows: the journal list, the bookmarks in
// "userconfig.xml", the ticked ids, the RAL records of an import and the
// article page's rendering.
#include <gtest/gtest.h>

#include <filesystem>

#include "Folivex/onlinesearch/journal/ArticleListPage.h"
#include "Folivex/onlinesearch/journal/JournalBookmarks.h"
#include "Folivex/onlinesearch/journal/JournalList.h"
#include "Folivex/onlinesearch/journal/JournalService.h"
#include "Folivex/onlinesearch/journal/RalRewrite.h"
#include "Folivex/onlinesearch/tests/FakeJournalService.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/XsltFileCache.h"
#include "SRC/XmlDocument.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::FakeJournalService;
using Folivex::Test::TempProgramFolder;

// Builds the bulk XML of the size tests; a count of 0 gives an empty string.
std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Ids must be positive and fit a signed 32-bit integer: 11 and 2147483647 stay, while "abc", -3, 0
// and 2147483648, one past the maximum, are dropped. A branch need not be called Branch: the
// element Any counts as one, even with an empty name, but Other is left out together with its
// journal 5.
TEST(JournalListReader, KeepsBranchesAndOnlyJournalsWithUsableIds) {
  const std::optional<JournalList> list = ReadJournalList(
      "<L><Other name=\"x\"><J id=\"5\" name=\"not a branch\"/></Other>"
      "<Branch name=\"内科学\"><J id=\"11\" name=\"甲\"/><J id=\"abc\" name=\"letters\"/><J id=\"-3\" name=\"neg\"/>"
      "<J id=\"2147483648\" name=\"too big\"/><J id=\"0\" name=\"zero\"/><J id=\"2147483647\" name=\"max\"/></Branch>"
      "<Any name=\"\"><J id=\"12\" name=\"乙\"/></Any></L>");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "内科学");
  ASSERT_EQ((*list)[0].journals.size(), 2u);
  EXPECT_EQ((*list)[0].journals[0].id, 11);
  EXPECT_EQ((*list)[0].journals[1].id, 2147483647);
  EXPECT_EQ((*list)[1].name, "");
  // Comparing addresses shows that the result points into the list passed in and is no copy of the
  // branch.
  EXPECT_EQ(FindJournalBranch(*list, 12), &(*list)[1]);
  EXPECT_EQ(FindJournal(*list, 5), nullptr);
}

TEST(JournalListReader, RefusesWhatIsNoListAndBearsALargeOne) {
  // If the entities were expanded, the branch name would grow to 8 times 10, that is 80 letters.
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE L [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<L><Branch name=\"&b;\"/></L>";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE L [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><L><Branch name=\"&x;\"/></L>";
  // Well-formed pages without a journal are no list either: the service's
  // error page would otherwise stand for an empty one.
  for (const std::string& bad :
       {std::string(), std::string("<html><body>busy</body></html"), std::string("<html><body>error page</body></html>"),
        std::string("<L/>"), std::string("<L><Branch name=\"内科学\"/><Branch name=\"外科学\"><J id=\"x\"/></Branch></L>"),
        bomb, external, "<L>" + std::string(kMaxJournalListBytes, ' ') + "</L>"}) {
    // The last document is 7 bytes longer than kMaxJournalListBytes, so a failure message quotes
    // just the first 80 bytes.
    EXPECT_FALSE(ReadJournalList(bad)) << bad.substr(0, 80);
  }
  // All the journals share id 7: the reader keeps duplicates, so the count below is the full
  // 100000.
  const std::string many =
      "<L><Branch name=\"大\">" + Repeat("<J id=\"7\" name=\"刊\"/>", 100000) + "</Branch></L>";
  const std::optional<JournalList> list = ReadJournalList(many);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->front().journals.size(), 100000u);
}

TEST(JournalBookmarkStore, CreatesTheElementAndKeepsJournalsTheListLacks) {
  TempProgramFolder folder;
  const auto path = folder.Path() / "userconfig.xml";
  folder.WriteFile("userconfig.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userconfig><SETUP><ANALYZE a=\"1\"/></SETUP></userconfig>");
  CJournalBookmarks bookmarks(path);
  ASSERT_TRUE(bookmarks.Load());
  EXPECT_TRUE(bookmarks.Items().empty());
  // Toggle adds a journal that is not bookmarked and removes one that is: 11 on, 21 on, 11 off
  // leaves 21.
  ASSERT_TRUE(bookmarks.Toggle(11, "中华内科杂志"));
  ASSERT_TRUE(bookmarks.Toggle(21, "中华外科杂志"));
  ASSERT_TRUE(bookmarks.Toggle(11, "中华内科杂志"));
  const std::string written = folder.ReadFile("userconfig.xml");
  // The search text stops before the end of the tag, so the writer may close the element with or
  // without a space.
  EXPECT_NE(written.find("<ANALYZE a=\"1\""), std::string::npos);
  // Beside the other settings under SETUP, never straight below the root.
  for (const bool fresh : {false, true}) {
    if (fresh) {
      std::filesystem::remove(path);
      // With the file gone, Toggle has to build it anew, root and SETUP included. The second call
      // takes back what the first one changed, so both an adding and a removing write are covered.
      ASSERT_TRUE(bookmarks.Toggle(21, "中华外科杂志"));
      ASSERT_TRUE(bookmarks.Toggle(21, "中华外科杂志"));
    }
    CXmlDocument document;
    ASSERT_TRUE(document.Load(path)) << fresh;
    EXPECT_EQ(document.GetRoot().GetName(), "userconfig") << fresh;
    EXPECT_TRUE(document.SelectElement("SETUP/JOUR/BOOKMARK")) << fresh;
    EXPECT_FALSE(document.SelectElement("JOUR")) << fresh;
  }

  // An id that is no number reads as 0 and goes with the unknown ones.
  folder.WriteFile("userconfig.xml",
                   "<userconfig><SETUP><JOUR><BOOKMARK><Jour id=\"21\" name=\"外\"/><Jour id=\"x9\" name=\"坏\"/>"
                   "<Jour id=\"99\" name=\"旧\"/></BOOKMARK></JOUR></SETUP></userconfig>");
  ASSERT_TRUE(bookmarks.Load());
  ASSERT_EQ(bookmarks.Items().size(), 3u);
  EXPECT_EQ(bookmarks.Items()[1].id, 0);
  // A list without journals knows of none; one without some bookmarked
  // journal says so and removes none: only the user removes a bookmark.
  EXPECT_FALSE(bookmarks.MissingFrom(JournalList{{"内科学", {}}}));
  EXPECT_FALSE(bookmarks.MissingFrom(JournalList{}));
  const std::optional<JournalList> list = ReadJournalList(FakeJournalService::DefaultList());
  // This list has journals but lacks some of the three bookmarked ones, so the answer turns true.
  EXPECT_TRUE(bookmarks.MissingFrom(*list));
  // A second store reads the file itself: all three bookmarks are still there, so MissingFrom did
  // not drop any on disk either.
  CJournalBookmarks reread(path);
  ASSERT_TRUE(reread.Load());
  ASSERT_EQ(reread.Items().size(), 3u);
  // Bookmarks are matched by id, and 0 is matched like any other: a list holding 21, 0 and 99
  // leaves nothing missing.
  EXPECT_FALSE(reread.MissingFrom(JournalList{{"外科学", {{21, "外"}, {0, "坏"}, {99, "旧"}}}}));
}

// Bookmarks where earlier versions kept them (straight below the root) are
// read after the current ones, each journal once, and moved on the first
// load; the user's other settings stay.
TEST(JournalBookmarkStore, BookmarksOfTheOldPlaceAreReadOnceAndMoved) {
  TempProgramFolder folder;
  const auto path = folder.Path() / "userconfig.xml";
  folder.WriteFile("userconfig.xml",
                   "<userconfig><JOUR><BOOKMARK><Jour id=\"11\" name=\"内\"/><Jour id=\"21\" name=\"外\"/></BOOKMARK>"
                   "</JOUR><SETUP><ANALYZE a=\"1\"/><JOUR><BOOKMARK><Jour id=\"21\" name=\"外\"/></BOOKMARK></JOUR>"
                   "</SETUP></userconfig>");
  // The first pass reads both places and moves the marks, the second reads what the first one
  // wrote. Both must give 21, the current mark, before 11 from the old place, and 21 once although
  // the file starts with it in both.
  for (int load = 0; load < 2; ++load) {
    CJournalBookmarks bookmarks(path);
    ASSERT_TRUE(bookmarks.Load()) << load;
    ASSERT_EQ(bookmarks.Items().size(), 2u) << load;
    EXPECT_EQ(bookmarks.Items()[0].id, 21) << load;
    EXPECT_EQ(bookmarks.Items()[1].id, 11) << load;
    EXPECT_EQ(bookmarks.Items()[1].name, "内") << load;
    // A separate document shows what Load left on disk, not what the store holds in memory.
    CXmlDocument document;
    ASSERT_TRUE(document.Load(path));
    EXPECT_FALSE(document.SelectElement("JOUR")) << load;
    EXPECT_TRUE(document.SelectElement("SETUP/ANALYZE")) << load;
  }
}

TEST(JournalBookmarkStore, AFileThatCannotBeWrittenKeepsTheMarks) {
  TempProgramFolder folder;
  const auto path = folder.Path() / "userconfig.xml";
  // Damaged: it holds the user's other settings, so it is not replaced.
  folder.WriteFile("userconfig.xml", "<SETUP><JOUR>");
  CJournalBookmarks damaged(path);
  EXPECT_FALSE(damaged.Load());
  // After a failed Load a toggle is refused as well; writing now would replace the damaged file
  // with one that lacks the other settings.
  EXPECT_FALSE(damaged.Toggle(11, "甲"));
  EXPECT_TRUE(damaged.Items().empty());
  EXPECT_EQ(folder.ReadFile("userconfig.xml"), "<SETUP><JOUR>");

  // Unwritable: no folder to write it into.
  CJournalBookmarks unwritable(folder.Path() / "gone" / "userconfig.xml");
  // A missing file is no error: it loads as an empty set of bookmarks. The failure comes with the
  // write, and the new mark is then not kept in memory, so memory and disk agree.
  ASSERT_TRUE(unwritable.Load());
  EXPECT_FALSE(unwritable.Toggle(11, "甲"));
  EXPECT_TRUE(unwritable.Items().empty());
}

// Three outcomes are told apart: a cleaned list of ids, an empty string when nothing is ticked,
// and nullopt for an answer to refuse. The page ends its answer with a comma, so "1,2,3," becomes
// "1,2,3" and ",,," counts as nothing ticked, but a gap, a leading comma before a digit, a blank
// or a sign is refused.
TEST(JournalSelectIds, OnlyDigitsSeparatedByCommasCount) {
  const struct {
    const char* answer;
    std::optional<std::string> ids;
  } cases[] = {
      {"1,2,3,", "1,2,3"}, {"42", "42"}, {",,,", ""}, {"", ""}, {"1,,2", std::nullopt},
      {",1", std::nullopt}, {"1;alert(1)", std::nullopt}, {"1 ,2", std::nullopt}, {"-1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckSelectIds(c.answer), c.ids) << c.answer;
  // The base address already ends with the parameter's name, so "=" and the value are appended;
  // the comma is percent-encoded, which turns "1,22" into "1%2C22".
  EXPECT_EQ(JournalContentUrl("http://h/c?ids", "1,22"), "http://h/c?ids=1%2C22");
  EXPECT_EQ(JournalDetailUrl("http://h/d?jid", 7), "http://h/d?jid=7");
  // Without a base address there is no address at all, rather than a bare "=7".
  EXPECT_EQ(JournalDetailUrl("", 7), "");
}

TEST(RalRecordRewrite, NumbersTheRecordsAndPutsThemIntoTheChosenFolder) {
  const RalRewriteResult three = RewriteRalRecords(FakeJournalService::RalRecords("5,6,7"));
  ASSERT_EQ(three.status, RalRewriteResult::Status::kDone);
  EXPECT_EQ(three.count, 3);
  // The doubled backslash is one backslash in the XML. The comma after the last number belongs to
  // the format.
  EXPECT_NE(three.xml.find("pathstring=\"Count=3;\\:1,2,3,\""), std::string::npos) << three.xml;
  for (const char* id : {"ID=\"1\"", "ID=\"2\"", "ID=\"3\""}) EXPECT_NE(three.xml.find(id), std::string::npos);
  // rfind from position 0 tests the start of the text: it begins with the root element, without an
  // XML declaration.
  EXPECT_EQ(three.xml.rfind("<RAL", 0), 0u);

  EXPECT_EQ(RewriteRalRecords("对不起").status, RalRewriteResult::Status::kNotXml);
  // The right root without records is a status of its own, so a caller can tell an empty answer
  // from a wrong one.
  EXPECT_EQ(RewriteRalRecords("<RAL><Records/></RAL>").status, RalRewriteResult::Status::kNoRecords);
  // Well-formed XML with the wrong root still counts as kNotXml, and the fault text says why.
  const RalRewriteResult other = RewriteRalRecords("<Other><Records><Record/></Records></Other>");
  EXPECT_EQ(other.status, RalRewriteResult::Status::kNotXml);
  EXPECT_EQ(other.fault, "服务器返回的不是文献数据");

  const RalRewriteResult many =
      RewriteRalRecords("<RAL><Records>" + Repeat("<Record><Title>t</Title></Record>", 10000) + "</Records></RAL>");
  ASSERT_EQ(many.status, RalRewriteResult::Status::kDone);
  EXPECT_EQ(many.count, 10000);
  EXPECT_NE(many.xml.find("ID=\"10000\""), std::string::npos);
  // The closing quote in the search text shows that the list of numbers runs to its end and is not
  // cut off.
  EXPECT_NE(many.xml.find(",9999,10000,\""), std::string::npos);
}

// The stylesheet folder is a setting shared by the whole process. SetUp points it at the source
// tree and TearDown clears it, and both empty the cache so that no stylesheet loaded for one test
// serves another.
class ArticleListRendering : public testing::Test {
 protected:
  void SetUp() override {
    SetXsltFolder(Folivex::Test::SourceFolder() / "Folivex" / "Xslt");
    CXsltFileCache::Free();
  }
  void TearDown() override {
    CXsltFileCache::Free();
    SetXsltFolder({});
  }
};

TEST_F(ArticleListRendering, ShowsTheArticlesWithTickBoxesAndTheirDate) {
  const std::optional<ArticleListPage> page = RenderArticleList(FakeJournalService::ArticleList(11));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pubdate, "2026-12-12");
  EXPECT_EQ(page->quilletUrl, "https://journals.example/j/11");
  EXPECT_NE(page->html.find("11号刊文章3"), std::string::npos);
  EXPECT_NE(page->html.find("data-id=\"1101\""), std::string::npos);
  // The page loads its script from a file, not inline, which is what lets the next test search for
  // a bare script tag.
  EXPECT_NE(page->html.find("<script src=\"JournalList.js\">"), std::string::npos);
  EXPECT_NE(page->html.find("Content-Security-Policy"), std::string::npos);
}

TEST_F(ArticleListRendering, HostileListsShowAsTextOrNotAtAll) {
  const std::string hostile =
      "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" href=\"file:///tmp/evil.xslt\"?>"
      "<LiteraturelList pubdate=\"&lt;b&gt;x\" quilleturl=\"javascript:alert(1)\">"
      "<Literature id=\"1\" onclick=\"alert(1)\"><Title>&lt;script&gt;alert(1)&lt;/script&gt;</Title>"
      "<Url>javascript:alert(2)</Url><Author><script>alert(3)</script></Author>"
      "<Source><img src=\"x\" onerror=\"alert(4)\"/>来源</Source></Literature></LiteraturelList>";
  const std::optional<ArticleListPage> page = RenderArticleList(hostile);
  ASSERT_TRUE(page);
  // The page's own script tag carries a src attribute, so a bare one could only come from the
  // list.
  EXPECT_EQ(page->html.find("<script>"), std::string::npos);
  EXPECT_NE(page->html.find("&lt;script&gt;alert(1)"), std::string::npos);
  // Covers both addresses of the list, the quilleturl of the root and the Url of the article.
  EXPECT_EQ(page->html.find("javascript:"), std::string::npos);
  EXPECT_EQ(page->html.find("onclick"), std::string::npos);
  EXPECT_EQ(page->html.find("onerror"), std::string::npos);
  // The stylesheet named inside the list is neither applied nor copied into the page.
  EXPECT_EQ(page->html.find("evil"), std::string::npos);
  // The date comes back as plain decoded text, because it is meant for a label and not for the
  // page's markup.
  EXPECT_EQ(page->pubdate, "<b>x");

  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE LiteraturelList [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<LiteraturelList><Literature id=\"1\"><Title>&x;</Title></Literature></LiteraturelList>";
  // Each level multiplies by ten: c would expand to 10 times 10 times 10, that is 1000 letters.
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE LiteraturelList [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
      "<LiteraturelList><Literature id=\"1\"><Title>&c;</Title></Literature></LiteraturelList>";
  // The two entity cases differ: an external entity leaves the article's row in place without the
  // file's content, while nested entities make the whole list be refused.
  const struct {
    const char* label;
    std::string reply;
    bool shown;
  } cases[] = {
      {"an external entity", external, true},
      {"nested entities", bomb, false},
      {"an HTML page", "<html><body>", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<ArticleListPage> shown = RenderArticleList(c.reply);
    ASSERT_EQ(shown.has_value(), c.shown);
    if (!c.shown) continue;
    EXPECT_NE(shown->html.find("data-id=\"1\""), std::string::npos) << "the article's row";
    // "root:" is how a password file's entry for root begins, so it would show up if the entity
    // had been read.
    EXPECT_EQ(shown->html.find("root:"), std::string::npos) << "no file of the machine";
    EXPECT_EQ(shown->html.find(std::string(20, 'a')), std::string::npos) << "no entity expanded";
  }
}

}  // namespace
