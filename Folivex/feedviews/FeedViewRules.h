#pragma once
// The decisions of the feed page's windows, free of windows so tests reach
// them without a display: the texts of tree labels and list cells, the day
// groups of the item list, which tree commands are enabled, the address
// "频道主页" opens and how the import dialog's ticks spread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FeedViewRules {

// A channel's tree label "%s(%d/%d)": name, unread and all items.
std::string ChannelLabel(std::string_view name, std::int32_t newCount, std::int32_t itemCount);
// The name inside a label: the part before a trailing "(n/m)", else the
// whole label (a group may carry "(" in its name).
std::string NameFromLabel(std::string_view label);

// "%d年%d月%d日 %02d:%02d" of an OLE date; "未知" for one that does not
// convert.
std::string FormatItemTime(double date);
// The widest text FormatItemTime writes, for sizing the columns that show it.
inline constexpr const char* kWidestItemTime = "8888年12月28日 88:88";
// The publication text: the time, or "未知" for a date of 0 or less.
std::string FormatPublishedTime(double date);
// The day group of a received date against the local date `today` (both
// OLE dates) by calendar days between them: "1今天", "2昨天", "3前天" for
// 0, 1 and 2 days (across month and year ends too), "4更早" for any other
// difference, "5未知" for a date that converts to no year. The digit orders
// the groups and is not shown.
std::string DayGroupKey(double received, double today);
// The group heading shown: the key without its sort digit.
std::string DayGroupCaption(std::string_view key);

// The selected tree node as the fetch and stop rules see it.
struct FeedSelection {
    bool any = false;          // something is selected
    bool root = false;         // the root "RSS"
    bool channel = false;      // a channel (else a group)
    bool fetching = false;     // the channel is being fetched
    bool idleChannelBelow = false;     // the group's subtree holds a channel not being fetched
    bool fetchingChannelBelow = false; // the group's subtree holds a channel being fetched
    std::int32_t itemCount = 0;        // of the channel
    bool cutItem = false;      // an item was cut
};

// The tree's command ids.
enum FeedCommand : int {
    kNewChannel = 11165,
    kNewSiblingGroup = 11166,
    kNewChildGroup = 33236,
    kRename = 33064,
    kDelete = 1276,
    kProperties = 11167,
    kFetch = 33205,
    kStopFetch = 33206,
    kRefresh = 33199,
    kCut = 1277,
    kPaste = 1278,
    kMarkAllRead = 33214,
    kImport = 1280,
    kExport = 1281,
};

// Whether the tree takes the command at all, and whether it is enabled.
bool IsTreeCommand(int command);
bool IsTreeCommandEnabled(int command, const FeedSelection& selection);

// Why a feed address cannot be a channel's ("RSS地址必须以http://或https://
// 开头。"): feeds are fetched from web servers only. Empty when it can.
std::string FeedAddressRefusal(const std::string& address);

// The file name 导出 offers: the selected group's or channel's name with
// ".opml" (characters no file name takes become "_"), "订阅.opml" without
// one.
std::string ExportFileName(std::string_view name);

// The site of an item's link for "频道主页": an http or https link cut after
// the first "/" behind the host ("http://host/"); empty when the link is of
// another scheme or has no "/" after the host.
std::string ChannelHomeUrl(std::string_view link);

// The check boxes of the import dialog: a tree of outlines by parent index
// (-1 for the top level), in any order.
struct TickNode {
    int parent = -1;
    bool ticked = true;
};
// The box of `index` took `ticked`: when ticked, every ancestor is ticked
// too; then the node and all its descendants take that state.
void PropagateTick(std::vector<TickNode>& nodes, int index, bool ticked);

} // namespace FeedViewRules
