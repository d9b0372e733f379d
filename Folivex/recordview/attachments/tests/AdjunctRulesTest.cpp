// The attachments tab's decisions: groups, titles, kinds, previews, the
// menu's enabling and the names "另存为" proposes.
#include <gtest/gtest.h>

#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using namespace AdjunctRules;

// A kind is first mapped to a group index, and the index to a text whose leading digit carries the
// sort order. Kinds 1, 2, 4 and 3 map to indexes 0, 1, 2 and 3, so kind order and group order
// differ.
TEST(AdjunctRules, GroupsReadInTheirOrderWithoutTheDigit) {
  EXPECT_EQ(GroupText(GroupIndexOfKind(1)), "0全文文件");
  EXPECT_EQ(GroupText(GroupIndexOfKind(2)), "1链接文件");
  EXPECT_EQ(GroupText(GroupIndexOfKind(4)), "2相关图片");
  EXPECT_EQ(GroupText(GroupIndexOfKind(3)), "3网址链接");  // web links last
  // A kind that belongs to no group yields -1, which callers have to check before they ask for a
  // group text.
  EXPECT_EQ(GroupIndexOfKind(0), -1);
  EXPECT_EQ(GroupCaption("0全文文件"), "全文文件");
  EXPECT_EQ(GroupCaption("2相关图片"), "相关图片");
  EXPECT_EQ(GroupCaption("3网址链接"), "网址链接");
  // The list depends on these texts comparing in index order, so a new group needs a digit that
  // keeps the sequence ascending.
  EXPECT_LT(GroupText(0), GroupText(1));
  EXPECT_LT(GroupText(1), GroupText(2));
  EXPECT_LT(GroupText(2), GroupText(3));
}

TEST(AdjunctRules, AddedAndDroppedFiles) {
  const struct {
    const char* label;
    const char* path;
    bool accepted;  // the path names a folder
    const char* title;
    // The kind a dropped file gets from its extension alone: 4 for a picture, 1 for everything
    // else.
    std::int32_t dropKind;
  } cases[] = {
      {"document", "/home/u/papers/Smith 2020.pdf", true, "Smith 2020", 1},
      {"Windows path", "D:\\papers\\review.final.PDF", true, "review.final", 1},
      {"no dot: the whole name", "/home/u/papers/README", true, "README", 1},
      {"dot only in a folder name", "/home/u/v1.2/notes", true, "notes", 1},
      {"picture, upper case", "/tmp/Figure1.JPG", true, "Figure1", 4},
      {"png", "C:\\a\\b.png", true, "b", 4},
      {"gif and bmp", "/a/c.gif", true, "c", 4},
      {"jpeg is no picture here", "/a/c.jpeg", true, "c", 1},
      {"bare name", "paper.pdf", false, "paper", 1},
  };
  for (const auto& c : cases) {
    // The trace adds the row's label to a failure, since the checks in the loop share the same
    // lines.
    SCOPED_TRACE(c.label);
    // Both slash and backslash count as separators, so a Windows path is accepted on any platform.
    EXPECT_EQ(HasFolderSeparator(c.path), c.accepted);
    // The folder part goes first, then the text from the last remaining dot. "review.final.PDF"
    // thus keeps "review.final", and the dot in "/home/u/v1.2/notes" cuts nothing.
    EXPECT_EQ(TitleOfPath(c.path), c.title);
    EXPECT_EQ(DropKind(c.path), c.dropKind);
  }
  // Kinds 1 and 4, whose files are copied into the store, get the bit 0x8000 on top: 0x8000 | 1 is
  // 0x8001. Kind 2 stays where it is and goes without the bit. The low four bits still give the
  // kind.
  EXPECT_EQ(KindValueForAdding(1), 0x8001);
  EXPECT_EQ(KindValueForAdding(2), 2);
  EXPECT_EQ(KindValueForAdding(4), 0x8004);
}

