#pragma once
// OLE automation dates: days since 1899-12-30 00:00 as a double, the time of
// day in the fraction. Databases and settings store local times this way.
//
// Before 1899-12-30 the whole days count backwards but the fraction still
// runs forwards: -1.25 is 1899-12-29 06:00. Conversions round to the nearest
// second, so a value a hair below noon still reads as 12:00:00. Dates
// outside 0100-01-01 .. 9999-12-31 do not convert.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

struct SystemTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    int dayOfWeek = 0; // 0 = Sunday; filled by OleDateToSystemTime, ignored on input
};

constexpr double kMinOleDate = -657434.0;      // 0100-01-01
constexpr double kMaxOleDate = 2958465.99999;  // 9999-12-31 23:59:59

std::optional<SystemTime> OleDateToSystemTime(double date);
// nullopt for a field out of range (month 13, 31 April, hour 24, ...).
std::optional<double> SystemTimeToOleDate(const SystemTime& time);

// The calendar fields as the C library's broken-down time, its summer time
// left for mktime to find (tm_isdst -1).
std::tm SystemTimeToTm(const SystemTime& time);

// strftime of the date (for example "%Y-%m-%d %H:%M:%S"); nullopt when the
// date does not convert.
std::optional<std::string> FormatOleDate(double date, const char* format = "%Y-%m-%d %H:%M:%S");

// Reads a date as people and files write it: "YYYY-MM-DD", "YYYY/MM/DD" or
// "YYYY.MM.DD", optionally followed by "HH:MM" or "HH:MM:SS" (blanks around
// are ignored), or a time alone (the day is then 1899-12-30). nullopt for
// anything else.
std::optional<double> ParseOleDateText(std::string_view text);

// The current local time.
double OleDateNow();
