/*
 * Checks conversions between OLE dates, calendar fields and text. An OLE date counts days from
 * 1899-12-30, with the time of day as its fraction, and 39873.5, noon on 2009-03-01, is the
 * reference value in most directions. Input that cannot be converted must come back as an empty
 * optional rather than as some special number.
 */
#include "Platform/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(OleDate, FormatsDaysSinceTheEpochRoundedToTheSecond)
{
    struct Case {
        const char* label;
        double date;
        const char* text;
    };
    // For -1.25 the whole part goes back one day to 12-29 and the fraction still adds a quarter
    // day, giving 06:00. The value 39873.99999999 is under a millisecond short of midnight, so
    // rounding must carry into the date too.
    const Case cases[] = {
        {"empty date", 0.0, "1899-12-30 00:00:00"},
        {"noon", 39873.5, "2009-03-01 12:00:00"},
        {"a hair below noon rounds up", 39873.4999999, "2009-03-01 12:00:00"},
        {"last second before midnight rounds to next day", 39873.99999999, "2009-03-02 00:00:00"},
        {"before the epoch the fraction runs forwards", -1.25, "1899-12-29 06:00:00"},
        {"leap day", 36585.0, "2000-02-29 00:00:00"},
        {"first day", kMinOleDate, "0100-01-01 00:00:00"},
        {"last second", kMaxOleDate, "9999-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatOleDate(c.date).value_or("<none>"), c.text);
    }
    EXPECT_EQ(FormatOleDate(39873.5, "%d年%m月").value_or(""), "01年03月");
}

TEST(OleDate, OutOfRangeDatesDoNotConvert)
{
    // NaN compares false with both limits, so a check written only as "below the minimum or above
    // the maximum" would let it through.
    for (double date : {kMinOleDate - 1, kMaxOleDate + 1, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(date);
        EXPECT_FALSE(OleDateToSystemTime(date).has_value());
        EXPECT_FALSE(FormatOleDate(date).has_value());
    }
}

TEST(OleDate, SystemTimeRoundTripAndDayOfWeek)
{
    const auto noon = OleDateToSystemTime(39873.5);
    ASSERT_TRUE(noon);
    EXPECT_EQ(noon->dayOfWeek, 0) << "2009-03-01 was a Sunday";
    // Exact comparison works because halves and quarters of a day have exact binary forms.
    EXPECT_EQ(SystemTimeToOleDate(*noon), 39873.5);

    const SystemTime before{1899, 12, 29, 6, 0, 0};
    EXPECT_EQ(SystemTimeToOleDate(before), -1.25);

    // Fields left out are zero. The last entry is a real calendar day, but its year lies before
    // 100, where the range begins.
    const SystemTime invalid[] = {
        {2009, 2, 29}, {2009, 13, 1}, {2009, 4, 31}, {2009, 1, 1, 24}, {2009, 1, 1, 0, 60}, {99, 12, 31},
    };
    for (const auto& t : invalid)
        EXPECT_FALSE(SystemTimeToOleDate(t).has_value()) << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute;
}

TEST(OleDate, ParsesTheWrittenForms)
{
    struct Case {
        const char* label;
        const char* text;
        std::optional<double> date;
    };
    const Case cases[] = {
        {"stored form", "2009-03-01 12:00:00", 39873.5},
        {"slashes, no seconds", "2009/3/1 12:00", 39873.5},
        {"dots, date only", "2009.03.01", 39873.0},
        {"blanks around", "  2009-03-01  ", 39873.0},
        {"time alone", "06:00", 0.25},
        {"empty", "", std::nullopt},
        {"words", "yesterday", std::nullopt},
        {"no such day", "2009-02-30", std::nullopt},
        {"trailing junk", "2009-03-01 12:00:00 x", std::nullopt},
        {"mixed separators", "2009-03/01", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both sides are optionals, so a refused text must match nullopt; 0.0 would not pass for
        // it.
        EXPECT_EQ(ParseOleDateText(c.text), c.date);
    }
}

TEST(OleDate, NowIsAPlausibleLocalTime)
{
    const double now = OleDateNow();
    EXPECT_GT(now, 45000.0) << "after 2023";
    EXPECT_LT(now, kMaxOleDate);
}

} // namespace
