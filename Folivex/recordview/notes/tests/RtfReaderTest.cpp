// Reading RTF of other writers, and bad RTF.
#include <gtest/gtest.h>

#include "Folivex/recordview/notes/RtfReader.h"

namespace {

// Matches the whole text of an element, so a run that the reader splits or joins differently is
// not found and gives null. The pointer refers into `document` and is valid only as long as that
// is.
const RtfElement* FindText(const RtfDocument& document, const std::string& text) {
  for (const RtfElement& element : document.elements)
    if (element.kind == RtfElement::Kind::kText && element.text == text) return &element;
  return nullptr;
}

// Written the way word processors and the system's rich-edit control write
// notes: a generator, a style sheet, a code page, fonts by character set,
// a field, and a picture offered twice (shape picture and fallback).
constexpr const char* kWordProcessorNote =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f2\\froman\\fcharset0 Times New Roman{\\*\\panose 02020603050405020304};}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{ Normal;}{\\s1 heading 1;}}"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Hello \\b bold\\b0  \\cf1 red\\cf0  "
    "\\f1\\'d6\\'d0\\'ce\\'c4\\f0  caf\\'e9 \\u945?\\i  it\\i0\\par\r\n"
    "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\" }}{\\fldrslt{\\ul\\cf2 site}}}\\f2\\fs22\\par\r\n"
    "{\\*\\shppict{\\pict\\pngblip\\picw1\\pich1 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}}"
    "H\\super 2\\nosupersub O\\sub x\\plain\\par\r\n}";

TEST(RtfReader, WordProcessorNote) {
  // Font names, styles and the generator must not leak into the text, nor the line breaks of the
  // source. Of two spaces after a control word the first only ends the word. The last \par adds no
  // newline, so three of them give two line breaks.
  const RtfDocument document = ReadRtf(kWordProcessorNote);
  EXPECT_EQ(document.PlainText(), "Hello bold red 中文 café α it\nsite\nH2Ox");
  const RtfElement* bold = FindText(document, "bold");
  ASSERT_TRUE(bold);
  EXPECT_TRUE(bold->format.bold);
  // \fs counts half points, so 22 is 11 points.
  EXPECT_EQ(bold->format.halfPoints, 22);
  EXPECT_EQ(bold->format.face, "");  // the default font
  const RtfElement* red = FindText(document, "red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->format.color, 0xFF0000u);
  // \f1 has character set 134, so its bytes d6 d0 ce c4 are read as Chinese although the document
  // declares code page 1252. The e9 of "café", under \f0, is read as Western.
  const RtfElement* chinese = FindText(document, "中文");
  ASSERT_TRUE(chinese);
  EXPECT_EQ(chinese->format.face, "宋体");
  EXPECT_TRUE(FindText(document, " it")->format.italic);
  const RtfElement* link = FindText(document, "site");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->link, "https://example.org/a?b=1");
  EXPECT_TRUE(link->format.underline);
  EXPECT_EQ(link->format.color, 0x0000FFu);
  EXPECT_EQ(FindText(document, "2")->format.script, RtfScript::kSuperscript);
  EXPECT_EQ(FindText(document, "x")->format.script, RtfScript::kSubscript);
  // \shppict is a starred destination, yet it must be entered, unlike an unknown starred one,
  // which is skipped with its contents.
  int pictures = 0;
  for (const RtfElement& element : document.elements) {
    if (element.kind != RtfElement::Kind::kPicture) continue;
    ++pictures;
    EXPECT_EQ(element.picture.kind, RtfPicture::Kind::kPng);
    // The hex digits 89 50 4e 47 arrive decoded, as four bytes.
    EXPECT_EQ(element.picture.bytes, "\x89PNG");
  }
  EXPECT_EQ(pictures, 1);  // the fallback picture is not read
}

