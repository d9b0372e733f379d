/*
 * Flattens the nested outlines of an OPML document into one vector of rows. ReadOutlineRows
 * fetches the top collection and AddOutlines walks it recursively, reading properties through Get
 * and GetNumber. A failed engine call on the way is raised by ThrowIfFailed, so the caller gets
 * the whole list or none of it.
 */
#include "Folivex/feedviews/OutlineRows.h"

#include <cctype>

#include "Folivex/feedviews/FeedViewRules.h"
#include "Platform/ComError.h"
#include "rss/IOPML.h"

namespace {

std::string Get(IOutline* outline, HRESULT (IOutline::*get)(std::string*))
{
    std::string value;
    ThrowIfFailed((outline->*get)(&value), IOutline::kIID);
    return value;
}

std::int32_t GetNumber(IOutline* outline, HRESULT (IOutline::*get)(ULONG*))
{
    ULONG value = 0;
    ThrowIfFailed((outline->*get)(&value), IOutline::kIID);
    return static_cast<std::int32_t>(value);
}

// OPML's own types for an outline whose `url` is no feed.
bool IsLinkType(std::string type)
{
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "link" || type == "include";
}

// A row is pushed before its children, so a parent index is smaller than the indexes below it.
// Group A holding channel B, followed by channel C, gives A with parent -1, B with parent 0 and C
// with parent -1.
void AddOutlines(IOutlineCollection* outlines, int parent, std::vector<OutlineRow>& rows)
{
    std::int32_t count = 0;
    if (!outlines)
        return;
    ThrowIfFailed(outlines->get_Count(&count), IOutlineCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IOutline> outline;
        ThrowIfFailed(outlines->get_Item(i, &outline), IOutlineCollection::kIID);
        OutlineRow row;
        row.parent = parent;
        OutlineInfo& info = row.info;
        info.Title = Get(outline, &IOutline::get_Title);
        info.Type = Get(outline, &IOutline::get_Type);
        info.XmlUrl = Get(outline, &IOutline::get_XmlUrl);
        if (info.XmlUrl.empty() && !IsLinkType(info.Type))
            info.XmlUrl = Get(outline, &IOutline::get_Url);
        CComPtr<IOutlineCollection> children;
        ThrowIfFailed(outline->get_Outlines(&children), IOutline::kIID);
        std::int32_t childCount = 0;
        if (children)
            ThrowIfFailed(children->get_Count(&childCount), IOutlineCollection::kIID);
        // Children outweigh an address: an outline with both becomes a group, and its address is
        // not checked for refusal.
        info.IsGroup = info.XmlUrl.empty() || childCount > 0;
        if (!info.IsGroup) {
            info.HtmlUrl = Get(outline, &IOutline::get_HtmlUrl);
            info.Description = Get(outline, &IOutline::get_Description);
            info.IntervalTime = GetNumber(outline, &IOutline::get_IntervalTime);
            info.ItemMax = GetNumber(outline, &IOutline::get_ItemMax);
            row.refusal = FeedViewRules::FeedAddressRefusal(info.XmlUrl);
            if (info.Title.empty())
                info.Title = info.XmlUrl;
        } else if (info.Title.empty()) {
            info.Title = "未命名分组";
        }
        // The index is taken before the push and the row is reached through it afterwards, because
        // `row` has been moved from and the recursion can reallocate the vector.
        const int index = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
        if (rows[index].info.IsGroup)
            AddOutlines(children, index, rows);
    }
}

} // namespace

std::vector<OutlineRow> ReadOutlineRows(IOPML* opml)
{
    std::vector<OutlineRow> rows;
    CComPtr<IOutlineCollection> outlines;
    ThrowIfFailed(opml->get_Outlines(&outlines), IOPML::kIID);
    AddOutlines(outlines, -1, rows);
    return rows;
}
