/*
 * Checks the helpers that read and write XML values through libxml2: typed readers and writers
 * addressed by path, creation of missing nodes, quoting for XPath, parsing and file output. Most
 * tests parse a short text, work on its nodes and compare the values, and several dump the
 * document and parse it again to see what a stored file would give back. XmlDocPtr owns the
 * document, while xmlNodePtr values are plain pointers into it, so a document must outlive the
 * nodes taken from it.
 */
#include "SRC/XmlHelper.h"

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "SRC/tests/XmlFixture.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::TempProgramFolder;

// Records a failure and still returns the null document, because gtest's ASSERT macros work only
// in functions that return void.
XmlDocPtr Parse(const char* xml) {
  XmlDocPtr doc = ReadXmlText(xml);
  EXPECT_TRUE(doc) << xml;
  return doc;
}

// The node belongs to doc and must not be freed or used after it.
xmlNodePtr Root(const XmlDocPtr& doc) { return xmlDocGetRootElement(doc.get()); }

// A default stands in for a missing node, not for a bad value. A boolean is true when it reads
// "true" in upper, lower or mixed case; "1" and an empty value are present, so they give false
// even where the default is true.
TEST(XmlHelper, ReadersTakeTheStoredFormsAndDefaultOnlyWhenMissing) {
  XmlDocPtr doc = Parse(R"(<C lower="true" upper="TRUE" one="1" empty="" n1="12abc" n2="abc" n3=" -5"><E>TrUe</E></C>)");
  xmlNodePtr root = Root(doc);
  struct BoolCase {
    const char* path;
    bool defaultValue;
    bool expected;
  } bools[] = {
      {"@lower", false, true}, {"@upper", false, true},  {"E", false, true},
      {"@one", true, false},   {"@empty", true, false},  {"@missing", true, true},
      {"Missing/E", false, false},
  };
  for (const auto& c : bools) EXPECT_EQ(GetXmlBool(root, c.path, c.defaultValue), c.expected) << c.path;

  struct IntCase {
    const char* path;
    int expected;
  } ints[] = {{"@n1", 12}, {"@n2", 0}, {"@n3", -5}, {"@empty", 0}, {"@missing", 42}};
  // The default 42 appears in one row, the missing attribute. "12abc" gives its leading digits, a
  // leading blank is skipped, and "abc" and the empty value give 0.
  for (const auto& c : ints) EXPECT_EQ(GetXmlInt(root, c.path, 42), c.expected) << c.path;

  EXPECT_EQ(GetXmlText(root, "@missing", "dflt"), "dflt");
  EXPECT_EQ(GetXmlInt(nullptr, "@n1", 7), 7) << "null node";
  // xmlHasProp returns an xmlAttrPtr; libxml2 lays out the first fields of xmlAttr and xmlNode
  // alike, which is what makes this cast usable.
  xmlNodePtr upper = reinterpret_cast<xmlNodePtr>(xmlHasProp(root, BAD_CAST "upper"));
  EXPECT_TRUE(GetXmlBool(upper, "", false)) << "an empty path reads the node itself";
}

TEST(XmlHelper, GetXmlNodeCreatesMissingElementsOnce) {
  // Starts without a root, so the first call has to create A as the root element and then B and C
  // below it.
  XmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
  xmlNodePtr docNode = AsXmlNode(doc.get());
  xmlNodePtr c = GetXmlNode(docNode, "A/B/C", true);
  ASSERT_TRUE(c);
  EXPECT_STREQ(reinterpret_cast<const char*>(c->name), "C");
  EXPECT_EQ(GetXmlNode(docNode, "A/B/C", true), c) << "a second call reuses it";
  // Three elements are A, B and C: the second call added none.
  EXPECT_EQ(SelectXmlNodes(docNode, "//*").size(), 3u);
  EXPECT_EQ(GetXmlNode(docNode, "A/X", false), nullptr);
  EXPECT_EQ(GetXmlNode(c, "", false), docNode) << "an empty path gives the document";

  xmlNodePtr attr = GetXmlNode(c, "@NAME", true);
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr->type, XML_ATTRIBUTE_NODE);
  // The attribute now exists with an empty value, so the reader returns that and not the default
  // "x".
  EXPECT_EQ(GetXmlText(c, "@NAME", "x"), "");
  EXPECT_EQ(GetXmlNode(docNode, "A/B/C/@NAME", true), attr);
}

