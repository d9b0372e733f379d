#include "Folivex/feedviews/RssOpmlExport.h"

#include "Folivex/feedviews/RssFolderView.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "rss/RssLib.h"

namespace {

std::string ChannelName(IRssChannel* channel)
{
    std::string name;
    channel->get_Name(&name);
    return name;
}

} // namespace

void CRssOpmlExport::Save(wxTreeItemId item, const std::string& path) const
{
    const FeedNode* node = tree_.FindNode(item);
    if (!node)
        ThrowIfFailed(E_INVALIDARG, "没有选中要导出的RSS频道或频道组");
    CComPtr<IOPML> opml;
    ThrowIfFailed(CreateInstance(RssLib::CLSID_OPML, &opml), IOPML::kIID);
    opml->put_Created(Variant::Date(OleDateNow()));
    opml->put_Title("导出的OPML文件");
    CComPtr<IOutline> outline;
    if (node->Kind == 1) {
        // One channel: its outline lies directly in the body.
        ThrowIfFailed(opml->Append(Variant(ChannelName(node->ChannelObject)), &outline), IOPML::kIID);
        FillChannelOutline(outline, node->ChannelObject);
    } else {
        ThrowIfFailed(opml->Append(Variant(tree_.GetItemText(item).utf8_string()), &outline), IOPML::kIID);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree_.GetFirstChild(item, cookie); child.IsOk();
             child = tree_.GetNextChild(item, cookie))
            AddItem(child, outline);
    }
    ThrowIfFailed(opml->Save(Variant(path)), IOPML::kIID);
}

void CRssOpmlExport::AddItem(wxTreeItemId item, IOutline* parent) const
{
    const FeedNode* node = tree_.FindNode(item);
    if (!node)
        return;
    CComPtr<IOutline> outline;
    if (node->Kind == 1) {
        ThrowIfFailed(parent->Append(Variant(ChannelName(node->ChannelObject)), &outline), IOutline::kIID);
        FillChannelOutline(outline, node->ChannelObject);
        return;
    }
    ThrowIfFailed(parent->Append(Variant(tree_.GetItemText(item).utf8_string()), &outline), IOutline::kIID);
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