TEST(AdjunctRules, PlaceholderPageAndPicture) {
  Folivex::Test::TempProgramFolder home;
  // This must run before the page is written: it checks the fallback for a program folder that
  // lacks the page.
  EXPECT_EQ(EmptyListPage(home.Path()), "about:blank");
  home.WriteFile("Xslt/AddAdjunct.htm", "<html/>");
  EXPECT_EQ(EmptyListPage(home.Path()), (home.Path() / "Xslt/AddAdjunct.htm").string());

  // Letter case is ignored in folder and file name alike, but the picture must lie under the given
  // program folder; the same name elsewhere is an ordinary picture.
  EXPECT_TRUE(IsPlaceholderPicture((home.Path() / "Xslt/AddAdjunct.jpg").string(), home.Path()));
  EXPECT_TRUE(IsPlaceholderPicture((home.Path() / "XSLT/addadjunct.JPG").string(), home.Path()));
  EXPECT_FALSE(IsPlaceholderPicture((home.Path() / "Xslt/Other.jpg").string(), home.Path()));
  EXPECT_FALSE(IsPlaceholderPicture("/elsewhere/AddAdjunct.jpg", home.Path()));
}

TEST(AdjunctRules, Previews) {
  const struct {
    const char* label;
    const char* path;
    bool onClick;           // a single click shows it
    bool onLoadWithReader;  // a loaded record shows it first, were a PDF reader there
  } cases[] = {
      {"picture", "/a/fig.png", true, true},
      {"picture, upper case", "/a/FIG.JPG", true, true},
      {"page", "/a/page.htm", true, true},
      {"four-letter html: only a click", "/a/page.html", true, false},
      {"saved page", "/a/page.mht", true, true},
      {"pdf: no reader in the pane", "/a/paper.pdf", false, true},
      {"other document", "/a/paper.doc", false, false},
      {"no extension", "/a/paper", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ClickPreviewPage(c.path).has_value(), c.onClick);
    // FirstPreviewPage returns the path itself or "about:blank", so equality with the path means
    // that it is previewed. The flag passed here stands for an installed reader and decides only
    // the pdf row.
    EXPECT_EQ(FirstPreviewPage(c.path, true) == c.path, c.onLoadWithReader);
    // There is no PDF reader here: a loaded record previews nothing.
    EXPECT_EQ(FirstPreviewPage(c.path, IsAcrobatInstalled()), "about:blank");
  }
}

