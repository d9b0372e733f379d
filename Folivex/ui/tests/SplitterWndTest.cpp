// ST_SplitterWnd in a real window: its sizes by owner and from the profile,
// hiding a pane, and the handle's collapse click.
#include "Folivex/ui/SplitterWnd.h"

#include <gtest/gtest.h>

#include "tests/support/EventWait.h"

#include <chrono>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Folivex/core/WindowNumbers.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// Lets the window system lay the windows out until `done`; false when that
// does not happen within a generous limit.
using Folivex::Test::DispatchUntil;

// Holds one frame at a time. Destroying the frame destroys its splitter, which then writes its
// sizes to the profile, so a test can close one window and open another to see what was kept. A
// splitter pointer is dead after DestroyFrame.
class SplitterWndTest : public testing::Test {
 protected:
  // A shown frame registered under `owner` (0: none) holding one splitter.
  ST_SplitterWnd* MakeSplitter(int owner, bool sideBySide = true, const char* section = "TestSplitterWnd") {
    frame_ = new wxFrame(nullptr, wxID_ANY, "splitter", wxPoint(0, 0), wxSize(1000, 600));
    // The splitter is not handed its owner; the number is registered on the frame, before the
    // sizes that depend on it are loaded.
    if (owner != 0) ownerMessages_ = std::make_unique<Platform::MessageWindow>(frame_, owner, nullptr);
    auto* splitter = new ST_SplitterWnd(0);
    splitter->SetProfileSection(section);
    splitter->CreatePanes(
        frame_, [](wxWindow* parent, wxWindowID id) { return new wxPanel(parent, id); },
        [](wxWindow* parent, wxWindowID id) { return new wxPanel(parent, id); }, sideBySide);
    splitter->LoadPaneSizes();
    frame_->Show();
    // Pane sizes mean nothing until the window system has laid out the 1000 pixel frame, so wait
    // for a client width near that.
    EXPECT_TRUE(DispatchUntil([&] { return splitter->GetClientSize().x > 900; }));
    return splitter;
  }

  void DestroyFrame() {
    // It was made on the frame, so it goes first.
    ownerMessages_.reset();
    frame_->Destroy();
    // wxWidgets puts off the deletion of a top-level window until events are processed. Without
    // this the sizes might not be stored yet when a test reads the profile.
    wxYield();
    // Keeps TearDown from destroying the frame a second time.
    frame_ = nullptr;
  }

  int FirstPaneWidth(ST_SplitterWnd* splitter) const { return splitter->GetPane(0)->GetSize().x; }

  void TearDown() override {
    if (frame_) DestroyFrame();
  }

  // The order of these members matters: the variable takes its path from the folder, and it is set
  // before the profile is built.
  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
  wxFrame* frame_ = nullptr;
  std::unique_ptr<Platform::MessageWindow> ownerMessages_;
};

TEST_F(SplitterWndTest, EmptyProfileGivesTheOwnersDefaultAndDestructionStoresTheSizes) {
  ST_SplitterWnd* splitter = MakeSplitter(WindowNumbers::MainFrame);
  EXPECT_TRUE(DispatchUntil([&] { return FirstPaneWidth(splitter) == 260; })) << FirstPaneWidth(splitter);
  splitter->SetSashPosition(333);
  DestroyFrame();
  const std::string stored = profile_.GetProfileString("TestSplitterWnd", "Panes_0");
  // The last number is left open, since this test sets only the width.
  EXPECT_TRUE(stored.starts_with("-1 333 -1 ")) << stored;

  ST_SplitterWnd* again = MakeSplitter(WindowNumbers::MainFrame);
  EXPECT_TRUE(DispatchUntil([&] { return FirstPaneWidth(again) == 333; })) << FirstPaneWidth(again);
}

