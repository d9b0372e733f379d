/*
 * Converts feed dates between text, UTC instants and local calendar times. RFC 822 text is cut
 * into tokens, checked field by field, turned into file time as if it were UTC and then shifted by
 * its zone. The other forms go through a reader that consumes fixed digit groups and ends in a
 * local OLE date. Both readers share UtcToFileTime for the range check and the day count, and the
 * system's time zone functions do the step to local time. Parsing failures come back as false or
 * nullopt, not as exceptions.
 */
#include "rss/RssDate.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::array<const char*, 7> kWeekdaysAccepted = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// Starts with Sunday because it is indexed by tm_wday, where 0 is Sunday. The accepted list is
// only searched, so its order has no effect.
constexpr std::array<const char*, 7> kWeekdaysWritten = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<int, 12> kDaysCommon = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// An exact, case-sensitive zone name and its offset in minutes east of UTC: EST is -300, five
// hours behind.
struct NamedZone {
    const char* name;
    int minutes;
};
constexpr std::array<NamedZone, 10> kZones = {{{"UT", 0},
                                               {"GMT", 0},
                                               {"EST", -300},
                                               {"EDT", -240},
                                               {"CST", -360},
                                               {"CDT", -300},
                                               {"MST", -420},
                                               {"MDT", -360},
                                               {"PST", -480},
                                               {"PDT", -420}}};

// Zones that feeds name beyond those RFC 822 lists: the European ones.
// Each abbreviation stands for one fixed offset (CET is +01:00 in July
// too; summer time is CEST), so no rule of a region applies to it.
constexpr std::array<NamedZone, 13> kOtherZones = {{{"UTC", 0},
                                                    {"WET", 0},
                                                    {"WEST", 60},
                                                    {"BST", 60},
                                                    {"CET", 60},
                                                    {"MET", 60},
                                                    {"CEST", 120},
                                                    {"MEST", 120},
                                                    {"EET", 120},
                                                    {"EEST", 180},
                                                    {"MSK", 180},
                                                    {"IST", 330},
                                                    {"JST", 540}}};

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpochSeconds = 11644473600LL;
// A tick is 100 ns, so a millisecond is 10000 ticks and a minute 600000000, the factors used
// further down.
constexpr std::int64_t kTicksPerSecond = 10000000LL;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1 to 12, since it indexes the table without a check; callers test it first.
// February 2000 has 29 days, February 1900 has 28.
int DaysInMonth(int year, int month)
{
    return month == 2 && IsLeapYear(year) ? 29 : kDaysCommon[static_cast<std::size_t>(month - 1)];
}

