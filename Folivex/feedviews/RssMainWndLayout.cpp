/*
 * Works out the rectangles of the feed splitter from plain numbers, with no window involved. Make
 * turns a rectangle without area into the empty one, so Compute can subtract borders freely.
 */
#include "Folivex/feedviews/RssMainWndLayout.h"

#include <algorithm>

namespace RssMainWndLayout {

namespace {

Rect Make(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    return {x, y, width, height};
}

} // namespace

Layout Compute(int width, int height, int sashPosition, int sashSize, int hiddenPane)
{
    Layout layout;
    if (width <= 0 || height <= 0)
        return layout;
    // The right and bottom lines lie one pixel inside the window's extent.
    layout.frame = {Make(0, 0, width, 1), Make(0, 0, 1, height), Make(width - 1, 0, 1, height),
                    Make(0, height - 1, width, 1)};
    const int inner = width - 2;
    const int bottom = height - 1; // first row of the bottom line
    if (hiddenPane == 0 || hiddenPane == 1) {
        (hiddenPane == 0 ? layout.lower : layout.upper) = Make(1, 1, inner, bottom - 1);
        return layout;
    }
    // With height 100, sash 40 and a bar of 4, bottom is 99: the upper pane takes rows 1 to 39,
    // the line is row 40, and the lower pane starts at 44 and is 55 high.
    const int sash = std::clamp(sashPosition, 1, bottom);
    const int below = std::min(sash + std::max(sashSize, 0), bottom);
    layout.upper = Make(1, 1, inner, sash - 1);
    layout.lower = Make(1, below, inner, bottom - below);
    layout.paneLine = sash < bottom ? Make(1, sash, inner, 1) : Rect{};
    return layout;
}

} // namespace RssMainWndLayout
