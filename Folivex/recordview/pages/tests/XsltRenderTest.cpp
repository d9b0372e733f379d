// Rendering through the style sheets: the cache, the error page and its
// fallbacks, the extension functions and the sheets' limits.
#include <gtest/gtest.h>

#include "Folivex/recordview/pages/XsltDisposal.h"
#include "Folivex/recordview/pages/XsltExternal.h"
#include "Folivex/recordview/pages/XsltFileCache.h"
#include "Folivex/recordview/pages/tests/PageTestSupport.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "SRC/XmlHelper.h"

namespace {

using Folivex::Test::PageFolder;
using Folivex::Test::StreamText;

// Binds the prefixes for the extension functions and for node-set. exclude-result-prefixes keeps
// these declarations out of the result; otherwise the <out> element of data.xslt would carry xmlns
// attributes and the plain text comparison would fail.
constexpr const char* kHeader =
    R"X(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
  xmlns:fx="http://www.folivex.cn/exlst/folivex" xmlns:msxsl="urn:schemas-microsoft-com:xslt"
  exclude-result-prefixes="fx msxsl">)X";

// Puts the output element and the body directly under the stylesheet element, so body has to
// consist of top-level elements such as templates and parameters.
std::string Sheet(const std::string& body, const std::string& output = R"X(<xsl:output method="html" encoding="UTF-8"/>)X") {
  return std::string(kHeader) + output + body + "</xsl:stylesheet>";
}

CComPtr<IStream> Xml(const std::string& text) {
  return CComPtr<IStream>(CMemoryStream::Create(std::vector<std::uint8_t>(text.begin(), text.end())).Get());
}

// Renders through a handler and returns the page and its MIME type.
std::pair<std::string, std::string> RenderPage(const std::string& sheet, const std::string& xml,
                                              const std::string& url = "folivex://local/Rss?ID=3") {
  // Opens the response and MIME type to the test; they are members that a derived class can reach.
  class Probe : public CXsltDisposal {
   public:
    using CXsltDisposal::CXsltDisposal;
    std::pair<std::string, std::string> Result() { return {StreamText(m_response), m_mimeType}; }
  };
  auto request = std::make_unique<CDisposalRequest>();
  EXPECT_TRUE(request->Parse(url));
  Probe probe(std::move(request));
  CComPtr<IStream> input = Xml(xml);
  // Render is expected to return true for broken sheets as well, because the error page is also a
  // page. Tests of failures have to look at the text.
  EXPECT_TRUE(probe.Render(sheet, input));
  return probe.Result();
}

TEST(XsltRender, RendersWithTheSheetsOutputType) {
  PageFolder folder;
  // The two sheets differ in their output method, html here and xml in the next one, and the MIME
  // type is expected to follow it.
  folder.Write("Xslt/page.xslt", Sheet(R"X(<xsl:template match="/"><html><body><p><xsl:value-of select="R/@T"/></p></body></html></xsl:template>)X"));
  folder.Write("Xslt/data.xslt", Sheet(R"X(<xsl:template match="/"><out><xsl:value-of select="R/@T"/></out></xsl:template>)X",
                                      R"X(<xsl:output method="xml" encoding="UTF-8"/>)X"));
  auto [html, htmlType] = RenderPage("page.xslt", R"X(<R T="中文 &amp; more"/>)X");
  // The parser turns &amp; into a plain ampersand and the output escapes it again; without that
  // second step the page would hold a bare "&".
  EXPECT_NE(html.find("<p>中文 &amp; more</p>"), std::string::npos) << html;
  EXPECT_EQ(htmlType, "text/html; charset=UTF-8");
  auto [xml, xmlType] = RenderPage("data.xslt", R"X(<R T="x"/>)X");
  EXPECT_NE(xml.find("<out>x</out>"), std::string::npos) << xml;
  EXPECT_EQ(xmlType, "text/xml; charset=UTF-8");
}

