// The page as the browser's serialiser hands it over: selections packed
// from it, and text that is no page refused.

#include "FolIE/HtmlSnapshot.h"
#include "FolIE/SerializedPage.h"
#include "FolIE/tests/PackReader.h"
#include "Platform/MemoryStream.h"

#include <gtest/gtest.h>

namespace {

// Packs the page into memory and gives back the text of Content.htm, the main entry; operator[]
// makes it an empty string when the pack has no such entry.
std::string Packed(const IHtmlPage& page, bool selection) {
  CHtmlSnapshot snapshot;
  auto stream = CMemoryStream::Create();
  EXPECT_TRUE(snapshot.SnapshotToStream(page, stream.Get(), selection));
  return Folivex::Test::ReadPack(stream->Bytes())["Content.htm"];
}

// Reads a page that must be valid. The expectation does not end the test on failure, so callers
// assert the pointer before they use it.
std::shared_ptr<CSerializedPage> Read(const std::string& json) {
  std::string error;
  auto page = CSerializedPage::Read(json, error);
  EXPECT_TRUE(page) << error;
  return page;
}

// <html><head></head><body><p>x</p><table><tbody><tr><td>..</td><td class="c">..</td></tr></tbody></table>
// </body></html>, the cells holding the given nodes (without their parent,
// which is filled in).
std::string TablePage(const std::vector<std::string>& firstCell, const std::vector<std::string>& secondCell) {
  // A node's "p" is the index of its parent in the list, -1 for the root. The fixed nodes take 0
  // to 8, which makes the first TD number 8 and its children 9 onwards.
  std::string json = R"({"location":"http://127.0.0.1/t.htm","title":"","charset":"UTF-8","text":"","selection":"",
    "nodes":[{"p":-1,"k":"e","n":"HTML"},{"p":0,"k":"e","n":"HEAD"},{"p":0,"k":"e","n":"BODY"},
    {"p":2,"k":"e","n":"P"},{"p":3,"k":"t","s":"x"},
    {"p":2,"k":"e","n":"TABLE"},{"p":5,"k":"e","n":"TBODY"},{"p":6,"k":"e","n":"TR"},
    {"p":7,"k":"e","n":"TD"})";
  for (const std::string& node : firstCell) json += R"(,{"p":8,)" + node + "}";
  // The second TD follows the first cell's nodes: with five of them, at 9 to 13, it is number 14.
  const std::string second = std::to_string(9 + firstCell.size());
  json += R"(,{"p":7,"k":"e","n":"TD","a":[["class","c"]]})";
  for (const std::string& node : secondCell) json += R"(,{"p":)" + second + "," + node + "}";
  return json + "]}";
}

TEST(SerializedPageTest, ASelectionInsideACellKeepsItsTable) {
  // The nodes of kind "s" and "f" mark where the selection starts and finishes. Only "n" lies
  // between them; "o" and "e" share its cell but must not be packed.
  const auto page = Read(TablePage({R"("k":"t","s":"o")", R"("k":"s")", R"("k":"t","s":"n")", R"("k":"f")",
                                    R"("k":"t","s":"e")"},
                                   {R"("k":"t","s":"two")"}));
  ASSERT_TRUE(page);
  // The ancestors of the selected text are kept so that the cell still stands in a table, while
  // the P before the table and the second cell are left out.
  EXPECT_EQ(Packed(*page, true),
            "\xEF\xBB\xBF\r\n<HTML><HEAD></HEAD>\r\n<BODY>\r\n<TABLE>\r\n<TBODY>\r\n<TR>\r\n<TD>n</TD></TR></TBODY>"
            "</TABLE></BODY></HTML>");
}

TEST(SerializedPageTest, ASelectionOverTwoCellsEndsInTheSecond) {
  // The start mark lies in the first cell and the finish mark in the second, so the text is cut at
  // both ends: "ne" and "tw" remain.
  const auto page = Read(TablePage({R"("k":"t","s":"o")", R"("k":"s")", R"("k":"t","s":"ne")"},
                                   {R"("k":"t","s":"tw")", R"("k":"f")", R"("k":"t","s":"o")"}));
  ASSERT_TRUE(page);
  EXPECT_EQ(Packed(*page, true),
            "\xEF\xBB\xBF\r\n<HTML><HEAD></HEAD>\r\n<BODY>\r\n<TABLE>\r\n<TBODY>\r\n<TR>\r\n<TD>ne</TD>\r\n"
            "<TD class=\"c\">tw</TD></TR></TBODY></TABLE></BODY></HTML>");
}

TEST(SerializedPageTest, NoSelectionPacksTheFrameOfThePage) {
  const auto page = Read(TablePage({R"("k":"t","s":"one")"}, {R"("k":"t","s":"two")"}));
  ASSERT_TRUE(page);
  // Without marks, asking for the selection yields only HTML, HEAD and an empty BODY. The next
  // check packs the same page whole, which shows that its cells were there to be left out.
  EXPECT_EQ(Packed(*page, true), "\xEF\xBB\xBF\r\n<HTML><HEAD></HEAD>\r\n<BODY></BODY></HTML>");
  EXPECT_NE(Packed(*page, false).find("<TD>one</TD>"), std::string::npos);
}

TEST(SerializedPageTest, FramesAndSheetsTheBrowserReadAreUsed) {
  // The STYLE node has no text child, so its rules can come only from "sheet". The INPUT has no
  // value attribute either; what was typed arrives in "v". The frame brings its own node list.
  const auto page = Read(R"({"location":"http://127.0.0.1:1/p.htm","charset":"UTF-8","nodes":[
    {"p":-1,"k":"e","n":"html"},{"p":0,"k":"e","n":"body"},
    {"p":1,"k":"e","n":"style","sheet":{"href":"","text":"b{color:red}","imports":[]}},
    {"p":1,"k":"e","n":"input","a":[["TYPE","text"]],"v":"typed"},
    {"p":1,"k":"e","n":"iframe","a":[["src","about:blank"]],
     "frame":{"location":"about:blank","nodes":[{"p":-1,"k":"t","s":"in"}]}}]})");
  ASSERT_TRUE(page);
  const std::string content = Packed(*page, false);
  EXPECT_NE(content.find("<STYLE>\r\nb{color:red}\r\n</STYLE>"), std::string::npos) << content;
  EXPECT_NE(content.find("<INPUT type=\"text\" value=\"typed\" />"), std::string::npos);
  EXPECT_NE(content.find("<IFRAME src=\"about:blank\"></IFRAME>"), std::string::npos);
}

