#include "Folivex/ui/BitmapRegion.h"
#include "Folivex/ui/FadeSchedule.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A picture drawn as rows of text: '#' opaque, '.' transparent.
PixelTest Picture(const std::vector<std::string>& rows) {
  return [rows](int x, int y) { return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#'; };
}

TEST(BitmapRegion, OneRectanglePerRunOfOpaquePixels) {
  struct Case {
    const char* label;
    std::vector<std::string> rows;
    std::vector<RegionRect> rects;
  };
  const Case cases[] = {
      {"LeftColumnTransparent", {".###", ".###"}, {{1, 0, 4, 1}, {1, 1, 4, 2}}},
      {"TwoRunsInARow", {"#.##"}, {{0, 0, 1, 1}, {2, 0, 4, 1}}},
      {"RunToTheRowEnd", {"..##", "###."}, {{2, 0, 4, 1}, {0, 1, 3, 2}}},
      {"AllTransparent", {"....", "...."}, {}},
  };
  for (const Case& c : cases) {
    const int width = static_cast<int>(c.rows[0].size());
    const int height = static_cast<int>(c.rows.size());
    EXPECT_EQ(RegionRectsFromPixels(width, height, Picture(c.rows)), c.rects) << c.label;
  }
}

TEST(BitmapRegion, FirstOpaquePixelAlongAnEdge) {
  const PixelTest picture = Picture({"..#.", "....", "#..."});
  EXPECT_EQ(FirstOpaquePixel(4, 3, picture, true), 2);
  EXPECT_EQ(FirstOpaquePixel(4, 3, picture, false), 2);
  EXPECT_EQ(FirstOpaquePixel(4, 3, Picture({"....", "####", "####"}), true), std::nullopt);
}

TEST(FadeSchedule, FullOpacityOverTwoSeconds) {
  CFadeSchedule fade(2000, 255);
  ASSERT_TRUE(fade.CanFade());
  EXPECT_EQ(fade.Period(), 39);
  int expected = 255;
  for (int tick = 1; tick <= 51; ++tick) {
    expected -= 5;
    ASSERT_EQ(fade.Tick(), expected) << "tick " << tick;
  }
  EXPECT_EQ(fade.Tick(), std::nullopt);
}

TEST(FadeSchedule, StartBelowOneStepDoesNotFade) {
  CFadeSchedule faint(2000, 4);
  EXPECT_FALSE(faint.CanFade());
  EXPECT_EQ(faint.Tick(), std::nullopt);
  EXPECT_EQ(CFadeSchedule(1000, 100).Period(), 50);
}

}  // namespace
