/*
 * Gives COM access to one outline element, with the XML tree as the only store for its attributes.
 * Getters and setters go straight to the node, and child outlines are wrapped afresh from the tree
 * on request. Moving an outline is a detach followed by a link under the new parent, and both
 * steps must stay within one document because that document frees the nodes. The parent object is
 * remembered separately from the tree, so Delete and put_Parent update both.
 */
#include "rss/Outline.h"

#include <cstring>

#include "rss/NodeText.h"
#include "rss/RssCollection.h"
#include "rss/RssErrors.h"

COutline::COutline(std::shared_ptr<OpmlDocument> document, IOutline* parent, xmlNodePtr node)
    : document_(std::move(document)), parent_(parent), node_(node)
{
}

HRESULT COutline::GetText(std::string_view attribute, std::string* pVal) const
{
    if (!pVal)
        return E_POINTER;
    return RunEngineMethod([&] {
        *pVal = GetNodeText(node_, attribute, "");
        return S_OK;
    });
}

HRESULT COutline::SetText(std::string_view attribute, const std::string& value)
{
    return RunEngineMethod([&] {
        SetXmlText(node_, attribute, value);
        return S_OK;
    });
}

// Title falls back to text when it is missing or empty: title="" with text="News" gives "News".
// The test for S_OK comes first because GetText refuses a null pVal, which must not be
// dereferenced here.
HRESULT COutline::get_Title(std::string* pVal)
{
    const HRESULT hr = GetText("@title", pVal);
    // OPML 2.0 requires `text`; many files carry no `title` at all.
    if (hr == S_OK && pVal->empty())
        return GetText("@text", pVal);
    return hr;
}

HRESULT COutline::put_Title(const std::string& newVal) { return SetText("@title", newVal); }
HRESULT COutline::get_Text(std::string* pVal) { return GetText("@text", pVal); }
HRESULT COutline::put_Text(const std::string& newVal) { return SetText("@text", newVal); }
HRESULT COutline::get_Description(std::string* pVal) { return GetText("@description", pVal); }
HRESULT COutline::put_Description(const std::string& newVal) { return SetText("@description", newVal); }
HRESULT COutline::get_Type(std::string* pVal) { return GetText("@type", pVal); }
HRESULT COutline::put_Type(const std::string& newVal) { return SetText("@type", newVal); }
HRESULT COutline::get_XmlUrl(std::string* pVal) { return GetText("@xmlUrl", pVal); }
HRESULT COutline::put_XmlUrl(const std::string& newVal) { return SetText("@xmlUrl", newVal); }
HRESULT COutline::get_HtmlUrl(std::string* pVal) { return GetText("@htmlUrl", pVal); }
HRESULT COutline::get_Url(std::string* pVal) { return GetText("@url", pVal); }
HRESULT COutline::put_HtmlUrl(const std::string& newVal) { return SetText("@htmlUrl", newVal); }

// A missing attribute reads as 0, so a caller can't tell it from a stored 0.
HRESULT COutline::get_IntervalTime(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<ULONG>(GetNodeInt(node_, "@intervalTime", 0));
    return S_OK;
}

HRESULT COutline::put_IntervalTime(ULONG newVal)
{
    return RunEngineMethod([&] {
        SetXmlInt(node_, "@intervalTime", static_cast<int>(newVal));
        return S_OK;
    });
}

HRESULT COutline::get_ItemMax(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<ULONG>(GetNodeInt(node_, "@itemMax", 0));
    return S_OK;
}

HRESULT COutline::put_ItemMax(ULONG newVal)
{
    return RunEngineMethod([&] {
        SetXmlInt(node_, "@itemMax", static_cast<int>(newVal));
        return S_OK;
    });
}

HRESULT COutline::get_Parent(IOutline** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return parent_.CopyTo(pVal);
}

HRESULT COutline::put_Parent(IOutline* newVal)
{
    COutline* newParent = nullptr;
    if (newVal) {
        newParent = dynamic_cast<COutline*>(newVal);
        // Outlines of two documents can't be mixed: a node is freed by the document that holds it,
        // while the COutline keeps only its own document alive.
        if (!newParent || newParent->Document() != document_)
            return E_INVALIDARG;
        // Under itself or an outline inside it the element would become its
        // own ancestor, a tree no walk ever leaves.
        for (xmlNodePtr node = newParent->Node(); node; node = node->parent)
            if (node == node_)
                return E_INVALIDARG;
    }
    return RunEngineMethod([&] {
        // The target is found before anything is unlinked, because Body may have to create
        // elements; if that throws, the outline is still in its old place.
        xmlNodePtr target = newParent ? newParent->Node() : document_->Body();
        Delete();
        // xmlAddChild links the node as the last child. With outlines A and B under body, calling
        // put_Parent(nullptr) on A leaves the order B, A.
        xmlAddChild(target, node_);
        // Delete has just cleared parent_, so it must be set after that call; null stands for an
        // outline directly under body.
        parent_ = newVal;
        return S_OK;
    });
}

HRESULT COutline::get_Outlines(IOutlineCollection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    std::vector<CComPtr<IOutline>> outlines;
    // White space between elements is a text node in libxml2, so the type is tested before the
    // name. Two calls return different objects over the same elements.
    for (xmlNodePtr child = node_->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(child->name), "outline") == 0)
            outlines.push_back(MakeComObject<COutline>(document_, this, child));
    return MakeRssCollection<IOutlineCollection, IOutline>(std::move(outlines), pVal);
}

HRESULT COutline::Append(const Variant& vOutline, IOutline** ppOutline)
{
    return RunEngineMethod([&] { return AppendOutline(document_, node_, this, vOutline, ppOutline); });
}

HRESULT COutline::Delete()
{
    // An element without a parent is already loose, so a second Delete doesn't list it again. Its
    // child outlines stay linked below it and leave the tree with it.
    if (node_->parent)
        document_->Detach(node_);
    parent_ = nullptr;
    return S_OK;
}
