/*
 * Pins down the display-free rules behind a feed reader's main window: label text, day grouping,
 * date text, command enabling, tick propagation, pane geometry, and the outcome of label edits and
 * pastes. The rules are called as plain functions on values, so no window is created and the tests
 * share no state. Most tests walk a table of labelled cases and print the label on failure, while
 * those on commands and ticks change one object step by step, so their order matters. The expected
 * Chinese strings are compared exactly, which makes any change of wording or punctuation a test
 * failure.
 */
#include <gtest/gtest.h>

#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/feedviews/RssMainWndLayout.h"
#include "Folivex/feedviews/FeedTreeCommandRules.h"
#include "Platform/OleDate.h"

namespace {

using namespace FeedViewRules;

// Builds the date value the rules take. The conversion result is dereferenced unchecked, so pass
// only calendar dates that convert. The default hour is noon, which keeps cases that don't care
// about time away from midnight.
double Date(int year, int month, int day, int hour = 12, int minute = 0)
{
    return *SystemTimeToOleDate(SystemTime{year, month, day, hour, minute});
}

TEST(FeedViewRulesTest, LabelsAndTheNamesInsideThem)
{
    EXPECT_EQ(ChannelLabel("新闻", 3, 10), "新闻(3/10)");
    // Only a trailing pair of counts is cut off, with digits on both sides of the slash. "a
    // (b)(0/0)" therefore keeps its own brackets, "x(1/)" stays whole because the second count is
    // missing, and "(2/5)" leaves an empty name.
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

TEST(FeedViewRulesTest, DayGroupsCountCalendarDays)
{
    // What counts is the number of midnights between the dates, not elapsed hours: 01:00 and 23:00
    // on one day are "today", yet 23:59 and 00:01 two minutes later are "yesterday". The month and
    // year cases catch a comparison of day numbers alone, since 15 February and 15 March share the
    // day but lie 29 days apart. Zero means no date, and 1e12 days is far beyond what converts;
    // both give the unknown group.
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
        {"yesterday across a month boundary", Date(2024, 2, 29, 23, 59), Date(2024, 3, 1, 0, 1), "2昨天"},
        {"two days ago across a year end", Date(2023, 12, 30), Date(2024, 1, 1, 12), "3前天"},
        {"late yesterday, early today", Date(2024, 3, 14, 23, 59), Date(2024, 3, 15, 0, 1), "2昨天"},
        {"the same day of the month before", Date(2024, 2, 15), Date(2024, 3, 15), "4更早"},
        {"same day a year earlier", Date(2023, 3, 15), Date(2024, 3, 15), "4更早"},
        {"a date that does not convert", 1e12, Date(2024, 3, 15), "5未知"},
        {"no date", 0.0, Date(2024, 3, 15), "5未知"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayGroupKey(c.received, c.today), c.key) << c.label;
    // The leading digit of a key rises with age and puts the unknown group last; the caption is
    // the key without that digit.
    EXPECT_EQ(DayGroupCaption("2昨天"), "昨天");
}

TEST(FeedViewRulesTest, ExportOffersTheSelectedNameAsAFileName)
{
    EXPECT_EQ(ExportFileName("医学期刊"), "医学期刊.opml");
    // Each character not allowed in a file name becomes one underscore, so the seven characters of
    // "a/b:c*?" stay seven before the extension. Names with nothing usable left, such as an empty
    // one or "..", fall back to a default.
    EXPECT_EQ(ExportFileName("a/b:c*?"), "a_b_c__.opml");
    EXPECT_EQ(ExportFileName(""), "订阅.opml");
    EXPECT_EQ(ExportFileName(".."), "订阅.opml");
}

TEST(FeedViewRulesTest, TimesOfTheListCells)
{
    // The two formatters differ only for a zero date: the item form prints it as the OLE epoch
    // day, 30 December 1899, while the published form reports it as unknown. Month and day are not
    // padded, but hour and minute take two digits.
    struct Case {
        const char* label;
        double date;
        const char* item;      // FormatItemTime
        const char* published; // FormatPublishedTime
    } const cases[] = {
        {"one-digit hour and minute", Date(2024, 3, 5, 9, 7), "2024年3月5日 09:07", "2024年3月5日 09:07"},
        {"midnight", Date(2024, 12, 31, 0, 0), "2024年12月31日 00:00", "2024年12月31日 00:00"},
        {"two-digit parts", Date(2021, 1, 17, 23, 46), "2021年1月17日 23:46", "2021年1月17日 23:46"},
        {"no date", 0.0, "1899年12月30日 00:00", "未知"},
        {"a date that does not convert", 1e12, "未知", "未知"},
    };
    for (const Case& c : cases) {
        // Attaches the case label to both checks below, so neither has to stream it.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatItemTime(c.date), c.item);
        EXPECT_EQ(FormatPublishedTime(c.date), c.published);
    }
}

TEST(FeedViewRulesTest, FetchAndStopFollowTheFetchingState)
{
    // With nothing selected, refresh is still available, while fetch and stop need a target.
    FeedSelection none;
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, none));
    EXPECT_FALSE(IsTreeCommandEnabled(kStopFetch, none));
    EXPECT_TRUE(IsTreeCommandEnabled(kRefresh, none));

