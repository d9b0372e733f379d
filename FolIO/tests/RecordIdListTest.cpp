/*
 * Checks the parsers that turn caller text into record ids, and the helpers that turn ids into SQL
 * text. Accepted inputs sit in tables beside their expected result, while refused inputs must
 * throw a CComError with E_INVALIDARG. Both parsers judge the whole text, so a valid beginning
 * followed by more SQL is refused.
 */
#include "FolIO/IdList.h"
#include "FolIO/RecordFilter.h"

#include "Platform/ComError.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using FolIO::ParseIdList;
using FolIO::ParseRecordFilter;
using Ids = std::vector<std::int32_t>;

TEST(RecordIdListTest, ReadsListsCallersWrite)
{
    struct Case {
        const char* label;
        const char* text;
        Ids expected;
    } cases[] = {
        {"empty", "", {}},
        {"blank", "  ", {}},
        {"one", "7", {7}},
        {"several", "12,15,7", {12, 15, 7}},
        {"blanks around ids", " 12 , 15 ", {12, 15}},
        {"trailing comma of a %d, join", "3,4,", {3, 4}},
        {"largest id", "2147483647", {2147483647}},
    };
    // EXPECT lets the remaining rows run after a failure, and the label says which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(ParseIdList(c.text), c.expected) << c.label;
}

TEST(RecordIdListTest, RefusesAnythingElse)
{
    // The numeric limits are 1 and 2147483647: "0" and "2147483648" lie just outside them. A sign
    // is refused even when the value would fit, as "+3" shows.
    const char* bad[] = {
        "1,,2",          // empty item inside
        ",",             // nothing but a comma
        "1;DROP TABLE Literature",
        "1 OR 1=1",
        "-3",
        "+3",
        "0",
        "2147483648",    // beyond 32 bits
        "1.5",
        "0x10",
        "1,abc",
    };
    for (const char* text : bad) {
        try {
            ParseIdList(text);
            // Reached when nothing was thrown. Without it, a text that is wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const CComError& e) {
            EXPECT_EQ(e.Error(), E_INVALIDARG) << text;
            EXPECT_NE(e.Text().find(text), std::string::npos) << "the message names the list: " << e.Text();
        }
    }
}

TEST(RecordIdListTest, JoinsAndBindsIds)
{
    // No ids give an empty text, so a caller that wraps the result in IN (...) gets an empty list.
    EXPECT_EQ(FolIO::JoinIds({}), "");
    EXPECT_EQ(FolIO::JoinIds({12, 15}), "12,15");
    EXPECT_EQ(FolIO::Placeholders(3), "?,?,?");
    EXPECT_EQ(FolIO::Placeholders(0), "");
}

TEST(RecordIdListTest, ReadsTheFiltersCallersPass)
{
    // nullopt means that there is no filter, while an engaged but empty list means a filter that
    // names no id. Callers must keep the two apart: the first does not restrict the records, the
    // second matches none.
    struct Case {
        const char* label;
        const char* filter;
        std::optional<Ids> expected;
    } cases[] = {
        {"no filter", "", std::nullopt},
        {"list", "WHERE Literature.LIID IN (3,4,5)", Ids{3, 4, 5}},
        {"list after a blank", " WHERE Literature.LIID IN (9)", Ids{9}},
        {"empty list", "WHERE Literature.LIID IN ()", Ids{}},
        {"one id", "WHERE Literature.LIID=12", Ids{12}},
        {"one id with blanks", "where literature.liid = 12 ", Ids{12}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRecordFilter(c.filter), c.expected) << c.label;
}

TEST(RecordIdListTest, RefusesOtherFilters)
{
    // Several entries start with an accepted form and then go on, such as "IN (1) OR 1=1". The
    // last one lacks WHERE and the table name, which are required too.
    const char* bad[] = {
        "WHERE 1=1",
        "WHERE Literature.LIID IN (SELECT LIID FROM Literature)",
        "WHERE Literature.LIID IN (1) OR 1=1",
        "WHERE Literature.LIID=1 OR 1=1",
        "WHERE Literature.LIID=1,2",
        "WHERE Literature.Title LIKE '%a%'",
        "LIID IN (1)",
    };
    for (const char* filter : bad) {
        try {
            ParseRecordFilter(filter);
            ADD_FAILURE() << "accepted: " << filter;
        } catch (const CComError& e) {
            EXPECT_EQ(e.Error(), E_INVALIDARG) << filter;
        }
    }
}

} // namespace
