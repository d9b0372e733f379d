/*
 * Checks what ReadOutlineRows makes of OPML files, both small documents written to a temporary
 * folder and files taken from the corpus. Read loads a file through COPML and returns its rows,
 * and Tree flattens them into indented lines, so one vector comparison covers order, nesting,
 * titles, addresses and refusals together. The second test looks at the rows directly, because the
 * numbers a channel carries do not appear in Tree's lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Folivex/feedviews/OutlineRows.h"
#include "rss/OPML.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::CorpusFolder;
using Folivex::Test::TempProgramFolder;

// The rows as an indented outline: "name/" for a group, "name <address>"
// for a channel, "name <address> refused" for one left unticked.
std::vector<std::string> Tree(const std::vector<OutlineRow>& rows)
{
    std::vector<std::string> lines;
    std::vector<int> depth;
    for (const OutlineRow& row : rows) {
        // The parent is an index into the rows, so a parent has to come before its children: its
        // depth is looked up here while the vector is still being filled. A negative parent means
        // top level. A channel two groups down gets depth 2 and is indented by four spaces.
        depth.push_back(row.parent < 0 ? 0 : depth[row.parent] + 1);
        std::string line(2 * depth.back(), ' ');
        line += row.info.Title;
        line += row.info.IsGroup ? "/" : " <" + row.info.XmlUrl + ">";
        // Only the presence of a refusal shows up in the line, so its wording can change without
        // breaking the expected trees.
        if (!row.refusal.empty())
            line += " refused";
        lines.push_back(line);
    }
    return lines;
}

std::vector<OutlineRow> Read(const std::string& path)
{
    CComPtr<COPML> opml = MakeComObject<COPML>();
    // An ASSERT macro cannot be used in a function that returns a value, so a failed load is
    // reported and reading still goes on.
    EXPECT_EQ(opml->Load(Variant(path)), S_OK);
    return ReadOutlineRows(opml);
}

std::string Opml(const std::string& body)
{
    // The body is inserted as it stands, so callers must pass well-formed XML with special
    // characters already escaped. No encoding is declared, which makes the text UTF-8.
    return "<?xml version=\"1.0\"?><opml version=\"2.0\"><head/><body>" + body + "</body></opml>";
}

TEST(OutlineRowsTest, FilesOfOtherReadersGiveWholeTrees)
{
    TempProgramFolder folder;
    // The expected trees fix these rules: a channel without a name is titled with its address and
    // a group without one becomes 未命名分组; xmlUrl wins over url; an outline of type link or include
    // stays a group even with a url; the scheme check ignores case, so HTTPS passes; a refused
    // channel keeps its row. A file without a body still loads with S_OK and gives no rows.
    const struct {
        const char* label;
        std::string path;
        std::vector<std::string> tree;
    } cases[] = {
        {"nested groups",
         folder.WriteFile("nested.opml", Opml("<outline text=\"新闻\"><outline text=\"医学\">"
                                              "<outline text=\"柳叶刀\" xmlUrl=\"http://l/rss\"/></outline>"
                                              "<outline text=\"NEJM\" xmlUrl=\"https://n/rss\"/></outline>"))
             .string(),
         {"新闻/", "  医学/", "    柳叶刀 <http://l/rss>", "  NEJM <https://n/rss>"}},
        {"no title and no text",
         folder.WriteFile("nameless.opml", Opml("<outline xmlUrl=\"http://a/feed\"/><outline title=\"\" text=\"\">"
                                                "<outline url=\"http://b/feed\"/></outline>"))
             .string(),
         {"http://a/feed <http://a/feed>", "未命名分组/", "  http://b/feed <http://b/feed>"}},
        {"url instead of xmlUrl",
         folder.WriteFile("url.opml", Opml("<outline text=\"A\" type=\"rss\" url=\"http://a/rss\"/>"
                                           "<outline text=\"B\" url=\"http://b/rss\" xmlUrl=\"http://b/xml\"/>"
                                           "<outline text=\"site\" type=\"link\" url=\"http://c/\"/>"
                                           "<outline text=\"more\" type=\"include\" url=\"http://d/x.opml\"/>"))
             .string(),
         {"A <http://a/rss>", "B <http://b/xml>", "site/", "more/"}},
        {"addresses 新建频道 refuses",
         folder.WriteFile("schemes.opml", Opml("<outline text=\"p\" xmlUrl=\"file:///etc/passwd\"/>"
                                               "<outline text=\"j\" xmlUrl=\"javascript:alert(1)\"/>"
                                               "<outline text=\"f\" xmlUrl=\"ftp://h/rss\"/>"
                                               "<outline text=\"ok\" xmlUrl=\"HTTPS://h/rss\"/>"))
             .string(),
         {"p <file:///etc/passwd> refused", "j <javascript:alert(1)> refused", "f <ftp://h/rss> refused",
          "ok <HTTPS://h/rss>"}},
        {"newsboat example", (CorpusFolder() / "opml" / "newsboat_example.opml").string(),
         {"example.com website <https://example.com/feed.xml>",
          "Distrowatch mirror <https://example.com/mirrors/distrowatch.rss>",
          "example.com website (Atom feed) <https://example.com/feed.atom>",
          "example.com website (RSS 0.9 feed) <https://example.com/feed.rss09>", "should be ignored/",
          "  John's musings <https://blogs.example.com/~john/posts.rss>", "  friends/",
          "    Notes by Mike <https://blogs.example.com/~mike/.rss>", "eloquent/",
          "  Fred on everything <https://fred.example.com/writing/index.php?type=rss>"}},
        {"newsboat empty title", (CorpusFolder() / "opml" / "newsboat_category.opml").string(),
         {"http://feeds.bbci.co.uk/news/business/rss.xml?edition=int "
          "<http://feeds.bbci.co.uk/news/business/rss.xml?edition=int>"}},
        {"newsboat command address", (CorpusFolder() / "opml" / "newsboat_piped.opml").string(),
         {"Birdsite search <|~/fetch_tweets.py> refused", "tagged/",
          "  example.com website (Atom feed) <https://example.com/feed.atom>"}},
        {"no body", (CorpusFolder() / "opml" / "newsboat_body-element-missing.opml").string(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Tree(Read(c.path)), c.tree);
    }
}

TEST(OutlineRowsTest, LargeCorpusFilesKeepEveryChannelAndItsNumbers)
{
    for (const char* name : {"rsparser_Subs.opml", "rsparser_SubsNoTitleAttributes.opml"}) {
        SCOPED_TRACE(name);
        const auto rows = Read((CorpusFolder() / "opml" / name).string());
        // Without this check an empty result would pass, since the loop below would have nothing
        // to test.
        ASSERT_FALSE(rows.empty());
        for (const OutlineRow& row : rows) {
            EXPECT_FALSE(row.info.Title.empty());
            if (!row.info.IsGroup) {
                EXPECT_TRUE(row.refusal.empty()) << row.info.XmlUrl;
            }
        }
    }
    TempProgramFolder folder;
    const auto rows = Read(
        folder.WriteFile("numbers.opml", Opml("<outline title=\"c\" xmlUrl=\"http://c/\" intervalTime=\"30\" "
                                              "itemMax=\"200\"/>"))
            .string());
    // Stops the test here if the count is wrong, because rows[0] below would otherwise read past
    // the end of an empty vector.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].info.IntervalTime, 30);
    EXPECT_EQ(rows[0].info.ItemMax, 200);
}

} // namespace