    // For a channel its own fetching flag decides, and fetch and stop are never enabled together
    // here.
    FeedSelection channel{.any = true, .channel = true};
    EXPECT_TRUE(IsTreeCommandEnabled(kFetch, channel));
    EXPECT_FALSE(IsTreeCommandEnabled(kStopFetch, channel));
    channel.fetching = true;
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, channel));
    EXPECT_TRUE(IsTreeCommandEnabled(kStopFetch, channel));

    // A group or the root has no fetching state of its own; the flags about the channels below it
    // decide instead.
    FeedSelection root{.any = true, .root = true, .idleChannelBelow = true};
    EXPECT_TRUE(IsTreeCommandEnabled(kFetch, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kStopFetch, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kRename, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kDelete, root));
    // A new user's tree is the bare root: what is made there goes into a
    // group under it.
    EXPECT_TRUE(IsTreeCommandEnabled(kNewChannel, root));
    EXPECT_TRUE(IsTreeCommandEnabled(kNewSiblingGroup, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kNewChannel, FeedSelection{})) << "nothing selected";
    EXPECT_TRUE(IsTreeCommandEnabled(kImport, root));
    EXPECT_TRUE(IsTreeCommandEnabled(kExport, root));
    EXPECT_FALSE(IsTreeCommandEnabled(kImport, FeedSelection{})) << "nothing selected";
    root.idleChannelBelow = false;
    root.fetchingChannelBelow = true;
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, root));
    EXPECT_TRUE(IsTreeCommandEnabled(kStopFetch, root));

    // No channel below means there is nothing to fetch. Paste depends on a cut item being present,
    // and properties stay disabled for a group even then.
    FeedSelection emptyGroup{.any = true};
    EXPECT_FALSE(IsTreeCommandEnabled(kFetch, emptyGroup));
    EXPECT_FALSE(IsTreeCommandEnabled(kPaste, emptyGroup));
    emptyGroup.cutItem = true;
    EXPECT_TRUE(IsTreeCommandEnabled(kPaste, emptyGroup));
    EXPECT_FALSE(IsTreeCommandEnabled(kProperties, emptyGroup));
    EXPECT_FALSE(IsTreeCommandEnabled(kMarkAllRead, channel));
    // One item is enough to enable marking as read, even though this channel is still flagged as
    // fetching from the steps above.
    channel.itemCount = 1;
    EXPECT_TRUE(IsTreeCommandEnabled(kMarkAllRead, channel));
}

TEST(FeedViewRulesTest, ChannelHomeIsTheSiteOfAWebLink)
{
    EXPECT_EQ(ChannelHomeUrl("http://news.example.org/a/b.html"), "http://news.example.org/");
    EXPECT_EQ(ChannelHomeUrl("https://news.example.org/a?b"), "https://news.example.org/");
    // A link without a slash after the host yields nothing, so the slash is required and not
    // added.
    EXPECT_EQ(ChannelHomeUrl("http://news.example.org"), "");
    EXPECT_EQ(ChannelHomeUrl("ftp://x/y"), "");
    // This text contains "//x/", so looking for slashes alone would take it for a site; the scheme
    // must be http or https.
    EXPECT_EQ(ChannelHomeUrl("javascript:alert(1)//x/"), "");
    EXPECT_EQ(ChannelHomeUrl(""), "");
}

