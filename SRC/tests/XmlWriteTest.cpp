/*
 * Checks CXMLWrite and CXMLAttrib, which write XML piece by piece into a CMemoryStream. The order
 * is Create, StartDocument, then elements and text, then EndDocument; the stream's bytes are
 * compared once the document has ended. Attributes are gathered in a separate list and handed over
 * with the element. Some results are also parsed with ReadXmlText, to show that the output is well
 * formed and not just the expected text.
 */
#include "SRC/XMLWrite.h"

#include <gtest/gtest.h>

#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "SRC/XmlHelper.h"

namespace {

// Copies the stream's bytes from the beginning, wherever its position stands after writing.
std::string Text(const CComPtr<CMemoryStream>& stream) {
  return std::string(stream->Bytes().begin(), stream->Bytes().end());
}

// Gives each test a fresh stream and a writer and attribute list that have been created; use
// without Create is tested in XmlWriteMisuse.
class XmlWrite : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writer_.Create());
    ASSERT_TRUE(attrs_.Create());
  }

  CComPtr<CMemoryStream> stream_ = CMemoryStream::Create();
  CXMLWrite writer_;
  CXMLAttrib attrs_;
};

TEST_F(XmlWrite, WritesTheDeclarationAttributesAndEscapedText) {
  ASSERT_TRUE(writer_.StartDocument(stream_, "UTF-8"));
  attrs_.AddAttribute("id", "7");
  attrs_.AddAttribute("title", "a&b \"q\"");
  writer_.StartElement("Record", &attrs_);
  // Markup characters are escaped, and the control character, which XML 1.0 forbids, is written as
  // a blank.
  writer_.Characters("x < y & 中文\x07!");
  writer_.EndElement();
  ASSERT_TRUE(writer_.EndDocument());
  EXPECT_EQ(Text(stream_),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Record id=\"7\" title=\"a&amp;b &quot;q&quot;\">x &lt; y &amp; 中文 !</Record>\n");
}

TEST_F(XmlWrite, NestedElementsAreIndentedAndReadBack) {
  ASSERT_TRUE(writer_.StartDocument(stream_, "UTF-8"));
  writer_.StartElement("RAL");
  writer_.StartElement("Records");
  for (const char* title : {"第一篇", "second\x01"}) {
    // The list keeps its entries after an element is written. Without this the second Title would
    // be refused as a duplicate.
    attrs_.Clear();
    attrs_.AddAttribute("Title", title);
    // A null value is written as an empty attribute, not left out.
    attrs_.AddAttribute("Empty", static_cast<const char*>(nullptr));
    writer_.WriteElement("Record", &attrs_);
  }
  writer_.EndElement();
  writer_.EndElement();
  EXPECT_EQ(writer_.GetOpenElementCount(), 0u);
  // Throws and leaves the writer usable, so EndDocument still succeeds.
  EXPECT_THROW(writer_.EndElement(), CComError) << "one more than were started";
  ASSERT_TRUE(writer_.EndDocument());
  EXPECT_EQ(Text(stream_),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<RAL>\n\t<Records>\n\t\t<Record Title=\"第一篇\" Empty=\"\"/>\n\t\t<Record Title=\"second \" Empty=\"\"/>\n"
            "\t</Records>\n</RAL>\n");

  XmlDocPtr doc = ReadXmlText(Text(stream_));
  ASSERT_TRUE(doc);
  EXPECT_EQ(GetXmlText(AsXmlNode(doc.get()), "/RAL/Records/Record/@Title", ""), "第一篇");
}

TEST_F(XmlWrite, ANewDocumentReplacesWhatTheStreamHeld) {
  stream_ = CMemoryStream::Create(std::vector<std::uint8_t>(500, 'x'));
  // Puts the position behind the 500 old bytes: the new document must begin at the start, and what
  // is left of the old content must go.
  ASSERT_TRUE(stream_->Seek(0, STREAM_SEEK_END, nullptr) == S_OK);
  ASSERT_TRUE(writer_.StartDocument(stream_, "UTF-8"));
  writer_.WriteElement("A");
  ASSERT_TRUE(writer_.EndDocument());
  EXPECT_EQ(Text(stream_), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A/>\n");

  // The same writer starts again on another stream.
  auto other = CMemoryStream::Create();
  ASSERT_TRUE(writer_.StartDocument(other, "UTF-8"));
  writer_.WriteElement("B");
  ASSERT_TRUE(writer_.EndDocument());
  EXPECT_EQ(Text(other), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<B/>\n");
}

// Each name would break the markup; a refused name writes nothing, so the
// document the caller goes on with still reads.
TEST_F(XmlWrite, NamesThatAreNotXmlNamesAreRefused) {
  const char* names[] = {"a<b", "a b", "", "1a", "a\x07", "a=\"x\"", "a>", "中 文"};
  ASSERT_TRUE(writer_.StartDocument(stream_, "UTF-8"));
  writer_.StartElement("Root");
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_THROW(writer_.StartElement(name), CComError);
    EXPECT_THROW(writer_.WriteElement(name), CComError);
    EXPECT_THROW(attrs_.AddAttribute(name, "v"), CComError);
  }
  // Still the Root alone: a refused StartElement has not counted as open, so one EndElement closes
  // the document properly.
  EXPECT_EQ(writer_.GetOpenElementCount(), 1u);
  attrs_.AddAttribute("名", "1");
  EXPECT_THROW(attrs_.AddAttribute("名", "2"), CComError) << "an attribute twice is malformed too";
  writer_.WriteElement("x:y", &attrs_);
  writer_.EndElement();
  ASSERT_TRUE(writer_.EndDocument());
  XmlDocPtr doc = ReadXmlText(Text(stream_));
  ASSERT_TRUE(doc) << Text(stream_);
  // Selects the element by * because its prefix x is bound to no namespace and could not be used
  // in the query.
  EXPECT_EQ(GetXmlText(AsXmlNode(doc.get()), "Root/*/@名", ""), "1");
}

TEST(XmlWriteMisuse, FailsClearlyOutsideADocument) {
  CXMLWrite writer;
  auto stream = CMemoryStream::Create();
  EXPECT_FALSE(writer.StartDocument(stream, "UTF-8")) << "before Create";
  EXPECT_THROW(writer.StartElement("A"), CComError);
  EXPECT_FALSE(writer.EndDocument());
  ASSERT_TRUE(writer.Create());
  // An unknown encoding opens no document, so the text that follows is refused as well.
  EXPECT_FALSE(writer.StartDocument(stream, "no-such-encoding"));
  EXPECT_THROW(writer.Characters("x"), CComError);

  CXMLAttrib attrs;
  // Caught by hand, since the error code matters here: a list without Create reports E_POINTER.
  try {
    attrs.AddAttribute("a", "b");
    FAIL() << "a list that was never created";
  } catch (const CComError& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

}  // namespace
