// Pages of the tests' own, served on 127.0.0.1 and packed through the parsed
// page: what the pack holds and how its references read.

#include "FolIE/HtmlSnapshot.h"
#include "FolIE/ParsedPage.h"
#include "FolIE/tests/PackReader.h"
#include "Platform/MemoryStream.h"
#include "Platform/TextCodec.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Folivex::Test::PackEntries;
using Folivex::Test::ReadPack;

// The length is given because the bytes contain NULs, at which a plain C string would end. Tests
// append a letter to it to tell apart files that share a name.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

// A server of fixed files that counts what was asked of it.
class FixtureServer {
 public:
  FixtureServer() {
    // One handler answers for all the files. A request is counted before the lookup, so Hits also
    // counts requests that end in a 404.
    server_.Get("/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      // The server answers on threads other than the test's, so the counts are shared between them
      // and need the lock.
      std::lock_guard lock(mutex_);
      ++hits_[request.path];
      const auto found = files_.find(request.path);
      if (found == files_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second.first, found->second.second);
    });
  }
  // Writes files_ without the lock, so files are added before Start, while no request can be
  // reading the map.
  void Add(const std::string& path, std::string body, std::string type = "application/octet-stream") {
    files_[path] = {std::move(body), std::move(type)};
  }
  void Start() { server_.Start(); }
  void Stop() { server_.Stop(); }
  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
  // Takes the lock because a request may be counted at the same moment. A path that was never
  // asked for is entered with 0, which is why the method is not const.
  int Hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  // Lets a test register a handler of its own, for answers that a fixed body cannot give.
  Folivex::Test::LoopbackHttpServer& Server() { return server_; }

 private:
  Folivex::Test::LoopbackHttpServer server_;
  std::map<std::string, std::pair<std::string, std::string>> files_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
};

// The first lines of this process's trace records of `function` at `level`.
std::vector<std::string> TraceRecords(const std::string& function, const std::string& level) {
  std::vector<std::string> found;
  // Records keep the order of the log, which may also hold those of earlier tests in the same
  // process. Tests that look for their own record therefore take the last one.
  for (const std::string& record : TraceLogTest::SplitRecords(TraceLogTest::CurrentLogText()))
    if (TraceLogTest::DetailValue(record, "Function") == function && TraceLogTest::DetailValue(record, "Level") == level)
      found.push_back(record.substr(0, record.find('\n')));
  return found;
}

// Packs into memory and reads the pack back, expecting success. Tests in which the capture has to
// fail call CHtmlSnapshot themselves.
PackEntries Capture(const IHtmlPage& page, bool selection = false, CaptureLimits limits = {}) {
  CHtmlSnapshot snapshot(limits);
  auto stream = CMemoryStream::Create();
  EXPECT_TRUE(snapshot.SnapshotToStream(page, stream.Get(), selection));
  return ReadPack(stream->Bytes());
}

// A missing entry gives empty text, in which a search for wanted markup fails with a message
// instead of an exception. A search for unwanted markup would succeed on it, so tests of what is
// left out also look for something that must be there.
std::string Content(const PackEntries& pack) {
  const auto found = pack.find("Content.htm");
  return found == pack.end() ? std::string() : found->second;
}

class SnapshotTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so files and hit counts start empty every time.
  FixtureServer server;
};

