// The main window's placement in the profile section "MainFrm".
#include "Folivex/shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

class MainFramePlacementTest : public testing::Test {
 protected:
  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
};

TEST_F(MainFramePlacementTest, SavedPlacementComesBack) {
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
    ASSERT_TRUE(WindowPlacement::Save(profile_, "MainFrm", {0, 0, 800, 600}));
    profile_.WriteProfileInt("MainFrm", c.entry, c.value);
    EXPECT_FALSE(WindowPlacement::Load(profile_, "MainFrm")) << c.label;
  }
  ASSERT_TRUE(WindowPlacement::Save(profile_, "MainFrm", {0, 0, 800, 600}));
  EXPECT_TRUE(WindowPlacement::Load(profile_, "MainFrm")) << "the origin is a place";
  profile_.DeleteProfileEntry("MainFrm", "Height");
  EXPECT_FALSE(WindowPlacement::Load(profile_, "MainFrm")) << "a missing value";
}

TEST(MainFrameSmallScreenTest, WidenedByTenPixelsOnlyOnTheSmallScreen) {
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({0, 0, 1024, 738}, 1024, 768), (WindowRect{-10, 0, 1034, 738}));
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({100, 20, 800, 600}, 1024, 768), (WindowRect{90, 20, 810, 600}));
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({0, 0, 1024, 738}, 1280, 1024), (WindowRect{0, 0, 1024, 738}));
  EXPECT_EQ(WindowPlacement::FitToSmallScreen({0, 0, 1024, 738}, 1024, 600), (WindowRect{0, 0, 1024, 738}));
}

}  // namespace
