/*
 * Exercises the DOM wrappers over libxml2 trees: loading, querying, building and serialising, and
 * what becomes of a node that is still held when the tree around it changes. The tests take
 * CDomNode handles from a CDomDocument, change the tree through them and compare GetXml() with the
 * exact markup expected. The lifetime tests let the document wrapper go out of scope before the
 * last reads, so the handles alone must keep the nodes readable.
 */
#include "SRC/DomDocument.h"

#include <functional>

#include <gtest/gtest.h>

#include "Platform/ComError.h"
#include "SRC/XmlHelper.h"
#include "SRC/tests/XmlFixture.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::TempProgramFolder;

TEST(DomDocument, LoadRemembersOnlyASuccessfulPath) {
  CDomDocument doc;
  ASSERT_TRUE(doc.Load(Fixture("userconfig.xml")));
  EXPECT_EQ(doc.GetPath(), Fixture("userconfig.xml"));
  EXPECT_EQ(doc.GetRoot().GetAttribute("id").GetWideText(), "root");

  // After this failure the path and the content disagree: GetPath still names the earlier file
  // although the tree is empty.
  EXPECT_FALSE(doc.Load(Fixture("missing.xml")));
  EXPECT_EQ(doc.GetPath(), Fixture("userconfig.xml"));
  EXPECT_TRUE(doc.GetRoot().IsNull()) << "a failed load leaves an empty document";

  // The end tag closes the wrong element, so the parse fails; the next load shows that the same
  // object can be used again.
  EXPECT_FALSE(doc.LoadXml("<a><b></a>"));
  EXPECT_TRUE(doc.LoadXml("<a><b/></a>"));
  EXPECT_EQ(doc.GetRoot().GetXml(), "<a><b/></a>");
}

TEST(DomDocument, UntrustedDocumentsReachNoOtherFileAndDoNotExpand) {
  CDomDocument doc;
  EXPECT_FALSE(doc.Load(Fixture("billion-laughs.xml")));
  for (const char* name : {"xxe-entity.xml", "xxe-dtd.xml"}) {
    // Either outcome passes: a refused file has no content to check, while a loaded one must not
    // hold the marker texts.
    if (!doc.Load(Fixture(name))) continue;
    EXPECT_EQ(doc.GetRoot().GetText().GetWideText().find("TOP-SECRET"), std::string::npos) << name;
    EXPECT_EQ(doc.GetRoot().GetXml().find("FROM-EXTERNAL-DTD"), std::string::npos) << name;
  }
}

TEST(DomDocument, BuildsARequestDocument) {
  CDomDocument doc;
  // Nodes need a document to be made in: on a wrapper without one, CreateElement returns a null
  // node.
  ASSERT_TRUE(doc.Create());
  CDomNode root = doc.CreateRoot("root");
  CDomNode records = root.AppendElement("records");
  CDomNode record = records.AppendElement("record");
  EXPECT_EQ(record.SetAttributeString("title", "中文 & \"quotes\""), S_OK);
  EXPECT_EQ(record.SetAttributeInt("id", 5), S_OK);
  EXPECT_EQ(record.SetAttributeDouble("score", 0.5), S_OK);
  // The literal is split because a hex escape takes every hex digit after it: unsplit, "\x01b"
  // would be the single character 0x1B. Character 1 is stored as a blank, while tab and line feed
  // stay.
  EXPECT_EQ(record.SetText("a\x01" "b\tc\nd"), S_OK);
  root.AppendChild(doc.CreateAttribute("version", "4.0"));
  EXPECT_EQ(root.GetXml(),
            "<root version=\"4.0\"><records><record title=\"中文 &amp; &quot;quotes&quot;\" id=\"5\" score=\"0.5\">"
            "a b\tc\nd</record></records></root>");
  // The document already has its root element, and the name in the next check holds blanks, which
  // no XML name may.
  EXPECT_THROW(doc.CreateRoot("second"), CComError);
  EXPECT_THROW(doc.CreateElement("not a name"), CComError);

  EXPECT_EQ(doc.SelectNodes("/root/records/record").GetLength(), 1);
  EXPECT_EQ(doc.SelectSingleNode("/root/records/record/@score").GetText().GetWideText(), "0.5");
  const std::string title = "中文 & \"quotes\"";
  // The title has double quotes but no apostrophe, so XPathLiteral wraps it in single quotes.
  // Handles compare equal when they stand for the same node.
  EXPECT_EQ(doc.SelectSingleNode("//record[@title=" + XPathLiteral(title) + "]"), record);
  EXPECT_THROW(doc.SelectSingleNode("//record[@title="), CComError);
}