TEST_F(SnapshotTest, ResourcesAreStoredOnceUnderTheirNames) {
  server.Add("/img/logo.gif", kGif);
  server.Add("/a/logo.gif", kGif + "a");
  server.Add("/b/logo.gif", kGif + "b");
  server.Add("/p/50%off.gif", kGif + "p");  // the server reads the path decoded
  server.Add("/css/", "p { color: red }", "text/css");
  server.Add("/more/", "b { color: blue }", "text/css");
  server.Start();
  // The first two images are one file, addressed once relative to the page and once in full. The
  // stylesheet addresses end in a slash and so offer no file name to store them under.
  const std::string page =
      "<html><head><title>Logos</title>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"/css/\">"
      "<link rel=\"stylesheet\" href=\"/more/\"></head><body>"
      "<img src=\"img/logo.gif\"><img src=\"" + server.Url("/img/logo.gif") + "\">"
      "<img src=\"a/logo.gif\"><img src=\"b/logo.gif\"><img src=\"p/50%25off.gif\">"
      "</body></html>";
  // The markup is passed in directly, and the address serves as the base for relative references;
  // the server has no /page.htm of its own.
  const PackEntries pack = Capture(CParsedPage(page, server.Url("/page.htm")));

  EXPECT_EQ(server.Hits("/img/logo.gif"), 1);
  // Numbers are given in the order of the page: /img/logo.gif keeps its name, /a/logo.gif gets [1]
  // and /b/logo.gif gets [2]. The letter at the end of each body proves which file landed under
  // which name.
  EXPECT_EQ(pack.at("__Content__/logo.gif"), kGif);
  EXPECT_EQ(pack.at("__Content__/logo[1].gif"), kGif + "a");
  EXPECT_EQ(pack.at("__Content__/logo[2].gif"), kGif + "b");
  // The entry name comes from the address as written: in 50%25off.gif only the percent sign is
  // replaced, giving 50_25off.gif, and the escape is not decoded.
  EXPECT_EQ(pack.at("__Content__/50_25off.gif"), kGif + "p");
  // An address without a file name is stored as fol_rand with the extension of its kind. The
  // second such sheet collides with the first and is numbered like any other name.
  EXPECT_EQ(pack.at("__Content__/fol_rand.css"), "p { color: red }");
  EXPECT_EQ(pack.at("__Content__/fol_rand[1].css"), "b { color: blue }");
  const std::string content = Content(pack);
  EXPECT_NE(content.find("<IMG src=\"__Content__/logo.gif\" /><IMG src=\"__Content__/logo.gif\" />"), std::string::npos)
      << content;
  EXPECT_NE(content.find("href=\"__Content__/fol_rand.css\""), std::string::npos);
  EXPECT_NE(content.find("href=\"__Content__/fol_rand[1].css\""), std::string::npos);
}

TEST_F(SnapshotTest, StyleUrlsAreRewrittenByThePattern) {
  server.Add("/a.png", kGif);
  server.Add("/b.png", kGif + "b");
  // This file does exist on the server, so its absence from the pack below means that it was never
  // asked for, not that the fetch failed.
  server.Add("/x.png", kGif + "x");
  server.Start();
  // The cases are a reference with spaces and quotes, a fragment, an empty one, one in capitals
  // and one to a missing file; the attribute adds a plain one.
  const std::string page =
      "<html><head><style>.a{background: url( 'a.png' )} .m{background:url(#x)} .e{background:url()}"
      " .u{background:URL(x.png)} .n{background:\nurl(missing.png)}</style></head>"
      "<body><p style=\"background:url(b.png)\">x</p></body></html>";
  const PackEntries pack = Capture(CParsedPage(page, server.Url("/page.htm")));
  const std::string content = Content(pack);
  // Only the address between the quotes is replaced; the spaces and the quotes stay as they were.
  EXPECT_NE(content.find("background: url( '__Content__/a.png' )"), std::string::npos) << content;
  EXPECT_NE(content.find("background:url(#x)"), std::string::npos);
  EXPECT_NE(content.find("background:url()"), std::string::npos);
  // The pattern matches lower case url only, so this reference stays as written and its file is
  // not fetched.
  EXPECT_NE(content.find("background:URL(x.png)"), std::string::npos);
  // A resource that cannot be had leaves empty parentheses.
  EXPECT_NE(content.find("background:\nurl()"), std::string::npos);
  EXPECT_NE(content.find("style=\"background:url(__Content__/b.png)\""), std::string::npos);
  EXPECT_EQ(pack.count("__Content__/x.png"), 0u);
  EXPECT_EQ(server.Hits("/x.png"), 0);
}

