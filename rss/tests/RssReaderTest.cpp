/*
 * Hands feed bytes to CRssReader and compares the channel, the items or the error text it leaves
 * with what is expected. The corpus tests read files from the corpus folder, while the other tests
 * build their documents in the source, so that each rule shows next to its input. Control runs the
 * same way nearly throughout: load, check the result, then look at Channel() and Items() on
 * success or ErrorText() on refusal. Tests that compare dates first create a UtcTime, because
 * dates are turned into text by Local and would otherwise depend on the machine's zone.
 */
#include "Platform/TextCodec.h"
#include "rss/RssReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"
#include "SRC/ErrorManager.h"
#include "rss/NodeText.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::CorpusFolder;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

using Folivex::Test::ReadBytes;

// An OLE date of 0.0 stands for "no date" and becomes the empty string. A date that cannot be
// formatted becomes "?", so the comparison fails with a readable value instead of an exception.
std::string Local(double date) { return date == 0.0 ? "" : FormatOleDate(date).value_or("?"); }

// Dates of the expectations are UTC instants: the tests read them in UTC.
class UtcTime {
public:
    // The member is initialised before the body runs, so TZ already holds UTC when tzset() makes
    // the C library read it.
    UtcTime() : tz_("TZ", "UTC") { tzset(); }
    ~UtcTime() { tzset(); }

private:
    ScopedEnv tz_;
};

// One corpus file with its expected outcome. When loads is false only the presence of an error
// text is checked, so the other fields may be null. For a feed that loads, a null firstTitle,
// firstLink or firstDate means that field is not compared.
struct CorpusCase {
    const char* file;
    bool loads;
    const char* channelTitle;
    // The exact number of items kept, after the reader has dropped those without a title. Zero
    // also ends the checks for that file.
    int items;
    const char* firstTitle;
    const char* firstLink;
    const char* firstDate; // UTC; "now" for the time of reading
};