TEST(FeedViewRulesTest, TicksSpreadDownAndUp)
{
    // 0 group { 1 channel, 2 group { 3 channel, 4 channel } }, 5 channel
    const std::vector<TickNode> tree = {{-1, true}, {0, true}, {0, true}, {2, true}, {2, true}, {-1, true}};
    std::vector<TickNode> nodes = tree;
    // Clearing goes down through every level: nodes 3 and 4 are reached through group 2. Node 5
    // lies outside the group and keeps its tick.
    PropagateTick(nodes, 0, false);
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_FALSE(nodes[i].ticked) << i;
    EXPECT_TRUE(nodes[5].ticked);
    // Starts from the cleared tree above. Ticking goes up the chain 3, 2, 0 so that the channel's
    // groups are ticked too, but siblings 1 and 4 stay clear.
    PropagateTick(nodes, 3, true);
    EXPECT_TRUE(nodes[3].ticked);
    EXPECT_TRUE(nodes[2].ticked);
    EXPECT_TRUE(nodes[0].ticked);
    EXPECT_FALSE(nodes[1].ticked);
    EXPECT_FALSE(nodes[4].ticked);
    // Group 2 is already ticked here, yet ticking it again must still reach its channel 4.
    PropagateTick(nodes, 2, true);
    EXPECT_TRUE(nodes[4].ticked);
}

} // namespace

