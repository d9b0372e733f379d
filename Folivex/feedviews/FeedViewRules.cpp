/*
 * Works out texts, command states and tick states from plain values. Some results are taken apart
 * again by a partner: NameFromLabel undoes ChannelLabel, and DayGroupCaption drops the sort digit
 * DayGroupKey puts in front. Unusable dates and names yield a fixed text rather than an error.
 * PropagateTick is the one function that changes its argument.
 */
#include "Folivex/feedviews/FeedViewRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/OleDate.h"
#include "SRC/ParseURL.h"

namespace FeedViewRules {

std::string ChannelLabel(std::string_view name, std::int32_t newCount, std::int32_t itemCount)
{
    return std::string(name) + "(" + std::to_string(newCount) + "/" + std::to_string(itemCount) + ")";
}

std::string NameFromLabel(std::string_view label)
{
    // The last bracket is taken, since a name may hold brackets itself: "News (old)(3/10)" splits
    // into "News (old)" and 3/10.
    const std::size_t open = label.rfind('(');
    if (open == std::string_view::npos || !label.ends_with(')'))
        return std::string(label);
    const std::string_view counts = label.substr(open + 1, label.size() - open - 2);
    const std::size_t slash = counts.find('/');
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both sides of the first slash must be digits, so "Tech(a/b)" and "Tech(1/2/3)" stay whole.
    if (slash == std::string_view::npos || !digits(counts.substr(0, slash)) || !digits(counts.substr(slash + 1)))
        return std::string(label);
    return std::string(label.substr(0, open));
}

std::string FormatItemTime(double date)
{
    const auto time = OleDateToSystemTime(date);
    if (!time)
        return "未知";
    char text[64];
    std::snprintf(text, sizeof text, "%d年%d月%d日 %02d:%02d", time->year, time->month, time->day, time->hour,
                  time->minute);
    return text;
}

std::string FormatPublishedTime(double date)
{
    return date > 0 ? FormatItemTime(date) : "未知";
}

std::string DayGroupKey(double received, double today)
{
    const auto day = OleDateToSystemTime(received);
    const auto now = OleDateToSystemTime(today);
    // OLE dates below 0 carry their time away from zero, so floor would give the wrong day; they
    // end here with the dates that do not convert.
    if (!day || !now || day->year == 0 || received <= 0 || today <= 0)
        return "5未知";
    // The whole part of a positive OLE date counts local calendar days.
    switch (static_cast<long long>(std::floor(today)) - static_cast<long long>(std::floor(received))) {
    case 0:
        return "1今天";
    // Midnight counts, not 24 hours: 45000.99 received and 45001.01 today differ by 1.
    case 1:
        return "2昨天";
    case 2:
        return "3前天";
    // A received date ahead of today gives a negative difference and lands here too.
    default:
        return "4更早";
    }
}

std::string DayGroupCaption(std::string_view key)
{
    return key.empty() || key[0] < '0' || key[0] > '9' ? std::string(key) : std::string(key.substr(1));
}

bool IsTreeCommand(int command)
{
    switch (command) {
    case kNewChannel:
    case kNewSiblingGroup:
    case kNewChildGroup:
    case kRename:
    case kDelete:
    case kProperties:
    case kFetch:
    case kStopFetch:
    case kRefresh:
    case kCut:
    case kPaste:
    case kMarkAllRead:
    case kImport:
    case kExport:
        return true;
    default:
        return false;
    }
}

bool IsTreeCommandEnabled(int command, const FeedSelection& s)
{
    const bool belowRoot = s.any && !s.root;
    switch (command) {
    // A new child group needs no selection, as NewGroupParent then falls back to the root.
    case kNewChildGroup:
    case kRefresh:
        return true;
    // The root holds every group: an import goes under it, an export takes
    // them all.
    case kImport:
    case kExport:
        return s.any;
    // A new user's tree is the bare root, where both make something: a new
    // group beside the root goes under it, and a channel made at the root
    // goes into a group under it (the root has no folder of its own).
    case kNewChannel:
    case kNewSiblingGroup:
        return s.any;
    // The root has no name to change and cannot go.
    case kRename:
    case kDelete:
    case kCut:
        return belowRoot;
    case kProperties:
        return s.any && s.channel;
    case kPaste:
        return belowRoot && s.cutItem;
    case kMarkAllRead:
        return s.any && s.channel && s.itemCount > 0;
    case kFetch:
        // A group can have fetch and stop enabled at once, when its subtree holds both idle and
        // busy channels.
        return s.any && (s.channel ? !s.fetching : s.idleChannelBelow);
    case kStopFetch:
        return s.any && (s.channel ? s.fetching : s.fetchingChannelBelow);
    default:
        return false;
    }
}

std::string FeedAddressRefusal(const std::string& address)
{
    CParseURL parts;
    if (!parts.Parse(address) || !parts.IsWebService())
        return "RSS地址必须以http://或https://开头。";
    return {};
}

std::string ExportFileName(std::string_view name)
{
    std::string file;
    // Bytes are compared as unsigned, since those of a Chinese name in UTF-8 may be negative as
    // char and would fall below 0x20.
    for (const char c : name)
        file += std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20
                    ? '_'
                    : c;
    const bool blank = file.find_first_not_of(" ._") == std::string::npos;
    return (blank ? std::string("订阅") : file) + ".opml";
}

std::string ChannelHomeUrl(std::string_view link)
{
    std::size_t start = 0;
    if (link.starts_with("http://"))
        start = 7;
    else if (link.starts_with("https://"))
        start = 8;
    else
        return {};
    // The search starts behind the scheme, or it would stop at the scheme's own slashes.
    const std::size_t slash = link.find('/', start);
    if (slash == std::string_view::npos)
        return {};
    return std::string(link.substr(0, slash + 1));
}

void PropagateTick(std::vector<TickNode>& nodes, int index, bool ticked)
{
    if (index < 0 || index >= static_cast<int>(nodes.size()))
        return;
    // Unticking leaves the ancestors as they are, since other children may still be ticked. guard
    // ends the climb after as many steps as there are nodes, should the parents form a loop.
    if (ticked)
        for (int up = nodes[index].parent, guard = 0; up >= 0 && guard < static_cast<int>(nodes.size());
             up = nodes[up].parent, ++guard)
            nodes[up].ticked = true;
    // A node is below `index` when `index` is on its way up.
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        // Climbs until it meets index or passes the top at -1; index itself matches at once. A
        // parent may stand behind its children in the vector, as no order is assumed.
        int at = static_cast<int>(n);
        for (int guard = 0; at >= 0 && at != index && guard <= static_cast<int>(nodes.size()); ++guard)
            at = nodes[at].parent;
        if (at == index)
            nodes[n].ticked = ticked;
    }
}

} // namespace FeedViewRules
