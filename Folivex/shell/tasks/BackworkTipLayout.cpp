/*
 * Works out the tip's rows, size, positions and click targets from one piece of state, the map of
 * shown kinds. SetTaskState changes that map, while ShownKinds, Height and HitTest read it; the
 * rest are static calculations. The drawing order must be the one HitTest uses, or a click on a
 * link would name another row's task.
 */
#include "Folivex/shell/tasks/BackworkTipLayout.h"

#include <cstdio>

namespace {

constexpr int kOrder[] = {1, 4, 8, 2};

}  // namespace

// Reports a real change only: showing a row that already shows gives false, as does an unknown
// kind.
bool CBackworkTipLayout::SetTaskState(int kind, int state) {
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8)
    return false;
  const bool before = IsShown(kind);
  if (state == 1)
    shown_[kind] = true;
  else if (state == 2 || state == 3)
    shown_[kind] = false;
  return IsShown(kind) != before;
}

bool CBackworkTipLayout::IsShown(int kind) const {
  const auto found = shown_.find(kind);
  return found != shown_.end() && found->second;
}

std::vector<int> CBackworkTipLayout::ShownKinds() const {
  std::vector<int> kinds;
  for (const int kind : kOrder)
    if (IsShown(kind))
      kinds.push_back(kind);
  return kinds;
}

int CBackworkTipLayout::Height() const {
  // Row 1 adds the same 35 as the others, 15 + 35 = 50, so kinds 1 and 4 together give 85.
  int height = IsShown(1) ? 50 : 15;
  for (const int kind : {4, 8, 2})
    if (IsShown(kind))
      height += kRowStep;
  return height;
}

CBackworkTipLayout::Rect CBackworkTipLayout::InitialPlace(const Rect& workArea) {
  return {workArea.left + workArea.width - kRightGap, workArea.top + workArea.height - kBottomGap, kWidth,
          kInitialHeight};
}

CBackworkTipLayout::Rect CBackworkTipLayout::Resize(const Rect& current, int height) {
  Rect result = current;
  result.height = height;
  // Example: top 1010 and height 40 resized to 50 gives top 1000, and the bottom edge stays at
  // 1050.
  if (current.top >= kGrowUpRow)
    result.top = current.top + current.height - height;
  return result;
}

CBackworkTipLayout::Point CBackworkTipLayout::FramePosition(int kind, int y) {
  if (kind == 4 || kind == 8)
    return {40, y + 4};
  return {28, y + 1};
}

int CBackworkTipLayout::PictureKey(int kind) {
  switch (kind) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 4;
    case 2: return 8;
    default: return 0;
  }
}

std::vector<std::string> CBackworkTipLayout::PictureFiles(int key) {
  struct Set {
    int key;
    const char* still;
    char prefix;
    int frames;
  };
  static constexpr Set kSets[] = {{1, "1.png", 'A', 2}, {2, "2.png", 'B', 16}, {4, "3.png", 'C', 16}, {8, "4.png", 'D', 6}};
  std::vector<std::string> files;
  // A key without a set, such as 0, gives an empty list.
  for (const Set& set : kSets) {
    if (set.key != key)
      continue;
    files.emplace_back(set.still);
    for (int i = 1; i <= set.frames; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%c%02d.png", set.prefix, i);
      files.emplace_back(name);
    }
  }
  return files;
}

int CBackworkTipLayout::FrameIndex(int kind, unsigned long long tickMs, int count) {
  if (count < 2)
    return 0;
  unsigned long long t = tickMs / 100;
  if (kind == 1)
    t /= 2;
  // Skips index 0, the still. With 17 pictures, tick 1700 gives 17 % 16 + 1 = 2; for kind 1 with 3
  // pictures, tick 500 gives 2 % 2 + 1 = 1.
  return static_cast<int>(t % static_cast<unsigned long long>(count - 1)) + 1;
}

std::string CBackworkTipLayout::RowText(int kind, int done, int listed) {
  switch (kind) {
    case 1: {
      char text[64];
      std::snprintf(text, sizeof text, "全文下载中(%d/%d)", done, listed);
      return text;
    }
    case 4: return "文献备份中";
    case 8: return "文献下载中";
    case 2: return "题录更新中";
    default: return {};
  }
}

CBackworkTipLayout::Hit CBackworkTipLayout::HitTest(Point client, int clientWidth) const {
  const Point box = MinimisePosition(clientWidth);
  if (client.x >= box.x && client.x <= clientWidth - 4 && client.y >= box.y && client.y <= 14)
    return {HitKind::Minimise, 0};
  // The link zones repeat every 35 pixels: y 21 to 35 is the first row, 55 to 70 the second. With
  // kinds 1 and 4 shown, y 60 gives 40 % 35 = 5 and row 1, so kind 4.
  if (client.x >= 185 && client.x <= 211 && client.y > 20 && (client.y - 20) % kRowStep <= 15) {
    const auto kinds = ShownKinds();
    const auto row = static_cast<std::size_t>((client.y - 20) / kRowStep);
    return {HitKind::StopLink, row < kinds.size() ? kinds[row] : 0};
  }
  return {HitKind::Caption, 0};
}
