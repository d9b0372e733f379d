#pragma once
// What the background-task tip decides, without a window: which rows show
// and in what order, how tall the tip is and where it moves when it grows,
// what each row draws where, and what a click at a point means. The tip
// window (CBackworkTip) only draws and forwards input.

#include <map>
#include <string>
#include <vector>

class CBackworkTipLayout {
 public:
  struct Point {
    int x = 0;
    int y = 0;
  };
  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  enum class HitKind { Caption, Minimise, StopLink };
  struct Hit {
    HitKind kind = HitKind::Caption;
    int taskKind = 0;  // for StopLink: the row's task kind; 0 below the last row
  };

  // The tip's first place: its size and distance from the work area's
  // bottom-right corner.
  static constexpr int kWidth = 230;
  static constexpr int kInitialHeight = 40;
  static constexpr int kRightGap = 260;
  static constexpr int kBottomGap = 70;
  // A tip whose top lies at this screen row or lower grows upwards.
  static constexpr int kGrowUpRow = 500;
  static constexpr int kRowTop = 15;
  static constexpr int kRowStep = 35;

  // States: 1 shows the kind's row, 2 (finished) and 3 (stopped) remove it,
  // others change nothing. True when the set of shown rows changed.
  bool SetTaskState(int kind, int state);
  bool IsShown(int kind) const;
  // Shown kinds in drawing order 1, 4, 8, 2.
  std::vector<int> ShownKinds() const;

  // 50 with the full-text row, else 15; 35 more for each other shown row.
  int Height() const;
  // Hidden when no row shows.
  bool Visible() const { return !ShownKinds().empty(); }

  static Rect InitialPlace(const Rect& workArea);
  // The tip at `current` resized to `height`: the bottom edge stays when the
  // top lies at row 500 or lower, else the top edge stays.
  static Rect Resize(const Rect& current, int height);

  // Client-area positions of a row's parts, the row's top being `y`.
  static Point StillPosition(int y) { return {20, y}; }
  static Point FramePosition(int kind, int y);
  static Point TextPosition(int y) { return {75, y}; }
  static Point LinkPosition(int y) { return {185, y}; }
  // The minimise picture's corner in a client area `width` wide.
  static Point MinimisePosition(int width) { return {width - 15, 4}; }

  // The picture set of a row: key 1, 2, 4 or 8 in the folder
  // "image/BackworkTip" (1.png with A frames for kind 1, 2.png with B
  // frames for kind 4, 3.png with C frames for kind 8, 4.png with D frames
  // for kind 2).
  static int PictureKey(int kind);
  // The still's file name and the frame files, in order.
  static std::vector<std::string> PictureFiles(int key);
  // Index into a set of `count` pictures (the still first) of the frame to
  // show at `tickMs`: frames change every 100 ms, every 200 ms for kind 1.
  static int FrameIndex(int kind, unsigned long long tickMs, int count);
  // "全文下载中(%d/%d)" with the finished and listed counts for kind 1; the
  // fixed texts of the others.
  static std::string RowText(int kind, int done, int listed);

  Hit HitTest(Point client, int clientWidth) const;

 private:
  std::map<int, bool> shown_;
};
