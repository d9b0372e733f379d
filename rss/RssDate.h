#pragma once
// Feed dates. Feeds and OPML files write dates as RSS 2.0 does, in the form
// of RFC 822 ("Sun, 19 May 2002 15:21:36 GMT"); the engine reads that form
// strictly into an instant and writes it in GMT. Other forms that feeds use
// (ISO 8601 in `dc:date`, plain dates, "2020/1/10 14:33:00") are read by
// ParseOtherFeedDate. The feed database keeps local OLE dates.
//
// Local time is the process's time zone (TZ and the tz database).

#include "Platform/OleDate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 100-ns units since 1601-01-01 00:00 UTC.
using FileTime = std::int64_t;

// True when the text is a date of the accepted RFC 822 form (zones: those
// RFC 822 names, the military letters, the European abbreviations such as
// CET and EEST, and "+hhmm", "+hh:mm", "+hh"); `fileTime`
// then holds the instant in UTC. It is set to 0 at the start of any call
// with a non-empty text.
bool ParseRfc822Date(std::string_view text, FileTime* fileTime);
// ParseRfc822Date, then the instant as a local calendar time.
bool Rfc822ToLocalTime(std::string_view text, SystemTime* localTime);
// The local calendar time written in GMT as
// "%s, %02d %s %d %02d:%02d:%02d GMT"; empty when it does not convert.
std::string FormatRfc822Date(const SystemTime& localTime);

// The forms other than RFC 822, as a local OLE date:
//   ISO 8601 / RFC 3339: "2003-12-31T10:14:55Z", "2011-02-04T12:30:45.123+10:30",
//     "2003-12-31T10:14:55-0700", "2026-12-14T10:00:00+10" (hours only),
//     "2026-12-14 10:00:00 +0800", "2003-12-31 10:14" (no zone: local time);
//   a date alone: "2013-07-04" (local midnight);
//   "2020/1/10 14:33:00" and "2020/1/10" (local time).
// nullopt for anything else.
std::optional<double> ParseOtherFeedDate(std::string_view text);

// Instants and local calendar times. nullopt when the time does not convert.
std::optional<SystemTime> FileTimeToLocalTime(FileTime fileTime);
std::optional<FileTime> LocalTimeToFileTime(const SystemTime& localTime);
