/*
 * Checks the colours a report list paints with: those taken from the system at construction, those
 * set through a tagListColor, and the header gradient that a theme number selects. Each test
 * builds its own managers from the same fixed system colours, so no test depends on another. A
 * theme takes two calls, SetTheme and then RefreshMetrics, and the gradient follows only the
 * second.
 */
#include "Folivex/ui/ReportListPaintManager.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Fixed values instead of the desktop's own, so the results are the same on each machine. All five
// differ, so a getter that reads the wrong system colour fails its check.
ReportSystemColors System() {
  ReportSystemColors system;
  system.window = RGB(1, 1, 1);
  system.windowText = RGB(2, 2, 2);
  system.highlight = RGB(3, 3, 3);
  system.buttonFace = RGB(4, 4, 4);
  system.buttonText = RGB(5, 5, 5);
  return system;
}

TEST(PaintManagerTest, StartsFromTheSystemColours) {
  CReportListPaintManager manager(System());
  EXPECT_EQ(manager.GetBackColor(), RGB(1, 1, 1));
  EXPECT_EQ(manager.GetRowBackColor(0), RGB(1, 1, 1));
  EXPECT_EQ(manager.GetRowBackColor(1), RGB(1, 1, 1));
  EXPECT_EQ(manager.GetTextColor(), RGB(2, 2, 2));
  EXPECT_EQ(manager.GetSelectedLineColor(), RGB(3, 3, 3));
  EXPECT_EQ(manager.GetSelectedNoFocusColor(), RGB(4, 4, 4));
  EXPECT_EQ(manager.GetSelectedTextColor(), RGB(5, 5, 5));
}

TEST(PaintManagerTest, OddLinesAreTheFirstThirdAndFifthRows) {
  CReportListPaintManager manager(System());
  tagListColor colors;
  colors.OddLine = kRed;
  colors.EvenLine = kGreen;
  manager.SetListColor(colors);
  // Row indexes count from 0 but odd and even count from 1: index 0 is the first row and takes
  // OddLine, index 1 is the second and takes EvenLine.
  EXPECT_EQ(manager.GetRowBackColor(0), kRed);
  EXPECT_EQ(manager.GetRowBackColor(1), kGreen);
  EXPECT_EQ(manager.GetRowBackColor(2), kRed);
}

TEST(PaintManagerTest, EachListColourReachesItsOwnField) {
  CReportListPaintManager manager(System());
  // The values go in by position and are compared by field name. All seven differ, so two colours
  // swapped inside the manager would show.
  const tagListColor colors{RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0),
                            RGB(50, 0, 0), RGB(60, 0, 0), RGB(70, 0, 0)};
  manager.SetListColor(colors);
  EXPECT_EQ(manager.GetBackColor(), colors.Background);
  EXPECT_EQ(manager.GetRowBackColor(0), colors.OddLine);
  EXPECT_EQ(manager.GetRowBackColor(1), colors.EvenLine);
  EXPECT_EQ(manager.GetSelectedLineColor(), colors.SelectedLine);
  EXPECT_EQ(manager.GetSelectedNoFocusColor(), colors.SelectedLineNofocus);
  EXPECT_EQ(manager.GetTextColor(), colors.Text);
  EXPECT_EQ(manager.GetSelectedTextColor(), colors.SelectedText);
}

TEST(PaintManagerTest, ThemesPickTheHeaderLook) {
  const struct {
    const char* label;
    int theme;
    HeaderGradient expected;
  } cases[] = {
      {"blue", 1, {RGB(252, 253, 255), RGB(196, 221, 255), 0.5}},
      {"blue of the second family", 5, {RGB(252, 253, 255), RGB(196, 221, 255), 0.5}},
      {"silver", 2, {RGB(225, 229, 234), RGB(225, 229, 234), 0.5}},
      {"silver of the second family", 6, {RGB(225, 229, 234), RGB(225, 229, 234), 0.5}},
      {"black", 7, {RGB(201, 205, 210), RGB(201, 205, 210), 0.5}},
      {"aqua", 4, {RGB(224, 226, 229), RGB(224, 226, 229), 0.5}},
      {"newer blue", 8, {RGB(220, 230, 244), RGB(220, 230, 244), 0.5}},
  };
  for (const auto& c : cases) {
    CReportListPaintManager manager(System());
    manager.SetTheme(c.theme);
    manager.RefreshMetrics();
    EXPECT_EQ(manager.GetHeaderGradient(), c.expected) << c.label;
  }
}

TEST(PaintManagerTest, ThemesOutsideTheRangeKeepTheHeader) {
  CReportListPaintManager manager(System());
  manager.SetTheme(3);
  manager.RefreshMetrics();
  const HeaderGradient black = manager.GetHeaderGradient();
  // Themes run from 1 to 8, so 0 and 9 lie just past each end. The manager is reused, so each
  // number must leave in place the header that theme 3 gave.
  for (const int theme : {0, 9, -1}) {
    manager.SetTheme(theme);
    manager.RefreshMetrics();
    EXPECT_EQ(manager.GetHeaderGradient(), black) << theme;
  }
}

TEST(PaintManagerTest, AThemeCountsOnlyAfterTheRefresh) {
  CReportListPaintManager manager(System());
  manager.SetTheme(1);
  // Still the buttonFace from System(), although theme 1 is already set.
  EXPECT_EQ(manager.GetHeaderGradient().to, RGB(4, 4, 4));
  manager.RefreshMetrics();
  EXPECT_EQ(manager.GetHeaderGradient().to, RGB(196, 221, 255));
}

}  // namespace
