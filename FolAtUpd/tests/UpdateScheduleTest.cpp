// When the schedule starts passes: the start times from the last pass and
// the present, in the computer's zone, and the manager's timer as settings
// change and as it fires, with a clock the test sets.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/UpdateSchedule.h"
#include "FolAtUpd/tests/UpdateTestSupport.h"
#include "Platform/OleDate.h"
#include "tests/support/WaitDeadline.h"

namespace FolAtUpdTest {
namespace {

using namespace std::chrono_literals;

// The zone of the C library's local time while it lives.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

UpdateClockTime Local(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

struct ScheduleCase {
  const char* what;
  std::int32_t cycle, week, time;
  UpdateClockTime last, now, due;
  std::optional<UpdateClockTime> nextDue;
};

// 2024-03-04 is a Monday.
TEST(UpdateScheduleTest, StartsFromTheLastPassAndThePresent) {
  const ScopedZone zone("Asia/Shanghai");
  const ScheduleCase cases[] = {
      {"last pass in the future: a full cycle from now", 0, 0, 540, Local(2024, 3, 10, 10, 0),
       Local(2024, 3, 4, 12, 0), Local(2024, 3, 5, 9, 0), std::nullopt},
      {"daily, 25 hours ago: one minute from now, then tomorrow", 0, 0, 540, Local(2024, 3, 3, 11, 0),
       Local(2024, 3, 4, 12, 0), Local(2024, 3, 4, 12, 1), Local(2024, 3, 5, 9, 0)},
      {"daily, yesterday evening, time ahead today: today", 0, 0, 540, Local(2024, 3, 3, 20, 0),
       Local(2024, 3, 4, 8, 0), Local(2024, 3, 4, 9, 0), std::nullopt},
      {"daily, a catch-up pass this morning: tomorrow", 0, 0, 540, Local(2024, 3, 4, 7, 0),
       Local(2024, 3, 4, 7, 5), Local(2024, 3, 5, 9, 0), std::nullopt},
      {"daily at 23:59", 0, 0, 1439, Local(2024, 3, 4, 7, 0), Local(2024, 3, 4, 7, 5),
       Local(2024, 3, 5, 23, 59), std::nullopt},
      {"weekly on Friday, not due from a Monday: that Friday", 1, 5, 540, Local(2024, 3, 4, 10, 0),
       Local(2024, 3, 6, 10, 0), Local(2024, 3, 8, 9, 0), std::nullopt},
      {"weekly, overdue: one minute, then the Friday within a week", 1, 5, 540, Local(2024, 2, 20, 10, 0),
       Local(2024, 3, 4, 12, 0), Local(2024, 3, 4, 12, 1), Local(2024, 3, 8, 9, 0)},
      {"week 7 is Sunday", 1, 7, 540, Local(2024, 3, 4, 10, 0), Local(2024, 3, 5, 10, 0),
       Local(2024, 3, 10, 9, 0), std::nullopt},
      {"two weeks on Wednesday", 2, 3, 540, Local(2024, 3, 4, 10, 0), Local(2024, 3, 5, 10, 0),
       Local(2024, 3, 13, 9, 0), std::nullopt},
      {"four weeks on Monday, from a firing", 3, 1, 540, Local(2024, 3, 4, 9, 0), Local(2024, 3, 4, 9, 0),
       Local(2024, 4, 1, 9, 0), std::nullopt},
      {"four weeks, the firing after that", 3, 1, 540, Local(2024, 4, 1, 9, 0), Local(2024, 4, 1, 9, 0),
       Local(2024, 4, 29, 9, 0), std::nullopt},
      {"a pass still running when the timer fires: from the firing", 0, 0, 540, Local(2024, 3, 4, 9, 0),
       Local(2024, 3, 4, 9, 0), Local(2024, 3, 5, 9, 0), std::nullopt},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const UpdateStarts starts = ScheduleStarts(c.cycle, c.week, c.time, c.last, c.now);
    EXPECT_EQ(starts.due, c.due);
    EXPECT_EQ(starts.nextDue, c.nextDue);
    EXPECT_EQ(starts.periodMilliseconds, std::int64_t{CycleDays(c.cycle)} * 86'400'000);
  }
  EXPECT_EQ(CycleDays(3) * std::int64_t{86'400'000}, 2'419'200'000);
}

// 2024-03-31 02:00 Berlin time jumps to 03:00: the start after a pass on
// the 30th stays at 09:00 local, 23 hours later.
// A stamp past the clock's end (the year 2262) stands at its end instead of
// wrapping round to a date long past.
TEST(UpdateScheduleTest, AStampPastTheClocksEndStaysLate) {
  const double late = ParseOleDateText("2527-05-06 09:30:00").value();
  const double earlier = ParseOleDateText("2100-01-01 00:00:00").value();
  EXPECT_GT(FromLocalOleDate(late), FromLocalOleDate(earlier));
}

TEST(UpdateScheduleTest, ASummerTimeChangeKeepsTheLocalTime) {
  const ScopedZone zone("Europe/Berlin");
  const UpdateClockTime last = Local(2024, 3, 30, 9, 0);
  const UpdateStarts starts = ScheduleStarts(0, 0, 540, last, last + 5min);
  EXPECT_EQ(starts.due, Local(2024, 3, 31, 9, 0));
  EXPECT_EQ(starts.due - last, 23h);
  const UpdateClockTime autumn = Local(2024, 10, 26, 9, 0);
  EXPECT_EQ(ScheduleStarts(0, 0, 540, autumn, autumn).due - autumn, 25h);
}

// The search site keeps New York's time, whatever the computer's zone.
TEST(SearchSiteTimeTest, TheComputersTimeBecomesTheSitesTime) {
  struct Case {
    const char* zone;
    const char* local;
    const char* site;
  };
  const Case cases[] = {
      {"Asia/Shanghai", "2013-07-04 09:00:00", "2013-07-03 21:00:00"},
      {"Asia/Shanghai", "2013-01-10 09:00:00", "2013-01-09 20:00:00"},
      {"UTC", "2013-07-04 09:00:00", "2013-07-04 05:00:00"},
      {"UTC", "2013-01-10 09:00:00", "2013-01-10 04:00:00"},
      {"UTC", "2013-03-10 06:59:00", "2013-03-10 01:59:00"},
      {"UTC", "2013-03-10 07:00:00", "2013-03-10 03:00:00"},
      {"Europe/Berlin", "2013-03-30 12:00:00", "2013-03-30 07:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zone << " " << c.local);
    const ScopedZone zone(c.zone);
    const double site = CUpdateTask::ConvertToSearchSiteTime(*ParseOleDateText(c.local));
    EXPECT_EQ(FormatOleDate(site).value_or("?"), c.site);
  }
}

// A clock that stands where the test puts it; the timer's wait looks again
// every millisecond.
class SetClock final : public CWaitTimeThread::IClock {
 public:
  explicit SetClock(UpdateClockTime now) : now_(now) {}
  void Set(UpdateClockTime now) { now_ = now; }
  UpdateClockTime Now() override { return now_.load(); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, UpdateClockTime) override {
    wake.wait_for(lock, 1ms);
  }

 private:
  std::atomic<UpdateClockTime> now_;
};

class ScheduleManagerTest : public UpdateServerFixture {
 protected:
  // "AuCfg.xml" names the last pass: 2024-05-06 09:30, a Monday.
  void MakeManager(UpdateClockTime now) {
    WriteAuCfgFile({});
    clock = std::make_unique<SetClock>(now);
    manager = MakeComObject<CUpdateManager>();
    manager->SetClock(clock.get());
    ASSERT_EQ(manager->Init(), S_OK);
  }
  void TearDown() override {
    if (manager) manager->Stop();
  }
  UpdateClockTime Due() { return CWaitTimeThread::FromFileTime(manager->ScheduleTimer().DueTime()); }

  ScopedZone zone{"Asia/Shanghai"};
  std::unique_ptr<SetClock> clock;
  CComPtr<CUpdateManager> manager;
};

TEST_F(ScheduleManagerTest, SetPolicyTimerTakesOnlyValuesInRange) {
  MakeManager(Local(2024, 5, 7, 8, 0));
  struct Case {
    std::int32_t cycle, week, time;
    HRESULT expected;
  };
  const Case cases[] = {{0, 0, 1439, S_OK},        {3, 6, 0, S_OK},          {4, 0, 540, E_INVALIDARG},
                        {-1, 0, 540, E_INVALIDARG}, {1, 7, 540, E_INVALIDARG}, {1, -1, 540, E_INVALIDARG},
                        {0, 0, 1440, E_INVALIDARG}, {0, 0, -1, E_INVALIDARG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cycle << "," << c.week << "," << c.time);
    ASSERT_EQ(manager->SetPolicyTimer(0, 0, 540), S_OK);
    EXPECT_EQ(manager->SetPolicyTimer(c.cycle, c.week, c.time), c.expected);
    std::int32_t cycle = -1, week = -1, time = -1;
    manager->get_Cycle(&cycle);
    manager->get_Week(&week);
    manager->get_Time(&time);
    const bool taken = c.expected == S_OK;
    EXPECT_EQ(cycle, taken ? c.cycle : 0);
    EXPECT_EQ(week, taken ? c.week : 0);
    EXPECT_EQ(time, taken ? c.time : 540);
  }
}

// The last pass ran yesterday at 09:30, today's 09:00 is still ahead: the
// start and a settings change both count from that pass, so today's start
// stays today.
TEST_F(ScheduleManagerTest, StartUpAndSettingsChangesArmFromTheLastPass) {
  MakeManager(Local(2024, 5, 7, 8, 0));
  ASSERT_EQ(manager->SetPolicyTimer(0, 0, 540), S_OK);
  EXPECT_EQ(Due(), Local(2024, 5, 7, 9, 0));
  ASSERT_EQ(manager->SetPolicyTimer(0, 0, 600), S_OK);
  EXPECT_EQ(Due(), Local(2024, 5, 7, 10, 0));
  ASSERT_EQ(manager->SetPolicyTimer(1, 5, 600), S_OK);
  EXPECT_EQ(Due(), Local(2024, 5, 10, 10, 0));
  EXPECT_TRUE(manager->ScheduleTimer().HasThread());

  ASSERT_EQ(manager->put_UseAutoUpdate(VARIANT_FALSE), S_OK);
  EXPECT_FALSE(manager->ScheduleTimer().HasThread());
  ASSERT_EQ(manager->SetPolicyTimer(0, 0, 540), S_OK);
  EXPECT_FALSE(manager->ScheduleTimer().HasThread());
  ASSERT_EQ(manager->put_UseAutoUpdate(VARIANT_TRUE), S_OK);
  EXPECT_TRUE(manager->ScheduleTimer().HasThread());
  EXPECT_EQ(Due(), Local(2024, 5, 7, 9, 0));
}

// Overdue at the start: a pass one minute later, which stamps the last
// pass; the timer then waits for tomorrow's 09:00, not another minute.
TEST_F(ScheduleManagerTest, AFiringStartsOnePassAndWaitsForTheNextDay) {
  MakeManager(Local(2024, 5, 8, 12, 0));
  const auto sink = MakeComObject<RecordingSink>();
  DWORD cookie = 0;
  manager->Advise(sink.Get(), &cookie);
  ASSERT_EQ(manager->SetPolicyTimer(0, 0, 540), S_OK);
  EXPECT_EQ(Due(), Local(2024, 5, 8, 12, 1));

  clock->Set(Local(2024, 5, 8, 12, 1));
  Folivex::Test::PollUntil([&] { return Due() == Local(2024, 5, 9, 9, 0); });
  EXPECT_EQ(Due(), Local(2024, 5, 9, 9, 0));
  double last = 0;
  manager->get_LastUpdateTime(&last);
  EXPECT_EQ(FromLocalOleDate(last), Local(2024, 5, 8, 12, 1));
  EXPECT_EQ(std::count(sink->heard.begin(), sink->heard.end(), "OnUpdateStart"), 1);
  manager->Unadvise(cookie);
}

// A pass that starts at 08:00:00.7 is stamped 08:00:00, in the server and
// in the file: a stamp of the next second would make a run of that pass in
// its first moments look older than the pass, and run again when the pass
// is resumed after a crash.
TEST_F(ScheduleManagerTest, APassIsStampedWithTheSecondItStartedIn) {
  MakeManager(Local(2024, 5, 7, 8, 0) + 700ms);
  ASSERT_EQ(manager->Start(), S_OK);
  double last = 0;
  manager->get_LastUpdateTime(&last);
  EXPECT_EQ(FromLocalOleDate(last), Local(2024, 5, 7, 8, 0));
  const AuCfgContent stamped = ReadAuCfg(AuCfgPath()).value();
  EXPECT_EQ(FromLocalOleDate(std::max(stamped.passStart, stamped.lastUpdate)), Local(2024, 5, 7, 8, 0))
      << home.ReadFile("AuCfg.xml");
}

// The main program marks an update due at 08:00 with today's 09:00 still
// ahead: a pass starts a minute later, the file and the server's own writes
// say no pass ran until that pass ends and stamps its start.
TEST_F(ScheduleManagerTest, AnUpdateMarkedDueStartsAPassAMinuteLater) {
  MakeManager(Local(2024, 5, 7, 8, 0));
  ASSERT_EQ(manager->SetPolicyTimer(0, 0, 540), S_OK);
  ASSERT_EQ(Due(), Local(2024, 5, 7, 9, 0));
  ASSERT_EQ(manager->MarkUpdateDue(), S_OK);
  EXPECT_EQ(Due(), Local(2024, 5, 7, 8, 1));
  double last = -1;
  manager->get_LastUpdateTime(&last);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0);
  ASSERT_EQ(manager->SetPolicyTimer(0, 0, 600), S_OK);
  ASSERT_EQ(manager->Save(), S_OK);
  EXPECT_EQ(Due(), Local(2024, 5, 7, 8, 1)) << "a settings change keeps the mark";
  EXPECT_EQ(ReadAuCfg(AuCfgPath()).value().lastUpdate, 0);

  clock->Set(Local(2024, 5, 7, 8, 1));
  double stamped = 0;
  Folivex::Test::PollUntil([&] {
    stamped = ReadAuCfg(AuCfgPath()).value_or(AuCfgContent{}).lastUpdate;
    return stamped != 0;
  });
  EXPECT_EQ(FromLocalOleDate(stamped), Local(2024, 5, 7, 8, 1)) << home.ReadFile("AuCfg.xml");
}

}  // namespace
}  // namespace FolAtUpdTest
