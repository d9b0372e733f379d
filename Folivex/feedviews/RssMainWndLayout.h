#pragma once
// Where the feed page's splitter (CRssMainWnd) draws and places things: it
// keeps a one-pixel frame round its panes in the toolbar's shadow colour,
// with a line of that colour along the bottom of the upper pane (the list),
// and fills the bar between the panes with the toolbar's face colour.
// Coordinates are the splitter window's own, its top-left corner at 0,0.

#include <cstdint>
#include <vector>

namespace RssMainWndLayout {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Layout {
    // The frame: top, left, right and bottom edge, each one pixel wide.
    std::vector<Rect> frame;
    // The panes inside the frame; an empty rectangle for a hidden pane.
    Rect upper;
    Rect lower;
    // The shadow line under the upper pane; empty while a pane is hidden.
    Rect paneLine;
};

// A window of `width` x `height` whose panes are stacked with the bar at
// `sashPosition`, `sashSize` high. `hiddenPane` is 0 or 1 when that pane is
// hidden (the other fills the frame), -1 when both show. Sizes that leave
// no room give empty rectangles, never negative ones.
Layout Compute(int width, int height, int sashPosition, int sashSize, int hiddenPane);

} // namespace RssMainWndLayout