TEST_F(SnapshotTest, ScriptBaseFormAndHandlersAreWrittenAsTheClipKeepsThem) {
  server.Start();
  // Each element here loses something different: BASE its attributes, SCRIPT its whole content,
  // BODY its handlers in either case, FORM its action and NOSCRIPT its children.
  const std::string page =
      "<html><head><base href=\"http://other.example/\" target=\"_top\"><script>alert(1)</script>"
      "<script src=\"x.js\"></script></head>"
      "<body onload=\"go()\" ONCLICK=\"x()\"><form action=\"/send\" method=\"post\">"
      "<input type=\"text\" name=\"q\" value=\"typed\"><input type=\"submit\" value=\"Go\"></form>"
      "<noscript><p>no</p></noscript><!-- note --></body></html>";
  const std::string content = Content(Capture(CParsedPage(page, server.Url("/page.htm"))));
  // With its address gone, BASE can no longer turn the pack's relative __Content__ references
  // towards another host.
  EXPECT_NE(content.find("<BASE />"), std::string::npos) << content;
  EXPECT_EQ(content.find("other.example"), std::string::npos);
  EXPECT_EQ(content.find("alert"), std::string::npos);
  EXPECT_EQ(content.find("x.js"), std::string::npos);
  EXPECT_NE(content.find("<BASE />\r\n\r\n</HEAD>"), std::string::npos) << "each SCRIPT one line break";
  EXPECT_EQ(content.find("onload"), std::string::npos);
  EXPECT_EQ(content.find("ONCLICK"), std::string::npos);
  EXPECT_EQ(content.find("onclick"), std::string::npos);
  EXPECT_NE(content.find("<FORM action=\"\" method=\"post\">"), std::string::npos);
  // A text field gets its value twice, once among its attributes and once as the field's current
  // value. The submit button below gets only the attribute.
  EXPECT_NE(content.find("<INPUT type=\"text\" name=\"q\" value=\"typed\" value=\"typed\" />"), std::string::npos);
  EXPECT_NE(content.find("<INPUT type=\"submit\" value=\"Go\" />"), std::string::npos);
  EXPECT_NE(content.find("<NOSCRIPT></NOSCRIPT>"), std::string::npos);
  EXPECT_NE(content.find("<!-- note -->"), std::string::npos);
}

TEST_F(SnapshotTest, FramesArePackedOnceAndReferToTheirEntries) {
  // The frame shows itself as well as another page, so packing has to end although the frames form
  // a circle.
  server.Add("/frame.htm",
             "<html><body><img src=\"pic.gif\"><iframe src=\"frame.htm\"></iframe>"
             "<iframe src=\"inner.htm\"></iframe></body></html>",
             "text/html");
  server.Add("/inner.htm", "<html><body>inner</body></html>", "text/html");
  server.Add("/pic.gif", kGif);
  server.Start();
  // frame.htm and /frame.htm resolve to the same address from /page.htm, so they must share one
  // fetch and one entry.
  const std::string page =
      "<html><body><iframe src=\"frame.htm\"></iframe><iframe src=\"/frame.htm\"></iframe>"
      "<iframe src=\"about:blank\"></iframe></body></html>";
  const PackEntries pack = Capture(CParsedPage(page, server.Url("/page.htm")));
  const std::string content = Content(pack);
  // One hit covers the two frames of the page and the reference the frame makes to itself.
  EXPECT_EQ(server.Hits("/frame.htm"), 1);
  EXPECT_NE(content.find("<IFRAME src=\"__Content__/frame.htm\"></IFRAME><IFRAME src=\"__Content__/frame.htm\"></IFRAME>"),
            std::string::npos)
      << content;
  EXPECT_NE(content.find("<IFRAME src=\"about:blank\"></IFRAME>"), std::string::npos);
  // Inside a frame's entry, references are bare names of the same folder;
  // the frame that shows itself refers to its own entry.
  const std::string frame = pack.at("__Content__/frame.htm");
  EXPECT_NE(frame.find("<IMG src=\"pic.gif\" />"), std::string::npos) << frame;
  EXPECT_NE(frame.find("<IFRAME src=\"frame.htm\"></IFRAME>"), std::string::npos);
  EXPECT_NE(frame.find("<IFRAME src=\"inner.htm\"></IFRAME>"), std::string::npos);
  EXPECT_NE(pack.at("__Content__/inner.htm").find("inner"), std::string::npos);
  EXPECT_EQ(pack.count("__Content__/pic.gif"), 1u);
}