bool IsDateBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a narrower view of the same characters; nothing is copied, so the caller's text must
// outlive the result.
std::string_view TrimDateText(std::string_view text)
{
    while (!text.empty() && IsDateBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsDateBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number as the C library reads one: leading blanks and a sign
// accepted, reading stops at the first non-digit, 0 without digits. Stops
// growing long before it could overflow.
long ReadNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsDateBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    // Digits past the cap are still consumed but no longer added. The value stays below
    // 1000000000, which fits even a 32-bit long: "1234567890" reads as 123456789.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 100000000L)
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Takes tokens from a running position. The position moves one past the
// end of each token; once nothing is left the reader is exhausted.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // Skips leading delimiters, so a run of blanks counts as one separator and no empty token
    // comes from the middle of the text. An empty result means that only delimiters, or nothing,
    // were left.
    std::string_view Next(std::string_view delimiters)
    {
        while (pos_ < text_.size() && delimiters.find(text_[pos_]) != std::string_view::npos)
            ++pos_;
        if (pos_ >= text_.size()) {
            exhausted_ = true;
            return {};
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && delimiters.find(text_[pos_]) == std::string_view::npos)
            ++pos_;
        const std::string_view token = text_.substr(start, pos_ - start);
        // Steps over the delimiter that ended the token. After a token that reaches the end of the
        // text, the position is the size plus one, so the methods that cut the rest compare it
        // with the size before calling substr, which throws for a start beyond the end.
        ++pos_;
        return token;
    }

    // Becomes true only when a call of Next finds no token, not when the last token is taken. The
    // parser can therefore use the last token and still tell a missing field from a present one.
    bool Exhausted() const { return exhausted_; }
    // The text from one character before the position to the end, so that
    // a sign that ended the last token belongs to what follows.
    std::string_view RestFromPrevious() const
    {
        // After "21" is read from "21+0545" the position is behind the plus sign; going back one
        // character yields "+0545". If a blank ended the token, the caller trims it off.
        const std::size_t from = pos_ == 0 ? 0 : pos_ - 1;
        return from < text_.size() ? text_.substr(from) : std::string_view{};
    }
    std::string_view Rest() const { return pos_ < text_.size() ? text_.substr(pos_) : std::string_view{}; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool exhausted_ = false;
};

// Gives the minutes to subtract from the written time to reach UTC. A zone that is not understood
// counts as 0, so it never makes the whole date fail.
int ZoneOffsetMinutes(std::string_view zone)
{
    if (zone.empty())
        return 0;
    if (zone.front() != '+' && zone.front() != '-') {
        for (const NamedZone& named : kZones)
            if (zone == named.name)
                return named.minutes;
        for (const NamedZone& named : kOtherZones)
            if (zone == named.name)
                return named.minutes;
        // Military zones are single capital letters; any other character
        // has no zone meaning and is taken as UTC.
        if (zone.size() != 1 || zone[0] < 'A' || zone[0] > 'Z')
            return 0;
        const int c = zone[0];
        if (c == 'Z' || c == 'J')
            return 0;
        if (c < 'J')
            return (64 - c) * 60;
        if (c <= 'M')
            return (65 - c) * 60;
        return (c - 77) * 60;
    }
    // Counting starts at 1 to include the sign, so "+05" has the length 3 and "-0700" the length
    // 5. The switch below relies on these lengths.
    std::size_t digits = 1;
    while (digits < zone.size() && zone[digits] >= '0' && zone[digits] <= '9')
        ++digits;
    std::string signed_(zone.substr(0, digits));
    // "+05:45" as ISO 8601 writes it: the minutes follow a colon.
    if (digits == 3 && zone.size() >= 6 && zone[3] == ':' && zone[4] >= '0' && zone[4] <= '9' && zone[5] >= '0' &&
        zone[5] <= '9')
        signed_ += zone.substr(4, 2);
    // Index 0 is the sign, so the digits start at 1. "+05:45" has become "+0545" here and gives 5
    // * 60 + 45 = 345 minutes.
    const auto digit = [&](std::size_t i) { return signed_[i] - '0'; };
    int hours = 0;
    int minutes = 0;
    switch (signed_.size()) {
    case 2:
        hours = digit(1);
        break;
    case 3:
        hours = digit(1) * 10 + digit(2);
        break;
    case 4:
        hours = digit(1) * 10 + digit(2);
        minutes = digit(3);
        break;
    case 5:
        hours = digit(1) * 10 + digit(2);
        minutes = digit(3) * 10 + digit(4);
        break;
    // A sign with no digits, or with more than four, is no offset and counts as UTC.
    default:
        return 0;
    }
    // "-9999" or "+2400" is no offset a clock has: no zone, as for a name
    // that is none.
    if (hours > 23 || minutes > 59)
        return 0;
    minutes += hours * 60;
    return signed_[0] == '-' ? -minutes : minutes;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day)
{
    // Counts years from March, so that a leap day falls at the end of the year and the month
    // lengths follow one formula. For 1970-01-01 the year becomes 1969: era 4, year of era 369,
    // day of year 306, day of era 135080. Then 4 * 146097 + 135080 - 719468 = 0, as it must be.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = static_cast<int>(year - era * 400);
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Treats the fields as UTC. The month is tested before the day because DaysInMonth needs a valid
// month. 1601-01-01 00:00 gives exactly 0.
std::optional<FileTime> UtcToFileTime(const SystemTime& t)
{
    // The range a file time's calendar covers.
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        return std::nullopt;
    const std::int64_t seconds =
        ((DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
    return (seconds + kFileTimeEpochSeconds) * kTicksPerSecond + std::int64_t{t.milliseconds} * 10000;
}

std::optional<SystemTime> TmToSystemTime(const std::tm& tm)
{
    SystemTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    // The C library allows a leap second of 60, but UtcToFileTime accepts at most 59, so it is
    // folded into the second before.
    t.second = tm.tm_sec == 60 ? 59 : tm.tm_sec;
    t.dayOfWeek = tm.tm_wday;
    return t;
}

std::optional<std::time_t> FileTimeToUnix(FileTime fileTime)
{
    // Times before 1601 are refused. For the rest the division rounds down, dropping fractions of
    // a second; instants between 1601 and 1970 give negative Unix times.
    if (fileTime < 0)
        return std::nullopt;
    return static_cast<std::time_t>(fileTime / kTicksPerSecond - kFileTimeEpochSeconds);
}

} // namespace

bool ParseRfc822Date(std::string_view text, FileTime* fileTime)
{
    if (text.empty() || !fileTime)
        return false;
    *fileTime = 0;

    // The weekday is optional, but when there is a comma the text before it must be one of the
    // known names. It is not compared with the date: "Mon, 19 May 2002" reads like "Sun, 19 May
    // 2002".
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        const std::string_view weekday = TrimDateText(text.substr(0, comma));
        bool known = false;
        for (const char* name : kWeekdaysAccepted)
            known = known || weekday == name;
        if (!known)
            return false;
        text = text.substr(comma + 1);
    }

    Tokenizer in(text);
    SystemTime t;
    const long day = ReadNumber(in.Next(" "));
    if (day < 1 || day > 31 || in.Exhausted())
        return false;
    t.day = static_cast<int>(day);

    const std::string_view monthName = in.Next(" ");
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (monthName == kMonths[i])
            t.month = static_cast<int>(i) + 1;
    // Relies on a new SystemTime having month 0, which stays when no name matched. The comparison
    // is exact, so "may" is refused.
    if (t.month == 0 || in.Exhausted())
        return false;

    const std::string_view yearText = TrimDateText(in.Next(" "));
    const long year = ReadNumber(yearText);
    if (year < 0)
        return false;
    // The length of the token decides, not its value: "02" becomes 2002, "79" becomes 2079 and
    // "80" becomes 1980. Any length other than two or four fails.
    if (yearText.size() == 2)
        t.year = static_cast<int>(year < 80 ? 2000 + year : 1900 + year);
    else if (yearText.size() == 4)
        t.year = static_cast<int>(year);
    else
        return false;
    // Has to wait for the year, because 29 February depends on it.
    if (t.day > DaysInMonth(t.year, t.month))
        return false;

    const long hour = ReadNumber(in.Next(":"));
    if (hour >= 24 || hour < 0 || in.Exhausted())
        return false;
    t.hour = static_cast<int>(hour);

    long minute = 0;
    long second = 0;
    // Seconds follow when the time itself goes on with a colon; one in the
    // zone ("+05:45") does not count.
    const std::string_view rest = in.Rest();
    // Looks only at the part before the zone. "21:36 GMT" is cut to "21:36" and has seconds;
    // "21+05:45" is cut to "21" and has none, although its zone contains a colon.
    if (rest.substr(0, rest.find_first_of(" +-")).find(':') == std::string_view::npos) {
        minute = ReadNumber(in.Next(" +-"));
    } else {
        minute = ReadNumber(in.Next(":"));
        if (in.Exhausted())
            return false;
        const std::string_view secondText = in.Next(" +-");
        second = ReadNumber(secondText);
        if (!secondText.empty() && second > 59)
            return false;
    }
    if (minute >= 60 || minute < 0 || second < 0)
        return false;
    t.minute = static_cast<int>(minute);
    t.second = static_cast<int>(second);

    // Without anything after the time there is no zone: UTC.
    const std::string_view zone = in.Exhausted() ? std::string_view{} : TrimDateText(in.RestFromPrevious());
    const int offset = ZoneOffsetMinutes(zone);

    // Converts the written clock time as if it were UTC and corrects it afterwards. "15:21:36
    // +0200" has the offset 120, so two hours are taken off and the instant is 13:21:36 UTC.
    const auto utc = UtcToFileTime(t);
    if (!utc)
        return false;
    *fileTime = *utc - std::int64_t{offset} * 600000000LL;
    return true;
}

std::optional<SystemTime> FileTimeToLocalTime(FileTime fileTime)
{
    const auto seconds = FileTimeToUnix(fileTime);
    if (!seconds)
        return std::nullopt;
    // localtime_r fills this local struct, so threads do not share a static buffer. It returns
    // null when the year does not fit.
    std::tm local{};
    if (!localtime_r(&*seconds, &local))
        return std::nullopt;
    return TmToSystemTime(local);
}

// The result has whole seconds; the milliseconds of the input do not enter it.
std::optional<FileTime> LocalTimeToFileTime(const SystemTime& localTime)
{
    std::tm tm = SystemTimeToTm(localTime);
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1) && (tm.tm_year != 69 || tm.tm_mon != 11 || tm.tm_mday != 31))
        return std::nullopt;
    return (static_cast<std::int64_t>(seconds) + kFileTimeEpochSeconds) * kTicksPerSecond;
}

bool Rfc822ToLocalTime(std::string_view text, SystemTime* localTime)
{
    FileTime fileTime = 0;
    if (!localTime || !ParseRfc822Date(text, &fileTime))
        return false;
    const auto local = FileTimeToLocalTime(fileTime);
    if (!local)
        return false;
    *localTime = *local;
    return true;
}

// Goes through the instant and back to calendar fields in UTC, so the date and weekday are those
// in GMT and not the ones passed in. With a zone of +02:00, 17:21:36 on 19 May 2002 is written as
// "Sun, 19 May 2002 15:21:36 GMT". The names come from the tables above, so the locale does not
// change them.
std::string FormatRfc822Date(const SystemTime& localTime)
{
    const auto fileTime = LocalTimeToFileTime(localTime);
    if (!fileTime)
        return {};
    const auto seconds = FileTimeToUnix(*fileTime);
    std::tm utc{};
    if (!seconds || !gmtime_r(&*seconds, &utc))
        return {};
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %d %02d:%02d:%02d GMT",
                  kWeekdaysWritten[static_cast<std::size_t>(utc.tm_wday)], utc.tm_mday,
                  kMonths[static_cast<std::size_t>(utc.tm_mon)], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return buffer;
}

namespace {

// Reads the fixed other forms; see ParseOtherFeedDate.
class OtherDateReader {
public:
    explicit OtherDateReader(std::string_view text) : text_(TrimDateText(text)) {}

    // Reads strictly from left to right and gives up at the first thing that does not fit. Text
    // without a zone is already local and is converted unshifted; text with one goes through UTC
    // to local time.
    std::optional<double> Read()
    {
        SystemTime t;
        const auto year = Digits(4, 4);
        if (!year)
            return std::nullopt;
        t.year = *year;
        char separator = 0;
        if (Take('-'))
            separator = '-';
        else if (Take('/'))
            separator = '/';
        else
            return std::nullopt;
        // ISO 8601 writes two digits; the slashed form also takes one.
        const int minDigits = separator == '-' ? 2 : 1;
        const auto month = Digits(minDigits, 2);
        if (!month || !Take(separator))
            return std::nullopt;
        const auto day = Digits(minDigits, 2);
        if (!day)
            return std::nullopt;
        t.month = *month;
        t.day = *day;
        if (AtEnd())
            return ToLocal(t);

        // The T is accepted only in the dashed form, a blank in both.
        if (!(separator == '-' && Take('T')) && !Take(' '))
            return std::nullopt;
        while (Take(' '))
            ;
        const auto hour = Digits(minDigits, 2);
        if (!hour || !Take(':'))
            return std::nullopt;
        const auto minute = Digits(2, 2);
        if (!minute)
            return std::nullopt;
        t.hour = *hour;
        t.minute = *minute;
        if (Take(':')) {
            const auto second = Digits(2, 2);
            if (!second)
                return std::nullopt;
            t.second = *second;
            // The fraction needs at least one digit but is then dropped: "30:45.123" keeps second
            // 45.
            if (Take('.') || Take(',')) {
                const std::size_t start = pos_;
                while (!AtEnd() && IsDigit(text_[pos_]))
                    ++pos_;
                if (pos_ == start)
                    return std::nullopt;
            }
        }
        if (AtEnd())
            return ToLocal(t);
        // Whatever follows the time must now be a zone, and the slashed form has none.
        if (separator != '-')
            return std::nullopt;
        // "2026-12-14 10:00:00 +0800": a blank before the zone.
        while (Take(' '))
            ;

        int offset = 0;
        if (Take('Z') || Take('z')) {
            offset = 0;
        } else {
            const char sign = AtEnd() ? 0 : text_[pos_];
            if (sign != '+' && sign != '-')
                return std::nullopt;
            ++pos_;
            // The colon before the minutes is optional: the comma expression below takes it if it
            // is there and then reads two digits. "+0530" and "+05:30" both give 330.
            const auto hours = Digits(2, 2);
            if (!hours)
                return std::nullopt;
            // An offset of hours only: "+10".
            const auto minutes = AtEnd() ? std::optional<int>(0) : (Take(':'), Digits(2, 2));
            if (!minutes || *hours > 23 || *minutes > 59)
                return std::nullopt;
            offset = (*hours * 60 + *minutes) * (sign == '-' ? -1 : 1);
        }
        if (!AtEnd())
            return std::nullopt;
        // For "2003-12-31T10:14:55-0700" the offset is -420, and subtracting it moves the instant
        // forward to 17:14:55 UTC.
        const auto utc = UtcToFileTime(t);
        if (!utc)
            return std::nullopt;
        const auto local = FileTimeToLocalTime(*utc - std::int64_t{offset} * 600000000LL);
        if (!local)
            return std::nullopt;
        return SystemTimeToOleDate(*local);
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Moves on only when the character matches, so several alternatives can be tried in a row at
    // the same position.
    bool Take(char c)
    {
        if (AtEnd() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    // Stops after maxDigits and leaves further digits for the next step, where they fail as a
    // wrong separator. When there are too few digits the position has already moved, so the caller
    // must give up and not try another form.
    std::optional<int> Digits(int minDigits, int maxDigits)
    {
        int value = 0;
        int count = 0;
        while (count < maxDigits && !AtEnd() && IsDigit(text_[pos_])) {
            value = value * 10 + (text_[pos_++] - '0');
            ++count;
        }
        if (count < minDigits)
            return std::nullopt;
        return value;
    }
    static std::optional<double> ToLocal(const SystemTime& t) { return SystemTimeToOleDate(t); }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<double> ParseOtherFeedDate(std::string_view text)
{
    return OtherDateReader(text).Read();
}
