#include "Folivex/shell/tasks/BackworkTipLayout.h"

#include <gtest/gtest.h>

namespace {

using Layout = CBackworkTipLayout;

Layout With(std::initializer_list<int> kinds) {
  Layout layout;
  for (const int kind : kinds)
    layout.SetTaskState(kind, 1);
  return layout;
}

TEST(CBackworkTipLayout, RowsHeightsAndStates) {
  struct Case {
    const char* label;
    std::initializer_list<int> kinds;
    int height;
    std::vector<int> order;
  } cases[] = {
      {"none", {}, 15, {}},
      {"full text", {1}, 50, {1}},
      {"upload and update", {4, 2}, 85, {4, 2}},
      {"all, started in any order", {2, 8, 1, 4}, 155, {1, 4, 8, 2}},
  };
  for (const auto& c : cases) {
    const Layout layout = With(c.kinds);
    EXPECT_EQ(layout.Height(), c.height) << c.label;
    EXPECT_EQ(layout.ShownKinds(), c.order) << c.label;
    EXPECT_EQ(layout.Visible(), !c.order.empty()) << c.label;
  }
  Layout layout = With({1, 8});
  EXPECT_TRUE(layout.SetTaskState(8, 2));
  EXPECT_FALSE(layout.SetTaskState(8, 3));
  EXPECT_FALSE(layout.SetTaskState(1, 7)) << "other states change nothing";
  EXPECT_FALSE(layout.SetTaskState(16, 1)) << "no such kind";
  EXPECT_EQ(layout.ShownKinds(), std::vector<int>{1});
}

TEST(CBackworkTipLayout, PicturesTextsAndFrames) {
  // Kinds 4 and 2: the backup row draws "2.png" with B frames, the update
  // row "4.png" with D frames.
  EXPECT_EQ(Layout::PictureFiles(Layout::PictureKey(4)).front(), "2.png");
  EXPECT_EQ(Layout::PictureFiles(Layout::PictureKey(4)).back(), "B16.png");
  EXPECT_EQ(Layout::PictureFiles(Layout::PictureKey(2)).front(), "4.png");
  EXPECT_EQ(Layout::PictureFiles(Layout::PictureKey(2)).size(), 7u);
  EXPECT_EQ(Layout::PictureFiles(Layout::PictureKey(8))[1], "C01.png");
  EXPECT_EQ(Layout::PictureFiles(Layout::PictureKey(1)), (std::vector<std::string>{"1.png", "A01.png", "A02.png"}));
  EXPECT_EQ(Layout::FramePosition(1, 15).x, 28);
  EXPECT_EQ(Layout::FramePosition(8, 50).y, 54);
  EXPECT_EQ(Layout::RowText(1, 2, 3), "全文下载中(2/3)");
  EXPECT_EQ(Layout::RowText(4, 0, 0), "文献备份中");
  EXPECT_EQ(Layout::RowText(8, 0, 0), "文献下载中");
  EXPECT_EQ(Layout::RowText(2, 0, 0), "题录更新中");
  // Frames 1..n-1 in turn, 100 ms each, 200 ms for the full-text row.
  EXPECT_EQ(Layout::FrameIndex(4, 0, 17), 1);
  EXPECT_EQ(Layout::FrameIndex(4, 1500, 17), 16);
  EXPECT_EQ(Layout::FrameIndex(4, 1600, 17), 1);
  EXPECT_EQ(Layout::FrameIndex(1, 100, 3), 1);
  EXPECT_EQ(Layout::FrameIndex(1, 200, 3), 2);
  EXPECT_EQ(Layout::FrameIndex(1, 200, 1), 0) << "a set without frames shows its still";
}

TEST(CBackworkTipLayout, HitTestOfLinksBoxAndCaption) {
  const Layout two = With({1, 8});
  const Layout one = With({1});
  using Hit = Layout::HitKind;
  struct Case {
    const char* label;
    const Layout& layout;
    Layout::Point point;
    Hit kind;
    int task;
  } cases[] = {
      {"second row's link", two, {190, 60}, Hit::StopLink, 8},
      {"below the only row", one, {190, 60}, Hit::StopLink, 0},
      {"first row's link", one, {185, 30}, Hit::StopLink, 1},
      {"right of the link", one, {212, 30}, Hit::Caption, 0},
      {"between rows", two, {190, 52}, Hit::Caption, 0},
      {"above the links", two, {190, 20}, Hit::Caption, 0},
      {"minimise box", two, {220, 8}, Hit::Minimise, 0},
      {"text", two, {100, 30}, Hit::Caption, 0},
  };
  for (const auto& c : cases) {
    const auto hit = c.layout.HitTest(c.point, Layout::kWidth);
    EXPECT_EQ(hit.kind, c.kind) << c.label;
    EXPECT_EQ(hit.taskKind, c.task) << c.label;
  }
}

TEST(CBackworkTipLayout, PlaceAndGrowAroundRow500) {
  const Layout::Rect work{0, 0, 1280, 1000};
  const auto first = Layout::InitialPlace(work);
  EXPECT_EQ(first.left, 1020);
  EXPECT_EQ(first.top, 930);
  EXPECT_EQ(first.width, 230);
  EXPECT_EQ(first.height, 40);
  // Low on the screen the bottom edge stays; high up the top edge stays.
  const auto low = Layout::Resize(first, 85);
  EXPECT_EQ(low.top + low.height, first.top + first.height);
  const auto high = Layout::Resize({1020, 499, 230, 50}, 85);
  EXPECT_EQ(high.top, 499);
  EXPECT_EQ(high.height, 85);
  const auto at500 = Layout::Resize({1020, 500, 230, 50}, 85);
  EXPECT_EQ(at500.top, 465);
}

}  // namespace