// What feedparser's "Expect:" lines and gofeed's ".json" files say, as far as
// this reader carries it (items without a title are dropped by design, and
// a feed without a channel is refused).
TEST(RssReaderCorpus, FeedsGiveTheTitlesLinksAndDatesTheirSuitesExpect)
{
    UtcTime utc;
    // Expected text is in UTF-8 whatever the file uses: the bytes EB 85 84 in the third row are
    // the single character U+B144. An empty firstLink differs from a null one, since it demands
    // that the link be empty.
    const CorpusCase cases[] = {
        {"feedparser_rdf_rss090_channel_title.xml", true, "Example title", 1, "Item title", "", "now"},
        {"feedparser_rdf_rss090_item_title.xml", true, "Example title", 1, "Item title", "", "now"},
        {"feedparser_encoding_euc-kr.xml", true, "\xEB\x85\x84", 0, nullptr, nullptr, nullptr},
        {"feedparser_illformed_always_strip_doctype.xml", true, "found", 0, nullptr, nullptr, nullptr},
        {"gofeed_issue_320_legacy_entity_prefix.xml", true, "?page=1&copy=2;mode=x & done", 0, nullptr, nullptr,
         nullptr},
        {"gofeed_rss_channel_item_illegal_char.xml", true, "", 1, "abcd", "", "now"},
        {"gofeed_rss_feed.xml", true, "Feed Title", 0, nullptr, nullptr, nullptr},
        {"gofeed_rss_feed_bom.xml", true, "Feed Title", 0, nullptr, nullptr, nullptr},
        {"newsboat_rss091_1.xml", true, "Example Channel", 1, "1 < 2", "http://example.com/1_less_than_2.html", "now"},
        {"newsboat_rss20_1.xml", true, "my weblog", 1, "this is an item",
         "http://example.com/blog/this_is_an_item.html", "2008-12-12 01:36:10"},
        {"rsparser_rubenerd.rss", true, "Rubenerd", 10, "The great Commodore/Atari engineer swap",
         "https://rubenerd.com/the-commodore-atari-engineer-swap/", "2023-01-10 21:53:01"},
        {"rsparser_kc0011.rss", true, "投资资讯网交易在线--流通纪念币最新20篇论坛主题-全文", 20, "建国35周年纪念，华表，和平鸽",
         "http://www.kc0011.net/dispbbs.asp?BoardID=10&ID=25164257&Page=1", "2020-01-10 14:33:00"},
        {"rsparser_bio.rdf", true, "bioRxiv Subject Collection: Plant Biology", 30, nullptr,
         "http://biorxiv.org/cgi/content/short/743294v1?rss=1", "2019-08-27 00:00:00"},
        {"rsparser_livemint.xml", true, "Livemint - News", 25, nullptr, nullptr, "2019-05-29 10:16:00"},
        {"rsparser_phpxml.rss", true, "www.fcutrecht.net voetbalnieuws", 20, nullptr, nullptr, "2021-09-06 10:17:00"},
        {"gofeed_unknown_feed.xml", false, nullptr, 0, nullptr, nullptr, nullptr},
        {"gofeed_empty_feed.xml", false, nullptr, 0, nullptr, nullptr, nullptr},
        {"gofeed_version_rss_20.xml", false, nullptr, 0, nullptr, nullptr, nullptr},
        {"feedparser_illformed_rss_incomplete_cdata.xml", false, nullptr, 0, nullptr, nullptr, nullptr},
        {"feedparser_illformed_gb2312.xml", false, nullptr, 0, nullptr, nullptr, nullptr},
    };
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A new reader for each file, so no channel, item or error text of the previous row can
        // satisfy this one.
        CRssReader reader;
        // ASSERT leaves the whole test on a mismatch, so the rows after the first wrong outcome do
        // not run. The trace above names the file at fault.
        ASSERT_EQ(reader.LoadBytes(ReadBytes(CorpusFolder() / "feeds" / c.file)), c.loads) << reader.ErrorText();
        if (!c.loads) {
            EXPECT_FALSE(reader.ErrorText().empty());
            continue;
        }
        EXPECT_EQ(reader.Channel().title, c.channelTitle);
        ASSERT_EQ(static_cast<int>(reader.Items().size()), c.items);
        // front() on an empty list is undefined, so a feed without items has to stop here.
        if (c.items == 0)
            continue;
        const tagRssItem& first = reader.Items().front();
        // The null tests come first because a std::string must not be compared with a null
        // pointer.
        if (c.firstTitle) {
            EXPECT_EQ(first.Title, c.firstTitle);
        }
        if (c.firstLink) {
            EXPECT_EQ(first.Link, c.firstLink);
        }
        // An item without a date of its own gets the time of reading, which no fixed text can
        // match. OLE dates count in days, so 1.0 / 24 allows one hour of difference. The
        // std::string makes this a comparison of text and not of pointers.
        if (c.firstDate && std::string(c.firstDate) == "now") {
            EXPECT_LT(std::abs(first.PubDate - OleDateNow()), 1.0 / 24);
        } else if (c.firstDate) {
            EXPECT_EQ(Local(first.PubDate), c.firstDate);
        }
    }
}

TEST(RssReaderCorpus, ChannelFieldsAndDates)
{
    UtcTime utc;
    const fs::path feeds = CorpusFolder() / "feeds";
    // One reader takes all five feeds in turn, so each check also relies on a load replacing what
    // the load before it left.
    CRssReader reader;
    ASSERT_TRUE(reader.LoadBytes(ReadBytes(feeds / "feedparser_rss_channel_lastBuildDate.xml")));
    EXPECT_EQ(Local(reader.Channel().lastBuildDate), "2002-09-07 00:00:01");
    ASSERT_TRUE(reader.LoadBytes(ReadBytes(feeds / "feedparser_rss_channel_pubDate.xml")));
    EXPECT_EQ(Local(reader.Channel().pubDate), "2004-01-01 19:48:21");
    ASSERT_TRUE(reader.LoadBytes(ReadBytes(feeds / "feedparser_rdf_rdf_channel_description.xml")));
    EXPECT_EQ(reader.Channel().description, "Example description");
    ASSERT_TRUE(reader.LoadBytes(ReadBytes(feeds / "feedparser_rdf_rdf_channel_link.xml")));
    EXPECT_EQ(reader.Channel().link, "http://example.com/");
    // A date in Greek letters is no date; the feed still reads.
    ASSERT_TRUE(reader.LoadBytes(ReadBytes(feeds / "feedparser_illformed_http_high_bit_date.xml")));
    // This same reader gave 2004-01-01 for pubDate three loads earlier, so 0.0 also shows that the
    // old date does not survive.
    EXPECT_EQ(reader.Channel().pubDate, 0.0);
}

