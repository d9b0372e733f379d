/*
 * Checks the usage recorder on a temporary UseHabit.xml and a clock the tests move by hand, so
 * that durations are exact. A recorder loads the file, AddRecord supplies a record if there is
 * none, and RecordUse then adds to the count and seconds of its key. Time runs from one use to the
 * next use, stop or close, which is when the earlier key gets its seconds. Two tests save and
 * compare the text of the file.
 */
#include "Folivex/core/UseHabit.h"

#include <regex>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace {

class UseHabitTest : public ::testing::Test {
 protected:
  std::filesystem::path Path() const { return home_.Path() / "UseHabit.xml"; }
  CUseHabit MakeRecorder() {
    // The recorder reads now_ through the fixture, so Advance also moves the clock of one already
    // made, and it must not outlive the fixture.
    return CUseHabit(Path(), [this] { return now_; });
  }
  std::string Attribute(CUseHabit& habit, const char* key, const char* attribute) {
    return habit.GetRecord().GetChild(key).GetAttribute(attribute);
  }
  void Advance(std::int64_t milliseconds) { now_ += milliseconds; }

  Folivex::Test::TempProgramFolder home_;
  std::int64_t now_ = 1'700'000'000'000;
};

TEST_F(UseHabitTest, FirstStartMakesTheRecordAndLaterStartsKeepIt) {
  {
    // The block destroys the first recorder before the second one loads what it saved.
    CUseHabit habit = MakeRecorder();
    EXPECT_FALSE(habit.GetRecord());
    habit.AddRecord("6.1.0.0.Linux.64", "", "4.0.0.0");
    ASSERT_TRUE(habit.Save());
  }
  EXPECT_NE(home_.ReadFile("UseHabit.xml").find(R"(<Record StartTime="1700000000000" OsVer="6.1.0.0.Linux.64" )"
                                                 R"(WordVer="" Soft="Folivex" Ver="4.0.0.0")"),
            std::string::npos)
      << home_.ReadFile("UseHabit.xml");
  Advance(5000);
  CUseHabit again = MakeRecorder();
  again.AddRecord("other", "", "5");
  EXPECT_EQ(again.GetRecord().GetAttribute("StartTime"), "1700000000000");
  EXPECT_EQ(again.GetRecord().GetAttribute("Ver"), "4.0.0.0");
}

TEST_F(UseHabitTest, MalformedFileGivesAFreshRootThatReplacesIt) {
  // The text breaks off inside a tag, so no record can be taken from it.
  home_.WriteFile("UseHabit.xml", "<UseHabit><Record");
  CUseHabit habit = MakeRecorder();
  EXPECT_EQ(habit.GetRoot().GetName(), "UseHabit");
  EXPECT_FALSE(habit.GetRecord());
  habit.AddRecord("", "", "");
  habit.RecordUse("EXPORT");
  ASSERT_TRUE(habit.Save());
  EXPECT_NE(home_.ReadFile("UseHabit.xml").find(R"(<EXPORT StartTime="1700000000000" Count="1" Time="1")"),
            std::string::npos);
}