TEST(DomDocument, AttributesAndTexts) {
  CDomDocument doc;
  ASSERT_TRUE(doc.LoadXml(R"(<r a="x"><c>one<d>two</d></c></r>)"));
  CDomNode root = doc.GetRoot();
  EXPECT_EQ(root.GetAttribute("a").GetWideText(), "x");
  // Two kinds of nothing are kept apart: a missing attribute of an element is Null, while asking a
  // text node for one gives Empty.
  const CXmlValue absent = root.GetAttribute("missing");
  EXPECT_TRUE(absent.GetValue().IsNull());
  EXPECT_EQ(absent.GetWideText(), "");
  // First child of r is c, and the first child of c is the text "one".
  CDomNode text = root.GetChildNodes().GetItem(0).GetChildNodes().GetItem(0);
  EXPECT_TRUE(text.GetAttribute("a").GetValue().IsEmpty()) << "not an element";
  EXPECT_EQ(text.SetAttributeString("a", "b"), E_FAIL);
  EXPECT_EQ(root.GetText().GetWideText(), "onetwo");
  EXPECT_EQ(root.GetText().GetValue().Type(), VT_BSTR);
  // Setting the text replaces the whole content, so c and d go too, and the number is stored as
  // decimal digits.
  EXPECT_EQ(root.SetText(Variant(std::int32_t{42})), S_OK);
  EXPECT_EQ(root.GetXml(), R"(<r a="x">42</r>)");
  EXPECT_EQ(root.SetAttribute("ctl", Variant("a\x02z")), S_OK);
  EXPECT_EQ(root.GetAttribute("ctl").GetWideText(), "a z") << "the document must stay loadable";
}

TEST(DomDocument, NodesStayValidWhileHeld) {
  CDomNode kept;
  CDomNode child;
  {
    CDomDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a><b/>text</a><z/></r>"));
    CDomNode a = doc.SelectSingleNode("/r/a");
    child = doc.SelectSingleNode("/r/a/b");
    // Unlinks b and the text from a; b must survive because child still holds it, and is linked in
    // again under z below.
    RemoveXmlChildren(a);
    EXPECT_EQ(a.GetChildNodes().GetLength(), 0);
    EXPECT_EQ(child.GetXml(), "<b/>") << "a removed node is still there while held";
    doc.SelectSingleNode("/r/z").AppendChild(child);
    kept = doc.GetRoot();
    // Linked into no tree, this node is not reached when libxml2 frees the document, so its
    // release depends on the handle.
    CDomNode loose = doc.CreateElement("never-linked");
    a.AppendElement("c").SetText("replaced");
    // Replaces the c element just appended, which is why the final markup shows only "plain" in a.
    a.SetText("plain");
    RemoveXmlChildren(doc.SelectSingleNode("/r/z/b"));  // a node without children
  }
  EXPECT_EQ(kept.GetXml(), "<r><a>plain</a><z><b/></z></r>") << "the document outlives its wrapper";
  EXPECT_EQ(kept.GetOwnerDocument().GetRoot(), kept);
}

TEST(DomDocument, AppendingBetweenDocumentsAndIntoItself) {
  CDomDocument one, two;
  ASSERT_TRUE(one.LoadXml("<one><x>1</x></one>"));
  ASSERT_TRUE(two.LoadXml("<two/>"));
  // The returned handle is the node now in the target tree, here a copy, and not the argument.
  CDomNode copy = two.GetRoot().AppendChild(one.SelectSingleNode("/one/x"));
  EXPECT_EQ(two.GetRoot().GetXml(), "<two><x>1</x></two>");
  EXPECT_EQ(one.GetRoot().GetXml(), "<one><x>1</x></one>") << "another document's node is copied";
  EXPECT_NE(copy, one.SelectSingleNode("/one/x"));

  CDomNode root = one.GetRoot();
  // Putting the root below its own child, or below itself, would close a cycle in the tree.
  EXPECT_THROW(one.SelectSingleNode("/one/x").AppendChild(root), CComError);
  EXPECT_THROW(root.AppendChild(root), CComError);

}

// Each row changes the document in a way where libxml2 alone would free a
// node that a wrapper still holds (run under ASan to see the reads).
TEST(DomDocument, NodesThatAChangeReplacesStayValidWhileHeld) {
  struct Case {
    const char* what;
    // Returns the node that the change would have freed; `doc` holds <r a="1">.
    std::function<CDomNode(CDomDocument& doc)> change;
    // What the held node must still read after the document wrapper is gone: its old text, not the
    // new one.
    const char* heldText;
    const char* rootAfter;
  };
  const Case cases[] = {
      {"an appended attribute of a name the element has",
       [](CDomDocument& doc) {
         CDomNode old = doc.SelectSingleNode("/r/@a");
         doc.GetRoot().AppendChild(doc.CreateAttribute("a", "2"));
         return old;
       },
       "1", R"(<r a="2"/>)"},
      {"a created attribute appended twice",
       [](CDomDocument& doc) {
         CDomNode first = doc.GetRoot().AppendChild(doc.CreateAttribute("b", "x"));
         doc.GetRoot().AppendChild(doc.CreateAttribute("b", "y"));
         return first;
       },
       "x", R"(<r a="1" b="y"/>)"},
      {"the text of an attribute set again",
       [](CDomDocument& doc) {
         // An attribute's value is a text node of its own below the attribute, and setting the
         // attribute replaces that child.
         CDomNode text = doc.SelectSingleNode("/r/@a").GetChildNodes().GetItem(0);
         doc.GetRoot().SetAttributeString("a", "3");
         return text;
       },
       "1", R"(<r a="3"/>)"},
      {"an attribute given a new text",
       [](CDomDocument& doc) {
         CDomNode attr = doc.SelectSingleNode("/r/@a");
         CDomNode text = attr.GetChildNodes().GetItem(0);
         attr.SetText("4");
         return text;
       },
       "1", R"(<r a="4"/>)"},
  };
  for (const Case& c : cases) {
    // Declared outside the inner block so that it outlives the document wrapper.
    CDomNode held;
    {
      CDomDocument doc;
      ASSERT_TRUE(doc.LoadXml(R"(<r a="1"/>)"));
      held = c.change(doc);
      EXPECT_EQ(doc.GetRoot().GetXml(), c.rootAfter) << c.what;
    }
    EXPECT_EQ(held.GetText().GetWideText(), c.heldText) << c.what;
  }
}

