#pragma once
// The sizes of a two-pane splitter (ST_SplitterWnd) as the profile keeps them
// and as a click on its handle changes them.
//
// The profile value under "Panes_%d" is "%d %d %d %d": the hidden column,
// the first pane's size, the hidden row and the second pane's size, where
// -1 means that no column or row is hidden. Each owner window has its own
// default, so that a first start shows its panes in useful proportions.

#include <optional>
#include <string>

namespace SplitterWndLayout {

struct PaneSizes {
  int hiddenColumn = -1;
  int size0 = 100;
  int hiddenRow = -1;
  int size1 = 100;
  friend bool operator==(const PaneSizes&, const PaneSizes&) = default;
};

// The profile default for a splitter whose parent is registered under
// `ownerWindow` (WindowNumbers.h): the literature panel, the right view, the
// main frame and the attachments window have their own.
std::string DefaultProfileValue(int ownerWindow);

// Reads as many of the four numbers as the text holds; the others keep the
// values of `start`.
PaneSizes Parse(const std::string& text, PaneSizes start = {});
// A size of -1 (a pane never laid out) is stored as 100.
std::string Format(const PaneSizes& sizes);

// The pane (0 or 1) that a splitter hides when it loads `sizes`, or nullopt.
// The main frame and the attachments window always show both columns, the
// literature panel both rows; an index other than 0 and 1 hides nothing.
std::optional<int> PaneToHide(const PaneSizes& sizes, bool sideBySide, int ownerWindow);

// A click on the handle collapses the first pane to a sliver or gives it its
// remembered size back. `firstSize` is its size now, `extent` the
// splitter's width (side by side) or height (stacked).
struct HandleClick {
  int size0;
  int size1;
  int minimum;
  bool collapsed;
  int remembered;
};
HandleClick ClickHandle(bool sideBySide, bool collapsed, int remembered, int firstSize, int extent);

// The attachments window keeps the bar out of the last 100 pixels of its
// width, where its list needs the room.
bool InFixedZone(int ownerWindow, int pointerX, int clientWidth);

}  // namespace SplitterWndLayout
