#pragma once
// The XML document behind one COPML and the outlines taken from it. The
// OPML object and every outline share it, so an outline keeps its element
// (and the document) alive after the object that made it is gone.
//
// Outlines taken out of the tree (IOutline::Delete) are kept aside and
// freed with the document, unless they were linked in again.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "SRC/XmlHelper.h"

struct IOutline;

struct OpmlDocument {
    OpmlDocument();
    explicit OpmlDocument(XmlDocPtr document);
    ~OpmlDocument();
    OpmlDocument(const OpmlDocument&) = delete;
    OpmlDocument& operator=(const OpmlDocument&) = delete;

    // The document as a node, for paths from the top ("opml/head/title").
    xmlNodePtr Top() const { return AsXmlNode(doc.get()); }
    // "opml/body", created (with `opml`) when missing.
    xmlNodePtr Body() const;
    // Unlinks the element and keeps it for the document's end.
    void Detach(xmlNodePtr node);

    XmlDocPtr doc;
    std::vector<xmlNodePtr> loose;
};

// IOPML::Append and IOutline::Append: a new outline under `parentElement`
// from VT_EMPTY, VT_BSTR (its title) or an IRssFolder / IRssChannel object
// (exported). `parentOutline` is the new outline's parent (null under body).
HRESULT AppendOutline(const std::shared_ptr<OpmlDocument>& document, xmlNodePtr parentElement,
                      IOutline* parentOutline, const Variant& vOutline, IOutline** ppOutline);
