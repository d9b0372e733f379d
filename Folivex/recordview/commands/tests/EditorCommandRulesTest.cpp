/*
 * Checks the decisions behind the editor's commands without a view, a database or a page: when
 * record and translation commands are enabled, which script command a button runs, how a reported
 * colour is read and how the display-field menu is put together. Four of the five tests walk a
 * table of cases. Where a rule may ask the page, a lambda answers and notes that it was asked.
 */
#include "Folivex/recordview/commands/EditorCommandRules.h"

#include <gtest/gtest.h>


namespace {

using namespace EditorCommandRules;

constexpr const char* kJournal = "{041D4F77-279E-4405-0002-4388361B9CFF}";
// The saved web page type, in other letter case.
constexpr const char* kWebPage = "{041d4f77-279e-4406-0000-4388361b9cff}";

TEST(EditorCommandRules, RecordCommandsFollowTheRecordsFolder) {
  struct Case {
    const char* label;
    RecordPlace place;
    bool record;
    bool fullText;
  };
  // The three flags of a place say, in order, whether there is a record, whether it has a folder
  // of its own and whether it lies in the bin. The bin turns both answers off, a missing folder
  // neither, and the web page type only takes away the full text.
  const Case cases[] = {
      {"no record", {false, false, false, kJournal}, false, false},
      {"an ordinary folder", {true, true, false, kJournal}, true, true},
      {"in the bin or below it", {true, true, true, kJournal}, false, false},
      {"no own folder", {true, false, false, kJournal}, true, true},
      {"a saved web page", {true, true, false, kWebPage}, true, false},
      {"a saved web page in no folder", {true, false, false, kWebPage}, true, false},
      {"a saved web page in the bin", {true, true, true, kWebPage}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(IsRecordCommandEnabled(c.place), c.record);
    EXPECT_EQ(IsInsertFullTextEnabled(c.place), c.fullText);
  }
}

TEST(EditorCommandRules, TranslationCommandsMarkAndNameTheirMode) {
  const RecordPlace inFolder{true, true, false, kJournal};
  const RecordPlace inBin{true, true, true, kJournal};
  const RecordPlace noFolder{true, false, false, kJournal};
  const RecordPlace none{};
  struct Case {
    const char* label;
    int command;
    TranslationModes modes;
    RecordPlace place;
    bool english;  // the page's IsNeedHanhua
    bool enabled;
    bool checked;
    const char* text;
    bool asksPage;
  };
  // The rows show the order of the decision. A mode that is on wins over any place, so it can be
  // switched off even in the bin or without a record. Then no record or the bin disables, no own
  // folder enables, and only a record in an ordinary folder leads to the question to the page. The
  // two mode flags are dictionary first, web second.
  const Case cases[] = {
      {"dictionary mode on", kTitleHanhua, {true, false}, inBin, false, true, true, "取消汉化", false},
      {"web mode on enables hanhua too", kTitleHanhua, {false, true}, none, false, true, false, "汉化", false},
      {"web mode on", kTitleTrans, {false, true}, inFolder, false, true, true, "取消翻译", false},
      {"no record", kTitleTrans, {}, none, true, false, false, "英中翻译", false},
      {"no own folder", kTitleHanhua, {}, noFolder, false, true, false, "汉化", false},
      {"in the bin", kTitleHanhua, {}, inBin, true, false, false, "汉化", false},
      {"English text on the page", kTitleTrans, {}, inFolder, true, true, false, "英中翻译", true},
      {"nothing to translate", kTitleHanhua, {}, inFolder, false, false, false, "汉化", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool asked = false;
    const CommandState state = TranslationCommandState(c.command, c.modes, c.place, [&] {
      asked = true;
      return c.english;
    });
    EXPECT_EQ(state.enabled, c.enabled);
    EXPECT_EQ(state.checked, c.checked);
    EXPECT_EQ(state.text, c.text);
    // In the bin the page would answer true, yet the command must be off without the question
    // having been put.
    EXPECT_EQ(asked, c.asksPage);
  }
}

TEST(EditorCommandRules, ButtonsRunWhatTheirCaptionsSay) {
  struct Case {
    int id;
    const char* command;
    EditingCommand::Argument argument;
  };
  // Two ids may share one command, as kCopy and kCopyRibbon do. The argument kind says which value
  // has to be supplied when the command runs: a face name, a size or a colour.
  const Case cases[] = {
      // 上标 raises the text, 下标 lowers it.
      {kSuperscript, "superscript", EditingCommand::kNone},
      {kSubscript, "subscript", EditingCommand::kNone},
      {kCopy, "copy", EditingCommand::kNone},
      {kCopyRibbon, "copy", EditingCommand::kNone},
      {kCutRibbon, "cut", EditingCommand::kNone},
      {kPaste, "paste", EditingCommand::kNone},
      {kUndo, "undo", EditingCommand::kNone},
      {kDelete, "delete", EditingCommand::kNone},
      {kBold, "bold", EditingCommand::kNone},
      {kItalic, "italic", EditingCommand::kNone},
      {kUnderline, "underline", EditingCommand::kNone},
      {kFontName, "fontName", EditingCommand::kFontName},
      {kFontSize, "fontSize", EditingCommand::kFontSizeIndex},
      {kColour, "foreColor", EditingCommand::kColour},
      {kColourChosen, "foreColor", EditingCommand::kColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<EditingCommand> command = FindEditingCommand(c.id);
    // Fatal on purpose, since the next lines dereference the result.
    ASSERT_TRUE(command);
    EXPECT_EQ(command->command, c.command);
    EXPECT_EQ(command->argument, c.argument);
    EXPECT_EQ(StatusCommandOf(c.id), c.command);
  }
  EXPECT_FALSE(FindEditingCommand(kTitleHanhua));
  EXPECT_FALSE(StatusCommandOf(kInsertLink));
  // The size box counts from 0 and the page's sizes from 1, so entry 4 is size 5.
  EXPECT_EQ(FontSizeOfIndex(0), 1);
  EXPECT_EQ(FontSizeOfIndex(4), 5);
}

TEST(EditorCommandRules, ColourStatusReadsHexOrRgb) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> colour;
  };
  // Colours come out as 0xRRGGBB: rgb(1,2,3) gives 0x010203, and in the rgba row 128 becomes 0x80
  // while the alpha is dropped. Letter case and outer spaces do not matter. A part above 255, a
  // missing part, a colour name or nine digits give nothing.
  const Case cases[] = {
      {"ff0000", 0xFF0000u},
      {"#00ff7f", 0x00FF7Fu},
      {"rgb(255, 0, 0)", 0xFF0000u},
      {" RGB(1,2,3) ", 0x010203u},
      {"rgba(0, 128, 255, 0.5)", 0x0080FFu},
      {"0", 0u},
      {"", std::nullopt},
      {"rgb(256, 0, 0)", std::nullopt},
      {"rgb(1, 2)", std::nullopt},
      {"red", std::nullopt},
      {"123456789", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColourStatus(c.text), c.colour) << c.text;
}

}  // namespace

namespace {

TEST(EditorCommandRules, DisplayFieldMenuListsCaptionedFields) {
  using namespace EditorCommandRules;
  // A field's id is 33611 plus its place in this list, counting fields that are not shown.
  // "Hidden" has no caption and is left out but keeps place 2, so "Keyword" gets 33614. Of the
  // fields that are not main ones, "ExFullFile" and "ExImage" are left out too, which leaves two
  // for the second list.
  std::vector<TemplateFieldInfo> fields = {{"Title", "标题"},      {"Author", "作者"},  {"Hidden", ""},
                                           {"Keyword", "关键词"},  {"ExFullFile", "全文"}, {"NOID", "笔记"},
                                           {"ExUrl", "网址"},      {"ExImage", "图片"}};
  const auto isMain = [](std::string_view name) { return name == "Title" || name == "Author" || name == "NOID"; };
  // The type is given in lower case here and must still be recognised for the factor entry.
  const DisplayFieldMenu menu = BuildDisplayFieldMenu(fields, "{041d4f77-279e-4405-0002-4388361b9cff}", isMain);
  ASSERT_EQ(menu.main.size(), 3u);
  EXPECT_EQ(menu.main[0].id, 33611);
  EXPECT_EQ(menu.main[1].caption, "作者");
  EXPECT_EQ(menu.main[2].id, 33611 + 5);  // a main field is listed whatever its name
  ASSERT_EQ(menu.more.size(), 2u);
  EXPECT_EQ(menu.more[0].id, 33611 + 3);
  EXPECT_EQ(menu.more[1].caption, "网址");
  EXPECT_TRUE(menu.factor);
  EXPECT_FALSE(BuildDisplayFieldMenu(fields, "{041D4F77-279E-4405-0001-4388361B9CFF}", isMain).factor);

  // Only the first hundred fields have commands.
  fields.assign(120, {"Other", "其他"});
  const DisplayFieldMenu big = BuildDisplayFieldMenu(fields, "", isMain);
  ASSERT_EQ(big.more.size(), 100u);
  EXPECT_EQ(big.more.back().id, 33710);
}

}  // namespace
