// Notes written as RTF and read back, and what another reader makes of the
// written RTF (Debian's unrtf).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Folivex/recordview/notes/NoteRtfText.h"
#include "Folivex/recordview/notes/RtfReader.h"
#include "Folivex/recordview/notes/RtfWriter.h"

// Readable failures.
void PrintTo(const RtfDocument& document, std::ostream* out) {
  // The colour prints as -1 when none is set, which keeps automatic apart from black (0). A
  // picture shows just its byte count, so two pictures of equal length with different bytes print
  // alike even though they compare as different.
  for (const RtfElement& e : document.elements) {
    const RtfCharFormat& f = e.format;
    *out << "\n  [" << static_cast<int>(e.kind) << "] \"" << e.text << "\" b" << f.bold << " i" << f.italic << " u"
         << f.underline << " s" << static_cast<int>(f.script) << " c" << (f.color ? static_cast<long>(*f.color) : -1L)
         << " f'" << f.face << "' fs" << f.halfPoints << " link'" << e.link << "' pict" << e.picture.bytes.size();
  }
}

namespace {

// Reads two digits per byte, so "4e47" gives the bytes 0x4e and 0x47. An odd digit at the end is
// dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// 2 x 2 red PNG and 2 x 2 blue JPEG.
const std::string kPng = FromHex(
    "89504e470d0a1a0a0000000d494844520000000200000002010300000048789f6700000003504c5445ff000019e209370000000c49444154"
    "08d7636060600000000400012734270a0000000049454e44ae426082");
const std::string kJpeg = FromHex(
    "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123251d283a333d3c"
    "3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112121815182f1a1a2f6342384263636363"
    "63636363636363636363636363636363636363636363636363636363636363636363636363636363636363636363ffc000110800020002030122"
    "00021101031101ffc4001500010100000000000000000000000000000006ffc40014100100000000000000000000000000000000ffc40015010101"
    "00000000000000000000000000000406ffc40014110100000000000000000000000000000000ffda000c03010002110311003f008d01782bffd9");
// A 1 x 1 DIB: header of 40 bytes, 24 bits, one green pixel and padding.
const std::string kDib = FromHex("28000000010000000100000001001800000000000400000000000000000000000000000000000000" "00ff0000");

// One run of text in a new document; the defaults stand for plain text without a link.
RtfDocument Text(const std::string& text, RtfCharFormat format = {}, const std::string& link = {}) {
  RtfDocument document;
  document.AddText(text, format, link);
  return document;
}

// Fills the element by hand and leaves its format and link at their defaults, so a picture that
// comes back with either set fails the comparison.
RtfDocument Picture(RtfPicture::Kind kind, const std::string& bytes) {
  RtfDocument document;
  RtfElement element;
  element.kind = RtfElement::Kind::kPicture;
  element.picture = {kind, bytes};
  document.elements.push_back(element);
  return document;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Whatever they
// leave alone keeps its default, and each case below thus differs from plain text just in what it
// names.
RtfCharFormat Format(void (*set)(RtfCharFormat&)) {
  RtfCharFormat format;
  set(format);
  return format;
}

// Writes each document, reads the result and compares whole documents, so an attribute that is
// lost, added or moved to a neighbouring run fails as well as one that changes.
TEST(RtfRoundTrip, EveryAttributeComesBack) {
  // Holds "a" and a bold italic coloured "b" side by side, then two paragraph ends in a row (an
  // empty paragraph), then "c" with a paragraph end after which nothing follows.
  RtfDocument mixed = Text("a");
  mixed.AddText("b", Format([](RtfCharFormat& f) { f.bold = true; f.italic = true; f.color = 0x336699; }));
  mixed.AddParagraph();
  mixed.AddParagraph();
  mixed.AddText("c", {});
  mixed.AddParagraph();
  RtfDocument kept = Text("before");
  // A kept element carries a raw RTF group with balanced braces. It has to come back unchanged
  // between the two runs, without its inner \pict turning into a picture element of its own.
  kept.elements.push_back({RtfElement::Kind::kKept, "{\\object\\objemb{\\*\\objdata 0105}{\\result{\\pict\\wmetafile8 01}}}", {}, {}, {}});
  kept.AddText("after", {});

  const struct {
    const char* label;
    RtfDocument document;
  } cases[] = {
      {"bold", Text("bold", Format([](RtfCharFormat& f) { f.bold = true; }))},
      {"italic", Text("italic", Format([](RtfCharFormat& f) { f.italic = true; }))},
      {"underline", Text("underline", Format([](RtfCharFormat& f) { f.underline = true; }))},
      {"superscript", Text("sup", Format([](RtfCharFormat& f) { f.script = RtfScript::kSuperscript; }))},
      {"subscript", Text("sub", Format([](RtfCharFormat& f) { f.script = RtfScript::kSubscript; }))},
      {"colour", Text("red", Format([](RtfCharFormat& f) { f.color = 0xFF0000; }))},
      {"black is a colour, not automatic", Text("black", Format([](RtfCharFormat& f) { f.color = 0; }))},
      {"face", Text("arial", Format([](RtfCharFormat& f) { f.face = "Arial"; }))},
      {"face with a Chinese name", Text("黑体字", Format([](RtfCharFormat& f) { f.face = "黑体"; }))},
      {"size", Text("big", Format([](RtfCharFormat& f) { f.halfPoints = 40; }))},
      {"link", Text("site", Format([](RtfCharFormat& f) { f.underline = true; }), "https://example.org/a?b=1&c=中")},
      {"PNG picture", Picture(RtfPicture::Kind::kPng, kPng)},
      {"JPEG picture", Picture(RtfPicture::Kind::kJpeg, kJpeg)},
      {"DIB picture", Picture(RtfPicture::Kind::kDib, kDib)},
      {"kept object", kept},
      {"CJK", Text("中文笔记，标点。")},
      {"é", Text("café")},
      {"α", Text("α-helix")},
      {"above U+FFFF", Text("smile 😀 𠀀")},
      {"no GBK form", Text("ภาษาไทย ő")},
      {"specials", Text("a\\b {c}\td")},
      {"paragraphs, an empty one and an empty last one", mixed},
  };
  // The label names the failing case, and the written RTF is printed so that a writer fault can be
  // told from a reader fault.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string rtf = WriteRtf(c.document);
    EXPECT_EQ(ReadRtf(rtf), c.document) << rtf;
  }
}

// Whatever the reader made of a note, saving it and reading it again gives
// the same note (cases the fuzzer found).
TEST(RtfRoundTrip, ReadingWhatWasWrittenGivesTheSameNote) {
  // Most of these are malformed: groups left open, odd hex digits, destinations inside other
  // destinations. In "{\object\bin3 }}}b}" the three braces after the blank are the binary data
  // that \bin3 announces, so they close no group; the brace after "b" is the one that ends the
  // object.
  const char* inputs[] = {
      "{\\rtf1\\ansi\\ansicpg936 a{\\pict\\pngblip 895{\\",
      "{\\rtf1 a{\\object\\bin3 }}}b}",
      "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK\xe0\xdchttp://a.cn/\"}}{\\fldrslt{link}}}}",
      "{\\rtf1{\\field{\\*\\fldinst{H\\pict\\pngbl;}}{\\fldrslt{link}}}}",
      "{\\rtf1\\ansi\\ansicpg937 x\\'d6\\'d0\\'3f}",
      "{\\rtf1 {\\pict\\pngblip 44{\\object\\obj{\\*em 01}}}{\\pict\\pngblip 4{\\result{\\pict 01}}}}",
      "{\\rtf1{\\fonttbl{\\f1 a\\u9?b;}}\\f1 x}",
      "{\\rtf1 x\\u7 y}",
      "{\\rtf1 {{\\pict\\pngblip 4475}\\pict}}",
      // Text before a destination word is no part of the destination.
      "{\\'3f\\pict}",
      "{\\rtf1 {\\u945?\\object}}",
      "{\\rtf1 {\\~\\pict 01}}",
      // A semicolon in a font's name.
      "\\f4{\\fonttbl\\f4\\u59}i",
      "{\\rtf1{\\fonttbl{\\f1 a\\u59?b\\u59?;}}\\f1 x}",
      // A piece kept under \uc0 is written back under \uc1.
      "\\uc{\\pict\\pngblip\\u 877}",
      "{\\rtf1\\uc0{\\object\\u1\\bin2 }}}b}",
  };
  for (const char* input : inputs) {
    // The first reading sets the reference. The test does not say what a broken input should turn
    // into, just that writing and reading it once more changes nothing.
    const RtfDocument document = ReadRtf(input);
    EXPECT_EQ(ReadRtf(WriteRtf(document)), document) << input;
  }
}

// Pins the exact escapes, which the round trips above cannot do: a writer and a reader sharing the
// same mistake would still agree with each other.
TEST(RtfRoundTrip, WriterForms) {
  // Four characters for four situations: a letter with a two-byte GBK form, one above U+FFFF, one
  // without a GBK form, and a Chinese character.
  const std::string rtf = WriteRtf(Text("α😀ก中"));
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1")) << rtf;
  EXPECT_NE(rtf.find("\\uc2\\u945\\'a6\\'c1"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\uc1\\u-10179\\'3f\\u-8704\\'3f\\u3585\\'3f"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\uc2\\u20013\\'d6\\'d0"), std::string::npos) << rtf;
  // A double quote would end the field's argument.
  const RtfDocument link = ReadRtf(WriteRtf(Text("x", {}, "http://a.cn/?q=\"y\"")));
  // An assertion that stops the test, because the next line indexes the first element.
  ASSERT_EQ(link.elements.size(), 1u);
  // The quote comes back as %22, so a link containing one is deliberately no exact round trip.
  EXPECT_EQ(link.elements[0].link, "http://a.cn/?q=%22y%22");
}

TEST(BuildHyperlinkRtf, Golden) {
  EXPECT_EQ(BuildHyperlinkRtf("http://a.cn/", "链接"),
            "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
            "{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
            "{\\colortbl ;\\red0\\green0\\blue255;\\red255\\green0\\blue255;}"
            "\\viewkind4\\uc1\\pard"
            "{\\cf1\\ul\\f0\\fs18\\lang2052{\\field{\\*\\fldinst{HYPERLINK \"http://a.cn/\" }}"
            "{\\fldrslt{\\'C1\\'B4\\'BD\\'D3}}}}\\cf2\\f0\\fs20\\lang1033}");
  // The targets cover a quote, the backslashes and braces that RTF itself uses, and characters
  // outside ASCII. Just the quote is expected to come back in another form.
  const struct {
    const char* target;
    const char* text;
    const char* readTarget;
  } cases[] = {
      {"http://a.cn/?q=\"x\"", "quoted", "http://a.cn/?q=%22x%22"},
      {"file:///C:\\notes\\{a}.pdf", "{α} \\ é", "file:///C:\\notes\\{a}.pdf"},
      {"http://中文.cn/", "中文 and 😀", "http://中文.cn/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const RtfDocument document = ReadRtf(BuildHyperlinkRtf(c.target, c.text));
    // The text must arrive as one element even where its characters need different escapes; a
    // reader that split it would produce several links.
    ASSERT_EQ(document.elements.size(), 1u) << testing::PrintToString(document) << BuildHyperlinkRtf(c.target, c.text);
    EXPECT_EQ(document.elements[0].text, c.text);
    EXPECT_EQ(document.elements[0].link, c.readTarget);
    EXPECT_TRUE(document.elements[0].format.underline);
    // The blue of \cf1 in the colour table, as 0xRRGGBB.
    EXPECT_EQ(document.elements[0].format.color, 0x0000FFu);
  }
}

// What `unrtf --html` makes of `rtf`, run in `folder` (it writes pictures
// there).
std::string UnrtfHtml(const std::filesystem::path& folder, const std::string& rtf) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the command below reads it.
  std::ofstream(folder / "note.rtf", std::ios::binary) << rtf;
  // Changes into the folder first because unrtf puts its pictures in the current directory. Its
  // messages are dropped so that they do not clutter the test output.
  const std::string command = "cd '" + folder.string() + "' && unrtf --html note.rtf 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  // An empty page makes the expectations in the caller fail with a message.
  if (!pipe) return {};
  std::string html;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) html.append(buffer, n);
  // Waits for the command to end, so the picture files are complete when the caller lists the
  // folder. The exit status is not looked at; the page and the pictures are what is checked.
  pclose(pipe);
  return html;
}

TEST(RtfWriterWithUnrtf, AnotherReaderGetsTheFormats) {
  // A missing unrtf fails the test instead of skipping it, and does so before the folder is
  // created.
  ASSERT_EQ(std::system("unrtf --version >/dev/null 2>&1"), 0) << "unrtf is missing (scripts/setup installs it)";
  // The process id keeps test processes running at the same time out of each other's folders.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("unrtf-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Plain text separates the formatted runs, so each format has to be switched on and off again,
  // and each expected tag encloses exactly one word or digit.
  RtfDocument document = Text("plain ");
  document.AddText("bold", Format([](RtfCharFormat& f) { f.bold = true; }));
  document.AddText(" ", {});
  document.AddText("italic", Format([](RtfCharFormat& f) { f.italic = true; }));
  document.AddText(" ", {});
  document.AddText("under", Format([](RtfCharFormat& f) { f.underline = true; }));
  document.AddText(" H", {});
  document.AddText("2", Format([](RtfCharFormat& f) { f.script = RtfScript::kSubscript; }));
  document.AddText("O x", {});
  document.AddText("2", Format([](RtfCharFormat& f) { f.script = RtfScript::kSuperscript; }));
  document.AddText(" ", {});
  document.AddText("red", Format([](RtfCharFormat& f) { f.color = 0xFF0000; }));
  // unrtf 0.21.10 skips one byte after \\uN whatever \\uc says, so a
  // character whose GBK form has two bytes leaks the second one there; our
  // reader checks those (above). A character without a GBK form has one.
  document.AddText(" Thai ก end", {});
  document.AddParagraph();
  document.AddText("site", {}, "https://example.org/");
  // The helper returns a whole document; its single element is the picture.
  document.elements.push_back(Picture(RtfPicture::Kind::kPng, kPng).elements[0]);
  document.elements.push_back(Picture(RtfPicture::Kind::kJpeg, kJpeg).elements[0]);

  const std::string html = UnrtfHtml(folder, WriteRtf(document));
  const char* expected[] = {"plain ", "<b>bold</b>", "<i>italic</i>", "<u>under</u>", "<sub>2</sub>",
                            "<sup>2</sup>", "<font color=\"#ff0000\">red</font>", "Thai &#3585; end",
                            // It keeps the field's quotes in the address and shows "hyperlink".
                            "<a href=\"\"https://example.org/\"\">"};
  for (const char* part : expected) EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  // The pictures come out as files beside the page, byte for byte.
  std::vector<std::string> pictures;
  // The names are unrtf's choice, so whatever is in the folder besides note.rtf counts as a
  // picture, and the page has to mention it by name.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == "note.rtf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    pictures.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_NE(html.find(entry.path().filename().string()), std::string::npos) << html;
  }
  // A directory is listed in no fixed order. Strings compare by unsigned bytes, so the PNG (first
  // byte 89) sorts before the JPEG (ff).
  std::sort(pictures.begin(), pictures.end());
  // Comparing the whole list also fails on a missing or an additional file.
  EXPECT_EQ(pictures, (std::vector<std::string>{kPng, kJpeg}));
  // Failed EXPECT checks do not leave the test, so the folder is removed after those too.
  std::filesystem::remove_all(folder);
}

}  // namespace
