/*
 * Converts between OLE date doubles, calendar fields and text, with SystemTime as the form in
 * between. Parsing fills a SystemTime and leaves the range checks to SystemTimeToOleDate;
 * formatting goes through OleDateToSystemTime and then strftime. Calendar arithmetic is done in
 * days from 1970 and shifted by kOleEpochDays.
 */
#include "Platform/OleDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr long long kSecondsPerDay = 86400;

// Days from 1970-01-01 to a proleptic Gregorian date.
long long DaysFromCivil(int y, int m, int d)
{
    return std::chrono::sys_days{std::chrono::year{y} / m / d}.time_since_epoch().count();
}

// This is -25569; subtracting it turns days from 1970 into OLE days, adding it goes back.
const long long kOleEpochDays = DaysFromCivil(1899, 12, 30);

// ok() knows the month lengths and leap years, so 1900-02-29 fails.
bool IsValidDate(int y, int m, int d)
{
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1
           && std::chrono::year_month_day{std::chrono::year{y} / m / d}.ok();
}

} // namespace

std::optional<SystemTime> OleDateToSystemTime(double date)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(date >= kMinOleDate && date <= kMaxOleDate))
        return std::nullopt;

    // modf cuts towards zero and gives both parts the sign of the date; fabs then makes the time
    // run forwards. -2.5 splits into day -2 and 0.5, which is 1899-12-28 12:00.
    double wholeDays = 0;
    const double fraction = std::fabs(std::modf(date, &wholeDays));
    long long days = static_cast<long long>(wholeDays);
    long long seconds = std::llround(fraction * kSecondsPerDay);
    // Rounding can reach a full day: 1.999999 gives 86399.9 seconds, rounded to 86400, and becomes
    // day 2 at 00:00:00. Adding a day is right for negative dates as well, since their time also
    // runs forwards.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++days;
    }

    const std::chrono::sys_days civil{std::chrono::days{days + kOleEpochDays}};
    const std::chrono::year_month_day ymd{civil};
    if (!IsValidDate(int(ymd.year()), static_cast<int>(unsigned(ymd.month())), static_cast<int>(unsigned(ymd.day()))))
        return std::nullopt;

    // milliseconds stays 0, as the time has been rounded to whole seconds.
    SystemTime t;
    t.year = int(ymd.year());
    t.month = static_cast<int>(unsigned(ymd.month()));
    t.day = static_cast<int>(unsigned(ymd.day()));
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    t.dayOfWeek = static_cast<int>(std::chrono::weekday{civil}.c_encoding());
    return t;
}

std::optional<double> SystemTimeToOleDate(const SystemTime& t)
{
    if (!IsValidDate(t.year, t.month, t.day) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59
        || t.second < 0 || t.second > 59 || t.milliseconds < 0 || t.milliseconds > 999)
        return std::nullopt;
    const double days = static_cast<double>(DaysFromCivil(t.year, t.month, t.day) - kOleEpochDays);
    const double fraction = (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.milliseconds / 1000.0) / kSecondsPerDay;
    // Mirrors the split in OleDateToSystemTime: day -2 at 12:00 must become -2.5, as adding would
    // give -1.5, noon of the day after.
    return days >= 0 ? days + fraction : days - fraction;
}

// Does no range check and leaves tm_wday and tm_yday at 0; FormatOleDate sets the weekday itself.
std::tm SystemTimeToTm(const SystemTime& time)
{
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    tm.tm_isdst = -1;
    return tm;
}

std::optional<std::string> FormatOleDate(double date, const char* format)
{
    const auto t = OleDateToSystemTime(date);
    if (!t)
        return std::nullopt;
    std::tm tm = SystemTimeToTm(*t);
    tm.tm_wday = t->dayOfWeek;
    // strftime writes years before 1000 with fewer digits; stored dates
    // always have four so that they read back and sort as text.
    std::string pattern;
    // Puts the year in as digits and copies other % pairs whole. In "%%Y" the first pair is thus
    // consumed together and the Y stays a plain letter.
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'Y') {
            char year[8];
            std::snprintf(year, sizeof year, "%04d", t->year);
            pattern += year;
            ++p;
        } else {
            pattern += *p;
            if (p[0] == '%' && p[1] != '\0')
                pattern += *++p;
        }
    }
    char buffer[256];
    const std::size_t length = std::strftime(buffer, sizeof buffer, pattern.c_str(), &tm);
    // strftime returns 0 when the result does not fit the buffer, so only an empty format may
    // yield an empty string.
    if (length == 0 && !pattern.empty())
        return std::nullopt;
    return std::string(buffer, length);
}

namespace {

// A cursor over the text. Take and Number move it only past what they accept, so a failed attempt
// can be followed by another at the same place.
class TextReader {
public:
    explicit TextReader(std::string_view text) : text_(text) {}

    void SkipBlanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Take(char c)
    {
        if (!Peek(c))
            return false;
        ++pos_;
        return true;
    }
    // 1..maxDigits decimal digits.
    std::optional<int> Number(int maxDigits)
    {
        int value = 0;
        int digits = 0;
        // Stops after maxDigits even if more digits follow; the caller then fails on the leftover,
        // as with "20245-01-01", where 5 stands in the separator's place.
        while (pos_ < text_.size() && digits < maxDigits && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    }
    std::size_t Position() const { return pos_; }
    void Rewind(std::size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Seconds may be missing, but a second colon demands them: "12:30" passes, "12:30:" does not.
// Values such as 25:00 pass here and are refused by SystemTimeToOleDate. A failure may leave t
// partly filled.
bool ReadTime(TextReader& in, SystemTime& t)
{
    const auto hour = in.Number(2);
    if (!hour || !in.Take(':'))
        return false;
    const auto minute = in.Number(2);
    if (!minute)
        return false;
    t.hour = *hour;
    t.minute = *minute;
    if (in.Take(':')) {
        const auto second = in.Number(2);
        if (!second)
            return false;
        t.second = *second;
    }
    return true;
}

} // namespace

std::optional<double> ParseOleDateText(std::string_view text)
{
    TextReader in(text);
    in.SkipBlanks();
    // Day 0 is the default, so a time alone becomes a bare fraction: "18:00" gives 0.75.
    SystemTime t{1899, 12, 30};
    const std::size_t start = in.Position();
    const auto year = in.Number(4);
    char separator = 0;
    for (char c : {'-', '/', '.'})
        if (year && in.Peek(c))
            separator = c;

    if (separator) {
        in.Take(separator);
        const auto month = in.Number(2);
        // Both separators must be the same, so "2024-03/05" is refused.
        if (!month || !in.Take(separator))
            return std::nullopt;
        const auto day = in.Number(2);
        if (!day)
            return std::nullopt;
        t.year = *year;
        t.month = *month;
        t.day = *day;
        in.SkipBlanks();
        if (!in.AtEnd() && !ReadTime(in, t))
            return std::nullopt;
    } else {
        // The attempt at a year has already consumed the hour of a text like "12:30"; go back and
        // read it as a time.
        in.Rewind(start);
        if (!ReadTime(in, t))
            return std::nullopt;
    }
    in.SkipBlanks();
    if (!in.AtEnd())
        return std::nullopt;
    return SystemTimeToOleDate(t);
}

double OleDateNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    SystemTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    t.milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    // Keeps the milliseconds in the fraction. Fields that do not convert, such as a leap second of
    // 60, give 0.0.
    return SystemTimeToOleDate(t).value_or(0.0);
}
