#pragma once
// CDomNode: one node of a document built or read with CDomDocument. An
// empty node answers every read with an empty result; its setters return
// E_FAIL. Copies refer to the same node.
//
// Node texts never carry control characters other than tab, line feed and
// carriage return; neither do attribute values, which the program reads
// back from the files it writes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "SRC/XmlValue.h"

struct DomTree;
class CDomDocument;
class CDomNodeList;

class CDomNode {
 public:
  CDomNode() = default;
  CDomNode(std::shared_ptr<DomTree> tree, xmlNodePtr node);

  bool IsNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  xmlNodePtr GetNode() const { return node_; }

  // A null value when the attribute is absent; an empty one when this is not
  // an element.
  CXmlValue GetAttribute(std::string_view name) const;
  // Sets the attribute, adding it when absent. E_FAIL when this is not an
  // element. `add` is kept for the callers that pass it: an absent attribute
  // is added either way.
  HRESULT SetAttribute(std::string_view name, const Variant& value, bool add = true);
  HRESULT SetAttributeInt(std::string_view name, int value, bool add = true);
  HRESULT SetAttributeDouble(std::string_view name, double value, bool add = true);
  HRESULT SetAttributeString(std::string_view name, std::string_view value, bool add = true);

  // The text of the node and all its descendants.
  CXmlValue GetText() const;
  // Replaces the node's content by the value's text.
  HRESULT SetText(std::string_view text);
  HRESULT SetText(const std::string& text) { return SetText(std::string_view(text)); }
  HRESULT SetText(const char* text) { return SetText(std::string_view(text)); }
  HRESULT SetText(const Variant& value);

  // The node as XML text.
  std::string GetXml() const;

  CDomNodeList GetChildNodes() const;
  // The child elements named `name`, in document order.
  std::vector<CDomNode> GetChildElements(std::string_view name) const;
  // The first of them; a null node when there is none.
  CDomNode GetChildElement(std::string_view name) const;
  // Appends `child` and returns the appended node; an attribute replaces
  // the element's attribute of the same name, which stays valid, detached,
  // while it is held. Throws CComError for a node that cannot go there (see
  // MayAppend). A node of another
  // document is copied in, and the copy returned.
  CDomNode AppendChild(const CDomNode& child);
  // A new element of the owner document appended to this node.
  CDomNode AppendElement(std::string_view name);
  // Empty for a document node.
  CDomDocument GetOwnerDocument() const;

  friend bool operator==(const CDomNode& a, const CDomNode& b) { return a.node_ == b.node_; }

 private:
  friend void RemoveXmlChildren(const CDomNode& node);

  std::shared_ptr<DomTree> tree_;
  xmlNodePtr node_ = nullptr;
};

// Removes the node's children, first child first.
void RemoveXmlChildren(const CDomNode& node);