// Every file, ill-formed ("bozo") ones included: items or a reason, never a
// crash; Atom is named as what it is.
TEST(RssReaderCorpus, EveryFileGivesItemsOrAReason)
{
    // Counts the feeds that load, because the checks in the loop alone would also pass for a
    // reader that refuses every file.
    int loaded = 0;
    for (const auto& entry : fs::directory_iterator(CorpusFolder() / "feeds")) {
        const std::string name = entry.path().filename().string();
        // The corpus folder also holds expectation files and a list of sources, which are not
        // feeds.
        if (entry.path().extension() == ".json" || name == "SOURCES.md")
            continue;
        SCOPED_TRACE(name);
        CRssReader reader;
        const bool ok = reader.LoadBytes(ReadBytes(entry.path()));
        if (ok) {
            ++loaded;
            // A kept title is either empty, when it was markup only, or has no space at either
            // end. Testing empty() first keeps front() and back() away from an empty string.
            for (const tagRssItem& item : reader.Items())
                EXPECT_TRUE(item.Title.empty() || (item.Title.front() != ' ' && item.Title.back() != ' '));
        } else {
            EXPECT_FALSE(reader.ErrorText().empty());
            // The reader's reason must also stand in the ErrorManager. It is compared right after
            // the load, before another load can put its own text there.
            EXPECT_EQ(ErrorManager::GetErrorText(), reader.ErrorText());
            EXPECT_TRUE(reader.Items().empty());
        }
        // The file name decides which feeds count as Atom. Ill-formed ones are left out, since the
        // parser may give up on them before the root element is known.
        if (name.find("atom") != std::string::npos && name.find("illformed") == std::string::npos) {
            EXPECT_FALSE(ok);
            EXPECT_NE(reader.ErrorText().find("Atom"), std::string::npos);
        }
    }
    EXPECT_GT(loaded, 30);
}

TEST(RssReader, ItemsInDocumentOrderWithTheirRules)
{
    // Four items go in and three come out: the second has only blanks as its title and is dropped
    // together with its link.
    const char* feed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:p="http://prismstandard.org/namespaces/basic/2.0/">
<channel>
  <title>频道</title><link>http://example.com/</link><ttl>60</ttl>
  <item><title>  A <b>bold</b> word  </title><link>  http://example.com/1  </link>
    <description>line one
line two</description><author>a@example.com</author><comments>http://example.com/c</comments>
    <pubDate>Sun, 19 May 2002 15:21:36 GMT</pubDate></item>
  <item><title>   </title><link>http://example.com/dropped</link></item>
  <item><title><![CDATA[<img src="x">]]></title><dc:date>2002-05-19</dc:date></item>
  <item><title>no date</title><p:publicationDate>2003-12-31T10:14:55Z</p:publicationDate></item>
</channel></rss>)";
    UtcTime utc;
    CRssReader reader;
    ASSERT_TRUE(reader.LoadBytes(feed)) << reader.ErrorText();
    EXPECT_EQ(reader.Channel().title, "频道");
    EXPECT_EQ(reader.Channel().ttl, 60);
    // With the blank item gone, index 1 is the CDATA item and index 2 the one titled "no date".
    ASSERT_EQ(reader.Items().size(), 3u);
    const tagRssItem& first = reader.Items()[0];
    // The tags go and the outer blanks are trimmed, while the single blanks between the words
    // stay.
    EXPECT_EQ(first.Title, "A bold word");
    EXPECT_EQ(first.Link, "http://example.com/1");
    // XML hands line ends over as a single LF, so the CR here is put in by the reader.
    EXPECT_EQ(first.Description, "line one\r\nline two");
    EXPECT_EQ(first.Author, "a@example.com");
    EXPECT_EQ(first.Comments, "http://example.com/c");
    EXPECT_EQ(Local(first.PubDate), "2002-05-19 15:21:36");
    // Markup only passes the emptiness test and is stored empty.
    EXPECT_EQ(reader.Items()[1].Title, "");
    // A date without a time is read as midnight.
    EXPECT_EQ(Local(reader.Items()[1].PubDate), "2002-05-19 00:00:00");
    // This date comes from publicationDate in the PRISM namespace, the one before it from date in
    // the Dublin Core namespace. Either can stand in for a missing pubDate.
    EXPECT_EQ(Local(reader.Items()[2].PubDate), "2003-12-31 10:14:55");

    // Loading again with the same reader must bring ttl back to 0, not keep the 60 of the first
    // feed.
    ASSERT_TRUE(reader.LoadBytes("<rss><channel><title>t</title></channel></rss>"));
    EXPECT_EQ(reader.Channel().ttl, 0);
}