TEST(SerializedPageTest, TextThatIsNoPageIsRefused) {
  struct Case {
    const char* label;
    std::string json;
  };
  std::string frames;
  // Builds 100 pages, each inside a frame of the one before. The loop after the innermost empty
  // page closes them again, so the JSON is well formed and only its depth can be refused.
  for (int i = 0; i < 100; ++i) frames += R"({"nodes":[{"p":-1,"k":"e","n":"IFRAME","frame":)";
  frames += R"({"nodes":[]})";
  for (int i = 0; i < 100; ++i) frames += "}]}";
  // Apart from the malformed and trailing cases, each text is valid JSON that breaks one rule of
  // the page format or a depth limit. "parent ahead" shows that a parent must come earlier in the
  // list than its child.
  const Case cases[] = {
      {"malformed", R"({"nodes":[)"},
      {"no object", "[]"},
      {"nodes no list", R"({"nodes":{}})"},
      {"parent ahead", R"({"nodes":[{"p":1,"k":"e","n":"P"},{"p":-1,"k":"e","n":"P"}]})"},
      {"parent a text", R"({"nodes":[{"p":-1,"k":"t","s":"x"},{"p":0,"k":"e","n":"P"}]})"},
      {"parent no number", R"({"nodes":[{"p":"0","k":"e","n":"P"}]})"},
      {"kind unknown", R"({"nodes":[{"p":-1,"k":"z"}]})"},
      {"tag no text", R"({"nodes":[{"p":-1,"k":"e","n":5}]})"},
      {"attribute no pair", R"({"nodes":[{"p":-1,"k":"e","n":"P","a":[["x"]]}]})"},
      {"attribute value no text", R"({"nodes":[{"p":-1,"k":"e","n":"P","a":[["x",1]]}]})"},
      {"title no text", R"({"title":7,"nodes":[]})"},
      {"sheet no object", R"({"nodes":[{"p":-1,"k":"e","n":"STYLE","sheet":"x"}]})"},
      {"frames too deep", frames},
      {"nesting too deep", std::string(5000, '[') + std::string(5000, ']')},
      {"trailing text", R"({"nodes":[]} x)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CSerializedPage::Read(c.json, error)) << c.label;
    // A refusal has to say why, so a null page with an empty error text fails too.
    EXPECT_FALSE(error.empty()) << c.label;
  }
}

TEST(SerializedPageTest, AWideAndDeepPageStaysFlat) {
  std::string json = R"({"nodes":[{"p":-1,"k":"e","n":"BODY"})";
  // Each DIV is the child of the node just before it, which makes a chain 100000 levels deep. Code
  // that called itself once per level could run out of stack here.
  for (int i = 1; i <= 100000; ++i) json += R"(,{"p":)" + std::to_string(i - 1) + R"(,"k":"e","n":"DIV"})";
  json += "]}";
  const auto page = Read(json);
  ASSERT_TRUE(page);
  const std::string content = Packed(*page, false);
  // The parts are the 3 byte UTF-8 mark, 8 for the line break and <BODY>, 7 for </BODY>, and for
  // each DIV a line break of 2, a start tag of 5 and an end tag of 6. That makes 1300018 bytes, so
  // not one DIV is lost.
  EXPECT_EQ(content.size(), 3 + 8 + 7 + 100000 * (2 + 5 + 6));
}

}  // namespace