// Unlike GetXmlNode with creation, CreateXmlPath does not reuse a last step that is already there.
// That is how lists of equal elements are built: the three calls give three FIELD elements with
// ORDER 0, 1 and 2. An empty path names nothing to append and gives null.
TEST(XmlHelper, CreateXmlPathAlwaysAppends) {
  XmlDocPtr doc = Parse("<CONFIG><FIELDLIST/></CONFIG>");
  xmlNodePtr list = SelectXmlNode(Root(doc), "FIELDLIST");
  for (int i = 0; i < 3; ++i) SetXmlInt(CreateXmlPath(list, "FIELD"), "@ORDER", i);
  const auto fields = SelectXmlNodes(list, "FIELD");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(GetXmlInt(fields[2], "@ORDER", -1), 2);
  EXPECT_EQ(CreateXmlPath(list, ""), nullptr);
}

// Creation needs plain names: a step with a condition in brackets can be looked up but not made.
// Errors come as CComError, whereas a valid query without a match returns null, so callers must
// keep the two apart.
TEST(XmlHelper, PathsThatCannotBeCreatedThrow) {
  XmlDocPtr doc = Parse("<CONFIG/>");
  xmlNodePtr root = Root(doc);
  EXPECT_THROW(GetXmlNode(root, "FIELD[@NAME='Title']", true), CComError);
  EXPECT_EQ(GetXmlNode(root, "FIELD[@NAME='Title']", false), nullptr) << "a lookup is fine";
  EXPECT_THROW(SelectXmlNode(root, "FIELD[@NAME="), CComError) << "not a query";
  EXPECT_THROW(GetXmlNode(AsXmlNode(doc.get()), "OTHER", true), CComError) << "a second root";
}

TEST(XmlHelper, TextsAreBlankedAndLineFeedsRoundTrip) {
  XmlDocPtr doc = Parse("<C/>");
  xmlNodePtr root = Root(doc);
  // The literal is split because \x takes as many hex digits as follow, and the b would be read as
  // one of them. The bell character becomes a blank; the tab stays.
  SetXmlText(root, "T", "a\x07" "b\tc");
  EXPECT_EQ(GetXmlText(root, "T", ""), "a b\tc");

  // Element text comes back with CR LF for each line feed, attribute values do not. Writing back
  // what was read must therefore not turn CR LF into CR CR LF, which the dump and second parse
  // below check.
  SetXmlText(root, "L", "one\ntwo");
  SetXmlText(root, "@A", "one\ntwo");
  EXPECT_EQ(GetXmlText(root, "L", ""), "one\r\ntwo");
  EXPECT_EQ(GetXmlText(root, "@A", ""), "one\ntwo") << "attributes come back as stored";

  // What a settings page reads it writes back: the text must not grow.
  SetXmlText(root, "L", GetXmlText(root, "L", ""));
  XmlDocPtr reread = ReadXmlText(DumpXmlDocument(doc.get()));
  EXPECT_EQ(GetXmlText(Root(reread), "L", ""), "one\r\ntwo");

  SetXmlText(root, "X", "<&>\"' 中文");
  reread = ReadXmlText(DumpXmlDocument(doc.get()));
  EXPECT_EQ(GetXmlText(Root(reread), "X", ""), "<&>\"' 中文");
}