// The parser nests what follows an element it does not know as void
// (WBR, SOURCE, ...) inside it; the pack keeps it after the element.
TEST_F(SnapshotTest, TextAfterVoidElementsInAFrameIsKept) {
  // Text or an element follows each void element (WBR, SOURCE twice, EMBED, AREA), so anything
  // swallowed by one of them shows up as a missing word.
  server.Add("/frame.htm",
             "<html><body><p>long<wbr>word AFTER</p>"
             "<picture><source srcset=\"big.gif\"><img src=\"pic.gif\" alt=\"p\"></picture><p>after picture</p>"
             "<embed src=\"movie.swf\"><p>after embed</p>"
             "<video><source src=\"v.mp4\">after source</video>"
             "<map name=\"m\"><area href=\"#a\">after area</map><p>end</p></body></html>",
             "text/html");
  server.Add("/pic.gif", kGif);
  server.Start();
  const PackEntries pack =
      Capture(CParsedPage("<html><body><iframe src=\"frame.htm\"></iframe></body></html>", server.Url("/page.htm")));
  const std::string frame = pack.at("__Content__/frame.htm");
  // The IMG is searched for without the end of its tag because its alt attribute follows. Its src
  // is a bare name, as this is a frame's entry and not Content.htm.
  for (const char* kept : {"long<WBR />word AFTER", "<IMG src=\"pic.gif\"", "after picture", "after embed",
                           "after source", "after area", "end"})
    EXPECT_NE(frame.find(kept), std::string::npos) << kept << " is missing from " << frame;
  EXPECT_EQ(pack.at("__Content__/pic.gif"), kGif);
}

// Only the scheme and the host name ignore case: two files whose paths
// differ in case are two entries.
TEST_F(SnapshotTest, PathsThatDifferInCaseAreTwoResources) {
  server.Add("/c/Logo.gif", kGif + "L");
  server.Add("/c/logo.gif", kGif + "l");
  server.Start();
  // Replaces the four letters of http. The result names the same file as the first image, so it
  // must not cause a second fetch.
  const std::string upperScheme = "HTTP" + server.Url("/c/Logo.gif").substr(4);
  const PackEntries pack = Capture(CParsedPage(
      "<html><body><img src=\"c/Logo.gif\"><img src=\"c/logo.gif\"><img src=\"" + upperScheme + "\"></body></html>",
      server.Url("/page.htm")));
  EXPECT_EQ(server.Hits("/c/Logo.gif"), 1);
  EXPECT_EQ(server.Hits("/c/logo.gif"), 1);
  EXPECT_EQ(pack.at("__Content__/Logo.gif"), kGif + "L");
  // Addresses are told apart by case but entry names are not: Logo.gif already takes logo.gif, so
  // the second file gets [1]. On a file system that ignores case the two would otherwise overwrite
  // each other.
  EXPECT_EQ(pack.at("__Content__/logo[1].gif"), kGif + "l");
}

TEST_F(SnapshotTest, PagesKeepTheirEncoding) {
  server.Start();
  const std::string utf8 = "<html><head><meta charset=\"utf-8\"><title>网页</title></head><body>文字&nbsp;x</body></html>";
  const std::string utf8Content = Content(Capture(CParsedPage(utf8, server.Url("/u.htm"))));
  // A UTF-8 page is stored with the byte order mark in front; the GBK page below must not have
  // one.
  EXPECT_TRUE(utf8Content.starts_with("\xEF\xBB\xBF")) << utf8Content;
  EXPECT_NE(utf8Content.find("<TITLE>网页</TITLE>"), std::string::npos);
  EXPECT_NE(utf8Content.find("文字&nbsp;x"), std::string::npos);

  const std::string gbkPage =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"></head><body>中文 €</body></html>";
  const auto gbkBytes = Platform::FromUtf8(gbkPage, "GBK");
  // Stops the test here, because the converted bytes are dereferenced in the capture that follows.
  ASSERT_TRUE(gbkBytes);
  const std::string gbkContent = Content(Capture(CParsedPage(*gbkBytes, server.Url("/g.htm"))));
  EXPECT_FALSE(gbkContent.starts_with("\xEF\xBB\xBF"));
  // Searches for the GBK bytes of the two characters, so text stored as UTF-8 would not match.
  EXPECT_NE(gbkContent.find(*Platform::FromUtf8("中文", "GBK")), std::string::npos) << gbkContent;

  // A character the page's charset lacks becomes a character reference.
  const std::string latin = "<html><head><meta charset=\"iso-8859-1\"><title>x</title></head><body>&#x4E2D;</body></html>";
  const std::string latinContent = Content(Capture(CParsedPage(latin, server.Url("/l.htm"))));
  // The reference is written in decimal: 0x4E2D is 20013.
  EXPECT_NE(latinContent.find("&#20013;"), std::string::npos) << latinContent;

  // A charset nobody knows is stored as UTF-8 with its mark.
  const std::string unknown = "<html><head><meta charset=\"no-such-charset\"></head><body>x</body></html>";
  EXPECT_TRUE(Content(Capture(CParsedPage(unknown, server.Url("/n.htm")))).starts_with("\xEF\xBB\xBF"));
}