TEST(XsltRender, FallbackChain) {
  PageFolder folder;
  // The markup characters in the address would break the error page or add elements to it if they
  // were copied in unescaped.
  const std::string url = "folivex://local/Rss?ID=3&x=<b>\"";
  // value-of without its select attribute is well-formed XML but no valid sheet, so loading
  // succeeds and compiling fails.
  folder.Write("Xslt/broken.xslt", Sheet(R"X(<xsl:template match="/"><xsl:value-of/></xsl:template>)X"));
  // Compiles, and then stops itself while running, which reaches the stage after the one
  // broken.xslt fails at.
  folder.Write("Xslt/stops.xslt", Sheet(R"X(<xsl:template match="/"><xsl:message terminate="yes">stop</xsl:message></xsl:template>)X"));
  folder.Write("Xslt/notxml.xslt", "<xsl:stylesheet");
  const struct {
    const char* label;
    const char* sheet;
    std::string message;
  } cases[] = {
      {"sheet that does not compile", "broken.xslt", "无法创建CLSID_XSLTemplate"},
      {"transformation that fails", "stops.xslt", "转换XSL“stops.xslt”失败"},
      {"sheet that is no XML", "notxml.xslt", "加载XSL“" + (folder.Xslt() / "notxml.xslt").string() + "”文件错误"},
      {"missing sheet", "missing.xslt", "加载XSL“" + (folder.Xslt() / "missing.xslt").string() + "”文件错误"},
  };
  // The four sheets fail at different stages, loading, compiling and running, and end in the same
  // styled page with a message of their own.
  for (const auto& c : cases) {
    const auto [page, type] = RenderPage(c.sheet, "<R/>", url);
    EXPECT_EQ(type, "text/html; charset=UTF-8") << c.label;
    EXPECT_NE(page.find("无法显示页面"), std::string::npos) << c.label << page;
    EXPECT_NE(page.find(c.message), std::string::npos) << c.label << page;
    // The address shows as text, its markup escaped.
    EXPECT_NE(page.find("folivex://local/Rss?ID=3&amp;x=&lt;b&gt;\""), std::string::npos) << c.label << page;
  }
}

TEST(XsltRender, WithoutTheErrorSheetThePageIsPlainText) {
  PageFolder folder(false);
  const auto [page, type] = RenderPage("missing.xslt", "<R/>");
  // The last step of the fallback: with no error sheet to render the message, the page is the bare
  // message and nothing else.
  EXPECT_EQ(page, "加载XSL“" + (folder.Xslt() / "missing.xslt").string() + "”文件错误");
  EXPECT_EQ(type, "text/plain; charset=utf-8");
}

TEST(XsltRender, ShowErrorRendersTheErrorDocument) {
  PageFolder folder;
  auto request = std::make_unique<CDisposalRequest>();
  ASSERT_TRUE(request->Parse("folivex://local/Rss"));
  CXsltDisposal handler(std::move(request));
  CComPtr<IStream> page;
  std::string mime;
  // Overrides Process, the step that Run calls to build the page, so that it does nothing but
  // report an error.
  class Failing : public CXsltDisposal {
   public:
    using CXsltDisposal::CXsltDisposal;
    // The arguments fill the format as with printf, giving [42]. The result of ShowError is passed
    // on, and Run below succeeds, since an error page counts as a page.
    bool Process(std::string&) override { return ShowError("无效的RSS记录号[%d]！", 42); }
  };
  auto failingRequest = std::make_unique<CDisposalRequest>();
  ASSERT_TRUE(failingRequest->Parse("folivex://local/Rss?ID=42"));
  Failing failing(std::move(failingRequest));
  ASSERT_TRUE(failing.Run(page, mime));
  const std::string text = StreamText(page);
  EXPECT_NE(text.find("无效的RSS记录号[42]！"), std::string::npos) << text;
  EXPECT_EQ(mime, "text/html; charset=UTF-8");

  // Longer than nothing on purpose: if WriteErrorXml appended, or left a rest of the old text
  // behind, the document below could not be parsed.
  CComPtr<IStream> xml = Xml("old content that is replaced");
  // The handler has not been run; it is needed for its request, whose address goes into the URL
  // attribute. The message contains markup characters and must come back from the parser
  // unchanged.
  handler.WriteErrorXml("消息 <&>", xml);
  XmlDocPtr doc = ReadXmlText(StreamText(xml));
  ASSERT_TRUE(doc);
  EXPECT_EQ(GetXmlText(AsXmlNode(doc.get()), "ROOT/ERROR", ""), "消息 <&>");
  EXPECT_EQ(GetXmlText(AsXmlNode(doc.get()), "ROOT/ERROR/@URL", ""), "folivex://local/Rss");
}

