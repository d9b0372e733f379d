/*
 * Checks the feed date functions against tables of texts and the times they stand for.
 * ParseRfc822Date gives an instant, which Utc turns into text; FormatRfc822Date and
 * Rfc822ToLocalTime cross between local time and GMT; CRssReader::ParseFeedDate takes more forms
 * and returns a local date number, with 0.0 for a text it cannot read. Tests whose result depends
 * on local time first create a ShanghaiTime, which fixes the zone at UTC+8.
 */
#include "rss/RssDate.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "rss/RssReader.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ScopedEnv;

// The instant as "YYYY-MM-DD HH:MM:SS" UTC.
std::string Utc(FileTime fileTime)
{
    // Ten million units of 100 ns make a second, and 11644473600 seconds lie between 1601 and
    // 1970. A file time of 116444736000000000 divides to 11644473600, which leaves 0, the start of
    // Unix time.
    const std::time_t seconds = static_cast<std::time_t>(fileTime / 10000000 - 11644473600LL);
    std::tm tm{};
    // Converts as UTC whatever TZ says, so the table needs no fixed zone.
    gmtime_r(&seconds, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// Runs a test in the zone of UTC+8 without daylight saving.
class ShanghaiTime {
public:
    // The member sets TZ before the constructor's body runs, so tzset already sees the new zone.
    ShanghaiTime() : tz_("TZ", "Asia/Shanghai") { tzset(); }
    ~ShanghaiTime() { tzset(); }

private:
    ScopedEnv tz_;
};

struct Rfc822Case {
    const char* text;
    const char* utc; // null: refused
};

TEST(Rfc822Date, ParsesTheAcceptedFormAndRefusesTheRest)
{
    // Two-digit years turn at 80: 79 is 2079 and 80 is 1980. Single letters carry the signs of RFC
    // 822, so A is an hour behind UTC and 15:21:36 A is 16:21:36 UTC. An unknown zone or an
    // impossible offset counts as UTC and does not refuse the date. A wrong calendar date, a long
    // or lowercase weekday, a missing hour or a year of three digits does refuse it.
    const Rfc822Case cases[] = {
        {"Sun, 19 May 2002 15:21:36 GMT", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 +0800", "2002-05-19 07:21:36"},
        {"19 May 2002 15:21:36 -0500", "2002-05-19 20:21:36"},
        {"Sun, 19 May 02 15:21 EST", "2002-05-19 20:21:00"},
        {"19 May 79 00:00 GMT", "2079-05-19 00:00:00"},
        {"19 May 80 00:00 GMT", "1980-05-19 00:00:00"},
        {"19 May 2002 15:21:36 PDT", "2002-05-19 22:21:36"},
        {"19 May 2002 15:21:36 UT", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36", "2002-05-19 15:21:36"},
        {"19 May 2002 15", "2002-05-19 15:00:00"},
        {"19 May 2002 15:21:36 Z", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 A", "2002-05-19 16:21:36"},
        {"19 May 2002 15:21:36 M", "2002-05-20 03:21:36"},
        {"19 May 2002 15:21:36 N", "2002-05-19 14:21:36"},
        {"19 May 2002 15:21:36 Y", "2002-05-19 03:21:36"},
        {"19 May 2002 15:21:36 +08", "2002-05-19 07:21:36"},
        {"19 May 2002 15:21:36 +08:00", "2002-05-19 07:21:36"},
        {"19 May 2002 15:21:36 +0530", "2002-05-19 09:51:36"},
        {"19 May 2002 15:21:36 +05:45", "2002-05-19 09:36:36"},
        {"19 May 2002 15:21 +05:45", "2002-05-19 09:36:00"},
        {"19 May 2002 15:21:36 -03:30", "2002-05-19 18:51:36"},
        {"19 May 2002 15:21:36 CET", "2002-05-19 14:21:36"},
        {"19 May 2002 15:21:36 CEST", "2002-05-19 13:21:36"},
        {"19 May 2002 15:21:36 EET", "2002-05-19 13:21:36"},
        {"19 May 2002 15:21:36 EEST", "2002-05-19 12:21:36"},
        {"19 May 2002 15:21:36 WET", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 BST", "2002-05-19 14:21:36"},
        {"19 May 2002 15:21:36 UTC", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 XYZ", "2002-05-19 15:21:36"},
        // A single character that is no letter names no zone.
        {"19 May 2002 15:21:36 5", "2002-05-19 15:21:36"},
        // Nor does an offset no clock has.
        {"19 May 2002 15:21:36 -9999", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 +2400", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 +0060", "2002-05-19 15:21:36"},
        {"19 May 2002 15:21:36 -2359", "2002-05-20 15:20:36"},
        {"Thu, 01 Jan 2004 19:48:21 GMT", "2004-01-01 19:48:21"},
        {"29 Feb 2004 10:00:00 GMT", "2004-02-29 10:00:00"},
        {"29 Feb 2000 10:00:00 GMT", "2000-02-29 10:00:00"},
        {"Sunday, 19 May 2002 15:21:36 GMT", nullptr},
        {"sun, 19 May 2002 15:21:36 GMT", nullptr},
        {"19 may 2002 15:21:36 GMT", nullptr},
        {"19 May 2002", nullptr},
        {"30 Feb 2004 10:00:00 GMT", nullptr},
        {"29 Feb 1900 10:00:00 GMT", nullptr},
        {"31 Apr 2004 10:00:00 GMT", nullptr},
        {"0 May 2002 15:21:36 GMT", nullptr},
        {"32 May 2002 15:21:36 GMT", nullptr},
        {"19 May 2002 24:00:00 GMT", nullptr},
        {"19 May 2002 15:60 GMT", nullptr},
        {"19 May 2002 15:21:60 GMT", nullptr},
        {"19 May 200 15:21:36 GMT", nullptr},
        {"19 May -2 15:21:36 GMT", nullptr},
        {"19 May 1500 15:21:36 GMT", nullptr},
        {"2002-05-19T15:21:36Z", nullptr},
        {"Mon, 19 Mär 2002 15:21:36 GMT", nullptr},
        {"19", nullptr},
        {",", nullptr},
        {"", nullptr},
    };
    for (const Rfc822Case& c : cases) {
        // Starts at a value no row expects, so the check for 0 below proves that a refusal writes
        // to the result.
        FileTime fileTime = -1;
        const bool parsed = ParseRfc822Date(c.text, &fileTime);
        EXPECT_EQ(parsed, c.utc != nullptr) << c.text;
        // A row without an expected time holds a null pointer, which must not reach a comparison
        // with a string.
        if (parsed && c.utc) {
            EXPECT_EQ(Utc(fileTime), c.utc) << c.text;
        }
        // For an empty text only the refusal is checked, not what becomes of the result.
        if (!parsed && *c.text) {
            EXPECT_EQ(fileTime, 0) << c.text;
        }
    }
}

TEST(Rfc822Date, WritesLocalTimeInGmtAndReadsItBack)
{
    ShanghaiTime zone;
    // The initializer names no weekday, so the "Sun" in the text has to be worked out from the
    // date. 23:21:36 less eight hours gives 15:21:36 GMT.
    const SystemTime local{2002, 5, 19, 23, 21, 36};
    EXPECT_EQ(FormatRfc822Date(local), "Sun, 19 May 2002 15:21:36 GMT");

    SystemTime back;
    ASSERT_TRUE(Rfc822ToLocalTime("Sun, 19 May 2002 15:21:36 GMT", &back));
    EXPECT_EQ(back.year, 2002);
    EXPECT_EQ(back.day, 19);
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.dayOfWeek, 0);
    // This function reads the RFC 822 form alone; the ISO forms are left to ParseFeedDate.
    EXPECT_FALSE(Rfc822ToLocalTime("2002-05-19", &back));
}

struct FeedDateCase {
    const char* text;
    const char* local; // "" for 0.0
};

TEST(FeedDate, ReadsRfc822TheIsoFormsAndLocalDatesElseZero)
{
    ShanghaiTime zone;
    // A text with a zone is moved to local time: 12:30:45.123+10:30 is 02:00:45 UTC and so
    // 10:00:45 here, with the fraction dropped. A text without one is already local and stays as
    // it is. Unlike in the RFC 822 form, an impossible offset such as +25:00 makes an ISO date
    // unreadable.
    const FeedDateCase cases[] = {
        {"Sun, 19 May 2002 15:21:36 GMT", "2002-05-19 23:21:36"},
        {"2003-12-31T10:14:55Z", "2003-12-31 18:14:55"},
        {"2011-02-04T12:30:45.123+10:30", "2011-02-04 10:00:45"},
        {"2003-12-31T10:14:55-07:00", "2004-01-01 01:14:55"},
        {"2003-12-31T10:14:55-0700", "2004-01-01 01:14:55"},
        {"2003-12-31T10:14", "2003-12-31 10:14:00"},
        {"2026-12-14T10:00:00+10", "2026-12-14 08:00:00"},
        {"2026-12-14T10:00:00-03", "2026-12-14 21:00:00"},
        {"2026-12-14 10:00:00 +0800", "2026-12-14 10:00:00"},
        {"2026-12-14 10:00:00 -05:00", "2026-12-14 23:00:00"},
        {"2026-12-14T10:00:00 Z", "2026-12-14 18:00:00"},
        {"Mon, 14 Dec 2026 10:00:00 +05:45", "2026-12-14 12:15:00"},
        {"2026-12-14T10:00:00+1", ""},
        {"2003-12-31 10:14:55", "2003-12-31 10:14:55"},
        {"2013-07-04", "2013-07-04 00:00:00"},
        {"2020/1/10 14:33:00", "2020-01-10 14:33:00"},
        {"2020/01/10", "2020-01-10 00:00:00"},
        {"  2013-07-04  ", "2013-07-04 00:00:00"},
        {"2002-13-01", ""},
        {"2002-02-30", ""},
        {"2020/1/10T14:33", ""},
        {"2003-12-31T10:14:55+25:00", ""},
        {"yesterday", ""},
        {"14:33", ""},
        {"", ""},
    };
    for (const FeedDateCase& c : cases) {
        const double date = CRssReader::ParseFeedDate(c.text);
        if (!*c.local) {
            EXPECT_EQ(date, 0.0) << c.text;
        } else {
            // Compares the formatted text, since a date held as a fraction of days may differ in
            // its last bits. A number that cannot be formatted becomes "?" and fails the row.
            EXPECT_EQ(FormatOleDate(date).value_or("?"), c.local) << c.text;
        }
    }
}

} // namespace