TEST(RssReader, RdfItemsStandBesideTheChannel)
{
    const char* feed = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
  xmlns="http://purl.org/rss/1.0/" xmlns:d="http://purl.org/dc/elements/1.1/">
<channel rdf:about="http://example.com/"><title>RDF</title>
  <item><title>inside the channel is not an item</title></item></channel>
<item rdf:about="http://example.com/1"><title>one</title><link>http://example.com/1</link><d:date>2004-01-01T00:00:00Z</d:date></item>
<item><title>two</title></item>
</rdf:RDF>)";
    UtcTime utc;
    CRssReader reader;
    ASSERT_TRUE(reader.LoadBytes(feed)) << reader.ErrorText();
    EXPECT_EQ(reader.Channel().title, "RDF");
    // In RDF the items are siblings of the channel. The item nested in the channel must be neither
    // counted nor allowed to supply the channel's title.
    ASSERT_EQ(reader.Items().size(), 2u);
    EXPECT_EQ(reader.Items()[0].Title, "one");
    // The date element has the prefix d here and dc in the test above. Both are bound to the same
    // namespace, and it is the namespace that has to match.
    EXPECT_EQ(Local(reader.Items()[0].PubDate), "2004-01-01 00:00:00");
    EXPECT_EQ(reader.Items()[1].Title, "two");
}

