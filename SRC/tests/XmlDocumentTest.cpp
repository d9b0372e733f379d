/*
 * Checks CXmlDocument and CElement by loading small XML trees, querying or changing them, and
 * comparing the result. One table of paths runs against a fixture file; the other tests take their
 * tree from inline text or from a file in a temporary folder. Tests of Save and SaveAs look at the
 * bytes written or load the file into a second document, because the tree in memory would not show
 * a bad encoding or declaration. A CElement can be null, which is how a query reports that it
 * found nothing.
 */
#include "SRC/XmlDocument.h"

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "SRC/tests/XmlFixture.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::TempProgramFolder;

// Counts the element itself and, by recursion, the elements below it: <R><A/></R> gives 2. The
// count starts at 1 without a look at the element, so pass one that exists.
int CountElements(CElement element) {
  int count = 1;
  for (CElement child = element.GetFirstChild(); child; child = child.GetNextSibling()) count += CountElements(child);
  return count;
}

struct QueryCase {
  // Becomes the last part of the test's name, so it must be unique and hold nothing but letters,
  // digits and underscores.
  const char* label;
  const char* path;
  const char* expectedId;  // null: the query finds nothing
};

// Holds no state of its own: each row loads the fixture afresh, so rows cannot affect one another.
class XmlDocumentQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(XmlDocumentQuery, FindsTheElementOrNull) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.Load(Fixture("userconfig.xml")));
  const QueryCase& c = GetParam();
  const CElement found = doc.GetRoot().SelectElement(c.path);
  if (!c.expectedId) {
    // An element found by mistake shows its id, which tells which one the query took.
    EXPECT_TRUE(found.IsNull()) << "found id " << found.GetAttribute("id");
  } else {
    // Stops here on a null element; the id check would otherwise fail with an empty id and hide
    // that nothing was found.
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found.GetAttribute("id"), c.expectedId);
  }
}

// Ids tell the fixture's elements apart. A value is cut at its slash like the rest of the path:
// Item[name='a/b'] becomes the steps "Item[name='a" and "b']", and the first has no closing quote
// and bracket, so the query fails. An absent attribute reads as an empty string, which is why
// [name=''] selects a3. A step settles on its first match, so an Item under a later sibling of
// that match is not reached.
const QueryCase kQueries[] = {
    {"PlainSteps", "TipWnd/TAB_LI/Item", "a1"},
    {"AttributeTest", "TipWnd/TAB_LI/Item[name='Note']", "a2"},
    {"DoubledSlashes", "TipWnd//TAB_LI///Item[name='Note']", "a2"},
    {"LeadingAndTrailingSlashes", "/TipWnd/TAB_LI/Item[name='Note']/", "a2"},
    {"BlanksAroundSteps", " TipWnd / TAB_LI /\tItem[name='Note'] ", "a2"},
    {"EmptyPathIsTheStart", "", "root"},
    {"SlashesOnlyAreTheStart", "///", "root"},
    {"TextAfterTheTestIsIgnored", "TipWnd/TAB_LI/Item[name='Note']xyz", "a2"},
    {"EmptyValueMatchesAbsentAttribute", "TipWnd/TAB_LI/Item[name='']", "a3"},
    {"ChineseValue", "TipWnd/BROWSER/Item[name='目录']", "b1"},
    {"NoBacktrackingToLaterSibling", "TipWnd/TAB_LI/Item[name='Second']", nullptr},
    {"MissingClosingQuoteBracket", "TipWnd/TAB_LI/Item[name='Note", nullptr},
    {"MissingClosingBracket", "TipWnd/TAB_LI/Item[name='Note'", nullptr},
    {"DoubleQuotesDoNotDelimit", "TipWnd/TAB_LI/Item[name=\"Note\"]", nullptr},
    {"UnquotedValue", "TipWnd/TAB_LI/Item[name=Note]", nullptr},
    {"NamesAreCaseSensitive", "tipwnd/TAB_LI/Item", nullptr},
    {"ValuesAreCaseSensitive", "TipWnd/TAB_LI/Item[name='note']", nullptr},
    {"SlashInValueSplitsTheStep", "TipWnd/TAB_LI/Item[name='a/b']", nullptr},
    {"MissingStep", "TipWnd/TAB_SEARCH/Item", nullptr},
};

