#include <gtest/gtest.h>

#include "Folivex/feedviews/FeedViewRules.h"
#include "Platform/OleDate.h"

namespace {

using namespace FeedViewRules;

double Date(int year, int month, int day, int hour = 12, int minute = 0)
{
    return *SystemTimeToOleDate(SystemTime{year, month, day, hour, minute});
}

TEST(FeedViewRulesTest, LabelsAndTheNamesInsideThem)
{
    EXPECT_EQ(ChannelLabel("新闻", 3, 10), "新闻(3/10)");
    struct Case {
        const char* label;
        const char* name;
    } const cases[] = {
        {"新闻(3/10)", "新闻"},         {"a (b)(0/0)", "a (b)"}, {"组(一)", "组(一)"},
        {"x(1/)", "x(1/)"},             {"plain", "plain"},     {"", ""},
        {"(2/5)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameFromLabel(c.label), c.name) << c.label;
}

TEST(FeedViewRulesTest, DayGroupsKeepTheMonthBoundaryRule)
{
    struct Case {
        const char* label;
        double received;
        double today;
        const char* key;
    } const cases[] = {
        {"same day", Date(2024, 3, 15, 1), Date(2024, 3, 15, 23), "1今天"},
        {"yesterday", Date(2024, 3, 14), Date(2024, 3, 15), "2昨天"},
        {"two days ago", Date(2024, 3, 13), Date(2024, 3, 15), "3前天"},
        {"three days ago", Date(2024, 3, 12), Date(2024, 3, 15), "4更早"},
        {"yesterday across a month boundary", Date(2024, 2, 29), Date(2024, 3, 1), "4更早"},
        {"same day a year earlier", Date(2023, 3, 15), Date(2024, 3, 15), "4更早"},
        {"a date that does not convert", 1e12, Date(2024, 3, 15), "5未知"},
        {"no date", 0.0, Date(2024, 3, 15), "5未知"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayGroupKey(c.received, c.today), c.key) << c.label;
    EXPECT_EQ(DayGroupCaption("2昨天"), "昨天");
}

TEST(FeedViewRulesTest, TimesOfTheListCells)
{
    EXPECT_EQ(FormatItemTime(Date(2024, 3, 5, 9, 7)), "2024年3月5日  9: 7");
    EXPECT_EQ(FormatPublishedTime(0.0), "未知");
    EXPECT_EQ(FormatPublishedTime(Date(2021, 1, 17, 23, 46)), "2021年1月17日 23:46");
    EXPECT_EQ(FormatItemTime(1e12), "-1年-1月-1日 -1:-1");
}

TEST(FeedViewRulesTest, FetchAndStopFollowTheFetchingState)
{
    FeedSelection none;
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, none));
    EXPECT_FALSE(IsTreeCommandEnabled(kStopFetch, none));
    EXPECT_TRUE(IsTreeCommandEnabled(kRefresh, none));

    FeedSelection channel{.any = true, .channel = true};
    EXPECT_TRUE(IsTreeCommandEnabled(kFetch, channel));
    EXPECT_FALSE(IsTreeCommandEnabled(kStopFetch, channel));
    channel.fetching = true;
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, channel));
    EXPECT_TRUE(IsTreeCommandEnabled(kStopFetch, channel));

    FeedSelection root{.any = true, .root = true, .idleChannelBelow = true};
    EXPECT_TRUE(IsTreeCommandEnabled(kFetch, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kStopFetch, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kRename, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kDelete, root));
    root.idleChannelBelow = false;
    root.fetchingChannelBelow = true;
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, root));
    EXPECT_TRUE(IsTreeCommandEnabled(kStopFetch, root));

    FeedSelection emptyGroup{.any = true};
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, emptyGroup));
    EXPECT_FALSE(IsTreeCommandEnabled(kPaste, emptyGroup));
    emptyGroup.cutItem = true;
    EXPECT_TRUE(IsTreeCommandEnabled(kPaste, emptyGroup));
    EXPECT_FALSE(IsTreeCommandEnabled(kProperties, emptyGroup));
    EXPECT_FALSE(IsTreeCommandEnabled(kMarkAllRead, channel));
    channel.itemCount = 1;
    EXPECT_TRUE(IsTreeCommandEnabled(kMarkAllRead, channel));
}

TEST(FeedViewRulesTest, ChannelHomeIsTheSiteOfAWebLink)
{
    EXPECT_EQ(ChannelHomeUrl("http://news.example.org/a/b.html"), "http://news.example.org/");
    EXPECT_EQ(ChannelHomeUrl("https://news.example.org/a?b"), "https://news.example.org/");
    EXPECT_EQ(ChannelHomeUrl("http://news.example.org"), "");
    EXPECT_EQ(ChannelHomeUrl("ftp://x/y"), "");
    EXPECT_EQ(ChannelHomeUrl("javascript:alert(1)//x/"), "");
    EXPECT_EQ(ChannelHomeUrl(""), "");
}

TEST(FeedViewRulesTest, TicksSpreadDownAndUp)
{
    // 0 group { 1 channel, 2 group { 3 channel, 4 channel } }, 5 channel
    const std::vector<TickNode> tree = {{-1, true}, {0, true}, {0, true}, {2, true}, {2, true}, {-1, true}};
    std::vector<TickNode> nodes = tree;
    PropagateTick(nodes, 0, false);
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_FALSE(nodes[i].ticked) << i;
    EXPECT_TRUE(nodes[5].ticked);
    PropagateTick(nodes, 3, true);
    EXPECT_TRUE(nodes[3].ticked);
    EXPECT_TRUE(nodes[2].ticked);
    EXPECT_TRUE(nodes[0].ticked);
    EXPECT_FALSE(nodes[1].ticked);
    EXPECT_FALSE(nodes[4].ticked);
    PropagateTick(nodes, 2, true);
    EXPECT_TRUE(nodes[4].ticked);
}

} // namespace
