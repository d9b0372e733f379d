/*
 * Tests the helpers behind report cells with plain values: sort comparers, cell rectangles, mouse
 * points and pixel arrays. The comparers are three-way, so the sorts turn them into an ordering by
 * testing for a result below zero. The check box cell keeps state between calls: drawing it places
 * the box, and later clicks and mouse moves are judged against that place.
 */
#include "Folivex/library/ReportCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(ReportCellsTest, SortRulesOfTheCellKinds) {
  std::vector<bool> checks{true, false, true, false};
  std::sort(checks.begin(), checks.end(), [](bool a, bool b) { return CompareCheckItems(a, b) < 0; });
  EXPECT_EQ(checks, (std::vector<bool>{false, false, true, true}));

  // Only a case-sensitive order gives the expected result: both capitals come before both small
  // letters.
  std::vector<std::string> captions{"b", "B", "a", "A"};
  std::sort(captions.begin(), captions.end(),
            [](const std::string& a, const std::string& b) { return CompareButtonItems(a, b) < 0; });
  EXPECT_EQ(captions, (std::vector<std::string>{"A", "B", "a", "b"}));
  EXPECT_EQ(CompareButtonItems("全文", "全文"), 0);

  std::vector<int> images{3, 0, 2};
  std::sort(images.begin(), images.end(), [](int a, int b) { return CompareImageItems(a, b) < 0; });
  EXPECT_EQ(images, (std::vector<int>{0, 2, 3}));
}

TEST(ReportCellsTest, AButtonCellIsItsTextHighAtTheTopOfATallerCell) {
  // A 14-high text takes 22 with its margin, so the bottom is 100 + 22 = 122. The next cell is
  // only 20 high, and its bottom stays at 120.
  EXPECT_EQ(ButtonItemRect({0, 100, 80, 140}, 14), (CellRect{0, 100, 80, 122}));
  EXPECT_EQ(ButtonItemRect({0, 100, 80, 120}, 14), (CellRect{0, 100, 80, 120}));
  EXPECT_EQ(ButtonItemWidth(40), 44);
}

// The cell's middle is x = 30, so a left edge of 22 leaves 8 on either side of it, which centres
// an image 16 wide.
TEST(ReportCellsTest, AnImageCellCentresItsImage) { EXPECT_EQ(ImageItemLeft({10, 0, 50, 20}), 22); }

TEST(ReportCellsTest, TheCheckBoxTogglesOnlyInsideItsBoxOnceDrawn) {
  CRecordItemEx cell("", CRecordItemEx::kCheckBoxKind);
  // The same point toggles the box further down, so this refusal comes from the missing draw and
  // not from the position.
  EXPECT_FALSE(cell.OnClick(20, 10)) << "never drawn";
  EXPECT_FALSE(cell.IsChecked());

  const auto box = cell.OnDrawCaption({0, 0, 41, 21});
  ASSERT_TRUE(box);
  // A 13-pixel box centred in 41 by 21 starts at (41 - 13) / 2 = 14 and (21 - 13) / 2 = 4.
  EXPECT_EQ(*box, (CellRect{14, 4, 27, 17}));
  EXPECT_FALSE(cell.OnClick(5, 10)) << "in the cell, outside the box";
  EXPECT_FALSE(cell.IsChecked());
  EXPECT_TRUE(cell.OnClick(20, 10));
  EXPECT_TRUE(cell.IsChecked());
  // The left and top edges belong to the box, and a second hit takes the check away again.
  EXPECT_TRUE(cell.OnClick(14, 4));
  EXPECT_FALSE(cell.IsChecked());

  EXPECT_TRUE(cell.OnMouseMove(20, 10));
  EXPECT_EQ(cell.GetHotPart(), 0);
  // The right edge, x = 27, is already outside.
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
  // Pixels lie row by row: (12, 6) is element 6 * 13 + 12 = 90.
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
  // Row 10 is the second row inside the border, so the ring is more than one pixel thick there.
  EXPECT_NE(at(hot, 5, 10), RGB(33, 161, 33)) << "the ring covers the tick's foot";
  EXPECT_EQ(at(hot, 0, 0), RGB(28, 81, 128));
}

}  // namespace