// Names each test by its row's label, as in
// Paths/XmlDocumentQuery.FindsTheElementOrNull/PlainSteps, so a failing path can be run alone with
// a filter.
INSTANTIATE_TEST_SUITE_P(Paths, XmlDocumentQuery, testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.label); });

// A query on the document starts at the root element, so the path must not name the root:
// "userconfig/TipWnd" looks for a userconfig below userconfig. GetOrCreateElement differs, as its
// first step stands for the root. An empty path returns its start, hence null from a null element.
TEST(XmlDocument, SelectElementOnTheDocumentStartsBelowTheRoot) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.Load(Fixture("userconfig.xml")));
  EXPECT_EQ(doc.SelectElement("TipWnd/TAB_LI/Item[name='OpenDB']").GetAttribute("id"), "a1");
  EXPECT_TRUE(doc.SelectElement("userconfig/TipWnd").IsNull());
  EXPECT_TRUE(CElement().SelectElement("").IsNull());
}

// On an empty tree the first step creates the root. Once there is a root, the first step is used
// up by it, so a path of one step leaves nothing to find or create and gives null, even when the
// name is the root's own.
TEST(XmlDocument, GetOrCreateElementRootRules) {
  CXmlDocument empty;
  const CElement root = empty.GetOrCreateElement("UseHabit");
  ASSERT_FALSE(root.IsNull());
  EXPECT_EQ(empty.GetRoot().GetName(), "UseHabit");
  EXPECT_TRUE(empty.GetOrCreateElement("UseHabit").IsNull()) << "one step on a tree with a root";

  CXmlDocument fresh;
  // A longer path on an empty tree creates the root and the steps below it in one call, and
  // returns the last step.
  const CElement deep = fresh.GetOrCreateElement("UseHabit/Main/Ribbon");
  EXPECT_EQ(deep.GetName(), "Ribbon");
  EXPECT_EQ(fresh.GetRoot().GetName(), "UseHabit");
  EXPECT_EQ(deep.GetParent().GetName(), "Main");
}

// Compares the number of elements before and after the call. For <R><A/></R> the count goes from 2
// to 4: A is reused, B and C are added.
TEST(XmlDocument, GetOrCreateElementAddsOnlyWhatIsMissing) {
  struct Case {
    const char* label;
    const char* xml;
    // Elements the call must create below the root; 3 when A, B and C are all missing.
    int added;
  } cases[] = {
      {"root alone", "<R/>", 3},
      {"first step present", "<R><A/></R>", 2},
      {"all present", "<R><A><B><C/></B></A></R>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(c.xml));
    const int before = CountElements(doc.GetRoot());
    // The first step stands for the root whatever its name.
    const CElement c3 = doc.GetOrCreateElement("Other/A/B/C");
    EXPECT_EQ(CountElements(doc.GetRoot()) - before, c.added);
    // The same node, not just the same name: a duplicate C beside an existing one would make the
    // two pointers differ.
    EXPECT_EQ(c3.GetNode(), doc.SelectElement("A/B/C").GetNode());
  }
}

// QueryIntAttribute returns 0 for success, 1 for a missing attribute and 2 for a value that is no
// number. Those are TinyXML's result codes, and callers can tell the two failures apart by them.
TEST(XmlDocument, AttributesAndIntegers) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.LoadXml(R"(<R a="12px" b="px" c="-7"/>)"));
  CElement root = doc.GetRoot();
  EXPECT_EQ(root.GetAttribute("missing"), "");
  int value = 99;
  // Digits at the start are enough: "12px" gives 12, while "px" has none and fails with 2.
  EXPECT_EQ(root.QueryIntAttribute("a", &value), 0);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(root.QueryIntAttribute("c", &value), 0);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(root.QueryIntAttribute("b", &value), 2);
  EXPECT_EQ(root.QueryIntAttribute("missing", &value), 1);

  std::string chinese;
  // 200 characters of three bytes each make 600 bytes, long enough to show a value cut by a short
  // fixed buffer.
  for (int i = 0; i < 200; ++i) chinese += "医";
  root.SetAttribute("long", chinese);
  EXPECT_EQ(root.GetAttribute("long"), chinese);
}

