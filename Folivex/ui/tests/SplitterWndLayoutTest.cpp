// The pane sizes a splitter keeps in the profile and what a click on its
// handle does to them.
#include "Folivex/ui/SplitterWndLayout.h"

#include <gtest/gtest.h>

#include "Folivex/core/WindowNumbers.h"

namespace {

using namespace SplitterWndLayout;

TEST(SplitterWndLayoutTest, DefaultsByOwner) {
  // The text holds two pairs, each a hidden pane's index and a size: the first pair for panes side
  // by side, the second for stacked ones. An index of -1 hides nothing.
  EXPECT_EQ(DefaultProfileValue(WindowNumbers::MainFrame), "-1 260 -1 150");
  EXPECT_EQ(DefaultProfileValue(WindowNumbers::AdjunctWnd), "-1 700 -1 300");
  EXPECT_EQ(DefaultProfileValue(WindowNumbers::RightView), "-1 360 -1 150");
  EXPECT_EQ(DefaultProfileValue(WindowNumbers::LiteratureDlg), "-1 290 -1 150");
  EXPECT_EQ(DefaultProfileValue(0), "-1 282 -1 150");
}

TEST(SplitterWndLayoutTest, ParseKeepsWhatTheTextLacks) {
  EXPECT_EQ(Parse("1 200 -1 150"), (PaneSizes{1, 200, -1, 150}));
  // The text gives only the first pair; the second comes from the built-in fallback, -1 and 100. A
  // caller can pass its own fallback, which comes back whole when the text holds no numbers.
  EXPECT_EQ(Parse("-1 333"), (PaneSizes{-1, 333, -1, 100}));
  EXPECT_EQ(Parse("garbage", PaneSizes{-1, 50, -1, 60}), (PaneSizes{-1, 50, -1, 60}));
  EXPECT_EQ(Format({0, 200, -1, 150}), "0 200 -1 150");
  // Only the sizes turn from -1 into 100; a -1 in an index place is kept, as it means that no pane
  // is hidden.
  EXPECT_EQ(Format({-1, -1, -1, -1}), "-1 100 -1 100") << "a pane never laid out is stored as 100";
}

TEST(SplitterWndLayoutTest, StoredHiddenPaneByOwner) {
  struct Case {
    const char* label;
    const char* stored;
    bool sideBySide;
    int owner;
    std::optional<int> hidden;
  };
  const Case cases[] = {
      {"main frame ignores a hidden column", "1 200 -1 150", true, WindowNumbers::MainFrame, std::nullopt},
      {"attachments ignore it too", "0 200 -1 150", true, WindowNumbers::AdjunctWnd, std::nullopt},
      {"statistics hides its second pane", "1 200 -1 150", true, WindowNumbers::RightView, 1},
      {"a stacked splitter reads the row", "1 200 0 150", false, 0, 0},
      {"the literature panel ignores a hidden row", "-1 200 1 150", false, WindowNumbers::LiteratureDlg,
       std::nullopt},
      {"the literature panel's column does not count", "1 200 -1 150", false, WindowNumbers::LiteratureDlg,
       std::nullopt},
      {"an index above 1 names no pane", "2 200 -1 150", true, WindowNumbers::RightView, std::nullopt},
      {"another negative value hides nothing", "-7 200 -1 150", true, 0, std::nullopt},
  };
  // The direction picks the index to read, then the owner may overrule it. For "1 200 0 150" a
  // stacked splitter skips the leading 1 and reads the third number, so pane 0 is hidden.
  for (const Case& c : cases) EXPECT_EQ(PaneToHide(Parse(c.stored), c.sideBySide, c.owner), c.hidden) << c.label;
}

TEST(SplitterWndLayoutTest, HandleCollapsesAndRestores) {
  // The arguments are side by side, already collapsed, the remembered size, the first pane's
  // present size and the whole length.
  const HandleClick collapse = ClickHandle(true, false, 0, 200, 1000);
  EXPECT_EQ(collapse.size0, 10);
  EXPECT_TRUE(collapse.collapsed);
  EXPECT_EQ(collapse.remembered, 200);
  // The bar takes 4 pixels: 1000 - 10 - 4 leaves 986. Stacked, 500 - 1 - 4 leaves the 495 below.
  EXPECT_EQ(collapse.size1, 1000 - 10 - 4);
  EXPECT_EQ(collapse.minimum, 10);

  // The caller carries the state between clicks: the collapsed flag and the 200 remembered by the
  // first click go back in, and the present 10 pixels do not count.
  const HandleClick restore = ClickHandle(true, true, collapse.remembered, 10, 1000);
  EXPECT_EQ(restore.size0, 200);
  EXPECT_FALSE(restore.collapsed);

  const HandleClick fromNothing = ClickHandle(true, false, 0, 0, 1000);
  EXPECT_EQ(fromNothing.size0, 30);
  EXPECT_FALSE(fromNothing.collapsed) << "a pane of 0 pixels opens without collapsing";

  const HandleClick small = ClickHandle(true, false, 0, 12, 1000);
  EXPECT_EQ(small.remembered, 30) << "a pane is given back at least 30 pixels";

  const HandleClick stacked = ClickHandle(false, false, 0, 150, 500);
  EXPECT_EQ(stacked.size0, 1);
  EXPECT_EQ(stacked.minimum, 1);
  EXPECT_EQ(stacked.size1, 495);
}

TEST(SplitterWndLayoutTest, FixedZoneOnlyInTheAttachmentsWindow) {
  EXPECT_TRUE(InFixedZone(WindowNumbers::AdjunctWnd, 950, 1000));
  // For a length of 1000 the zone begins at 900, that position included.
  EXPECT_TRUE(InFixedZone(WindowNumbers::AdjunctWnd, 900, 1000));
  EXPECT_FALSE(InFixedZone(WindowNumbers::AdjunctWnd, 899, 1000));
  EXPECT_FALSE(InFixedZone(WindowNumbers::MainFrame, 990, 1000));
}

}  // namespace