TEST_F(SnapshotTest, HostileMarkupCarriesNoScriptIntoThePack) {
  server.Add("/evil.png", kGif);
  server.Start();
  // The alerts are numbered, so the content printed on a failure shows which of the constructs
  // came through. They cover links, frames, an object, a handler and script elements, also inside
  // SVG and after a comment closed by --!>.
  const std::string page =
      "<html><head><meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)\"></head><body>"
      "<div title=\"a'b&quot;c\" data-x='say \"hi\" &amp; <go>'>q</div>"
      "<a href=\" \tJaVaScRiPt:alert(1)\">a</a><a href=\"javascript:alert(2)\">b</a>"
      "<iframe src=\"javascript:alert(3)\"></iframe><iframe srcdoc=\"<script>alert(4)</script>\"></iframe>"
      "<iframe src=\"data:text/html,<script>alert(5)</script>\"></iframe>"
      "<object data=\"data:text/html,x\"></object><img src=\"x\" onerror=\"alert(6)\">"
      "<style>p{color:red}</style></p><style>a{}</style><p>a</style><script>alert(7)</script></p>"
      "<svg><script>alert(8)</script></svg><!--x--!><script>alert(9)</script>--></body></html>";
  const std::string content = Content(Capture(CParsedPage(page, server.Url("/page.htm"))));
  EXPECT_EQ(content.find("alert"), std::string::npos) << content;
  EXPECT_EQ(content.find("refresh"), std::string::npos);
  EXPECT_EQ(content.find("srcdoc"), std::string::npos);
  // The colon keeps this search from matching the data-x attribute, which is meant to stay.
  EXPECT_EQ(content.find("data:"), std::string::npos);
  EXPECT_NE(content.find("title=\"a'b&quot;c\""), std::string::npos);
  // The attribute came in single quotes and is written in double ones, so the quotes in its value
  // have to become &quot; to keep it from ending early.
  EXPECT_NE(content.find("data-x=\"say &quot;hi&quot; &amp; &lt;go&gt;\""), std::string::npos);
  // The link loses its href but keeps its text.
  EXPECT_NE(content.find("<A>a</A>"), std::string::npos);
}

TEST_F(SnapshotTest, StyleSheetImportCyclesEnd) {
  // The sheets form two kinds of circle: one.css and two.css import each other, and two.css and
  // self.css import themselves. Following imports without remembering the sheets already seen
  // would not end.
  server.Add("/one.css", "@import url(two.css);\n.one{background: url(pic.gif)}", "text/css");
  server.Add("/two.css", "@import \"one.css\";\n@import 'two.css';\n.two{}", "text/css");
  server.Add("/self.css", "@import url(self.css);", "text/css");
  server.Add("/pic.gif", kGif);
  server.Start();
  const std::string page =
      "<html><head><style>@import url(one.css);\n@import url(self.css);</style></head><body></body></html>";
  const PackEntries pack = Capture(CParsedPage(page, server.Url("/page.htm")));
  EXPECT_EQ(server.Hits("/one.css"), 1);
  EXPECT_EQ(server.Hits("/two.css"), 1);
  EXPECT_EQ(server.Hits("/self.css"), 1);
  // The text comes out unchanged because sheets and picture lie in the same folder of the pack and
  // kept their names. The page's own import, checked last, gets the folder in front.
  EXPECT_EQ(pack.at("__Content__/one.css"), "@import url(two.css);\n.one{background: url(pic.gif)}");
  EXPECT_EQ(pack.count("__Content__/two.css"), 1u);
  EXPECT_EQ(pack.at("__Content__/pic.gif"), kGif);
  EXPECT_NE(Content(pack).find("@import url(__Content__/one.css);"), std::string::npos) << Content(pack);
}

