/*
 * Writes a branch of the feed tree to an OPML file through the RssLib COM objects. Save makes the
 * document and the outline of the chosen node; FillOutline then copies a channel's properties or
 * has AddItem append an outline for each child, and these two call each other down the tree.
 */
#include "Folivex/feedviews/RssOpmlExport.h"

#include "Folivex/feedviews/RssFolderView.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "rss/RssLib.h"

namespace {

// OPML 2.0 names an outline by `text`; this program's own files name it by
// `title`, which its reader takes first. Both are written, so that other
// readers see the names too.
void WriteText(IOutline* outline, const std::string& name)
{
    ThrowIfFailed(outline->put_Text(name), IOutline::kIID);
}

} // namespace

void CRssOpmlExport::Save(wxTreeItemId item, const std::string& path) const
{
    const FeedNode* node = tree_.FindNode(item);
    // An item without a node is an error here, while AddItem passes over such an item and goes on
    // with its siblings.
    if (!node)
        ThrowIfFailed(E_INVALIDARG, "没有选中要导出的RSS频道或频道组");
    CComPtr<IOPML> opml;
    ThrowIfFailed(CreateInstance(RssLib::CLSID_OPML, &opml), IOPML::kIID);
    opml->put_Created(Variant::Date(OleDateNow()));
    opml->put_Title("导出的OPML文件");
    // A channel's outline lies directly in the body.
    const std::string name = tree_.NodeName(item);
    CComPtr<IOutline> outline;
    ThrowIfFailed(opml->Append(Variant(name), &outline), IOPML::kIID);
    WriteText(outline, name);
    FillOutline(item, *node, outline);
    // The path is used only here, when the whole branch is in memory, so an exception on the way
    // leaves the file untouched.
    ThrowIfFailed(opml->Save(Variant(path)), IOPML::kIID);
}

void CRssOpmlExport::AddItem(wxTreeItemId item, IOutline* parent) const
{
    const FeedNode* node = tree_.FindNode(item);
    if (!node)
        return;
    // The name does not come from the item's label, which is blank while its editor is open and
    // can carry counts, as in "Rubenerd(9/10)".
    const std::string name = tree_.NodeName(item);
    CComPtr<IOutline> outline;
    ThrowIfFailed(parent->Append(Variant(name), &outline), IOutline::kIID);
    WriteText(outline, name);
    FillOutline(item, *node, outline);
}

void CRssOpmlExport::FillOutline(wxTreeItemId item, const FeedNode& node, IOutline* outline) const
{
    // Kind 1 is a channel and ends the recursion; a node of another kind is treated as a group.
    if (node.Kind == 1) {
        FillChannelOutline(outline, node.ChannelObject);
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree_.GetFirstChild(item, cookie); child.IsOk(); child = tree_.GetNextChild(item, cookie))
        AddItem(child, outline);
}

void CRssOpmlExport::FillChannelOutline(IOutline* outline, IRssChannel* channel)
{
    std::string text;
    ULONG number = 0;
    outline->put_Type("rss");
    channel->get_RssUrl(&text);
    outline->put_XmlUrl(text);
    channel->get_HtmlUrl(&text);
    outline->put_HtmlUrl(text);
    channel->get_Description(&text);
    outline->put_Description(text);
    channel->get_IntervalTime(&number);
    outline->put_IntervalTime(number);
    channel->get_ItemMax(&number);
    outline->put_ItemMax(number);
}
