#include "Folivex/library/views/ReportCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ReportCellsTest, CellsMadeWithoutArgumentsAreInTheirDefaultState) {
  EXPECT_FALSE(CXTPReportRecordItemCheck().IsChecked());
  EXPECT_EQ(CXTPReportRecordButtonItem().GetCaption(), "");
  EXPECT_EQ(CXTPReportRecordImageItem().GetIconIndex(), 0);
  EXPECT_EQ(CRecordItemEx().GetKind(), 0);
  EXPECT_EQ(CRecordItemEx().GetCaption(), "");
  EXPECT_EQ(CItemIcon().GetIconIndex(), 0);
}

TEST(ReportCellsTest, AnIconCellShowsANewNumberOnceApplied) {
  CItemIcon icon(3);
  ReportItemMetrics metrics;
  icon.GetItemMetrics(metrics);
  EXPECT_EQ(metrics.icon, 3);
  icon.SetIconNumber(7);
  EXPECT_EQ(icon.GetIconIndex(), 3);
  icon.ApplyIcon();
  EXPECT_EQ(icon.GetIconIndex(), 7);
}

TEST(ReportCellsTest, TheCheckBoxTogglesOnlyInsideItsBoxOnceDrawn) {
  CRecordItemEx cell("", CRecordItemEx::kCheckBoxKind);
  EXPECT_FALSE(cell.OnClick(20, 10)) << "never drawn";
  EXPECT_FALSE(cell.IsChecked());

  const auto box = cell.OnDrawCaption({0, 0, 41, 21});
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (CellRect{14, 4, 27, 17}));
  EXPECT_FALSE(cell.OnClick(5, 10)) << "in the cell, outside the box";
  EXPECT_FALSE(cell.IsChecked());
  EXPECT_TRUE(cell.OnClick(20, 10));
  EXPECT_TRUE(cell.IsChecked());
  EXPECT_TRUE(cell.OnClick(14, 4));
  EXPECT_FALSE(cell.IsChecked());

  EXPECT_TRUE(cell.OnMouseMove(20, 10));
  EXPECT_EQ(cell.GetHotPart(), 0);
  EXPECT_TRUE(cell.OnMouseMove(27, 10));
  EXPECT_EQ(cell.GetHotPart(), -1) << "just right of the box";
}

TEST(ReportCellsTest, ATextCellHasNoBox) {
  CRecordItemEx cell("文本");
  EXPECT_FALSE(cell.OnDrawCaption({0, 0, 40, 20}));
  EXPECT_FALSE(cell.OnClick(20, 10));
  EXPECT_FALSE(cell.OnMouseMove(20, 10));
  EXPECT_EQ(cell.GetHotPart(), -1);
}

TEST(ReportCellsTest, CheckBoxPixels) {
  constexpr int n = CRecordItemEx::kBoxSize;
  auto at = [](const auto& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y * n + x)]; };
  const auto plain = CRecordItemEx::CheckBoxPixels(false, false);
  EXPECT_EQ(at(plain, 0, 0), RGB(28, 81, 128));
  EXPECT_EQ(at(plain, 12, 6), RGB(28, 81, 128));
  EXPECT_EQ(at(plain, 1, 1), RGB(220, 220, 215));
  EXPECT_EQ(at(plain, 11, 11), RGB(255, 255, 255));

  const auto checked = CRecordItemEx::CheckBoxPixels(true, false);
  int marks = 0;
  for (const COLORREF pixel : checked) marks += pixel == RGB(33, 161, 33);
  EXPECT_EQ(marks, 21);
  EXPECT_EQ(at(checked, 9, 4), RGB(33, 161, 33));
  EXPECT_EQ(at(checked, 5, 10), RGB(33, 161, 33));

  const auto hot = CRecordItemEx::CheckBoxPixels(true, true);
  EXPECT_EQ(at(hot, 1, 1), RGB(255, 240, 207));
  EXPECT_EQ(at(hot, 11, 11), RGB(248, 179, 48));
  EXPECT_EQ(at(hot, 6, 6), at(checked, 6, 6)) << "the ring leaves the middle";
  EXPECT_NE(at(hot, 5, 10), RGB(33, 161, 33)) << "the ring covers the tick's foot";
  EXPECT_EQ(at(hot, 0, 0), RGB(28, 81, 128));
}

}  // namespace
