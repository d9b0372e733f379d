#pragma once
// Where a thumbnail's picture goes: the size it is drawn at inside the box
// the page asks for and, for a result of exactly the box's size, its place
// on the transparent canvas.
//
//   ComputeThumbnailLayout({200, 100}, 48, 48, true, true)
//     -> canvas 48 x 48, drawn 48 x 24 at (0, 12)

#include <optional>

struct ThumbnailLayout {
  int canvasWidth = 0;
  int canvasHeight = 0;
  int drawWidth = 0;
  int drawHeight = 0;
  int x = 0;
  int y = 0;
};

// Box sides a page may ask for, and the largest picture read: a page names
// any file and any size, and a picture's pixels are held unpacked.
inline constexpr int kMaxThumbnailSide = 4096;
inline constexpr long long kMaxPicturePixels = 100'000'000;

// `keepProportions` fits the picture into the box (the side that fits less
// decides, the other is truncated, never below one pixel); otherwise it is
// stretched to the box. `exactBox` centres it on a canvas of the box's size.
// Nullopt for an empty picture, one above kMaxPicturePixels, or a box side
// outside 1..kMaxThumbnailSide.
std::optional<ThumbnailLayout> ComputeThumbnailLayout(int pictureWidth, int pictureHeight, int boxWidth,
                                                      int boxHeight, bool keepProportions, bool exactBox);
