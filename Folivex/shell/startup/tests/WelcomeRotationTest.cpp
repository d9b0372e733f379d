/*
 * Checks which item a rotation shows first and what its ticks show afterwards, with no window
 * involved. The callback given to Start stands for the attempt to show an item: false passes the
 * walk on to the next item, true ends it. Each test adds its items before it calls Start, and the
 * ticks are drained only after that, until a null marks the end.
 */
#include "Folivex/shell/startup/WelcomeRotation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace {

class WelcomeRotationTest : public testing::Test {
 protected:
  // Two bytes are enough for a file that exists: in these tests the callback, not a picture
  // decoder, accepts or refuses it.
  std::filesystem::path Picture(const char* name) { return folder_.WriteFile(name, "BM"); }
  std::filesystem::path Missing(const char* name) { return folder_.Path() / name; }

  // The file names of the items the ticks show until the rotation ends.
  static std::vector<std::string> Ticks(CWelcomeRotation& rotation) {
    // Draining moves the rotation to its end, so what a test checks afterwards is the finished
    // state.
    std::vector<std::string> shown;
    while (const WelcomeItem* item = rotation.NextTick()) shown.push_back(item->path.filename().string());
    return shown;
  }

  Folivex::Test::TempProgramFolder folder_;
};

TEST_F(WelcomeRotationTest, ThreePicturesShowInTurnForTheirTotalTime) {
  CWelcomeRotation rotation;
  for (const char* name : {"1.bmp", "2.bmp", "3.bmp"}) rotation.AddItem({Picture(name), kWelcomePicture});
  const WelcomeItem* first = rotation.Start([](const WelcomeItem&) { return true; });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->path.filename(), "1.bmp");
  // Three pictures of 2000 each give 6000.
  EXPECT_EQ(rotation.TotalTime(2000), 6000);
  EXPECT_EQ(Ticks(rotation), (std::vector<std::string>{"2.bmp", "3.bmp"}));
  EXPECT_FALSE(rotation.IsRotating());
}

TEST_F(WelcomeRotationTest, MissingFirstShowsTheSecondAndRotatesFromTheSecond) {
  CWelcomeRotation rotation;
  rotation.AddItem({Missing("1.bmp"), kWelcomePicture});
  rotation.AddItem({Picture("2.bmp"), kWelcomePicture});
  rotation.AddItem({Picture("3.bmp"), kWelcomePicture});
  std::vector<std::string> offered;
  const WelcomeItem* first = rotation.Start([&](const WelcomeItem& item) {
    offered.push_back(item.path.filename().string());
    return true;
  });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"2.bmp"}));
  // The ticks begin at the second item added, whichever item Start showed, so 2.bmp comes up twice
  // here.
  EXPECT_EQ(Ticks(rotation), (std::vector<std::string>{"2.bmp", "3.bmp"}));
}

TEST_F(WelcomeRotationTest, WalkStopsAtTheFirstItemShown) {
  CWelcomeRotation rotation;
  rotation.AddItem({Picture("broken.bmp"), kWelcomePicture});
  rotation.AddItem({Picture("player"), kWelcomeProgram});
  rotation.AddItem({Picture("3.bmp"), kWelcomePicture});
  const WelcomeItem* first =
      rotation.Start([](const WelcomeItem& item) { return item.path.filename() != "broken.bmp"; });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind, kWelcomeProgram);
  // A film does not rotate.
  EXPECT_FALSE(rotation.IsRotating());
}

TEST_F(WelcomeRotationTest, NothingToShow) {
  CWelcomeRotation rotation;
  EXPECT_EQ(rotation.Start([](const WelcomeItem&) { return true; }), nullptr);
  rotation.AddItem({Picture("only.bmp"), kWelcomePicture});
  // The rotation that had nothing to show can be started again once it has an item.
  EXPECT_NE(rotation.Start([](const WelcomeItem&) { return true; }), nullptr);
  EXPECT_FALSE(rotation.IsRotating());
  EXPECT_EQ(rotation.TotalTime(5000), 5000);
}

}  // namespace
