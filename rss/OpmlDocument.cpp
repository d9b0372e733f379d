/*
 * Builds outline elements in a shared libxml2 document and keeps track of those taken out of its
 * tree. AppendOutline picks the source by variant type: an empty value or a text makes one plain
 * element, while a folder or channel object is exported through its COM interface. A folder export
 * recurses through child folders and then channels, throwing on the first failed getter. The
 * finished element is wrapped in a COutline that shares the document, and the destructor frees
 * elements that were detached and not linked in again.
 */
#include "rss/OpmlDocument.h"

#include <algorithm>

#include "Platform/ComError.h"
#include "rss/IRssChannel.h"
#include "rss/IRssCollections.h"
#include "rss/IRssFolder.h"
#include "rss/Outline.h"

namespace {

// Folders nested deeper than this are not exported: only a damaged feed
// database (a folder listed below itself) gets there.
constexpr int kMaxExportDepth = 256;

// Only failure codes throw, so a getter that answers S_FALSE lets the export go on with whatever
// it left in the output.
void Check(HRESULT hr)
{
    if (FAILED(hr))
        ThrowIfFailed(hr);
}

std::string Text(HRESULT (IRssChannel::*getter)(std::string*), IRssChannel* channel)
{
    std::string value;
    Check((channel->*getter)(&value));
    return value;
}

ULONG Number(HRESULT (IRssChannel::*getter)(ULONG*), IRssChannel* channel)
{
    ULONG value = 0;
    Check((channel->*getter)(&value));
    return value;
}

xmlNodePtr NewOutline(xmlNodePtr parentElement)
{
    return CreateXmlPath(parentElement, "outline");
}

void ExportChannel(xmlNodePtr parentElement, IRssChannel* channel)
{
    xmlNodePtr outline = NewOutline(parentElement);
    std::string name = Text(&IRssChannel::get_Name, channel);
    // OPML 2.0 names every outline by `text` and marks feeds by `type`.
    SetXmlText(outline, "@title", name);
    SetXmlText(outline, "@text", name);
    SetXmlText(outline, "@type", "rss");
    SetXmlText(outline, "@htmlUrl", Text(&IRssChannel::get_HtmlUrl, channel));
    SetXmlText(outline, "@xmlUrl", Text(&IRssChannel::get_RssUrl, channel));
    SetXmlText(outline, "@description", Text(&IRssChannel::get_Description, channel));
    // IntervalTime and ItemMax go out under the attribute names COutline reads back; a renamed
    // attribute would read there as 0.
    SetXmlInt(outline, "@intervalTime", static_cast<int>(Number(&IRssChannel::get_IntervalTime, channel)));
    SetXmlInt(outline, "@itemMax", static_cast<int>(Number(&IRssChannel::get_ItemMax, channel)));
}

void ExportFolder(xmlNodePtr parentElement, IRssFolder* folder, int depth)
{
    // The starting folder has depth 0, so depth 256 is still exported and depth 257 throws.
    // Without this stop a folder listed below itself would recurse until the stack ran out.
    if (depth > kMaxExportDepth)
        ThrowIfFailed(E_FAIL, "文件夹层次过深，无法导出");
    xmlNodePtr outline = NewOutline(parentElement);
    std::string name;
    Check(folder->get_Name(&name));
    SetXmlText(outline, "@title", name);
    SetXmlText(outline, "@text", name);

    CComPtr<IRssFolderCollection> children;
    Check(folder->get_ChildFolders(&children));
    std::int32_t count = 0;
    Check(children->get_Count(&count));
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IRssFolder> child;
        Check(children->get_Item(i, &child));
        ExportFolder(outline, child, depth + 1);
    }
    CComPtr<IRssChannelCollection> channels;
    Check(folder->get_Channels(&channels));
    // The folder loop is finished with count by now, so the same variable takes the number of
    // channels.
    Check(channels->get_Count(&count));
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IRssChannel> channel;
        Check(channels->get_Item(i, &channel));
        ExportChannel(outline, channel);
    }
}

} // namespace

OpmlDocument::OpmlDocument() : doc(xmlNewDoc(BAD_CAST "1.0")) {}

OpmlDocument::OpmlDocument(XmlDocPtr document) : doc(std::move(document)) {}

OpmlDocument::~OpmlDocument()
{
    // Which nodes are still loose is decided before any is freed: freeing
    // one frees the loose nodes linked below it.
    std::vector<xmlNodePtr> roots;
    // A detached outline that was later moved back has a parent again and is freed with that
    // parent's tree, so it must not be freed here.
    for (xmlNodePtr node : loose)
        if (!node->parent)
            roots.push_back(node);
    // An outline detached, linked in and detached again is listed twice; sorting brings equal
    // pointers together so that unique leaves one and xmlFreeNode runs once for it.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    // This has to happen in the destructor body: doc is released only afterwards, and xmlFreeNode
    // still looks at the node's document.
    for (xmlNodePtr node : roots)
        xmlFreeNode(node);
}

xmlNodePtr OpmlDocument::Body() const
{
    return GetXmlNode(Top(), "opml/body", true);
}

void OpmlDocument::Detach(xmlNodePtr node)
{
    xmlUnlinkNode(node);
    loose.push_back(node);
}

HRESULT AppendOutline(const std::shared_ptr<OpmlDocument>& document, xmlNodePtr parentElement,
                      IOutline* parentOutline, const Variant& vOutline, IOutline** ppOutline)
{
    if (!ppOutline)
        return E_POINTER;
    *ppOutline = nullptr;
    xmlNodePtr element = nullptr;
    switch (vOutline.Type()) {
    case VT_EMPTY:
    case VT_BSTR:
        element = NewOutline(parentElement);
        // OPML 2.0 requires `text`; readers that know only `title` find it too.
        if (vOutline.Type() == VT_BSTR) {
            SetXmlText(element, "@title", vOutline.StringValue());
            SetXmlText(element, "@text", vOutline.StringValue());
        }
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        const CComPtr<IUnknown>& object = vOutline.ObjectValue();
        // The folder interface is asked for first. An object with neither interface is refused
        // before any element has been added.
        if (CComQIPtr<IRssFolder> folder(object.Get()); folder)
            ExportFolder(parentElement, folder, 0);
        else if (CComQIPtr<IRssChannel> channel(object.Get()); channel)
            ExportChannel(parentElement, channel);
        else
            return E_INVALIDARG;
        // An export adds one direct child to parentElement and puts the rest below it, so the last
        // child is the exported root even for a folder with many channels.
        element = parentElement->last;
        break;
    }
    default:
        return E_INVALIDARG;
    }
    *ppOutline = MakeComObject<COutline>(document, parentOutline, element).Detach();
    return S_OK;
}
