/*
 * Works on numbers alone, with no picture involved: checks the limits, fits the drawn size, then
 * places it in the canvas.
 */
#include "Folivex/recordview/pages/ThumbnailLayout.h"

#include <algorithm>

std::optional<ThumbnailLayout> ComputeThumbnailLayout(int pictureWidth, int pictureHeight, int boxWidth,
                                                      int boxHeight, bool keepProportions, bool exactBox) {
  // The sides are multiplied as long long: 100000 x 100000 would overflow a 32-bit int.
  if (pictureWidth <= 0 || pictureHeight <= 0 ||
      static_cast<long long>(pictureWidth) * pictureHeight > kMaxPicturePixels)
    return std::nullopt;
  if (boxWidth < 1 || boxWidth > kMaxThumbnailSide || boxHeight < 1 || boxHeight > kMaxThumbnailSide)
    return std::nullopt;

  ThumbnailLayout layout;
  layout.drawWidth = boxWidth;
  layout.drawHeight = boxHeight;
  if (keepProportions) {
    const double rx = static_cast<double>(boxWidth) / pictureWidth;
    const double ry = static_cast<double>(boxHeight) / pictureHeight;
    // The smaller ratio decides. For 96 x 192 in a 48 x 48 box, rx is 0.5 and ry 0.25, so the
    // width becomes 24 and the height stays 48.
    if (rx < ry)
      layout.drawHeight = std::max(1, static_cast<int>(pictureHeight * rx));
    else
      layout.drawWidth = std::max(1, static_cast<int>(pictureWidth * ry));
  }
  if (exactBox) {
    layout.canvasWidth = boxWidth;
    layout.canvasHeight = boxHeight;
    // An odd remainder leaves the extra pixel on the right or at the bottom.
    layout.x = (boxWidth - layout.drawWidth) >> 1;
    layout.y = (boxHeight - layout.drawHeight) >> 1;
  } else {
    layout.canvasWidth = layout.drawWidth;
    layout.canvasHeight = layout.drawHeight;
  }
  return layout;
}