namespace RssMainWndLayoutCases {

using RssMainWndLayout::Compute;
using RssMainWndLayout::Rect;

TEST(RssMainWndLayoutTest, PanesSitInsideAOnePixelFrameWithALineUnderTheList)
{
    // A hidden value of -1 shows both panes, 0 hides the upper and 1 the lower. With an 800 by 600
    // window the frame leaves rows 1 to 598. A sash at 282 gives the upper pane 282 - 1 = 281
    // rows, and the lower pane starts at 282 + 5 = 287 with 599 - 287 = 312 rows. A sash at 0 is
    // moved to row 1, inside the frame, and one at 596 leaves no room below: 596 + 5 passes 599.
    struct Case {
        const char* label;
        int width, height, sash, sashSize, hidden;
        Rect upper, lower, line;
    } const cases[] = {
        {"both panes", 800, 600, 282, 5, -1, {1, 1, 798, 281}, {1, 287, 798, 312}, {1, 282, 798, 1}},
        {"list hidden", 800, 600, 282, 5, 0, {}, {1, 1, 798, 598}, {}},
        {"frame hidden", 800, 600, 282, 5, 1, {1, 1, 798, 598}, {}, {}},
        {"bar at the top", 800, 600, 0, 5, -1, {}, {1, 6, 798, 593}, {1, 1, 798, 1}},
        {"bar past the bottom", 800, 600, 900, 5, -1, {1, 1, 798, 598}, {}, {}},
        {"bar touching the bottom line", 800, 600, 596, 5, -1, {1, 1, 798, 595}, {}, {1, 596, 798, 1}},
        {"two pixels wide", 2, 600, 282, 5, -1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto layout = Compute(c.width, c.height, c.sash, c.sashSize, c.hidden);
        EXPECT_EQ(layout.upper, c.upper) << c.label;
        EXPECT_EQ(layout.lower, c.lower) << c.label;
        EXPECT_EQ(layout.paneLine, c.line) << c.label;
        // Stops the test on a wrong count, because the lines below index the four edges. They are
        // present even when the window is two pixels wide and has no interior.
        ASSERT_EQ(layout.frame.size(), 4u) << c.label;
        EXPECT_EQ(layout.frame[0], (Rect{0, 0, c.width, 1})) << c.label;
        EXPECT_EQ(layout.frame[1], (Rect{0, 0, 1, c.height})) << c.label;
        EXPECT_EQ(layout.frame[2], (Rect{c.width - 1, 0, 1, c.height})) << c.label;
        EXPECT_EQ(layout.frame[3], (Rect{0, c.height - 1, c.width, 1})) << c.label;
    }
    EXPECT_TRUE(Compute(0, 600, 282, 5, -1).frame.empty()) << "a window not laid out yet";
}

} // namespace RssMainWndLayoutCases

namespace FeedTreeCommandCases {

using namespace FeedTreeCommandRules;

TEST(FeedTreeCommandRulesTest, NewGroupsGoBesideOrUnderTheSelection)
{
    // The arguments are: beside rather than under, something is selected, and the selection is the
    // root. Without a selection the group goes to the root either way.
    EXPECT_EQ(NewGroupParent(true, true, false), GroupParent::kParentOfSelected);
    EXPECT_EQ(NewGroupParent(false, true, false), GroupParent::kSelected);
    EXPECT_EQ(NewGroupParent(false, true, true), GroupParent::kSelected) << "under the root";
    EXPECT_EQ(NewGroupParent(true, true, true), GroupParent::kRoot) << "the root has no parent";
    EXPECT_EQ(NewGroupParent(true, false, false), GroupParent::kRoot);
    EXPECT_EQ(NewGroupParent(false, false, false), GroupParent::kRoot);
}

TEST(FeedTreeCommandRulesTest, TheEndOfALabelEditNamesRenamesOrEditsAgain)
{
    // Siblings are given as tree labels, so counts are stripped before comparing: "新闻" clashes
    // with the first entry, while typing "新闻(3/10)" does not.
    const std::vector<std::string> siblings = {"新闻(3/10)", "博客", "组(一)"};
    struct Case {
        const char* label;
        const char* typed;
        // 1 is a channel, 0 a group, and -1 an item that has no node yet. For -1 the namingChannel
        // flag picks which "name taken" result applies.
        int kind;
        bool newGroup;
        bool namingChannel;
        LabelEdit outcome;
    } const cases[] = {
        {"blank", " \t ", 1, false, false, LabelEdit::kEmptyName},
        {"empty new group", "", -1, true, false, LabelEdit::kEmptyName},
        {"channel named as a sibling channel", "新闻", 1, false, false, LabelEdit::kChannelNameTaken},
        {"group named as a sibling", " 博客 ", 0, false, false, LabelEdit::kGroupNameTaken},
        {"sibling name with brackets", "组(一)", 0, false, false, LabelEdit::kGroupNameTaken},
        {"label text with counts is not a name", "新闻(3/10)", 1, false, false, LabelEdit::kRenameChannel},
        {"nodeless item after 新建频道", "博客", -1, true, true, LabelEdit::kChannelNameTaken},
        {"nodeless item after a new group", "博客", -1, true, false, LabelEdit::kGroupNameTaken},
        {"channel renamed", "科学", 1, false, false, LabelEdit::kRenameChannel},
        {"new group made", "新建RSS频道组", -1, true, false, LabelEdit::kCreateGroup},
        {"group renamed", "科学", 0, false, false, LabelEdit::kRenameGroup},
    };
    for (const Case& c : cases) {
        LabelEditState state;
        // The name is trimmed before the decision, which is why " 博客 " clashes with its sibling
        // and a blank entry counts as empty.
        state.name = TrimName(c.typed);
        state.siblingLabels = siblings;
        state.kind = c.kind;
        state.newGroup = c.newGroup;
        state.namingChannel = c.namingChannel;
        EXPECT_EQ(DecideLabelEdit(state), c.outcome) << c.label;
    }
    EXPECT_EQ(TrimName("\r\n 新闻 一 \t"), "新闻 一");
    EXPECT_EQ(LabelEditMessage(LabelEdit::kEmptyName), "请输入名称!");
    EXPECT_EQ(LabelEditMessage(LabelEdit::kChannelNameTaken), "频道名称已经存在，请重新命名。");
    EXPECT_EQ(LabelEditMessage(LabelEdit::kGroupNameTaken), "频道组名称已经存在，请重新命名。");
    // Outcomes that go ahead have no message, so an empty text means there is nothing to tell the
    // user.
    EXPECT_EQ(LabelEditMessage(LabelEdit::kRenameGroup), "");
}

TEST(FeedTreeCommandRulesTest, PasteMovesTheCutItemIntoAnotherGroupOnly)
{
    // In order, the state holds: something is cut, the target is the cut item itself, the item's
    // kind as in the label edits, a flag that is false for the root, and whether the target
    // already contains the item. A move needs the first and fourth set, the second and fifth
    // clear, and a kind other than -1.
    struct Case {
        const char* label;
        PasteState state;
        PasteAction action;
    } const cases[] = {
        {"channel into a group", {true, false, 1, true, false}, PasteAction::kMoveChannel},
        {"group into another group", {true, false, 0, true, false}, PasteAction::kMoveGroup},
        {"group onto its own folder", {true, false, 0, true, true}, PasteAction::kNothing},
        {"group onto itself", {true, true, 0, true, true}, PasteAction::kNothing},
        {"nothing cut", {false, false, -1, true, false}, PasteAction::kNothing},
        {"onto the root", {true, false, 1, false, false}, PasteAction::kNothing},
        {"cut item without node", {true, false, -1, true, false}, PasteAction::kNothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecidePaste(c.state), c.action) << c.label;
}

} // namespace FeedTreeCommandCases
