#pragma once
// When the auto-update server starts its next scheduled pass. A start is a
// local date at the configured time of day, turned into an instant with the
// zone rules of that date (the tz database through the C library), so a
// pass keeps its local time across summer-time changes.

#include <chrono>
#include <cstdint>
#include <optional>

using UpdateClockTime = std::chrono::system_clock::time_point;

struct UpdateStarts {
  // The next firing.
  UpdateClockTime due;
  // A one-time firing after `due` (an overdue pass fires soon, then on its
  // target day); none when the firing after `due` is a period later.
  std::optional<UpdateClockTime> nextDue;
  std::int64_t periodMilliseconds = 0;
};

// The cycle's length in days: 7, 14 or 28 for cycles 1, 2 and 3, else 1.
int CycleDays(std::int32_t cycle);

// The starts after a pass at `base` (taken as `now` when later), seen at
// `now`: overdue when a whole cycle of days has passed (a start in one
// minute, then the target day); otherwise the target day. The target day
// is the day after the base's for a daily cycle, else the last day of the
// cycle from the base (counted from now when overdue) that falls on `week`
// (0 = Sunday; outside 0..6 taken as 0). `time` is minutes after midnight.
UpdateStarts ScheduleStarts(std::int32_t cycle, std::int32_t week, std::int32_t time, UpdateClockTime base,
                            UpdateClockTime now);

// OLE dates are local times; an instant before 0100 or after 9999 gives
// 0 and the instant of OLE date 0.
double LocalOleDate(UpdateClockTime instant);
UpdateClockTime FromLocalOleDate(double date);
