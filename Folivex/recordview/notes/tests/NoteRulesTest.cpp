// The note window's rules: what a stored note loads, the dialog caption,
// the link dialog's offered text and check.
#include <gtest/gtest.h>

#include "FolIO/LINote.h"
#include "Folivex/recordview/notes/HtmlNoteToRtf.h"
#include "Folivex/recordview/notes/NoteRules.h"

namespace {

// Formatted text wins whenever it is not empty, so the "p" of the first row is ignored. The HTML
// rows get their expected value from ConvertHtmlNoteToRtf itself: they check only which path is
// chosen, not what the conversion writes.
TEST(NoteRules, TextToLoad) {
  const struct {
    const char* label;
    const char* plain;
    const char* formatted;
    std::string loaded;
  } cases[] = {
      {"RTF", "p", "{\\rtf1 x}", "{\\rtf1 x}"},
      {"empty formatted text: the plain text", "a short line", "", "a short line"},
      {"plain text that is RTF stays RTF for the loader", "{\\rtf1 y}", "", "{\\rtf1 y}"},
      {"capitals are not RTF here: converted as HTML", "p", "{\\RTF1 z}", ConvertHtmlNoteToRtf("{\\RTF1 z}")},
      {"old HTML", "p", "<STRONG>b</STRONG>", ConvertHtmlNoteToRtf("<STRONG>b</STRONG>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CComPtr<CLINote> note(new CLINote(nullptr, 1, 1, c.plain, c.formatted));
    EXPECT_EQ(NoteTextToLoad(note), c.loaded);
  }
  // No note at all loads as empty text, not as an error.
  EXPECT_EQ(NoteTextToLoad(nullptr), "");
}

// The limit is twenty characters after trimming, not bytes: the eleven ideographs of the third row
// take 33 bytes in UTF-8 and still appear whole. A title of exactly twenty stays as it is; one of
// 25 keeps its first twenty and gains "...".
TEST(NoteRules, DialogCaption) {
  const struct {
    const char* title;
    const char* caption;
  } cases[] = {
      {"Short title", "笔记  [Short title]"},
      {"A title of twenty-five ch", "笔记  [A title of twenty-fi...]"},
      {"二十个字以内的中文标题", "笔记  [二十个字以内的中文标题]"},
      {"一二三四五六七八九十一二三四五六七八九十一二三", "笔记  [一二三四五六七八九十一二三四五六七八九十...]"},
      {"exactly twenty chars", "笔记  [exactly twenty chars]"},
      {"", "笔记  [无标题]"},
      {"   ", "笔记  [无标题]"},
      {"  padded  ", "笔记  [padded]"},
  };
  for (const auto& c : cases) EXPECT_EQ(NoteDialogCaption(c.title), c.caption) << c.title;
}

TEST(NoteRules, LinkDialog) {
  // A selection over a link carries the field instruction before the shown words, so the text
  // offered is what follows the closing quote, without the space.
  EXPECT_EQ(LinkTextOfSelection("HYPERLINK \"http://a.cn\" shown"), "shown");
  EXPECT_EQ(LinkTextOfSelection("HYPERLINK \"broken"), "");
  EXPECT_EQ(LinkTextOfSelection("plain words"), "plain words");

  const struct {
    const char* label;
    const char* text;
    const char* target;
    bool ok;
    const char* textAfter;
    const char* targetAfter;
  } cases[] = {
      {"both given, trimmed", "  shown ", " http://a.cn ", true, "shown", "http://a.cn"},
      {"empty text takes the target", "  ", "http://a.cn", true, "http://a.cn", "http://a.cn"},
      {"empty target refused, nothing changed", "shown", "   ", false, "shown", "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // CheckNoteLink changes its arguments in place, so each case works on copies. A refusal must
    // leave even the blanks of the target as they were.
    std::string text = c.text, target = c.target;
    EXPECT_EQ(CheckNoteLink(text, target), c.ok);
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(target, c.targetAfter);
  }
}

}  // namespace