TEST(XsltRender, ASheetIsReadOnce) {
  PageFolder folder;
  const auto sheet = folder.Write("Xslt/once.xslt", Sheet(R"X(<xsl:template match="/"><p>first</p></xsl:template>)X"));
  EXPECT_NE(RenderPage("once.xslt", "<R/>").first.find("first"), std::string::npos);
  // Changing the file has no effect once the sheet has been rendered: the cached sheet is used
  // from then on.
  folder.Write("Xslt/once.xslt", Sheet(R"X(<xsl:template match="/"><p>second</p></xsl:template>)X"));
  // The cache finds its entry whatever the case of the name. On a file system that tells case
  // apart, there is no file called Once.XSLT to read.
  EXPECT_NE(RenderPage("Once.XSLT", "<R/>").first.find("first"), std::string::npos);
  // Even with the file gone the sheet still renders, so a cached sheet does not need its file.
  std::filesystem::remove(sheet);
  EXPECT_NE(RenderPage("once.xslt", "<R/>").first.find("first"), std::string::npos);
}

TEST(XsltRender, CopiesGoOnlyIntoAnExistingTempFolder) {
  PageFolder folder;
  folder.Write("Xslt/copy.xslt", Sheet(R"X(<xsl:template match="/"><p>page</p></xsl:template>)X"));
  // Without a Temp folder, rendering works as usual and does not create one. Making the folder is
  // what switches the copies on.
  RenderPage("copy.xslt", "<R>in</R>");
  EXPECT_FALSE(std::filesystem::exists(folder.Xslt() / "Temp"));
  std::filesystem::create_directory(folder.Xslt() / "Temp");
  RenderPage("copy.xslt", "<R>in</R>");
  // Both sides of the transformation are kept under the name of the sheet: the input document as
  // .xml and the finished page as .html.
  EXPECT_TRUE(std::filesystem::exists(folder.Xslt() / "Temp" / "copy.xslt.xml"));
  EXPECT_TRUE(std::filesystem::exists(folder.Xslt() / "Temp" / "copy.xslt.html"));
  // The sheet that really made the page gives the copy its name, so a failed request leaves a copy
  // under ShowError.xslt.
  RenderPage("missing.xslt", "<R>in</R>");
  EXPECT_TRUE(std::filesystem::exists(folder.Xslt() / "Temp" / "ShowError.xslt.html"));
}

TEST(XsltRender, SheetsCannotWriteFiles) {
  PageFolder folder;
  const auto target = folder.Root() / "written.txt";
  // Written without Sheet(), because exsl:document acts as an instruction just when its prefix is
  // named in extension-element-prefixes. It would write its content to the file in href.
  folder.Write("Xslt/writes.xslt",
               std::string(R"X(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
  xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
<xsl:template match="/"><exsl:document href=")X") + target.string() +
                   R"X(" method="text">x</exsl:document><p>done</p></xsl:template></xsl:stylesheet>)X");
  const auto [page, type] = RenderPage("writes.xslt", "<R/>");
  EXPECT_FALSE(std::filesystem::exists(target));
  // The attempt makes the whole transformation fail. The write is not skipped in silence, and the
  // page with "done" is not delivered.
  EXPECT_NE(page.find("转换XSL“writes.xslt”失败"), std::string::npos) << page;
}

// document() reads the files of the Xslt folder and below, no other file.
TEST(XsltRender, SheetsReadOnlyTheirOwnFolder) {
  PageFolder folder;
  folder.Write("Xslt/parts/names.xml", "<n>本地</n>");
  folder.Write("private.xml", "<n>secret</n>");
  const struct {
    const char* label;
    std::string href;
    bool read;
  } cases[] = {
      {"beside the sheet", "parts/names.xml", true},
      {"absolute, inside", (folder.Xslt() / "parts/names.xml").string(), true},
      {"a system file", "/etc/passwd", false},
      {"the folder above", "../private.xml", false},
      {"absolute, outside", (folder.Root() / "private.xml").string(), false},
      {"a file address outside", "file://" + (folder.Root() / "private.xml").string(), false},
  };
  for (const auto& c : cases) {
    folder.Write("Xslt/reads.xslt", Sheet("<xsl:template match=\"/\"><p>[<xsl:value-of select=\"document('" + c.href +
                                          "')\"/>]</p></xsl:template>"));
    const auto [page, type] = RenderPage("reads.xslt", "<R/>");
    if (c.read)
      EXPECT_NE(page.find("[本地]"), std::string::npos) << c.label << page;
    else
      EXPECT_EQ(page.find("secret"), std::string::npos) << c.label << page;
  }
}

