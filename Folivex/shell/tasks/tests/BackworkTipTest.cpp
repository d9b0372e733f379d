// The task tip as a real window under Xvfb: rows and their stop links, the
// layout after each state, and the minimise box where no notification area
// exists. Leaves build/screenshots/backwork-tip-two-rows.png.
#include "Folivex/shell/tasks/BackworkTip.h"
#include "Folivex/shell/tasks/BackworkTipLayout.h"
#include "Folivex/shell/tasks/WorkTipBox.h"
#include "Folivex/shell/tasks/tests/TaskWindowsTestSupport.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempProgramFolder.h"
#include "SRC/BackgroundTasks.h"
#include "tests/support/SystemTray.h"
#include "tests/support/WindowScreenshot.h"

#include <gtk/gtk.h>
#include <wx/taskbar.h>

namespace {

using namespace TaskWindowsTest;

class BackworkTipTest : public testing::Test {
 protected:
  void SetUp() override { folder_.CopyFromBuild("image/BackworkTip"); }

  void Click(wxWindow* window, int x, int y) {
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetEventObject(window);
      event.m_x = x;
      event.m_y = y;
      window->GetEventHandler()->ProcessEvent(event);
    }
  }

  Folivex::Test::TempProgramFolder folder_;
  FrameStandIn frame_;
};

TEST_F(BackworkTipTest, TwoRowsAndTheStopLinkOfTheSecond) {
  CBackworkTip tip;
  tip.SetTaskState(kTaskFulltextDownload, 1);
  ASSERT_TRUE(tip.IsShown());
  EXPECT_EQ(tip.GetSize().y, 50);
  const wxRect first = tip.GetScreenRect();
  tip.SetTaskState(kTaskBackupDownload, 1);
  EXPECT_EQ(tip.GetSize(), wxSize(230, 85));
  // Low on the screen the tip grows upwards.
  EXPECT_EQ(tip.GetScreenRect().GetBottom(), first.GetBottom());
  SaveScreenshot(&tip, "backwork-tip-two-rows.png");
  // The screen shows both rows, each with its underlined 终止.
  for (const int row : {0, 1}) {
    const wxRect link(183, CBackworkTipLayout::kRowTop + row * CBackworkTipLayout::kRowStep, 32, 18);
    int strokes = 0;
    EXPECT_TRUE(WaitUntil([&] {
      strokes = Folivex::Test::InkPixels(
          Folivex::Test::CaptureScreenArea(wxRect(tip.ClientToScreen(link.GetPosition()), link.GetSize())));
      return strokes > 30;
    })) << "row " << row << ": " << strokes << " pixels of 终止";
  }

  Click(&tip, 190, 60);
  ASSERT_TRUE(WaitUntil([&] { return !frame_.received.empty(); }));
  EXPECT_EQ(frame_.received[0].message, WM_TASK_STOP);
  EXPECT_EQ(frame_.received[0].wParam, static_cast<WPARAM>(kTaskBackupDownload));

  // With only the full-text row the same point lies below the last row.
  tip.SetTaskState(kTaskBackupDownload, 2);
  frame_.received.clear();
  Click(&tip, 190, 60);
  Click(&tip, 190, 30);
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  ASSERT_EQ(frame_.received.size(), 1u);
  EXPECT_EQ(frame_.received[0].wParam, static_cast<WPARAM>(kTaskFulltextDownload));
}

TEST_F(BackworkTipTest, LastTaskHidesAndTheNextShowsWhereItWas) {
  CBackworkTip tip;
  tip.SetTaskState(kTaskRecordUpdate, 1);
  tip.Move(tip.GetPosition() - wxPoint(300, 200));
  const wxPoint place = tip.GetPosition();
  tip.SetTaskState(kTaskRecordUpdate, 3);
  EXPECT_FALSE(tip.IsShown());
  tip.SetTaskState(kTaskBackupUpload, 1);
  EXPECT_TRUE(tip.IsShown());
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_EQ(tip.GetPosition().x, place.x);
}

