/*
 * Declares the COM object that pairs an XML element with the document owning it. Attribute
 * properties share GetText and SetText, while Append, Delete and put_Parent change the tree
 * itself. Node and Document exist so that one outline can check and link to another when it is
 * moved.
 */
#pragma once
// COutline: one `outline` element of an OPML document. Properties read and
// write the element's attributes directly; a deleted outline keeps its
// element and still reads it.

#include <memory>
#include <string>
#include <string_view>

#include "Platform/ComObject.h"
#include "rss/IOPML.h"
#include "rss/OpmlDocument.h"

class COutline final : public CComObjectRoot<IOutline> {
public:
    COutline(std::shared_ptr<OpmlDocument> document, IOutline* parent, xmlNodePtr node);

    HRESULT get_Title(std::string* pVal) override;
    HRESULT put_Title(const std::string& newVal) override;
    HRESULT get_Text(std::string* pVal) override;
    HRESULT put_Text(const std::string& newVal) override;
    HRESULT get_Description(std::string* pVal) override;
    HRESULT put_Description(const std::string& newVal) override;
    HRESULT get_Type(std::string* pVal) override;
    HRESULT put_Type(const std::string& newVal) override;
    HRESULT get_XmlUrl(std::string* pVal) override;
    HRESULT put_XmlUrl(const std::string& newVal) override;
    HRESULT get_HtmlUrl(std::string* pVal) override;
    HRESULT put_HtmlUrl(const std::string& newVal) override;
    HRESULT get_IntervalTime(ULONG* pVal) override;
    HRESULT put_IntervalTime(ULONG newVal) override;
    HRESULT get_ItemMax(ULONG* pVal) override;
    HRESULT put_ItemMax(ULONG newVal) override;
    HRESULT get_Parent(IOutline** pVal) override;
    HRESULT put_Parent(IOutline* newVal) override;
    HRESULT get_Outlines(IOutlineCollection** pVal) override;
    HRESULT Append(const Variant& vOutline, IOutline** ppOutline) override;
    HRESULT Delete() override;
    HRESULT get_Url(std::string* pVal) override;

    xmlNodePtr Node() const { return node_; }
    const std::shared_ptr<OpmlDocument>& Document() const { return document_; }

private:
    HRESULT GetText(std::string_view attribute, std::string* pVal) const;
    HRESULT SetText(std::string_view attribute, const std::string& value);

    // Shared ownership keeps node_ valid: detached elements are freed only when the last holder
    // lets the document go.
    std::shared_ptr<OpmlDocument> document_;
    // A counted reference to the parent object, null directly under body or after Delete. Parents
    // hold no references to child objects, so this forms no cycle.
    CComPtr<IOutline> parent_;
    // Not owned; it must belong to the tree or the loose list of document_.
    xmlNodePtr node_;
};