// GetText looks at the first child alone, so the text after <C/> in B is not returned. SetText
// replaces the whole content, child elements included.
TEST(XmlDocument, TextAndChildren) {
  CXmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<R><A>text</A><B><C/>after</B><D><E/><F/></D></R>"));
  CElement root = doc.GetRoot();
  EXPECT_EQ(root.GetChild("A").GetText(), "text");
  EXPECT_EQ(root.GetChild("B").GetText(), "") << "first child is an element";

  CElement d = root.GetChild("D");
  // The markup characters go in as plain text and come back unchanged; the caller does not escape
  // them.
  d.SetText("中文 & <tags>");
  EXPECT_EQ(d.GetText(), "中文 & <tags>");
  EXPECT_TRUE(d.GetFirstChild().IsNull()) << "child elements are gone";

  CElement b = root.GetChild("B");
  // Refused with false and without a change to the tree, so B is still there to be removed by the
  // next call.
  EXPECT_FALSE(root.RemoveChild(b.GetChild("C"))) << "a grandchild is not a child";
  EXPECT_TRUE(root.RemoveChild(b));
  EXPECT_TRUE(root.GetChild("B").IsNull());

  // AddPath skips the empty step between doubled slashes, as a query does, and returns the last
  // element it made.
  CElement added = root.AddPath("X//Y/Z");
  EXPECT_EQ(added.GetName(), "Z");
  EXPECT_EQ(root.SelectElement("X/Y/Z").GetNode(), added.GetNode());
  root.RemoveAllChildren();
  EXPECT_TRUE(root.GetFirstChild().IsNull());
  EXPECT_TRUE(root.GetParent().IsNull()) << "the root's parent is the document";
}

// Load returns false for a missing file but keeps the path, and Save, which takes no path, writes
// there. A caller can therefore load, build a new tree on failure and save it without naming the
// file again.
TEST(XmlDocument, MissingFileRemembersThePathForANewTree) {
  TempProgramFolder folder;
  const auto path = folder.Path() / "UseHabit.xml";
  CXmlDocument doc;
  EXPECT_FALSE(doc.Load(path));
  doc.CreateRoot("UseHabit").AddChild("Record").SetAttribute("key", "值");
  ASSERT_TRUE(doc.Save());

  CXmlDocument again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(again.SelectElement("Record").GetAttribute("key"), "值");
}

// A wrong end tag and a root that is never closed both make the load return false, from text or
// from a file.
TEST(XmlDocument, MalformedTextAndFilesFail) {
  TempProgramFolder folder;
  CXmlDocument doc;
  EXPECT_FALSE(doc.LoadXml("<R><A></R>"));
  EXPECT_FALSE(doc.Load(folder.WriteFile("bad.xml", "<R>")));
}