TEST_F(UseHabitTest, AThenBNinetySecondsLater) {
  CUseHabit habit = MakeRecorder();
  habit.AddRecord("", "", "");
  habit.RecordUse("A");
  EXPECT_EQ(Attribute(habit, "A", "Time"), "1");
  Advance(90'000);
  habit.RecordUse("B");
  // The use itself counts 1 second, and the 90 up to the use of B are added to it.
  EXPECT_EQ(Attribute(habit, "A", "Time"), "91");
  EXPECT_EQ(Attribute(habit, "B", "Count"), "1");
  EXPECT_EQ(Attribute(habit, "B", "Time"), "1");
  EXPECT_EQ(Attribute(habit, "B", "StartTime"), "1700000090000");
}

TEST_F(UseHabitTest, StopsAndCloseCountEachSecondOnce) {
  CUseHabit habit = MakeRecorder();
  habit.AddRecord("", "", "");
  habit.RecordUse("A");
  Advance(30'000);
  habit.StopTiming();
  EXPECT_EQ(Attribute(habit, "A", "Time"), "31");
  Advance(30'000);
  habit.StopTiming();
  EXPECT_EQ(Attribute(habit, "A", "Time"), "31") << "a second stop adds nothing";
  // Timing ended at the first stop, so the close adds no seconds to A; EndTime is the start plus
  // twice 30'000 ms.
  habit.RecordClose();
  EXPECT_EQ(Attribute(habit, "A", "Time"), "31");
  EXPECT_EQ(habit.GetRecord().GetAttribute("EndTime"), "1700000060000");

  habit.RecordUse("A");
  Advance(10'400);
  habit.RecordClose();
  EXPECT_EQ(Attribute(habit, "A", "Count"), "2");
  EXPECT_EQ(Attribute(habit, "A", "Time"), "42") << "31 + 1 at the use + 10 rounded";
}

TEST_F(UseHabitTest, UpdateKeysAreCountedNeverTimed) {
  CUseHabit habit = MakeRecorder();
  habit.AddRecord("", "", "");
  habit.RecordUse("LI_MANAGE");
  Advance(20'000);
  // An update key ends the timing of LI_MANAGE at 1 + 20 seconds and starts none of its own, so
  // the next 20 seconds go to no key.
  habit.RecordUse("PUBMED_UPDATE");
  EXPECT_EQ(Attribute(habit, "LI_MANAGE", "Time"), "21") << "the use before is still timed";
  EXPECT_EQ(Attribute(habit, "PUBMED_UPDATE", "Count"), "1");
  EXPECT_FALSE(Attribute(habit, "PUBMED_UPDATE", "StartTime").empty());
  Advance(20'000);
  habit.RecordUse("AUTO_UPDATE");
  habit.RecordClose();
  EXPECT_EQ(Attribute(habit, "PUBMED_UPDATE", "Time"), "");
  EXPECT_EQ(Attribute(habit, "AUTO_UPDATE", "Time"), "");
  EXPECT_EQ(Attribute(habit, "LI_MANAGE", "Time"), "21");
  EXPECT_TRUE(CUseHabit::IsUpdateKind("PERIOSCAN_UPDATE"));
  EXPECT_FALSE(CUseHabit::IsUpdateKind("pdf_update")) << "keys are compared exactly";
}

TEST_F(UseHabitTest, NetInfoCountsOnceAndTabsOutsideTheFourAreIgnored) {
  CUseHabit habit = MakeRecorder();
  habit.AddRecord("", "", "");
  habit.RecordNetInfo();
  Advance(3000);
  habit.RecordNetInfo();
  habit.RecordNetInfo();
  EXPECT_EQ(Attribute(habit, "NetInfo", "Count"), "1");
  EXPECT_EQ(Attribute(habit, "NetInfo", "Time"), "1");

  // 3 is the last tab counted from 0; 4 and -1 lie just outside on either side.
  habit.RecordTabUse(3);
  habit.RecordTabUse(4);
  habit.RecordTabUse(-1);
  EXPECT_EQ(Attribute(habit, "FullFileTab", "Count"), "1");
  EXPECT_EQ(habit.GetRecord().GetChild("FullFileTab").GetNextSibling().GetName(), "") << "nothing after the tab";
}

TEST_F(UseHabitTest, NonNumericCountsAndTimesCountAsZero) {
  // "12px" has to read as 0 rather than 12, or the use would leave 13.
  home_.WriteFile("UseHabit.xml", R"(<UseHabit><Record><A Count="many" Time="12px"/></Record></UseHabit>)");
  CUseHabit habit = MakeRecorder();
  habit.RecordUse("A");
  EXPECT_EQ(Attribute(habit, "A", "Count"), "1");
  EXPECT_EQ(Attribute(habit, "A", "Time"), "1");
}

TEST(GetOsVersionText, ReleaseNumbersSystemAndWordSize) {
  // regex_match needs the whole text to fit, as 6.1.0.0.Linux.64 does; the fourth number is fixed
  // at 0.
  EXPECT_TRUE(std::regex_match(GetOsVersionText(), std::regex(R"(\d+\.\d+\.\d+\.0\.\w+\.(64|32))")))
      << GetOsVersionText();
}

}  // namespace