TEST(XmlHelper, StoredFormsOfBooleansIntegersAndDates) {
  XmlDocPtr doc = Parse("<C/>");
  xmlNodePtr root = Root(doc);
  SetXmlBool(root, "B/@ON", true);
  SetXmlBool(root, "B/@OFF", false);
  SetXmlInt(root, "B/@N", -123);
  // 5 July 2010, 09:30:00. The date is stored as text in that order, down to the second.
  const double date = *SystemTimeToOleDate({2010, 7, 5, 9, 30, 0});
  SetXmlDate(root, "B/@D", date);
  // Compares the whole dump, so it also fixes the declaration, the two blanks per level and the
  // order in which the attributes were added.
  EXPECT_EQ(DumpXmlDocument(doc.get()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<C>\n  <B ON=\"TRUE\" OFF=\"FALSE\" N=\"-123\" D=\"2010-07-05 09:30:00\"/>\n</C>\n");
  EXPECT_DOUBLE_EQ(GetXmlDate(root, "B/@D", 0), date);
  // "-123" is present but no date, and here the default is returned; GetXmlInt gives 0 for a value
  // it cannot read.
  EXPECT_DOUBLE_EQ(GetXmlDate(root, "B/@N", 1.5), 1.5) << "unparsable date";
  EXPECT_DOUBLE_EQ(GetXmlDate(root, "B/@missing", 2.5), 2.5);
}

TEST(XmlHelper, BlankControlChars) {
  // Builds the codes 1 to 31 in order, so code c stands at index c - 1. Tab (9), line feed (10)
  // and carriage return (13) are kept and thus stand at 8, 9 and 12 of the expected text. The
  // character after them checks that bytes above 127 are left alone.
  std::string all;
  for (int c = 1; c < 32; ++c) all += static_cast<char>(c);
  all += "中";
  std::string expected(31, ' ');
  expected[8] = '\t';
  expected[9] = '\n';
  expected[12] = '\r';
  expected += "中";
  EXPECT_EQ(MakeXmlSafeString(all), expected);
  std::string inPlace = "x\x1fy";
  // Changes the string in place and returns the same object, so the call can be nested in an
  // expression.
  EXPECT_EQ(&BlankControlChars(inPlace), &inPlace);
  EXPECT_EQ(inPlace, "x y");
}

// XPath 1.0 has no escape inside a literal, so a value is quoted with the mark it does not
// contain. The value with both marks fits in no single literal, which makes it the hardest row.
TEST(XmlHelper, XPathLiteralKeepsOutsideValuesOutOfTheQuery) {
  XmlDocPtr doc = Parse(R"(<L><F N="plain"/><F N="it's"/><F N='say "hi"'/><F N="both ' and &quot;"/><F N="x"/></L>)");
  xmlNodePtr root = Root(doc);
  for (const char* value : {"plain", "it's", "say \"hi\"", "both ' and \"", "x"}) {
    xmlNodePtr found = SelectXmlNode(root, "F[@N=" + XPathLiteral(value) + "]");
    ASSERT_TRUE(found) << value;
    EXPECT_EQ(GetXmlText(found, "@N", ""), value);
  }
  // An injection attempt is only a value that no element has.
  EXPECT_EQ(SelectXmlNode(root, "F[@N=" + XPathLiteral("x' or '1'='1") + "]"), nullptr);
  // Repeats the check with double quotes: put between such quotes as it stands, the value would
  // read @N="x" or "1"="1", which is true for each F.
  EXPECT_EQ(SelectXmlNode(root, "F[@N=" + XPathLiteral("x\" or \"1\"=\"1") + "]"), nullptr);
}

TEST(XmlHelper, UntrustedDocumentsReachNoOtherFileAndDoNotExpand) {
  EXPECT_FALSE(ReadXmlFile(Fixture("billion-laughs.xml"))) << "entity bomb";

  for (const char* name : {"xxe-entity.xml", "xxe-dtd.xml"}) {
    SCOPED_TRACE(name);
    XmlDocPtr doc = ReadXmlFile(Fixture(name));
    if (!doc) continue;  // refusing the file is as good
    // Searches the node text and the dump, since loaded content could show up in either.
    const std::string text = GetXmlNodeText(Root(doc)) + DumpXmlDocument(doc.get());
    EXPECT_EQ(text.find("TOP-SECRET"), std::string::npos);
    EXPECT_EQ(text.find("FROM-EXTERNAL-DTD"), std::string::npos);
  }

  // The fixtures do reach their targets when a parser is told to follow
  // them, so the checks above cannot pass for want of a working attack.
  for (const char* name : {"xxe-entity.xml", "xxe-dtd.xml"}) {
    // XML_PARSE_NOENT replaces entity references by their content and XML_PARSE_DTDLOAD fetches
    // the external DTD, the two routes the fixtures use.
    xmlDocPtr open = xmlReadFile(Fixture(name).c_str(), nullptr,
                                 XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_TRUE(open) << name;
    // Takes ownership at once, so the document is freed however the loop body ends.
    XmlDocPtr owner(open);
    const std::string leaked = GetXmlNodeText(xmlDocGetRootElement(open));
    EXPECT_TRUE(leaked.find("TOP-SECRET") != std::string::npos || leaked.find("FROM-EXTERNAL-DTD") != std::string::npos)
        << name;
  }
}

// libxml2 expands internal entities only when the text is read, after its
// checks: each row would grow far beyond its size there.
TEST(XmlHelper, InternalEntitiesAreRefusedAndOtherDeclarationsKept) {
  // 20,000 bytes referenced 20,000 times make 400,000,000 bytes, from a text of about 80 KB.
  const std::string big(20000, 'x');
  std::string refs;
  for (int i = 0; i < 20000; ++i) refs += "&e;";
  struct Case {
    std::string what;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"one large entity referenced 20,000 times (400 MB when read)",
       "<!DOCTYPE r [<!ENTITY e \"" + big + "\">]><r>" + refs + "</r>", false},
      {"in an attribute value", "<!DOCTYPE r [<!ENTITY e \"" + big + "\">]><r a=\"" + refs + "\"/>", false},
      {"declared and not referenced", "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", false},
      {"an external parameter entity, not loaded",
       "<!DOCTYPE r [<!ENTITY % p SYSTEM \"p.ent\"> %p;]><r>text</r>", true},
      {"a declaration of elements only", "<!DOCTYPE r [<!ELEMENT r (#PCDATA)>]><r>&amp;&#x4E2D;</r>", true},
  };
  for (const Case& c : cases) {
    XmlDocPtr doc = ReadXmlText(c.text);
    EXPECT_EQ(doc != nullptr, c.accepted) << c.what;
    if (doc) {
      // The accepted rows hold four bytes of text each: "text", or & with one three-byte
      // character. A size of ten or more would mean that something was expanded.
      EXPECT_LT(GetXmlNodeText(Root(doc)).size(), 10u) << c.what;
    }
  }
}

// libxml2 writes namespace names back unescaped: a document read here must
// be one that DumpXmlDocument writes into a text that reads again.
TEST(XmlHelper, ADocumentThatIsReadIsWrittenBackReadable) {
  // Rows whose namespace name contains < or & are refused. Quotes in a namespace name and escaped
  // characters in an ordinary attribute are accepted, and those must survive the dump.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {R"(<feed xmlns="h&lt;//purl.org/atom/ns#"><entry/></feed>)", false},
      {R"(<r xmlns:p="http://x/?a=1&amp;b=2"><p:e/></r>)", false},
      {R"(<r><e xmlns="urn:&lt;"/></r>)", false},
      {R"(<r xmlns="http://purl.org/atom/ns#" xmlns:p='urn:"q"'><p:e a="&lt;&amp;"/></r>)", true},
  };
  for (const auto& c : cases) {
    XmlDocPtr doc = ReadXmlText(c.text);
    EXPECT_EQ(doc != nullptr, c.accepted) << c.text;
    if (doc) {
      EXPECT_TRUE(ReadXmlText(DumpXmlDocument(doc.get()))) << DumpXmlDocument(doc.get());
    }
  }
}

// Bad nesting, an empty text and a missing file all come back as a null document, not as an
// exception.
TEST(XmlHelper, MalformedTextGivesNoDocument) {
  EXPECT_FALSE(ReadXmlText("<a><b></a>"));
  EXPECT_FALSE(ReadXmlText(""));
  EXPECT_FALSE(ReadXmlFile("/nonexistent/file.xml"));
}

// Lowers the file size limit for one scope, so that writes beyond it fail
// as they do on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, so this must come before the limit is
    // lowered.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Lowers the soft limit alone. A process may raise that back up to its hard limit without
    // privileges, which the destructor relies on.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Lifts the limit before the old handler returns, so no write can meet the low limit with the
  // signal active again.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST(XmlHelper, WriteXmlFileReplacesWholeOrNotAtAll) {
  TempProgramFolder folder;
  const auto path = folder.WriteFile("Config.xml", "<CONFIG>old</CONFIG>");
  ASSERT_TRUE(WriteXmlFile(path, "<CONFIG>new</CONFIG>"));
  EXPECT_EQ(folder.ReadFile("Config.xml"), "<CONFIG>new</CONFIG>");

  // Four times the limit of 1024 bytes set below, so the write must fail part of the way.
  const std::string big(4096, 'x');
  {
    FileSizeLimit limit(1024);
    EXPECT_FALSE(WriteXmlFile(path, big));
  }
  // Read after the limit's scope has ended: the failed write has left the earlier content whole.
  EXPECT_EQ(folder.ReadFile("Config.xml"), "<CONFIG>new</CONFIG>");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  // A missing folder is not created; the write reports failure.
  EXPECT_FALSE(WriteXmlFile(folder.Path() / "missing-folder" / "a.xml", "x"));
}

}  // namespace
