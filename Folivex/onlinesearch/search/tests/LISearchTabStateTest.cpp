/*
 * Checks the bookkeeping behind the tab views without opening a window: busy marks, animation
 * frames, positions and the one hidden tab. The state switches its timer through a callback, which
 * the fixture records, so a test sees each start and stop in order.
 */
#include "Folivex/onlinesearch/search/LISearchTabState.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

class LISearchTabStateTest : public testing::Test {
 protected:
  // Declared before the state, whose callback writes to it.
  std::vector<bool> timer_;
  CLISearchTabState state_{[this](bool run) { timer_.push_back(run); }};
};

// Two ticks bring the frame from 0 to 2. A second busy call reports no change and must not restart
// the animation; a missing index is refused.
TEST_F(LISearchTabStateTest, BusyTwiceKeepsItsFrame) {
  state_.Insert(-1, 0, false, false);
  EXPECT_TRUE(state_.SetBusy(0, true));
  state_.Tick();
  state_.Tick();
  EXPECT_FALSE(state_.SetBusy(0, true));
  EXPECT_EQ(state_.Item(0).m_nFrame, 2);
  EXPECT_FALSE(state_.SetBusy(5, true));
}

TEST_F(LISearchTabStateTest, TwoBusyTabsShareOneTimer) {
  state_.Insert(-1, 0, false, false);
  state_.Insert(-1, 1, true, false);
  state_.SetBusy(0, true);
  state_.SetBusy(1, true);
  EXPECT_EQ(timer_, std::vector<bool>{true});
  // One tab is still busy, so the timer goes on; the idle tab's frame falls back to -1.
  state_.SetBusy(0, false);
  EXPECT_TRUE(state_.TimerRunning());
  EXPECT_EQ(state_.Item(0).m_nFrame, -1);
  for (int i = 0; i < 8; ++i) state_.Tick();
  EXPECT_EQ(state_.Item(1).m_nFrame, 0) << "frames run 0 to 7 and round";
  state_.SetBusy(1, false);
  EXPECT_EQ(timer_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(state_.SetBusy(1, false)) << "stopping an idle tab does nothing";
  EXPECT_EQ(timer_.size(), 2u);
}

TEST_F(LISearchTabStateTest, ClosingTheLastBusyTabStopsTheTimer) {
  state_.Insert(-1, 0, false, false);
  // A tab can be inserted busy, which starts the timer without SetBusy.
  state_.Insert(1, 1, true, true);
  EXPECT_TRUE(state_.TimerRunning());
  state_.Erase(1);
  EXPECT_FALSE(state_.TimerRunning());
  // An index without a tab is ignored.
  state_.Erase(7);
  EXPECT_EQ(state_.Count(), 1u);
}

TEST_F(LISearchTabStateTest, PositionsAndBadIndexes) {
  state_.Insert(-1, 0, false, false);
  state_.Insert(-1, 1, false, false);
  // Inserting at 1 moves the old tab 1 to 2. Position 9 is beyond the three tabs and becomes 3,
  // the end.
  EXPECT_EQ(state_.Insert(1, 2, true, false), 1u);
  EXPECT_EQ(state_.Insert(9, 3, true, false), 3u);
  EXPECT_TRUE(state_.Item(1).m_bClosable);
  EXPECT_FALSE(state_.Item(2).m_bClosable);
  EXPECT_THROW(state_.Item(4), std::invalid_argument);
}

TEST_F(LISearchTabStateTest, OneHiddenTabAtATime) {
  EXPECT_FALSE(state_.Show(0, 2)) << "nothing hidden";
  // With two tabs the valid indexes are 0 and 1.
  EXPECT_FALSE(state_.Hide(2, 2));
  EXPECT_TRUE(state_.Hide(1, 2));
  EXPECT_FALSE(state_.Hide(0, 1)) << "one is hidden already";
  EXPECT_FALSE(state_.Show(3, 1));
  EXPECT_TRUE(state_.Show(1, 1));
  EXPECT_FALSE(state_.HasHidden());
}

// With three tabs, -1, 3 and 5 all become 2, the last tab's place, which pushes that tab right; 1
// is kept.
TEST(BrowserTabPositionTest, NewTabsGoBeforeTheLastTab) {
  EXPECT_EQ(BrowserTabPosition(-1, 0, 0), -1) << "the first tab is appended";
  EXPECT_EQ(BrowserTabPosition(-1, 1, 1), 0);
  EXPECT_EQ(BrowserTabPosition(-1, 3, 3), 2);
  EXPECT_EQ(BrowserTabPosition(5, 3, 3), 2);
  EXPECT_EQ(BrowserTabPosition(3, 3, 3), 2);
  EXPECT_EQ(BrowserTabPosition(1, 3, 3), 1);
}

}  // namespace