TEST(XsltRender, ParametersAndNodeSets) {
  PageFolder folder;
  // The variable f holds a result tree fragment, which XSLT 1.0 does not let a path step into.
  // node-set turns it into nodes, and the two <a> elements give the count 2.
  folder.Write("Xslt/params.xslt", Sheet(R"X(<xsl:param name="p"/>
<xsl:template match="/"><xsl:variable name="f"><a>1</a><a>2</a></xsl:variable>
<p><xsl:value-of select="$p"/>|<xsl:value-of select="count(msxsl:node-set($f)/a)"/></p></xsl:template>)X"));
  CComPtr<IStream> page;
  CComPtr<IStream> xml = Xml("<R/>");
  // The value holds both kinds of quotes, which no single XPath 1.0 string literal can. It
  // therefore has to reach the sheet as a plain string and not as an expression to be evaluated.
  ASSERT_EQ(CXsltFileCache::Instance().Transform("params.xslt", xml, page, nullptr, {{"p", R"X(it's "quoted")X"}}), S_OK)
      << CXsltFileCache::Instance().GetLastErrorText();
  EXPECT_NE(StreamText(page).find("it's \"quoted\"|2"), std::string::npos) << StreamText(page);
}

TEST(XsltExternal, XmlEscaping) {
  // In a run of blanks the last one stays an ordinary blank, so the line can still break there:
  // three become two &nbsp; and one blank. CR, LF and the pair CR LF are one break each.
  const struct {
    const char* label;
    const char* text;
    const char* expected;
  } cases[] = {
      {"markup characters", "a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {"line feed", "a\nb", "a<br/>b"},
      {"carriage return", "a\rb", "a<br/>b"},
      {"both as one break", "a\r\nb", "a<br/>b"},
      {"two breaks", "a\n\nb", "a<br/><br/>b"},
      {"runs of blanks", "a   b c", "a&nbsp;&nbsp; b c"},
      {"Chinese stays", "中文", "中文"},
  };
  for (const auto& c : cases) EXPECT_EQ(CXsltExternal::XmlEscaping(c.text), c.expected) << c.label;
  // Empty text gives no value at all, which differs from an empty string; Transform does the same.
  EXPECT_EQ(CXsltExternal::XmlEscaping(""), std::nullopt);
}

TEST(XsltExternal, TransformKeepsFormattingAndEscapesTheRest) {
  // Transform takes the field's node besides the text, and the node must have a numeric ID, as the
  // checks at the end show.
  XmlDocPtr doc = ReadXmlText(R"X(<F ID="12"/>)X");
  xmlNodePtr field = xmlDocGetRootElement(doc.get());
  // Outside an <html> block the rows keep just sup and sub; inside it also b, i, em and br, and
  // known entities. Kept tags come out in lower case. A tag with an attribute is escaped, while
  // its plain end tag is kept, so <b onclick="x()">t</b> ends in a real </b>. The html tags that
  // mark a block are dropped, and a lone </html> is escaped as text.
  const struct {
    const char* label;
    const char* text;
    const char* expected;
  } cases[] = {
      {"upper-case superscript", "H<SUP>2</SUP>O & x", "H<sup>2</sup>O &amp; x"},
      {"subscript", "CO<sub>2</Sub>", "CO<sub>2</sub>"},
      {"other tags escaped", "<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
      {"html block keeps formatting", "a<HTML><b>bold</b> <I>it</I><br/>&amp;</html>z", "a<b>bold</b> <i>it</i><br/>&amp;z"},
      {"html block without end", "<html><em>x</em>", "<em>x</em>"},
      {"script in html block", "<html><script>alert(1)</script></html>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"event attribute", "<html><img src=x onerror=alert(1)></html>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"attribute on kept tag", "<html><b onclick=\"x()\">t</b></html>", "&lt;b onclick=\"x()\"&gt;t</b>"},
      {"svg", "<html><svg/onload=alert(1)></html>", "&lt;svg/onload=alert(1)&gt;"},
      {"bare ampersand", "<html>a & b &lt; &#20013; &#x4E2D; &bogus</html>", "a &amp; b &lt; &#20013; &#x4E2D; &amp;bogus"},
      {"closing html only", "x</html>", "x&lt;/html&gt;"},
      {"line break outside", "a\r\nb", "a<br/>b"},
  };
  for (const auto& c : cases) EXPECT_EQ(CXsltExternal::Transform(c.text, field), c.expected) << c.label;
  EXPECT_EQ(CXsltExternal::Transform("", field), std::nullopt);

  // Supplies two bad nodes at once: the root has no ID, and its child G has one that is no number.
  XmlDocPtr bad = ReadXmlText(R"X(<F><G ID="x"/></F>)X");
  xmlNodePtr noId = xmlDocGetRootElement(bad.get());
  EXPECT_THROW(CXsltExternal::Transform("t", noId), CComError);
  // children is the G element itself, because no white space stands before it.
  EXPECT_THROW(CXsltExternal::Transform("t", noId->children), CComError);
  EXPECT_THROW(CXsltExternal::Transform("t", nullptr), CComError);
}

TEST(XsltExternal, GetFont) {
  PageFolder folder;
  // The resolution is shared by the whole program, so the test sets it first and puts 96 back at
  // the end; otherwise later tests could see 120.
  CXsltExternal::SetScreenPixelsPerInch(96);
  // The size is in pixels and grows with the resolution. Both values match 12 points: 12 * 96 / 72
  // = 16, and 12 * 120 / 72 = 20 further down.
  EXPECT_EQ(CXsltExternal::GetFont("size"), Variant::Integer(VT_INT, 16));
  EXPECT_EQ(CXsltExternal::GetFont("SIZE").Type(), VT_INT);
  EXPECT_EQ(CXsltExternal::GetFont("name"), Variant(std::string("宋体")));
  EXPECT_EQ(CXsltExternal::GetFont("Bold"), Variant(std::string("normal")));
  EXPECT_EQ(CXsltExternal::GetFont("italic"), Variant(std::string("normal")));
  EXPECT_EQ(CXsltExternal::GetFont("Underline"), Variant(std::string("none")));
  // An unknown name gives an empty value and raises no error.
  EXPECT_TRUE(CXsltExternal::GetFont("Colour").IsEmpty());
  CXsltExternal::SetScreenPixelsPerInch(120);
  EXPECT_EQ(CXsltExternal::GetFont("Size"), Variant::Integer(VT_INT, 20));
  CXsltExternal::SetScreenPixelsPerInch(96);
}

TEST(XsltExternal, SheetsCallTheFunctions) {
  PageFolder folder;
  CXsltExternal::SetScreenPixelsPerInch(96);
  // The first two functions return finished markup, so output escaping is switched off for them;
  // with it on, &lt; would turn into &amp;lt;. Transform gets R/F twice, once for its text and
  // once for the node that carries the ID.
  folder.Write("Xslt/ext.xslt", Sheet(R"X(<xsl:template match="/">
<p><xsl:value-of disable-output-escaping="yes" select="fx:XmlEscaping(R/A)"/></p>
<q><xsl:value-of disable-output-escaping="yes" select="fx:Transform(R/F, R/F)"/></q>
<s><xsl:value-of select="fx:GetFont('Size')"/></s></xsl:template>)X"));
  const auto [page, type] = RenderPage("ext.xslt", R"X(<R><A>a&lt;script&gt;</A><F ID="3">x&lt;sup&gt;2&lt;/sup&gt;&lt;img&gt;</F></R>)X");
  EXPECT_NE(page.find("<p>a&lt;script&gt;</p>"), std::string::npos) << page;
  // The parser has already turned the field's &lt;sup&gt; into <sup>, which Transform keeps as a
  // tag. The <img> is escaped, as the field has no html block.
  EXPECT_NE(page.find("<q>x<sup>2</sup>&lt;img&gt;</q>"), std::string::npos) << page;
  EXPECT_NE(page.find("<s>16</s>"), std::string::npos) << page;

  // R/A has no ID, so Transform throws. When a sheet makes the call, that surfaces as a failed
  // transformation and its error page, not as an exception in the caller of Render.
  folder.Write("Xslt/badid.xslt", Sheet(R"X(<xsl:template match="/"><q><xsl:value-of select="fx:Transform(R/A, R/A)"/></q></xsl:template>)X"));
  EXPECT_NE(RenderPage("badid.xslt", "<R><A>t</A></R>").first.find("转换XSL“badid.xslt”失败"), std::string::npos);
}

}  // namespace