TEST_F(SplitterWndTest, StoredHiddenColumnCountsOnlyWhereTheOwnerAllowsIt) {
  profile_.WriteProfileString("TestSplitterWnd", "Panes_0", "1 200 -1 150");
  ST_SplitterWnd* mainSplitter = MakeSplitter(WindowNumbers::MainFrame);
  EXPECT_FALSE(mainSplitter->IsPaneHidden(1));
  EXPECT_TRUE(mainSplitter->GetPane(1)->IsShown());
  DestroyFrame();

  // Written again because closing the first splitter stored that one's sizes under the same key.
  profile_.WriteProfileString("TestSplitterWnd", "Panes_0", "1 200 -1 150");
  ST_SplitterWnd* statistics = MakeSplitter(WindowNumbers::RightView);
  EXPECT_TRUE(statistics->IsPaneHidden(1));
  EXPECT_FALSE(statistics->GetPane(1)->IsShown());
  EXPECT_TRUE(DispatchUntil([&] { return FirstPaneWidth(statistics) > 900; })) << "the other pane takes the room";
  DestroyFrame();
  // The 200 must last although the first pane filled the window while the other was hidden;
  // storing the width on screen would lose the size to return to.
  EXPECT_EQ(profile_.GetProfileString("TestSplitterWnd", "Panes_0"), "1 200 -1 150") << "still hidden next time";
}

TEST_F(SplitterWndTest, TogglePaneHidesOneAndRefusesTheOther) {
  ST_SplitterWnd* splitter = MakeSplitter(0);
  splitter->SetSashPosition(240);
  ASSERT_TRUE(DispatchUntil([&] { return FirstPaneWidth(splitter) == 240; }));
  splitter->TogglePane(0);
  EXPECT_TRUE(splitter->IsPaneHidden(0));
  EXPECT_FALSE(splitter->GetPane(0)->IsShown());
  // A result of 0 is the refusal. One pane stays visible at all times, as the checks below
  // confirm.
  EXPECT_EQ(splitter->TogglePane(1), 0) << "the other pane is hidden";
  EXPECT_TRUE(splitter->GetPane(1)->IsShown());
  EXPECT_FALSE(splitter->IsPaneHidden(1));
  splitter->TogglePane(0);
  EXPECT_FALSE(splitter->IsPaneHidden(0));
  EXPECT_TRUE(DispatchUntil([&] { return FirstPaneWidth(splitter) == 240; })) << "back at its old size";
}

TEST_F(SplitterWndTest, ClickOnTheHandleCollapsesAndRestores) {
  ST_SplitterWnd* splitter = MakeSplitter(0);
  splitter->SetSashPosition(200);
  ASSERT_TRUE(DispatchUntil([&] { return FirstPaneWidth(splitter) == 200; }));

  // Sends press and release straight to the splitter's handler, so the test needs no real pointer.
  // Both come at the same point, which makes them a click and not a drag.
  const auto click = [&](const wxPoint& at) {
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetPosition(at);
      event.SetEventObject(splitter);
      splitter->GetEventHandler()->ProcessEvent(event);
    }
  };
  const wxRect handle = splitter->GetHandleRect();
  ASSERT_FALSE(handle.IsEmpty());
  EXPECT_EQ(handle.height, 80);
  // One pixel in from the edge and halfway down the handle's height of 80.
  click(handle.GetPosition() + wxPoint(1, 40));
  EXPECT_TRUE(splitter->IsCollapsed());
  EXPECT_TRUE(DispatchUntil([&] { return FirstPaneWidth(splitter) == 10; })) << FirstPaneWidth(splitter);

  // The handle is asked for again because the bar moved from 200 to 10 with the collapse; the old
  // rectangle would miss it.
  click(splitter->GetHandleRect().GetPosition() + wxPoint(1, 40));
  EXPECT_FALSE(splitter->IsCollapsed());
  EXPECT_TRUE(DispatchUntil([&] { return FirstPaneWidth(splitter) == 200; })) << FirstPaneWidth(splitter);

  splitter->SetInteractive(false);
  EXPECT_TRUE(splitter->GetHandleRect().IsEmpty()) << "no handle while the bar does not take clicks";
}

TEST_F(SplitterWndTest, StackedSplitterCollapsesToOnePixel) {
  ST_SplitterWnd* splitter = MakeSplitter(0, false);
  splitter->SetSashPosition(150);
  ASSERT_TRUE(DispatchUntil([&] { return splitter->GetPane(0)->GetSize().y == 150; }));
  // The bar lies flat between stacked panes, so the handle's 80 pixels run along its width instead
  // of its height.
  EXPECT_EQ(splitter->GetHandleRect().width, 80);
  splitter->ClickHandle();
  EXPECT_TRUE(DispatchUntil([&] { return splitter->GetPane(0)->GetSize().y == 1; }))
      << splitter->GetPane(0)->GetSize().y;
}

}  // namespace
