#include "SRC/DomNode.h"

#include <charconv>

#include <libxml/xmlsave.h>

#include "Platform/ComError.h"
#include "SRC/DomDocument.h"
#include "SRC/DomNodeList.h"
#include "SRC/DomTree_p.h"
#include "SRC/VariantToString.h"
#include "SRC/XmlHelper.h"

namespace {

bool IsValidName(const std::string& name) { return xmlValidateName(X(name), 0) == 0; }

// Numbers as a DOM writes them into an attribute: the shortest text that
// reads back as the same double ("0.5", not "0.500000").
std::string AttributeText(const Variant& value) {
  if (value.Type() == VT_R8 || value.Type() == VT_R4) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.DoubleValue());
    if (ec == std::errc()) return std::string(buffer, end);
  }
  return VariantToString(value);
}

bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
  for (xmlNodePtr n = node; n; n = n->parent)
    if (n == candidate) return true;
  return false;
}

// The attribute that xmlSetProp(element, name) changes: a prefixed name in
// the namespace its prefix stands for, any other name without namespace.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& name) {
  xmlChar* prefix = nullptr;
  xmlChar* local = xmlSplitQName2(X(name), &prefix);
  xmlNsPtr ns = local ? xmlSearchNs(element->doc, element, prefix) : nullptr;
  xmlAttrPtr attr = ns ? xmlHasNsProp(element, local, ns->href) : xmlHasNsProp(element, X(name), nullptr);
  xmlFree(local);
  xmlFree(prefix);
  return attr && attr->type == XML_ATTRIBUTE_NODE ? attr : nullptr;
}

// Which nodes may go below which, as a DOM allows: a document takes one
// element, comments and processing instructions; an element takes content
// and attributes; an attribute takes text. A document or a declaration is
// never appended.
bool MayAppend(xmlNodePtr parent, xmlNodePtr child) {
  switch (child->type) {
    case XML_ELEMENT_NODE:
      return parent->type == XML_ELEMENT_NODE || parent->type == XML_DOCUMENT_NODE;
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return parent->type == XML_ELEMENT_NODE || parent->type == XML_DOCUMENT_NODE;
    case XML_TEXT_NODE:
      return parent->type == XML_ELEMENT_NODE || parent->type == XML_ATTRIBUTE_NODE;
    case XML_CDATA_SECTION_NODE:
    case XML_ATTRIBUTE_NODE:
      return parent->type == XML_ELEMENT_NODE;
    default:
      return false;
  }
}

// Links `child` as the last child of `parent` without libxml2's merging of
// adjacent text nodes, which would free a node a CDomNode may hold.
void LinkLast(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->next = nullptr;
  child->prev = parent->last;
  if (parent->last)
    parent->last->next = child;
  else
    parent->children = child;
  parent->last = child;
}

}  // namespace

CDomNode::CDomNode(std::shared_ptr<DomTree> tree, xmlNodePtr node) : tree_(std::move(tree)), node_(node) {
  if (!node_) tree_.reset();
}

CXmlValue CDomNode::GetAttribute(std::string_view name) const {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return {};
  xmlAttrPtr attr = xmlHasProp(node_, X(std::string(name)));
  if (!attr) return CXmlValue(Variant::Null());
  return CXmlValue(Variant(GetXmlNodeText(reinterpret_cast<xmlNodePtr>(attr))));
}

