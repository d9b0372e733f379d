#pragma once
// Window shapes from pictures: every pixel that is not the transparent colour
// belongs to the window. The picture is walked row by row from the top, each
// row from the left, and each run of opaque pixels becomes one rectangle one
// row high, so a shape of N runs is N rectangles.

#include <functional>
#include <optional>
#include <vector>

struct RegionRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const RegionRect&, const RegionRect&) = default;
};

using PixelTest = std::function<bool(int x, int y)>;

std::vector<RegionRect> RegionRectsFromPixels(int width, int height, const PixelTest& opaque);

// The index of the first opaque pixel along the top row (x) or down the left
// column (y); nothing when every pixel there is transparent.
std::optional<int> FirstOpaquePixel(int width, int height, const PixelTest& opaque, bool alongTopRow);
