#include "FolAtUpd/UpdateSchedule.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Platform/OleDate.h"

namespace {

using namespace std::chrono;

std::tm LocalCalendar(UpdateClockTime instant) {
  const std::time_t seconds = system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

// The local date of `day` moved by `days`, at `time` minutes after
// midnight, with the zone rules of that date.
std::tm MovedDay(const std::tm& day, int days, std::int32_t time) {
  std::tm moved = day;
  moved.tm_mday += days;
  moved.tm_hour = time / 60;
  moved.tm_min = time % 60;
  moved.tm_sec = 0;
  moved.tm_isdst = -1;
  std::mktime(&moved);
  return moved;
}

UpdateClockTime InstantOf(std::tm local) {
  local.tm_isdst = -1;
  // The clock counts nanoseconds and ends in 2262: a later date (a stamp
  // from a file) stands at a day before its end, so sums with it still fit.
  constexpr std::time_t kLast = duration_cast<seconds>(UpdateClockTime::max().time_since_epoch()).count() - 86400;
  constexpr std::time_t kFirst = duration_cast<seconds>(UpdateClockTime::min().time_since_epoch()).count() + 86400;
  return system_clock::from_time_t(std::clamp(std::mktime(&local), kFirst, kLast));
}

// The last day of the cycle counted from `from` that falls on `week`: seven
// days in a row hold every weekday once.
std::tm TargetDay(const std::tm& from, int days, std::int32_t week, std::int32_t time) {
  if (days == 1) return MovedDay(from, 1, time);
  for (int n = days;; --n) {
    const std::tm candidate = MovedDay(from, n, time);
    if (candidate.tm_wday == week || n <= days - 6) return candidate;
  }
}

}  // namespace

int CycleDays(std::int32_t cycle) {
  switch (cycle) {
    case 1:
      return 7;
    case 2:
      return 14;
    case 3:
      return 28;
    default:
      return 1;
  }
}

UpdateStarts ScheduleStarts(std::int32_t cycle, std::int32_t week, std::int32_t time, UpdateClockTime base,
                            UpdateClockTime now) {
  if (week < 0 || week > 6) week = 0;
  if (base > now) base = now;
  const int days = CycleDays(cycle);
  // Whole days, the half second rounding a span a hair short of a day.
  const auto elapsed = static_cast<std::int64_t>(
      (duration_cast<milliseconds>(now - base).count() + 500) / duration_cast<milliseconds>(24h).count());
  UpdateStarts starts;
  starts.periodMilliseconds = std::int64_t{days} * 86'400'000;
  if (elapsed >= days) {
    starts.due = now + 1min;
    starts.nextDue = InstantOf(TargetDay(LocalCalendar(now), days, week, time));
  } else {
    starts.due = InstantOf(TargetDay(LocalCalendar(base), days, week, time));
  }
  return starts;
}

double LocalOleDate(UpdateClockTime instant) {
  const std::tm local = LocalCalendar(instant);
  SystemTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  t.milliseconds = static_cast<int>(duration_cast<milliseconds>(instant.time_since_epoch()).count() % 1000);
  if (t.milliseconds < 0) t.milliseconds += 1000;
  return SystemTimeToOleDate(t).value_or(0.0);
}

UpdateClockTime FromLocalOleDate(double date) {
  const SystemTime t = OleDateToSystemTime(date).value_or(*OleDateToSystemTime(0.0));
  return InstantOf(SystemTimeToTm(t)) + milliseconds(t.milliseconds);
}