TEST(RssReader, MarkupIsRemovedOnlyWithinALine)
{
    // The rows fix what counts as a tag: a "<", at least one character, then the nearest ">", with
    // no line break between. So "<>" stays, but in "<>x>y" the first ">" is content and "<>x>"
    // goes, leaving "y". In "a<<b>c" the tag starts at the first "<", giving "ac".
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {
        {"A <b>bold</b> word", "A bold word"},
        {"1 < 2", "1 < 2"},
        {"2 > 1", "2 > 1"},
        {"<a\r\nhref>x", "<a\r\nhref>x"},
        {"<>x>y", "y"},
        {"<>", "<>"},
        {"a<<b>c", "ac"},
        {"<i>only</i>", "only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRssReader::RemoveMarkup(c.title), c.expected) << c.title;
}

TEST(RssReader, BadInputGivesAReasonAndReadsNothingElse)
{
    TempProgramFolder folder;
    // The file really exists, so an entity or DTD that was resolved would bring its text into a
    // title, where the checks below would find it.
    const fs::path secret = folder.WriteFile("secret.txt", "TOP-SECRET");
    const std::string externalEntity = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY xxe SYSTEM \"file://" +
                                       secret.string() + "\">]><rss><channel><title>&xxe;</title>"
                                       "<item><title>x&xxe;</title></item></channel></rss>";
    const std::string externalDtd = "<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"file://" + secret.string() +
                                    "\"><rss><channel><title>t</title></channel></rss>";
    // Each of the twelve levels names the level below ten times, so &l12; stands for 10^12 copies
    // of "ha", two million million bytes from a very short document.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY l0 \"ha\">";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><rss><channel><title>&l12;</title><item><title>&l12;</title></item></channel></rss>";
    // Growth without nesting: 20000 references of five bytes each, about 100 KB, would expand to
    // 2000 x 20000 = 40,000,000 bytes. A limit on depth alone would not stop it.
    std::string quadratic = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY big \"" + std::string(2000, 'x') +
                            "\">]><rss><channel><title>";
    for (int i = 0; i < 20000; ++i)
        quadratic += "&big;";
    quadratic += "</title></channel></rss>";
    // The title alone has kMaxFeedBytes bytes, so the tags around it push the document over the
    // limit.
    const std::string huge = "<rss><channel><title>" + std::string(CRssReader::kMaxFeedBytes, 'x') +
                             "</title></channel></rss>";

    // The rows with zero bytes give their length explicitly, 20 for the UTF-32 text and 8 for the
    // zeros, because a plain literal would end at its first zero byte.
    const struct {
        const char* label;
        std::string bytes;
        const char* reasonPart; // null: may load, but must read nothing it should not
    } cases[] = {
        {"empty", "", "为空"},
        {"blank", " \r\n ", "为空"},
        {"html", "<html><body><p>not a feed</p></body></html>", "html"},
        {"unknown root", "<feeds><channel/></feeds>", "feeds"},
        {"atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>", "Atom"},
        {"not xml", "this is text", "XML"},
        {"wrongly declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel/></rss>", nullptr},
        {"latin-1 declared utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><title>caf\xE9</title></channel></rss>",
         "字符集"},
        {"no channel", "<rss version=\"2.0\"></rss>", "channel"},
        {"internal entity", "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY e \"x\">]><rss><channel><title>&e;</title>"
         "</channel></rss>", "实体"},
        {"utf-32le", std::string("\xFF\xFE\0\0<\0\0\0r\0\0\0/\0\0\0>\0\0\0", 20), "UTF-32"},
        {"zero bytes only", std::string(8, '\0'), "为空"},
        {"huge", huge, "字节"},
        {"external entity", externalEntity, nullptr},
        {"external dtd", externalDtd, nullptr},
        {"entity bomb", laughs, nullptr},
        {"quadratic entity", quadratic, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CRssReader reader;
        const bool ok = reader.LoadBytes(c.bytes);
        // A null reasonPart leaves open whether the document loads, as that may depend on the
        // parser. The checks after this block hold in both cases.
        if (c.reasonPart) {
            EXPECT_FALSE(ok);
            EXPECT_NE(reader.ErrorText().find(c.reasonPart), std::string::npos) << reader.ErrorText();
        }
        EXPECT_EQ(reader.Channel().title.find("TOP-SECRET"), std::string::npos);
        // The bound applies to the text after entities are expanded, so a short document cannot
        // give a title longer than kMaxNodeTextBytes.
        EXPECT_LE(reader.Channel().title.size(), kMaxNodeTextBytes);
        for (const tagRssItem& item : reader.Items()) {
            EXPECT_EQ(item.Title.find("TOP-SECRET"), std::string::npos);
            EXPECT_LE(item.Title.size(), kMaxNodeTextBytes);
        }
    }
}

// The parser's refusals reach the user as a Chinese class of the fault with
// the line, never in the parser's English.
TEST(RssReader, ParserRefusalsAreSaidAsTheirClassInChinese)
{
    const struct {
        const char* label;
        std::string bytes;
        const char* told;
    } cases[] = {
        {"a web page cut short", "<html><head><title>x</title></head><body><p>a", "订阅源的内容不完整，在第1行中断"},
        {"a feed cut short", "<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n<channel><title>t</title>\n<item>",
         "订阅源的内容不完整，在第4行中断"},
        {"latin-1 declared utf-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss><channel><title>caf\xE9</title></channel></rss>",
         "订阅源的内容不是它声明的字符集的文本（第2行）"},
        {"an unknown charset", "<?xml version=\"1.0\" encoding=\"bogus\"?><rss><channel/></rss>",
         "订阅源声明的字符集这里不支持"},
        {"a broken tag", "<?xml version=\"1.0\"?>\n<rss><channel><title a=\"1\"b>t</title></channel></rss>",
         "订阅源不是格式正确的XML文档（第2行）"},
        {"text", "this is text", "订阅源不是格式正确的XML文档（第1行）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CRssReader reader;
        EXPECT_FALSE(reader.LoadBytes(c.bytes));
        EXPECT_EQ(reader.ErrorText(), c.told);
    }
}

TEST(RssReader, TheServersCharsetReadsADocumentThatNamesNoneItself)
{
    const std::string title = "中文标题";
    // The text goes in as raw bytes, so the document is in whatever charset the caller encoded it
    // with.
    const auto feed = [](const std::string& declaration, const std::string& text) {
        return declaration + "<rss><channel><item><title>" + text + "</title></item></channel></rss>";
    };
    // value() throws when the text cannot be written in that charset, so a badly prepared row
    // fails here and not as a fault of the reader.
    const auto in = [&](const char* charset, const std::string& text) {
        return Platform::FromUtf8(text, charset).value();
    };
    // The order of precedence: a byte-order mark or an encoding named in the document beats the
    // server's charset, which beats the UTF-8 default. The character 镕 is in GBK but not in
    // GB2312, so text labelled gb2312 has to be read with the larger set.
    const struct {
        const char* label;
        std::string bytes;
        const char* charset;
        const char* expected; // null: refused
    } cases[] = {
        {"gb2312 without declaration", feed("", in("GB2312", title)), "gb2312", "中文标题"},
        {"gb2312 with a bare declaration", feed("<?xml version=\"1.0\"?>", in("GB2312", title)), "GB2312", "中文标题"},
        {"gbk characters labelled gb2312", feed("", in("GBK", "镕")), "gb2312", "镕"},
        {"big5", feed("", in("BIG5", "中文")), "big5", "中文"},
        {"koi8-r", feed("", in("KOI8-R", "Новости")), "koi8-r", "Новости"},
        {"windows-1255", feed("", in("WINDOWS-1255", "חדשות")), "windows-1255", "חדשות"},
        {"the declaration wins", feed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", title), "gb2312", "中文标题"},
        {"a byte-order mark wins", "\xEF\xBB\xBF" + feed("", title), "gb2312", "中文标题"},
        {"utf-8 named by the server", feed("", title), "utf-8", "中文标题"},
        {"no charset: utf-8", feed("", title), "", "中文标题"},
        {"bytes not of that charset", feed("", "\xFF\xFF"), "gb2312", nullptr},
        {"a charset unknown here", feed("", "abc"), "x-no-such-charset", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CRssReader reader;
        const bool ok = reader.LoadBytes(c.bytes, c.charset);
        // Both refused rows must blame the charset: one has bytes that are invalid in it, the
        // other names a charset that does not exist.
        if (!c.expected) {
            EXPECT_FALSE(ok);
            EXPECT_NE(reader.ErrorText().find("字符集"), std::string::npos) << reader.ErrorText();
            continue;
        }
        ASSERT_TRUE(ok) << reader.ErrorText();
        ASSERT_EQ(reader.Items().size(), 1u);
        EXPECT_EQ(reader.Items()[0].Title, c.expected);
    }
}

TEST(RssReader, LoadsFromAStream)
{
    const std::string feed = "<rss><channel><item><title>streamed</title></item></channel></rss>";
    CComPtr<CMemoryStream> stream = CMemoryStream::Create({feed.begin(), feed.end()});
    CRssReader reader;
    ASSERT_TRUE(reader.Load(stream));
    ASSERT_EQ(reader.Items().size(), 1u);
    EXPECT_EQ(reader.Items()[0].Title, "streamed");
    // A null stream is answered with false, even on a reader that has just loaded a feed.
    EXPECT_FALSE(reader.Load(nullptr));
}

} // namespace
