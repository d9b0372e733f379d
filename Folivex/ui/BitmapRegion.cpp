#include "Folivex/ui/BitmapRegion.h"

std::vector<RegionRect> RegionRectsFromPixels(int width, int height, const PixelTest& opaque) {
  std::vector<RegionRect> rects;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      if (!opaque(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && opaque(x, y)) ++x;
      rects.push_back({start, y, x, y + 1});
    }
  }
  return rects;
}

std::optional<int> FirstOpaquePixel(int width, int height, const PixelTest& opaque, bool alongTopRow) {
  const int length = alongTopRow ? width : height;
  for (int i = 0; i < length; ++i) {
    if (alongTopRow ? opaque(i, 0) : opaque(0, i)) return i;
  }
  return std::nullopt;
}