TEST(RtfReader, BadInputReadsWhatItCan) {
  const struct {
    const char* label;
    std::string rtf;
    std::string plain;
  } cases[] = {
      {"unbalanced: never closed", "{\\rtf1 abc", "abc"},
      {"unbalanced: extra closing braces", "{\\rtf1 a}}b}", "ab"},
      {"unknown words skipped, their text kept", "{\\rtf1 \\foo12 keep\\bar  text}", "keep text"},
      {"an unknown starred destination is skipped", "{\\rtf1 a{\\*\\unknown hidden {deeper}}b}", "ab"},
      {"a broken picture is no text", "{\\rtf1 a{\\pict\\pngblip 89zz}b}", "ab"},
      {"\\uN out of range", "{\\rtf1 \\u99999?x\\u-40000?y\\u?z}", "\xEF\xBF\xBDx\xEF\xBF\xBDy\xEF\xBF\xBDz"},
      {"a high half alone", "{\\rtf1 \\u-10179?z}", "\xEF\xBF\xBDz"},
      {"a low half alone", "{\\rtf1 \\u-8704?z}", "\xEF\xBF\xBDz"},
      {"both halves", "{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
      {"\\uc2 skips two bytes", "{\\rtf1\\uc2\\u945\\'a6\\'c1x}", "αx"},
      {"\\uc0 skips nothing", "{\\rtf1\\uc0\\u945 x}", "αx"},
      {"a group ends the skipping", "{\\rtf1\\uc4 {\\u945}x}", "αx"},
      {"an unknown code page reads Western bytes", "{\\rtf1\\ansi\\ansicpg99999 caf\\'e9}", "café"},
      {"the code page of the document", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0}", "中"},
      {"a byte the code page lacks", "{\\rtf1\\ansi\\ansicpg936 a\\'ffb}", "aÿb"},
      {"broken \\'hh", "{\\rtf1 a\\'zzb}", "azzb"},
      {"cut inside \\'hh", "{\\rtf1 a\\'4", "a"},
      {"cut inside a word", "{\\rtf1 a\\b", "a"},
      {"a huge parameter", "{\\rtf1 \\fs99999999999999999999 a\\cf-99999999999 b}", "ab"},
      {"\\bin with a count past the end", "{\\rtf1 a{\\pict\\pngblip\\bin999999 xyz}", "a"},
      {"not RTF at all", "just text", "just text"},
      {"deep nesting is skipped beyond the limit",
       "{\\rtf1 a" + std::string(5000, '{') + "x" + std::string(5000, '}') + "b}", "ab"},
      {"escaped braces and backslash", "{\\rtf1 \\{a\\\\b\\}}", "{a\\b}"},
      {"tab and special characters", "{\\rtf1 a\\tab b\\emdash\\~c}", "a\tb\xE2\x80\x94\xC2\xA0" "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadRtf(c.rtf).PlainText(), c.plain);
  }
}

// Objects and pictures the reader cannot decode stay as elements holding their exact source, outer
// braces included, so that they can be written back. PlainText leaves them out.
TEST(RtfReader, KeepsWhatItCannotShow) {
  const std::string object =
      "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw100{\\*\\objdata 01050000}"
      "{\\result{\\pict\\wmetafile8 0100}}}";
  const std::string metafile = "{\\pict\\wmetafile8\\picw10 0100090000}";
  // Five hex digits do not make whole bytes, so this PNG cannot be decoded and is kept as source
  // instead.
  const std::string broken = "{\\pict\\pngblip 89504}";
  const RtfDocument document = ReadRtf("{\\rtf1 a" + object + "b" + metafile + broken + "}");
  // The five are "a", the object, "b", the metafile and the broken picture. The picture inside the
  // object's \result gives no element of its own, and the two neighbours at the end are not
  // merged. Asserted, since the lines below index up to 4.
  ASSERT_EQ(document.elements.size(), 5u);
  EXPECT_EQ(document.elements[1].kind, RtfElement::Kind::kKept);
  EXPECT_EQ(document.elements[1].text, object);
  EXPECT_EQ(document.elements[3].text, metafile);
  EXPECT_EQ(document.elements[4].text, broken);
  // An object the input never closed is not kept: written back, it would
  // take in what follows it.
  const RtfDocument cut = ReadRtf("{\\rtf1 a{\\object{\\*\\objdata 01\\");
  ASSERT_EQ(cut.elements.size(), 1u);
  EXPECT_EQ(cut.PlainText(), "a");
}

}  // namespace