TEST(DomDocument, NodesGoOnlyWhereADocumentMayHoldThem) {
  CDomDocument doc;
  ASSERT_TRUE(doc.LoadXml(R"(<r a="1">t</r>)"));
  CDomNode attr = doc.SelectSingleNode("/r/@a");
  CDomNode text = doc.SelectSingleNode("/r/text()");
  // The path "/" selects the document node itself, not the root element.
  CDomNode document = doc.SelectSingleNode("/");
  EXPECT_THROW(text.AppendChild(doc.CreateElement("e")), CComError) << "a text has no children";
  EXPECT_THROW(attr.AppendChild(doc.CreateElement("e")), CComError) << "an attribute holds text only";
  EXPECT_THROW(document.AppendChild(text), CComError) << "no text beside the root";
  EXPECT_THROW(doc.GetRoot().AppendChild(document), CComError);
  CDomDocument other;
  ASSERT_TRUE(other.LoadXml("<o/>"));
  EXPECT_THROW(other.GetRoot().AppendChild(document), CComError) << "a document is not copied in as a node";
  // A refused append must leave both trees as they were, with the text still in its old place.
  EXPECT_EQ(doc.GetRoot().GetXml(), R"(<r a="1">t</r>)");
  EXPECT_EQ(other.GetRoot().GetXml(), "<o/>");
}

TEST(DomDocument, AnAppendedTextNodeIsNotMergedAway) {
  CDomDocument doc;
  ASSERT_TRUE(doc.LoadXml("<r><p>one</p><s>two</s></r>"));
  CDomNode s = doc.SelectSingleNode("/r/s");
  // Taken before the children are removed, since afterwards no path from the document leads to
  // this text.
  CDomNode two = s.GetChildNodes().GetItem(0);
  RemoveXmlChildren(s);
  CDomNode p = doc.SelectSingleNode("/r/p");
  // Plain xmlAddChild would join the text to the neighbouring "one" and free the appended node;
  // here the same node must come back and p must have two children.
  EXPECT_EQ(p.AppendChild(two), two);
  EXPECT_EQ(p.GetChildNodes().GetLength(), 2);
  EXPECT_EQ(two.GetText().GetWideText(), "two");
  EXPECT_EQ(p.GetText().GetWideText(), "onetwo");
}

TEST(DomDocument, EmptyWrappersAnswerEmpty) {
  CDomDocument doc;
  EXPECT_TRUE(doc.GetRoot().IsNull());
  EXPECT_TRUE(doc.SelectSingleNode("/a").IsNull());
  EXPECT_EQ(doc.SelectNodes("/a").GetLength(), 0);
  EXPECT_TRUE(doc.CreateElement("a").IsNull());
  CDomNode node;
  // On a null node writes report E_FAIL, while the reads below give empty results and nothing
  // throws.
  EXPECT_EQ(node.SetText("x"), E_FAIL);
  EXPECT_EQ(node.SetAttributeInt("a", 1), E_FAIL);
  EXPECT_EQ(node.GetXml(), "");
  EXPECT_TRUE(node.GetAttribute("a").GetValue().IsEmpty());
  EXPECT_TRUE(node.GetOwnerDocument().IsNull());
  EXPECT_EQ(node.GetChildNodes().GetLength(), 0);
  RemoveXmlChildren(node);
  CDomNodeList list;
  EXPECT_TRUE(list.GetItem(0).IsNull());
  ASSERT_TRUE(doc.LoadXml("<a/>"));
  // The list holds one node, at index 0, so 1 and -1 both fall outside it and give a null node.
  EXPECT_TRUE(doc.SelectNodes("/a").GetItem(1).IsNull());
  EXPECT_TRUE(doc.SelectNodes("/a").GetItem(-1).IsNull());
}

}  // namespace
