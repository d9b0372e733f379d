#pragma once
// IOPML: an OPML document (class OPML, RssLib::CLSID_OPML, ProgID
// "Rss.OPML"), through which the feed views import channel lists and
// export folders and channels. IOutline is one `outline` element of it.
//
// Every property reads or writes the document directly; nothing reaches a
// file before Save. Outline collections are snapshots: each read of
// get_Outlines wraps the elements present at that moment.
//
// Append takes VT_EMPTY (an outline without attributes), VT_BSTR (an
// outline with that title) or an IRssFolder or IRssChannel object (exported
// with its name, addresses, description, interval and item limit; a folder
// with its subfolders first, then its channels); anything else is
// E_INVALIDARG.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "rss/IRssCollections.h"
#include "rss/RssLib.h"

#include <string>

struct IOutline : IDispatch {
    static constexpr IID kIID = GuidLiteral("{19DAA69C-BF50-4707-AD40-499EB60CAE1F}");

    // The title; the `text` attribute when `title` is empty.
    virtual HRESULT get_Title(std::string* pVal) = 0;
    virtual HRESULT put_Title(const std::string& newVal) = 0;
    virtual HRESULT get_Text(std::string* pVal) = 0;
    virtual HRESULT put_Text(const std::string& newVal) = 0;
    virtual HRESULT get_Description(std::string* pVal) = 0;
    virtual HRESULT put_Description(const std::string& newVal) = 0;
    virtual HRESULT get_Type(std::string* pVal) = 0;
    virtual HRESULT put_Type(const std::string& newVal) = 0;
    virtual HRESULT get_XmlUrl(std::string* pVal) = 0;
    virtual HRESULT put_XmlUrl(const std::string& newVal) = 0;
    virtual HRESULT get_HtmlUrl(std::string* pVal) = 0;
    virtual HRESULT put_HtmlUrl(const std::string& newVal) = 0;
    // 0 when absent or not a number.
    virtual HRESULT get_IntervalTime(ULONG* pVal) = 0;
    virtual HRESULT put_IntervalTime(ULONG newVal) = 0;
    virtual HRESULT get_ItemMax(ULONG* pVal) = 0;
    virtual HRESULT put_ItemMax(ULONG newVal) = 0;
    // The outline this one lies in; null at the top level.
    virtual HRESULT get_Parent(IOutline** pVal) = 0;
    // Moves the outline under another outline of this library, or with null
    // to the top level of its document.
    virtual HRESULT put_Parent(IOutline* newVal) = 0;
    virtual HRESULT get_Outlines(IOutlineCollection** pVal) = 0;
    virtual HRESULT Append(const Variant& vOutline, IOutline** ppOutline) = 0;
    // Takes the outline out of the document; the object still reads it.
    virtual HRESULT Delete() = 0;
    // The `url` attribute, which some readers write instead of `xmlUrl`.
    virtual HRESULT get_Url(std::string* pVal) = 0;
};

struct IOPML : IDispatch {
    static constexpr IID kIID = GuidLiteral("{D2383425-A148-4261-8E40-A8265D5B7E95}");

    virtual HRESULT get_Title(std::string* pVal) = 0;
    virtual HRESULT put_Title(const std::string& newVal) = 0;
    // The creation date as a local VT_DATE; S_FALSE and VT_EMPTY when the
    // document has none that can be read. The put takes only VT_DATE.
    virtual HRESULT get_Created(Variant* pVal) = 0;
    virtual HRESULT put_Created(const Variant& newVal) = 0;
    virtual HRESULT get_OwnerName(std::string* pVal) = 0;
    virtual HRESULT put_OwnerName(const std::string& newVal) = 0;
    virtual HRESULT get_OwnerEMail(std::string* pVal) = 0;
    virtual HRESULT put_OwnerEMail(const std::string& newVal) = 0;
    // The outlines directly under `body`.
    virtual HRESULT get_Outlines(IOutlineCollection** pVal) = 0;
    virtual HRESULT Append(const Variant& vOutline, IOutline** ppOutline) = 0;
    // Reads an OPML file (a VT_BSTR path). A missing or malformed file, or
    // one whose root is not `opml`, fails with the parser's text as error
    // info and leaves the document as it was.
    virtual HRESULT Load(const Variant& vFileName) = 0;
    // Writes the document as OPML 2.0 in UTF-8, replacing the file whole.
    virtual HRESULT Save(const Variant& vFileName) = 0;
};
