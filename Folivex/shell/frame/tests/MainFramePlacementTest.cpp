// The main window's placement in the profile section "MainFrm".
#include "Folivex/shell/frame/WindowPlacement.h"

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// The rectangles here are left, top, width and height, and no window is opened for them. The
// fixture's tests go through a profile kept in a temporary folder: Save writes the four values,
// and Load gives them back, or nothing when they make no window. The other tests hand literal
// numbers to the functions that fit a rectangle to a screen or work area, centre it, or tell
// whether it had filled the area.
class MainFramePlacementTest : public testing::Test {
 protected:
  // Declared first because profileDir_ takes its path, and members are built in the order of their
  // declaration.
  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
};

TEST_F(MainFramePlacementTest, SavedPlacementComesBack) {
  // Has to come before the first Save, while the profile of the new folder is still empty.
  EXPECT_FALSE(WindowPlacement::Load(profile_, "MainFrm")) << "first start: the default place";
  ASSERT_TRUE(WindowPlacement::Save(profile_, "MainFrm", {30, 40, 900, 600}));
  EXPECT_EQ(WindowPlacement::Load(profile_, "MainFrm"), (WindowRect{30, 40, 900, 600}));
  EXPECT_EQ(profile_.GetProfileInt("MainFrm", "Width", 0), 900);
}

TEST_F(MainFramePlacementTest, ValuesThatMakeNoWindowKeepTheDefault) {
  struct Case {
    const char* label;
    const char* entry;
    int value;
  };
  for (const Case& c : {Case{"negative left", "Left", -1}, Case{"negative top", "Top", -5},
                        Case{"zero width", "Width", 0}, Case{"zero height", "Height", 0}}) {
    // Saved afresh each round, so the bad value of the round before is gone and just one entry is
    // wrong.
    ASSERT_TRUE(WindowPlacement::Save(profile_, "MainFrm", {0, 0, 800, 600}));
    profile_.WriteProfileInt("MainFrm", c.entry, c.value);
    EXPECT_FALSE(WindowPlacement::Load(profile_, "MainFrm")) << c.label;
  }
  ASSERT_TRUE(WindowPlacement::Save(profile_, "MainFrm", {0, 0, 800, 600}));
  // Zero is allowed for left and top but not for width and height, as the cases above show.
  EXPECT_TRUE(WindowPlacement::Load(profile_, "MainFrm")) << "the origin is a place";
  profile_.DeleteProfileEntry("MainFrm", "Height");
  EXPECT_FALSE(WindowPlacement::Load(profile_, "MainFrm")) << "a missing value";
}

TEST(MainFrameSmallScreenTest, WidenedByTenPixelsOnlyOnTheSmallScreen) {
  // The left edge goes 10 pixels out and the width grows by the same 10, so the right edge stays:
  // -10 + 1034 = 1024.
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({0, 0, 1024, 738}, 1024, 768), (WindowRect{-10, 0, 1034, 738}));
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({100, 20, 800, 600}, 1024, 768), (WindowRect{90, 20, 810, 600}));
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({0, 0, 1024, 738}, 1280, 1024), (WindowRect{0, 0, 1024, 738}));
  // The width of the small screen is not enough; its height has to be 768 as well.
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({0, 0, 1024, 738}, 1024, 600), (WindowRect{0, 0, 1024, 738}));
}

TEST(MainFrameWorkAreaTest, TheWindowStaysWhollyInsideTheWorkArea) {
  const WindowRect screen{0, 0, 1280, 1024};
  // The last two numbers are a size, not a corner: 30 + 994 reaches the bottom at 1024.
  const WindowRect panelled{0, 30, 1280, 994};  // a top panel of 30 pixels
  struct Case {
    const char* label;
    WindowRect frame;
    WindowRect area;
    WindowRect expected;
  };
  for (const Case& c : {
           // The fit keeps 8 pixels of the width and 40 of the height free, so 1280 by 1024 holds
           // at most 1272 by 984. The second case moves to 1280 - 8 - 1100 = 172 and 1024 - 40 -
           // 760 = 224. Size is cut before the position is settled, which is why the third case
           // ends at 0, 0.
           Case{"a placement that fits stays", {30, 40, 900, 600}, screen, {30, 40, 900, 600}},
           Case{"the default size below the splash", {182, 304, 1100, 760}, screen, {172, 224, 1100, 760}},
           Case{"from a larger screen", {1500, 900, 1800, 1100}, screen, {0, 0, 1272, 984}},
           Case{"above a top panel", {10, 0, 800, 600}, panelled, {10, 30, 800, 600}},
           Case{"wider than the area", {-40, 10, 1400, 500}, screen, {0, 10, 1272, 500}},
       }) {
    EXPECT_EQ(WindowPlacement::FitToWorkArea(c.frame, c.area), c.expected) << c.label;
  }
}

TEST(MainFrameWorkAreaTest, AWindowThatFilledTheWorkAreaWasMaximized) {
  const WindowRect screen{0, 0, 1280, 1024};
  EXPECT_TRUE(WindowPlacement::WasMaximized({0, 0, 1280, 1004}, screen)) << "less a title bar of 20";
  EXPECT_TRUE(WindowPlacement::WasMaximized({0, 0, 1280, 983}, screen)) << "less a title bar and a lower edge";
  EXPECT_TRUE(WindowPlacement::WasMaximized({0, 30, 1280, 994}, screen));
  // 1272 is the widest that FitToWorkArea leaves on this screen, so a window that was merely
  // fitted is not mistaken for a maximized one.
  EXPECT_FALSE(WindowPlacement::WasMaximized({0, 0, 1272, 1004}, screen)) << "room for the borders";
  EXPECT_FALSE(WindowPlacement::WasMaximized({0, 0, 1280, 700}, screen)) << "a wide, low window";
  EXPECT_FALSE(WindowPlacement::WasMaximized({86, 112, 1100, 760}, screen));
}

TEST(MainFrameWorkAreaTest, TheFirstStartIsCentred) {
  // The same 8 and 40 pixels are taken off before halving: (1280 - 8 - 1100) / 2 = 86 and (1024 -
  // 40 - 760) / 2 = 112.
  EXPECT_EQ(WindowPlacement::CentreInWorkArea(1100, 760, {0, 0, 1280, 1024}), (WindowRect{86, 112, 1100, 760}));
  EXPECT_EQ(WindowPlacement::CentreInWorkArea(1100, 760, {0, 0, 1024, 768}), (WindowRect{0, 0, 1016, 728}))
      << "shrunk to the small screen";
  // The area's own origin is added to the centred offset: 1280 + (1920 - 8 - 1100) / 2 = 1686.
  EXPECT_EQ(WindowPlacement::CentreInWorkArea(1100, 760, {1280, 0, 1920, 1080}), (WindowRect{1686, 140, 1100, 760}))
      << "a second display to the right";
}

}  // namespace
