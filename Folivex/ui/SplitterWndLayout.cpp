#include "Folivex/ui/SplitterWndLayout.h"

#include <algorithm>
#include <cstdio>

#include "Folivex/core/WindowNumbers.h"

namespace SplitterWndLayout {
namespace {

// The sliver a collapsed first pane keeps, the size a click gives a pane
// that had none, and the smallest size a remembered pane returns to.
constexpr int kCollapsedColumn = 10;
constexpr int kCollapsedRow = 1;
constexpr int kReopenedSize = 30;
// The bar and the borders beside it.
constexpr int kBarExtent = 4;
constexpr int kFixedZone = 100;

}  // namespace

std::string DefaultProfileValue(int ownerWindow) {
  switch (ownerWindow) {
    case WindowNumbers::LiteratureDlg:
      return "-1 290 -1 150";
    case WindowNumbers::RightView:
      return "-1 360 -1 150";
    case WindowNumbers::MainFrame:
      return "-1 260 -1 150";
    case WindowNumbers::AdjunctWnd:
      return "-1 700 -1 300";
    default:
      return "-1 282 -1 150";
  }
}

PaneSizes Parse(const std::string& text, PaneSizes start) {
  std::sscanf(text.c_str(), "%d %d %d %d", &start.hiddenColumn, &start.size0, &start.hiddenRow, &start.size1);
  return start;
}

std::string Format(const PaneSizes& sizes) {
  const auto stored = [](int size) { return size == -1 ? 100 : size; };
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", sizes.hiddenColumn, stored(sizes.size0), sizes.hiddenRow,
                stored(sizes.size1));
  return text;
}

std::optional<int> PaneToHide(const PaneSizes& sizes, bool sideBySide, int ownerWindow) {
  int hidden = sideBySide ? sizes.hiddenColumn : sizes.hiddenRow;
  if (sideBySide && (ownerWindow == WindowNumbers::MainFrame || ownerWindow == WindowNumbers::AdjunctWnd))
    hidden = -1;
  if (!sideBySide && ownerWindow == WindowNumbers::LiteratureDlg) hidden = -1;
  if (hidden == 0 || hidden == 1) return hidden;
  return std::nullopt;
}

HandleClick ClickHandle(bool sideBySide, bool collapsed, int remembered, int firstSize, int extent) {
  const int sliver = sideBySide ? kCollapsedColumn : kCollapsedRow;
  HandleClick click{0, 0, sliver, false, remembered};
  if (collapsed) {
    click.size0 = remembered;
  } else if (firstSize == 0) {
    click.size0 = kReopenedSize;
  } else {
    click.remembered = std::max(firstSize, kReopenedSize);
    click.size0 = sliver;
    click.collapsed = true;
  }
  click.size1 = extent - click.size0 - kBarExtent;
  return click;
}

bool InFixedZone(int ownerWindow, int pointerX, int clientWidth) {
  return ownerWindow == WindowNumbers::AdjunctWnd && pointerX >= clientWidth - kFixedZone;
}

}  // namespace SplitterWndLayout