// The animation wakes the program only while a task's row is on the
// screen: a tip hidden after its last task rests.
TEST_F(BackworkTipTest, TheAnimationRunsOnlyWhileATaskIsShown) {
  CBackworkTip tip;
  tip.SetTaskState(kTaskBackupDownload, 1);
  EXPECT_TRUE(tip.Animating()) << "the rows animate while shown";
  tip.SetTaskState(kTaskBackupDownload, 2);
  EXPECT_FALSE(tip.IsShown());
  EXPECT_FALSE(tip.Animating()) << "the last task ended";
  tip.SetTaskState(kTaskFulltextDownload, 1);
  EXPECT_TRUE(tip.Animating());
  tip.SetTaskState(kTaskFulltextDownload, 3);
  EXPECT_FALSE(tip.Animating()) << "the last task stopped";
}

TEST_F(BackworkTipTest, MinimiseWithoutANotificationAreaKeepsTheWindow) {
  if (wxTaskBarIcon::IsAvailable())
    GTEST_SKIP() << "this desktop has a notification area";
  CBackworkTip tip;
  tip.SetTaskState(kTaskFulltextDownload, 1);
  Click(&tip, 220, 8);
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_TRUE(tip.IsShown()) << "hidden without an icon, it could never come back";
}

// With a notification area on the desktop the minimise box puts the tip
// there as an icon; a click on the icon brings the tip back. Leaves build/screenshots/backwork-tip-tray-icon.png (the tray).
TEST_F(BackworkTipTest, MinimisedToTheTrayAndBackByAClickOnItsIcon) {
  Folivex::Test::SystemTray tray;
  ASSERT_TRUE(tray.IsRunning());
  ASSERT_TRUE(wxTaskBarIcon::IsAvailable()) << "the toolkit sees the tray";
  CBackworkTip tip;
  tip.SetTaskState(kTaskFulltextDownload, 1);
  ASSERT_TRUE(WaitUntil([&] { return tip.IsShownOnScreen(); }));
  Click(&tip, 220, 8);
  ASSERT_TRUE(WaitUntil([&] { return tray.Icons().size() == 1; })) << "no icon docked";
  // What the screen shows: the toolkit's own flag can come back on with a
  // late notice of the first mapping.
  EXPECT_FALSE(gtk_widget_get_mapped(tip.GetHandle()));
  EXPECT_FALSE(tip.Animating()) << "the rows do not animate in the tray";

  // The icon draws itself in its slot of the tray: the screen shows its
  // picture there, on the tray's white.
  const Folivex::Test::SystemTray::Area slot = tray.IconArea(tray.Icons().front());
  const wxRect icon(slot.x, slot.y, slot.width, slot.height);
  ASSERT_FALSE(icon.IsEmpty());
  int strokes = 0;
  EXPECT_TRUE(WaitUntil([&] {
    strokes = Folivex::Test::InkPixels(Folivex::Test::CaptureScreenArea(icon), wxRect(icon.GetSize()), *wxWHITE);
    return strokes > icon.width * icon.height / 10;
  })) << "the icon's place shows " << strokes << " pixels of a picture";
  Folivex::Test::SaveScreenArea(wxRect(wxGetDisplaySize().x - 200, 0, 200, 30), "backwork-tip-tray-icon.png");

  tray.Click(tray.Icons().front());
  // The toolkit's shown flag can come on before the click is handled: the
  // icon's going tells the click was.
  EXPECT_TRUE(WaitUntil([&] { return tray.Icons().empty(); })) << "the click did not take the icon away";
  EXPECT_TRUE(tip.IsShown()) << "the click did not bring the tip back";
  EXPECT_TRUE(tip.Animating()) << "back on the screen, the rows animate again";
}

TEST_F(BackworkTipTest, WorkTipBoxClosesItself) {
  CWorkTipBox box("后台开始进行全文下载...", nullptr);
  EXPECT_EQ(box.GetClientSize(), wxSize(260, 44)) << "sized to its picture";
  const auto start = EventClock::now();
  EXPECT_EQ(box.ShowModal(), wxID_CANCEL);
  EXPECT_GE(EventClock::now() - start, std::chrono::milliseconds(1100));
}

}  // namespace
