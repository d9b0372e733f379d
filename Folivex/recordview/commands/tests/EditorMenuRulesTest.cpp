/*
 * Checks the rules behind the record editor's list menus as plain function calls, with no window,
 * page or database involved. Where a rule has several inputs, a table pairs them with the expected
 * answer and one loop runs through the rows, naming the failing one in its message. The tables
 * cover which entries a list's menu holds, when an entry is enabled, and how links and titles are
 * taken apart. The tests share no state, so their order does not matter.
 */
#include "Folivex/recordview/commands/EditorMenuRules.h"

#include <gtest/gtest.h>

namespace {

using namespace EditorMenuRules;

TEST(EditorMenuRules, EveryListHasItsMenu) {
  struct Case {
    int field;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {kFullTexts, {kOpen, kOpenContainingFolder, kInsert, kDeleteEntry, kDeleteAll, kSaveAs}},
      {kRelatedFiles, {kOpen, kOpenContainingFolder, kInsert, kDeleteEntry, kDeleteAll}},
      {kWebLinks, {kOpen, kEditLink, kInsert, kDeleteEntry, kDeleteAll, kDownloadFullText}},
      {kPictures, {kOpen, kOpenContainingFolder, kInsert, kDeleteEntry, kDeleteAll}},
      {kFolders, {kOpen, kInsert, kDeleteEntry}},
      {7, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> ids;
    for (const MenuEntry& entry : FieldMenuEntries(c.field)) ids.push_back(entry.id);
    // Comparing whole vectors checks the order of the entries as well as their presence. Field 7
    // has no menu and must give an empty list.
    EXPECT_EQ(ids, c.ids) << c.field;
  }
  // The wording depends on the list, not on the id alone: kOpen reads as browsing for web links,
  // and kDeleteEntry as removing a link for folders.
  EXPECT_STREQ(FieldMenuEntries(kWebLinks).front().text, "浏览(&B)");
  EXPECT_STREQ(FieldMenuEntries(kFolders).back().text, "删除链接(&D)");
}

TEST(EditorMenuRules, EntriesNeedAClickedEntryOrAVisibleOne) {
  struct Case {
    const char* label;
    int field;
    int id;
    bool clicked;
    // How many entries the list still shows, which matters for deleting: a clicked folder entry
    // can go when 2 are visible but not when 1 is.
    int visible;
    bool enabled;
  };
  const Case cases[] = {
      {"open needs an entry", kFullTexts, kOpen, false, 3, false},
      {"open an entry", kPictures, kOpen, true, 1, true},
      {"folder path needs an entry", kRelatedFiles, kOpenContainingFolder, false, 2, false},
      {"delete an entry", kRelatedFiles, kDeleteEntry, true, 1, true},
      {"delete needs an entry", kWebLinks, kDeleteEntry, false, 4, false},
      {"the record's only folder stays", kFolders, kDeleteEntry, true, 1, false},
      {"one of two folders goes", kFolders, kDeleteEntry, true, 2, true},
      {"delete all needs a visible entry", kPictures, kDeleteAll, false, 0, false},
      {"delete all without a click", kPictures, kDeleteAll, false, 1, true},
      {"edit a link", kWebLinks, kEditLink, true, 1, true},
      {"edit needs a link", kWebLinks, kEditLink, false, 1, false},
      {"download needs a link", kWebLinks, kDownloadFullText, false, 1, false},
      {"save a full text as", kFullTexts, kSaveAs, true, 1, true},
      {"save as needs a full text", kFullTexts, kSaveAs, false, 1, false},
      {"insert always", kFolders, kInsert, false, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsMenuEntryEnabled(c.field, c.id, c.clicked, c.visible), c.enabled) << c.label;
}

TEST(EditorMenuRules, InsertedPathsAreJoinedBySemicolons) {
  // The separator stands between paths only, so a single path comes back unchanged and an empty
  // list gives an empty string.
  EXPECT_EQ(JoinInsertPaths({"/p/a.png", "/p/b c.jpg", "/p/图.gif"}), "/p/a.png;/p/b c.jpg;/p/图.gif");
  EXPECT_EQ(JoinInsertPaths({"/p/a.pdf"}), "/p/a.pdf");
  EXPECT_EQ(JoinInsertPaths({}), "");
  EXPECT_TRUE(StoresInsertedFiles(kFullTexts));
  EXPECT_TRUE(StoresInsertedFiles(kPictures));
  EXPECT_FALSE(StoresInsertedFiles(kRelatedFiles));
}

TEST(EditorMenuRules, LinksSplitAtTheLastSeparator) {
  struct Case {
    const char* link;
    const char* folder;
    const char* name;
  };
  // Slash and backslash both count, and whichever comes last decides: "/home/u\mixed/c.pdf" splits
  // before "c.pdf". Without a separator both parts are empty, while "/top" has an empty folder and
  // the name "top".
  const Case cases[] = {
      {"/home/u/文献/a.pdf", "/home/u/文献", "a.pdf"},
      {"C:\\Papers\\b.pdf", "C:\\Papers", "b.pdf"},
      {"/home/u\\mixed/c.pdf", "/home/u\\mixed", "c.pdf"},
      {"plain.pdf", "", ""},
      {"/top", "", "top"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainingFolder(c.link), c.folder) << c.link;
    EXPECT_EQ(LinkFileName(c.link), c.name) << c.link;
  }
}

TEST(EditorMenuRules, DownloadTitlesLoseTheirMark) {
  struct Case {
    const char* label;
    const char* title;
    std::int32_t kind;
    const char* expected;
  };
  // The kind selects the one mark that may be cut, and the blank before it belongs to the mark.
  // The extra 0x8000 bit shows that other bits in the kind do not disturb the choice.
  const Case cases[] = {
      {"full text mark", "Heart failure (原文)", 0, "Heart failure"},
      {"free full text mark", "Heart failure (免费原文)", kFreeFullTextKind | 0x8000, "Heart failure"},
      {"the other mark stays", "Heart failure (原文)", kFreeFullTextKind, "Heart failure (原文)"},
      {"free mark on a plain link stays", "Heart failure (免费原文)", 0, "Heart failure (免费原文)"},
      {"the end of a mark only", "Heart failure 原文)", 0, "Heart failure 原文)"},
      {"no blank before the mark", "Heart failure(原文)", 0, "Heart failure(原文)"},
      {"only the mark", " (原文)", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripFullTextSuffix(c.title, c.kind), c.expected) << c.label;
}

TEST(EditorMenuRules, TheLinkDialogWantsTextAndAddress) {
  EXPECT_TRUE(CheckInsertLink("PubMed", "https://pubmed.example/1").ok);
  const LinkCheck noText = CheckInsertLink("", "https://pubmed.example/1");
  EXPECT_FALSE(noText.ok);
  EXPECT_EQ(noText.message, "请输入要显示的文字");
  EXPECT_EQ(noText.focus, kDisplayTextEdit);
  const LinkCheck noAddress = CheckInsertLink("PubMed", "");
  EXPECT_FALSE(noAddress.ok);
  EXPECT_EQ(noAddress.message, "请输入WEB页地址");
  EXPECT_EQ(noAddress.focus, kAddressEdit);
  // With both fields empty the text is complained about first, so the focus goes to the upper
  // check's field.
  EXPECT_EQ(CheckInsertLink("", "").focus, kDisplayTextEdit);
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "/usr/bin/xterm", "http://"}) {
    const LinkCheck other = CheckInsertLink("PubMed", address);
    EXPECT_FALSE(other.ok) << address;
    EXPECT_EQ(other.focus, kAddressEdit) << address;
  }
  // The scheme is compared without regard to case.
  EXPECT_TRUE(CheckInsertLink("PubMed", "HTTP://pubmed.example/1").ok);
}

}  // namespace