TEST(AdjunctRules, MenuEnabling) {
  const struct {
    const char* label;
    // The values are the selected rows, the attachments among them, all rows of the list, and
    // optionally whether the selection is a web link. {2, 1, 3} is one attachment plus one group
    // row out of three.
    ListSelection selection;
    bool open, inFolder, remove, selectAll, saveAs;
  } cases[] = {
      {"empty list", {0, 0, 0}, false, false, false, false, true},
      {"rows, none selected", {0, 0, 3}, false, false, false, true, true},
      {"one attachment", {1, 1, 3}, true, true, true, true, true},
      {"one group row", {1, 0, 3}, false, false, false, true, true},
      {"two attachments", {2, 2, 3}, false, false, true, true, true},
      {"an attachment and a group row", {2, 1, 3}, false, false, true, true, true},
      // A web link opens and goes, but lies in no folder and is no file.
      {"one web link", {1, 1, 3, true}, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Opening needs exactly one selected row, and it must be an attachment. Deleting needs at
    // least one attachment, so {2, 1, 3} can be deleted but not opened.
    EXPECT_EQ(IsMenuCommandEnabled(kOpenExternally, c.selection), c.open);
    EXPECT_EQ(IsMenuCommandEnabled(kShowInFolder, c.selection), c.inFolder);
    EXPECT_EQ(IsMenuCommandEnabled(kDelete, c.selection), c.remove);
    EXPECT_EQ(IsMenuCommandEnabled(kSelectAll, c.selection), c.selectAll);
    // Saving stays enabled even with nothing selected; only the single web link turns it off.
    EXPECT_EQ(IsMenuCommandEnabled(kSaveAs, c.selection), c.saveAs);
    for (int add : {kAddFullText, kAddRelatedFile, kAddPicture}) EXPECT_TRUE(IsMenuCommandEnabled(add, c.selection));
  }
  EXPECT_EQ(DeleteQuestion(3), "确定要删除选中的3条附件吗？");
}

TEST(AdjunctRules, OnlyWebAddressesOfLinksOpen) {
  const struct {
    const char* link;
    const char* opened;  // null: refused
  } cases[] = {
      {"https://example.invalid/a?b=1", "https://example.invalid/a?b=1"},
      {"  HTTP://example.invalid/ \r\n", "HTTP://example.invalid/"},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"mailto:a@example.invalid", nullptr},
      {"http://", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::optional<std::string> opened = LinkToOpen(c.link);
    EXPECT_EQ(opened.has_value(), c.opened != nullptr);
    // Both are tested because the check above does not stop the test, and either one may be empty.
    if (opened && c.opened) {
      EXPECT_EQ(*opened, c.opened);
    }
  }
  EXPECT_EQ(LinkRefusal("ftp://x"), "只能打开以http://或https://开头的网址：ftp://x");
}

TEST(AdjunctRules, SaveAsProposals) {
  const struct {
    const char* label;
    const char* path;
    const char* baseName;
    const char* filter;
  } cases[] = {
      {"document", "/db/x_mdb/Smith.pdf", "Smith", "PDF 文件(*.pdf)|*.pdf|所有文件(*.*)|*.*||"},
      {"extension after the last dot", "D:\\x\\paper.v2.docx", "paper.v2", "DOCX 文件(*.docx)|*.docx|所有文件(*.*)|*.*||"},
      {"no dot", "/db/x_mdb/README", "README", "所有文件(*.*)|*.*||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto proposal = ProposeSaveAs(c.path);
    // An assertion, as the proposal is dereferenced below.
    ASSERT_TRUE(proposal);
    EXPECT_EQ(proposal->baseName, c.baseName);
    // The extension is upper-cased for the caption only; the pattern keeps it as written. Without
    // an extension just the entry for all files remains.
    EXPECT_EQ(proposal->filter, c.filter);
  }
  EXPECT_FALSE(ProposeSaveAs("paper.pdf"));
}

TEST(AdjunctRules, ListColumnKeepsItsWidth) {
  const struct {
    const char* label;
    bool collapsed;
    int splitterWidth;
    int listWidth;
    bool widen;
  } cases[] = {
      {"a narrow list is widened", false, 800, 40, true},
      {"a wider list stays as it is", false, 1000, 250, false},
      {"exactly 100: nothing", false, 1000, 100, false},
      {"a collapsed pane: nothing", true, 1000, 40, false},
      {"a splitter of 105 pixels: nothing", false, 105, 40, false},
      {"a splitter of 106 pixels", false, 106, 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Widening needs all three: a pane not collapsed, a list below 100 pixels and a splitter above
    // 105, which leaves the preview at least one pixel.
    EXPECT_EQ(ListColumnNeedsWidening(c.collapsed, c.splitterWidth, c.listWidth), c.widen);
  }
  // The first showing shares a narrow window 700 to 300; a wide one, or a
  // split the user made, is left.
  EXPECT_EQ(FirstSashPosition(835, 700), 584);
  // 1005 is the first width that keeps 700. Below it the sash takes seven tenths, rounded down:
  // 835 * 7 / 10 = 584.
  EXPECT_EQ(FirstSashPosition(1005, 700), 700);
  EXPECT_EQ(FirstSashPosition(835, 500), 500);
  // The preview gets what 105 pixels leave, 1000 - 105 = 895, and never less than 1, so a width of
  // 0 gives no negative result.
  EXPECT_EQ(PreviewColumnWidth(1000), 895);
  EXPECT_EQ(PreviewColumnWidth(106), 1);
  EXPECT_EQ(PreviewColumnWidth(0), 1);
}

}  // namespace

TEST(AdjunctRules, LargeFileTexts) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } sizes[] = {{0, "0 字节"},         {1023, "1023 字节"},        {1024, "1.0 KB"},
               {600ull << 20, "600 MB"}, {(2ull << 30) - 1, "2.0 GB"}, {25ull << 30, "25 GB"}};
  // The unit is chosen from the exact byte count and the number rounded afterwards: one byte under
  // 2 GB reads "2.0 GB". Small values show one decimal, 25 and 600 none.
  for (const auto& size : sizes) EXPECT_EQ(AdjunctRules::FileSizeText(size.bytes), size.text) << size.bytes;
  EXPECT_EQ(AdjunctRules::LargeFileQuestion("disk.img", 2ull << 30),
            "文件“disk.img”大小为 2.0 GB，复制到数据库的附件文件夹需要较长时间。确实要添加吗？");
  // The arguments are the bytes done and the total; the percentage drops its fraction, so 1 of 3
  // is 33.
  EXPECT_EQ(AdjunctRules::CopyProgressText(1, 3), "正在复制附件（33%），请稍候……");
  // An empty file has a total of 0 and counts as finished, which avoids a division by zero.
  EXPECT_EQ(AdjunctRules::CopyProgressText(0, 0), "正在复制附件（100%），请稍候……");
}