TEST_F(SnapshotTest, OnlyWebAddressesAreFetchedAndNamesStayInTheirFolder) {
  // Leading dots go and the remaining pair shrinks to one, so this file is stored as x.gif.
  server.Add("/e/..x..gif", kGif + "e");
  server.Add("/long/" + std::string(300, 'n') + ".gif", kGif + "l");
  server.Add("/c/Logo.gif", kGif + "1");
  server.Add("/d/logo.GIF", kGif + "2");
  server.Start();
  const std::string page =
      "<html><body><img src=\"file:///etc/passwd\"><img src=\"folivex://local/x\"><img src=\"about:blank\">"
      "<img src=\"data:image/gif;base64,R0lGOD\"><img src=\"/e/..x..gif\">"
      "<img src=\"/long/" + std::string(300, 'n') + ".gif\"><img src=\"/c/Logo.gif\"><img src=\"/d/logo.GIF\">"
      "<img src=\"/x%00y.gif\"></body></html>";
  const PackEntries pack = Capture(CParsedPage(page, server.Url("/page.htm")));
  const std::string content = Content(pack);
  // Addresses of other schemes are neither fetched nor emptied; the reference stays as the page
  // had it.
  EXPECT_NE(content.find("<IMG src=\"file:///etc/passwd\" />"), std::string::npos) << content;
  EXPECT_NE(content.find("<IMG src=\"folivex://local/x\" />"), std::string::npos);
  for (const auto& [name, bytes] : pack) {
    if (name == "Content.htm") continue;
    // Asserted rather than expected, since substr throws when the name is shorter than the 12
    // characters of the prefix cut off below.
    ASSERT_TRUE(name.starts_with("__Content__/")) << name;
    const std::string leaf = name.substr(12);
    EXPECT_EQ(leaf.find('/'), std::string::npos) << name;
    EXPECT_EQ(leaf.find(".."), std::string::npos) << name;
    EXPECT_NE(leaf.front(), '.');
    EXPECT_LE(leaf.size(), 100u) << name;
  }
  // 96 letters and .gif make exactly the 100 characters allowed above.
  EXPECT_EQ(pack.at("__Content__/" + std::string(96, 'n') + ".gif"), kGif + "l");
  EXPECT_EQ(pack.at("__Content__/x.gif"), kGif + "e");
  EXPECT_EQ(pack.at("__Content__/Logo.gif"), kGif + "1");
  // The names collide without regard to case, but the number is put before the file's own
  // extension, whose capitals stay.
  EXPECT_EQ(pack.at("__Content__/logo[1].GIF"), kGif + "2");
}

TEST_F(SnapshotTest, SlowAndEndlessServersEndTheirFetchNotTheCapture) {
  server.Server().Get("/endless.gif", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("image/gif", [](std::size_t, httplib::DataSink& sink) {
      static const std::string block(64 * 1024, 'x');
      // The provider writes 64 KB each time it is called and never reports that it is done, so
      // this body has no end of its own.
      return sink.write(block.data(), block.size());
    });
  });
  server.Server().Get("/drip.gif", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("image/gif", [](std::size_t, httplib::DataSink& sink) {
      // One byte every 100 ms is steady progress, so a timeout that starts again with each byte
      // would not end this fetch.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return sink.write("x", 1);
    });
  });
  server.Add("/ok.gif", kGif);
  server.Start();
  CaptureLimits limits;
  // Each limit suits one of the two servers. Sixteen blocks of 64 KB fill 1 MiB, while the slow
  // server sends about 15 bytes in 1500 ms and comes nowhere near that size, so only the deadline
  // can stop it.
  limits.maxResourceBytes = 1 << 20;
  limits.fetchDeadline = std::chrono::milliseconds(1500);
  const std::string page =
      "<html><body><img src=\"/endless.gif\"><img src=\"/drip.gif\"><img src=\"/ok.gif\"></body></html>";
  const PackEntries pack = Capture(CParsedPage(page, server.Url("/page.htm")), false, limits);
  const std::string content = Content(pack);
  EXPECT_NE(content.find("<IMG src=\"/endless.gif\" />"), std::string::npos) << content;
  EXPECT_NE(content.find("<IMG src=\"/drip.gif\" />"), std::string::npos);
  EXPECT_NE(content.find("<IMG src=\"__Content__/ok.gif\" />"), std::string::npos);
  // Content.htm and ok.gif: nothing is stored of a fetch that was broken off, and the two
  // references above keep their addresses.
  EXPECT_EQ(pack.size(), 2u);
}

