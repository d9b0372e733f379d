// Old HTML notes converted to RTF, and the escaping of ideographs.
#include <gtest/gtest.h>

#include "Folivex/recordview/notes/HtmlNoteToRtf.h"
#include "Folivex/recordview/notes/NoteRtfText.h"

namespace {

// Leaves two groups open: the document's and the font table's. Expected puts further font entries
// straight after it and then closes the table. The hex digits here are lower case, while escaped
// ideographs in the cases below are upper case; the strings are compared exactly, so the
// difference matters.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang2052{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}";
// The trailing space ends the control word \fs40 and is not part of the note's text, so "plain
// text" follows it directly.
const std::string kGenerator = "{\\*\\generator Msftedit 5.41.15.1515;}\\viewkind4\\uc1\\pard\\f0\\fs40 ";

// Assembles the whole output around a case's body. `fonts` holds entries from \f1 on. `colours` is
// a complete colour table group, and an empty string means that the output has no such group at
// all.
std::string Expected(const std::string& fonts, const std::string& colours, const std::string& body) {
  return kHeader + fonts + "}" + colours + kGenerator + body + "\\par}";
}

// The expected sizes fit 37 + 3 * size: 2 gives 43, 7 gives 58 and a size without digits gives 37.
// A run naming no size gets 49, as size 4 would. Colour numbers start at 1 because the table opens
// with an empty entry. When a nested run ends, the parent's colour, font and size are written out
// again in full.
TEST(HtmlNoteToRtf, Conversions) {
  const struct {
    const char* label;
    const char* html;
    std::string rtf;
  } cases[] = {
      {"no FONT element", "plain text", Expected("", "", "plain text")},
      {"a colour only", "<FONT color=#ff0000>a</FONT>",
       Expected("{\\f1\\fnil\\fcharset134 ;}", "{\\colortbl ;\\red255\\green0\\blue0;}", "\\cf1\\f1\\fs49 a")},
      {"two runs with a dash between", "<FONT color=#ff0000>a</FONT>-<FONT color=#0000ff>b</FONT>",
       Expected("{\\f1\\fnil\\fcharset134 ;}", "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}",
                "\\cf1\\f1\\fs49 a\\cf0\\f0\\fs40 -\\cf2\\f1\\fs49 b")},
      {"a child takes the parent's colour, keeps its own size",
       "<FONT color=#ff0000>x<FONT size=2>y</FONT>z</FONT>",
       Expected("{\\f1\\fnil\\fcharset134 ;}", "{\\colortbl ;\\red255\\green0\\blue0;}",
                "\\cf1\\f1\\fs49 x\\cf1\\f1\\fs43 y\\cf1\\f1\\fs49 z")},
      {"paragraphs, blank, subscript", "<P>a</P>&nbsp;<SUB>2</SUB>",
       Expected("", "", "\\par a \\sub 2\\nosupersub ")},
      {"markup of either letter case: only upper case converts", "<b>x</b><STRONG>y</STRONG><EM>i</EM><U>u</U><SUP>2</SUP>",
       Expected("", "", "<b>x</b>\\b y\\b0 \\i i\\i0 \\ul u\\ulnone \\super 2\\nosupersub ")},
      {"a shared face; the empty colour is an entry of its own",
       "<FONT face=Arial>a</FONT><FONT color=#00ff00 face=Arial>b</FONT>",
       Expected("{\\f1\\fnil\\fcharset134 Arial;}", "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green255\\blue0;}",
                "\\cf1\\f1\\fs49 a\\cf2\\f1\\fs49 b")},
      {"ideographs inside and outside runs", "中<FONT face=宋体>文</FONT>",
       Expected("{\\f1\\fnil\\fcharset134 \\'CB\\'CE\\'CC\\'E5;}", "{\\colortbl ;\\red0\\green0\\blue0;}",
                "\\'D6\\'D0\\cf1\\f1\\fs49 \\'CE\\'C4")},
      {"size 7 and no size digits", "<FONT size=7>a</FONT><FONT size=x>b</FONT>",
       Expected("{\\f1\\fnil\\fcharset134 ;}", "{\\colortbl ;\\red0\\green0\\blue0;}", "\\cf1\\f1\\fs58 a\\cf1\\f1\\fs37 b")},
      {"backslashes and braces are escaped", "a\\b{c}", Expected("", "", "a\\\\b\\{c\\}")},
      {"other characters outside ASCII become \\uN", "α é 😀",
       Expected("", "", "\\u945? \\u233? \\u-10179?\\u-8704?")},
      {"an extra end tag is dropped", "a</FONT>b", Expected("", "", "ab")},
      {"a missing end tag closes at the end", "<FONT color=#ff0000>a",
       Expected("{\\f1\\fnil\\fcharset134 ;}", "{\\colortbl ;\\red255\\green0\\blue0;}", "\\cf1\\f1\\fs49 a")},
      {"a start tag without its >; a short colour's last two are its first two", "x<FONT color=#ff",
       Expected("{\\f1\\fnil\\fcharset134 ;}", "{\\colortbl ;\\red255\\green0\\blue255;}", "x\\cf1\\f1\\fs49 ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ConvertHtmlNoteToRtf(c.html), c.rtf);
  }
}

TEST(EscapeCjkForRtf, OnlyIdeographsAreEscaped) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"宋", "\\'CB\\'CE"},
      {"宋体 Song", "\\'CB\\'CE\\'CC\\'E5 Song"},
      {"Latin 123 and {braces}", "Latin 123 and {braces}"},
      {"，。、“”《》", "，。、“”《》"},
      {"α é", "α é"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeCjkForRtf(c.text), c.escaped) << c.text;
}

}  // namespace