// Save lays the tree out again with four blanks per level and one line per element, so a file's
// own layout is not kept. Its byte-order mark and declaration are, and &amp; is escaped again.
TEST(XmlDocument, SavesInTheLibraryFormatAndKeepsBomAndDeclaration) {
  TempProgramFolder folder;
  const auto withBom = folder.WriteFile("bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\" ?><R><A x=\"1\"><B/></A><T>a&amp;b</T></R>");
  CXmlDocument doc;
  ASSERT_TRUE(doc.Load(withBom));
  ASSERT_TRUE(doc.Save());
  EXPECT_EQ(folder.ReadFile("bom.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" ?>\n<R>\n    <A x=\"1\">\n        <B />\n    </A>\n"
            "    <T>a&amp;b</T>\n</R>\n");

  const auto plain = folder.WriteFile("plain.xml", "<R><A/></R>");
  // The same document object takes a second file on purpose: the mark and the declaration of the
  // first must not carry over into the output of the second.
  ASSERT_TRUE(doc.Load(plain));
  ASSERT_TRUE(doc.Save());
  EXPECT_EQ(folder.ReadFile("plain.xml"), "<R>\n    <A />\n</R>\n") << "no declaration is added";
}

TEST(XmlDocument, SavingOverAReadOnlyFileSucceeds) {
  TempProgramFolder folder;
  const auto path = folder.WriteFile("ro.xml", "<R/>");
  // Mode 0444 has no write bit even for the owner, so an ordinary user could not simply open the
  // file for writing.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  CXmlDocument doc;
  ASSERT_TRUE(doc.Load(path));
  doc.GetRoot().SetAttribute("a", "1");
  ASSERT_TRUE(doc.Save());
  EXPECT_EQ(folder.ReadFile("ro.xml"), "<R a=\"1\" />\n");
}

TEST(XmlDocument, Gb2312FileIsReadAndWrittenBackAsUtf8) {
  TempProgramFolder folder;
  const auto copy = folder.Path() / "JournalList.xml";
  // Save writes to the path that was loaded, so the test works on a copy and leaves the fixture in
  // GB2312.
  std::filesystem::copy_file(Fixture("journal-gb2312.xml"), copy);

  CXmlDocument doc;
  ASSERT_TRUE(doc.Load(copy));
  // The name in the query is UTF-8, so it matches only if Load has converted the GB2312 bytes of
  // the attribute.
  CElement journal = doc.SelectElement("Journal[name='中华医学杂志']");
  ASSERT_FALSE(journal.IsNull());
  EXPECT_EQ(journal.GetText(), "中华医学会主办");

  ASSERT_TRUE(doc.Save());
  const std::string saved = folder.ReadFile("JournalList.xml");
  EXPECT_NE(saved.find("encoding=\"UTF-8\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("中华医学会主办"), std::string::npos) << "saved as UTF-8";

  // Loading the saved file shows that its declaration and its bytes agree; a file still declared
  // as GB2312 would be converted a second time.
  CXmlDocument again;
  ASSERT_TRUE(again.Load(copy));
  EXPECT_EQ(again.SelectElement("Journal").GetAttribute("name"), "中华医学杂志");
}

// Texts that end inside a UTF-8 sequence, at each place where the parser
// reads one (run under ASan to see the reads past the end).
TEST(XmlDocument, TextThatIsNotUtf8IsRefusedInTextsAndFiles) {
  // Each row but the last ends where the lead byte promises more: F4 and F0 announce four bytes,
  // E4 three, C3 two. FF occurs nowhere in UTF-8, so that row fails although its tags are
  // complete.
  const std::string cases[] = {
      std::string("<root a=\"1\">some text in the element") + "\xF4",  // element text
      "<r>\xE4\xB8",                                                // text, two of three bytes
      "<r a=\"\xF0\x9F",                                            // attribute value
      "<r>&\xC3",                                                   // entity
      "<\xE4",                                                      // name
      "<r>\xFF</r>",                                                // no UTF-8 byte at all
  };
  TempProgramFolder folder;
  for (const std::string& text : cases) {
    // PrintToString escapes the broken bytes, which keeps the trace readable.
    SCOPED_TRACE(testing::PrintToString(text));
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(text));
    // A refused text leaves no partial tree behind; a caller that goes on sees a document without
    // a root.
    EXPECT_TRUE(doc.GetRoot().IsNull());
    EXPECT_FALSE(doc.Load(folder.WriteFile("cut.xml", text)));
    EXPECT_TRUE(doc.GetRoot().IsNull());
  }
}

// Whatever encoding a text declares, the tree is UTF-8, and so is the file
// it is saved to: the declaration must say so for the file to load again.
TEST(XmlDocument, ASavedTreeDeclaresUtf8WhateverItWasLoadedFrom) {
  struct Case {
    const char* what;
    // A function per row, because the rows differ in the way they load; the folder is for the one
    // that needs a file.
    std::function<bool(CXmlDocument&, TempProgramFolder&)> load;
  };
  // The bytes are UTF-8 although the declaration says GB2312. Each row must go by the bytes; a
  // conversion by the declaration would garble both the attribute and the text.
  const char* gb2312Text = "<?xml version=\"1.0\" encoding=\"GB2312\"?><R name=\"值\">中文</R>";
  const Case cases[] = {
      {"text declaring GB2312", [&](CXmlDocument& doc, TempProgramFolder&) { return doc.LoadXml(gb2312Text); }},
      {"UTF-8 reply declaring GB2312", [&](CXmlDocument& doc, TempProgramFolder&) { return doc.ParseUtf8(gb2312Text); }},
      {"file with a byte-order mark declaring GB2312",
       [&](CXmlDocument& doc, TempProgramFolder& folder) {
         return doc.Load(folder.WriteFile("bom.xml", std::string("\xEF\xBB\xBF") + gb2312Text));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgramFolder folder;
    CXmlDocument doc;
    ASSERT_TRUE(c.load(doc, folder));
    const auto saved = folder.Path() / "saved.xml";
    ASSERT_TRUE(doc.SaveAs(saved));
    EXPECT_NE(folder.ReadFile("saved.xml").find("encoding=\"UTF-8\""), std::string::npos);
    CXmlDocument again;
    ASSERT_TRUE(again.Load(saved));
    // Attribute and text are both compared, since the declaration alone does not prove that the
    // characters survived the round trip.
    EXPECT_EQ(again.GetRoot().GetAttribute("name"), "值");
    EXPECT_EQ(again.GetRoot().GetText(), "中文");
  }
}

// TinyXML prints a declaration's values as it read them, unescaped: a
// version it read without quotes came back in a form whose "&#" made the
// declaration swallow the root when the saved file was loaded again. So did
// a second declaration after a plain first one.
TEST(XmlDocument, ASavedTreeKeepsItsRootWhateverTheDeclarationHeld) {
  const struct {
    const char* text;
    // Loading from a file and from text are tried separately, with the same content in several
    // rows.
    bool asFile;
  } cases[] = {
      {"<?xml version=1&#x ?>\n<R/>", false},
      {"<?xml version=1&#x ?>\n<R/>", true},
      {"<?xml version=1&#x on=\"1.0\" encoding=\"GB2312\"?>\n<R/>", true},
      // A second declaration, which TinyXML takes and prints like the first.
      {"<?xml version=\"1.0\"?>\n<?xml version=&#x ?>\n<R/>", false},
      {"<?xml version=\"1.0\"?>\n<?xml version=&#x ?>\n<R/>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.asFile ? " (file)" : " (text)"));
    TempProgramFolder folder;
    CXmlDocument doc;
    ASSERT_TRUE(c.asFile ? doc.Load(folder.WriteFile("in.xml", c.text)) : doc.LoadXml(c.text));
    // The first load must yield the root; without it the check after saving would say nothing
    // about the saved declaration.
    ASSERT_EQ(doc.GetRoot().GetName(), "R");
    const auto saved = folder.Path() / "saved.xml";
    ASSERT_TRUE(doc.SaveAs(saved));
    CXmlDocument again;
    ASSERT_TRUE(again.Load(saved));
    EXPECT_EQ(again.GetRoot().GetName(), "R") << folder.ReadFile("saved.xml");
  }
}

// Writes to a null element are ignored, reads give an empty string and AddChild gives another
// null. That is what lets calls be chained, as in doc.SelectElement(path).GetAttribute(name),
// without a test between them.
TEST(XmlDocument, NullElementDoesNothing) {
  CElement null;
  null.SetAttribute("a", "b");
  null.SetText("x");
  EXPECT_TRUE(null.AddChild("A").IsNull());
  EXPECT_EQ(null.GetText(), "");
  EXPECT_EQ(null.GetName(), "");
  EXPECT_FALSE(null.RemoveChild(CElement()));
}

}  // namespace