HRESULT CDomNode::SetAttribute(std::string_view name, const Variant& value, bool) {
  if (!node_ || node_->type != XML_ELEMENT_NODE) return E_FAIL;
  const std::string attrName(name);
  if (!IsValidName(attrName)) return E_FAIL;
  // A control character would be written as a character reference that no
  // parser reads back, so the saved document could not be loaded again.
  const std::string text = MakeXmlSafeString(AttributeText(value));
  if (xmlAttrPtr existing = FindAttribute(node_, attrName)) tree_->DetachChildren(reinterpret_cast<xmlNodePtr>(existing));
  return xmlSetProp(node_, X(attrName), X(text)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDomNode::SetAttributeInt(std::string_view name, int value, bool add) {
  return SetAttribute(name, Variant::Integer(VT_INT, value), add);
}

HRESULT CDomNode::SetAttributeDouble(std::string_view name, double value, bool add) {
  return SetAttribute(name, Variant(value), add);
}

HRESULT CDomNode::SetAttributeString(std::string_view name, std::string_view value, bool add) {
  return SetAttribute(name, Variant(value), add);
}

CXmlValue CDomNode::GetText() const {
  if (!node_) return {};
  return CXmlValue(Variant(GetXmlNodeText(node_)));
}

HRESULT CDomNode::SetText(std::string_view text) {
  if (!node_) return E_FAIL;
  if (node_->type == XML_ELEMENT_NODE || node_->type == XML_ATTRIBUTE_NODE) RemoveXmlChildren(*this);
  try {
    SetXmlNodeText(node_, MakeXmlSafeString(text));
  } catch (const CComError& error) {
    return error.Error();
  }
  return S_OK;
}

HRESULT CDomNode::SetText(const Variant& value) { return SetText(VariantToString(value)); }

std::string CDomNode::GetXml() const {
  if (!node_) return {};
  if (node_->type == XML_DOCUMENT_NODE) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(reinterpret_cast<xmlDocPtr>(node_), &text, &size, "UTF-8");
    std::string xml(reinterpret_cast<const char*>(text), text ? static_cast<size_t>(size) : 0);
    xmlFree(text);
    return xml;
  }
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) throw CComError(E_OUTOFMEMORY);
  // Written as UTF-8 whatever the document declares, or libxml2 would write
  // every non-ASCII character of a document without a declaration as a
  // character reference.
  xmlOutputBufferPtr out = xmlOutputBufferCreateBuffer(buffer, xmlFindCharEncodingHandler("UTF-8"));
  xmlNodeDumpOutput(out, node_->doc, node_, 0, 0, "UTF-8");
  xmlOutputBufferClose(out);
  std::string xml(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return xml;
}

CDomNodeList CDomNode::GetChildNodes() const {
  if (!node_) return {};
  std::vector<xmlNodePtr> children;
  for (xmlNodePtr child = node_->children; child; child = child->next) children.push_back(child);
  return CDomNodeList(tree_, std::move(children));
}

std::vector<CDomNode> CDomNode::GetChildElements(std::string_view name) const {
  std::vector<CDomNode> found;
  if (!node_) return found;
  for (xmlNodePtr child = node_->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name))
      found.push_back(CDomNode(tree_, child));
  }
  return found;
}

CDomNode CDomNode::GetChildElement(std::string_view name) const {
  const auto found = GetChildElements(name);
  return found.empty() ? CDomNode() : found.front();
}

CDomNode CDomNode::AppendChild(const CDomNode& child) {
  if (!node_ || !child.node_) return {};
  if (!MayAppend(node_, child.node_)) throw CComError(E_FAIL, "This node cannot be appended here.");
  xmlNodePtr added = child.node_;
  if (added->doc != node_->doc) {
    added = xmlDocCopyNode(added, node_->doc, 1);
    if (!added) throw CComError(E_OUTOFMEMORY);
    tree_->loose.push_back(added);
  } else if (IsAncestorOrSelf(added, node_)) {
    throw CComError(E_FAIL, "A node cannot be appended below itself.");
  }
  if (node_->type == XML_DOCUMENT_NODE && added->type == XML_ELEMENT_NODE &&
      xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_)))
    throw CComError(E_FAIL, "Only one top level element is allowed in an XML document.");
  if (added->type == XML_ATTRIBUTE_NODE) {
    // An attribute of the same name gives way, detached rather than freed
    // by xmlAddChild, since a CDomNode may hold it.
    xmlUnlinkNode(added);
    const xmlChar* href = added->ns ? added->ns->href : nullptr;
    if (xmlAttrPtr same = xmlHasNsProp(node_, added->name, href); same && same->type == XML_ATTRIBUTE_NODE)
      tree_->Detach(reinterpret_cast<xmlNodePtr>(same));
    xmlAddChild(node_, added);
  } else {
    xmlUnlinkNode(added);
    LinkLast(node_, added);
  }
  return CDomNode(tree_, added);
}

CDomNode CDomNode::AppendElement(std::string_view name) {
  if (!node_) return {};
  const CDomDocument owner = node_->type == XML_DOCUMENT_NODE ? CDomDocument(tree_) : GetOwnerDocument();
  if (owner.IsNull()) return {};
  return AppendChild(owner.CreateElement(name));
}

CDomDocument CDomNode::GetOwnerDocument() const {
  if (!node_ || node_->type == XML_DOCUMENT_NODE) return {};
  return CDomDocument(tree_);
}

void RemoveXmlChildren(const CDomNode& node) {
  if (!node.node_) return;
  while (xmlNodePtr child = node.node_->children) node.tree_->Detach(child);
}