TEST_F(SnapshotTest, ACaptureFetchesNoMoreThanItsCount) {
  std::string page = "<html><body>";
  for (int i = 0; i < 30; ++i) {
    server.Add("/r" + std::to_string(i) + ".gif", kGif);
    page += "<img src=\"/r" + std::to_string(i) + ".gif\">";
  }
  server.Start();
  CaptureLimits limits;
  limits.maxResources = 10;
  const PackEntries pack = Capture(CParsedPage(page + "</body></html>", server.Url("/page.htm")), false, limits);
  // Ten of the 30 images and Content.htm itself.
  EXPECT_EQ(pack.size(), 11u);
}

TEST_F(SnapshotTest, DeepAndLargePagesArePacked) {
  server.Start();
  std::string deep;
  // The tags are never closed and no BODY is given, so the parser has to supply both for 5000
  // nested elements. The second page is the opposite, 100000 siblings on one level.
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  std::string wide = "<html><body>";
  for (int i = 0; i < 100000; ++i) wide += "<b>x</b>";
  for (const std::string* page : {&deep, &wide}) {
    const std::string content = Content(Capture(CParsedPage(*page, server.Url("/p.htm"))));
    // The end tag of BODY is written after all its children, so finding it shows that the writer
    // got through the whole page.
    EXPECT_NE(content.find("</BODY>"), std::string::npos);
  }
}

TEST_F(SnapshotTest, APackFileThatCannotBeMadeIsReported) {
  server.Start();
  CHtmlSnapshot snapshot;
  // The parent folder does not exist, so the file cannot be created.
  const auto path = std::filesystem::temp_directory_path() / "no-such-folder-folie" / "page.zip";
  EXPECT_FALSE(snapshot.Snapshot(CParsedPage("<p>x</p>", server.Url("/p.htm")), path, false));
  // Only the start is compared, because the text after the bracket depends on the system.
  EXPECT_TRUE(snapshot.ErrorText().starts_with("无法创建文件：" + path.string() + "[")) << snapshot.ErrorText();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(TraceRecords("CHtmlSnapshot::Snapshot", "Error").back(), snapshot.ErrorText());

  // The process id keeps test processes that run at the same time from writing the same file. The
  // snapshot that has just failed is used again, so a failure must not spoil the next capture.
  const auto good = std::filesystem::temp_directory_path() / ("folie-test-" + std::to_string(::getpid()) + ".zip");
  ASSERT_TRUE(snapshot.Snapshot(CParsedPage("<p>x</p>", server.Url("/p.htm")), good, false));
  EXPECT_NE(Content(ReadPack(good)).find("<P>x</P>"), std::string::npos);
  std::filesystem::remove(good);
}

TEST_F(SnapshotTest, AFrameWhosePageCannotBeHadKeepsItsAddressAndIsLogged) {
  server.Start();
  // No file was added to the server, so the frame's address answers with a 404.
  const PackEntries pack =
      Capture(CParsedPage("<iframe src=\"gone.htm\"></iframe>", server.Url("/p.htm")));
  EXPECT_NE(Content(pack).find("<IFRAME src=\"gone.htm\"></IFRAME>"), std::string::npos) << Content(pack);
  EXPECT_EQ(pack.size(), 1u);
  const auto records = TraceRecords("CHtmlFrameElement::DisposeAttrib", "Error");
  // Asserted because back() on an empty vector is undefined.
  ASSERT_FALSE(records.empty());
  // The log names the full address that was tried, while the page keeps the relative one it came
  // with.
  EXPECT_EQ(records.back(), "无法保存文件：" + server.Url("/gone.htm"));
}

TEST_F(SnapshotTest, AStoppedCaptureStoresNothing) {
  server.Add("/a.gif", kGif);
  server.Start();
  // The flag is set before the capture begins, so not even the first resource may be asked for,
  // although the server has it.
  auto stop = std::make_shared<std::atomic<bool>>(true);
  CHtmlSnapshot snapshot({}, stop);
  auto stream = CMemoryStream::Create();
  EXPECT_FALSE(snapshot.SnapshotToStream(CParsedPage("<img src=\"/a.gif\">", server.Url("/p.htm")), stream.Get(), false));
  EXPECT_TRUE(stream->Bytes().empty());
  EXPECT_EQ(server.Hits("/a.gif"), 0);
}

}  // namespace
