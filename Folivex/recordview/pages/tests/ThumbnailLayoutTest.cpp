// Where a thumbnail's picture goes inside the box a page asks for.
#include "Folivex/recordview/pages/ThumbnailLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ThumbnailLayout, Cases) {
  const struct {
    const char* label;
    // w0 and h0 are the size of the picture, width and height the box. With scale the picture
    // keeps its shape, and with absSize the canvas takes the full size of the box.
    int w0, h0, width, height;
    bool scale, absSize;
    ThumbnailLayout expected;
  } cases[] = {
      {"wide picture, defaults", 200, 100, 48, 48, true, false, {48, 24, 48, 24, 0, 0}},
      {"wide picture, exact box", 200, 100, 48, 48, true, true, {48, 48, 48, 24, 0, 12}},
      {"tall picture, exact box", 100, 200, 48, 48, true, true, {48, 48, 24, 48, 12, 0}},
      {"stretched", 200, 100, 48, 48, false, false, {48, 48, 48, 48, 0, 0}},
      {"stretched in an exact box", 200, 100, 60, 30, false, true, {60, 30, 60, 30, 0, 0}},
      {"small picture grows", 10, 10, 48, 32, true, false, {32, 32, 32, 32, 0, 0}},
      {"truncated, odd remainder", 300, 100, 50, 49, true, true, {50, 49, 50, 16, 0, 16}},
      {"thin picture keeps one pixel", 10000, 1, 48, 48, true, false, {48, 1, 48, 1, 0, 0}},
  };
  // Two rows show the rounding. 300 x 100 in a 50 x 49 box is 50 wide and 50 * 100 / 300 = 16.67,
  // cut to 16 high, with y = (49 - 16) / 2 = 16.5 cut to 16. 10000 x 1 in a 48 box would be 0.0048
  // high and is raised to 1.
  for (const auto& c : cases) {
    const auto layout = ComputeThumbnailLayout(c.w0, c.h0, c.width, c.height, c.scale, c.absSize);
    // Must stop the test on failure, because the lines below read through layout.
    ASSERT_TRUE(layout) << c.label;
    EXPECT_EQ(layout->canvasWidth, c.expected.canvasWidth) << c.label;
    EXPECT_EQ(layout->canvasHeight, c.expected.canvasHeight) << c.label;
    EXPECT_EQ(layout->drawWidth, c.expected.drawWidth) << c.label;
    EXPECT_EQ(layout->drawHeight, c.expected.drawHeight) << c.label;
    EXPECT_EQ(layout->x, c.expected.x) << c.label;
    EXPECT_EQ(layout->y, c.expected.y) << c.label;
  }
}

// Refusal is an empty result, so callers have to test it before use. Sides of the picture and of
// the box must be at least 1.
TEST(ThumbnailLayout, Refusals) {
  EXPECT_FALSE(ComputeThumbnailLayout(0, 0, 48, 48, true, false)) << "empty picture";
  EXPECT_FALSE(ComputeThumbnailLayout(10, 0, 48, 48, true, false)) << "no height";
  EXPECT_FALSE(ComputeThumbnailLayout(10, 10, 0, 48, true, false)) << "no box width";
  EXPECT_FALSE(ComputeThumbnailLayout(10, 10, 48, -5, true, false)) << "negative box";
  // The largest box side is 4096 and still allowed, as the next check shows.
  EXPECT_FALSE(ComputeThumbnailLayout(10, 10, 4097, 48, true, false)) << "box too wide";
  EXPECT_TRUE(ComputeThumbnailLayout(10, 10, 4096, 4096, true, false)) << "largest box";
  // 10001 * 10000 = 100,010,000 pixels is just over the limit, while 10000 * 10000 is exactly on
  // it and passes.
  EXPECT_FALSE(ComputeThumbnailLayout(10001, 10000, 48, 48, true, false)) << "above 100 megapixels";
  EXPECT_TRUE(ComputeThumbnailLayout(10000, 10000, 48, 48, true, false)) << "100 megapixels";
}

}  // namespace
