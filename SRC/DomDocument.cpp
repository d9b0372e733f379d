/*
 * Builds and parses XML trees and hands out nodes that share ownership of them. Create, Load and
 * LoadXml swap in a new DomTree instead of clearing the old one, so nodes taken earlier keep their
 * own tree alive. While no tree is held, queries and node makers return empty results.
 */
#include "SRC/DomDocument.h"

#include "Platform/ComError.h"
#include "SRC/DomTree_p.h"
#include "SRC/XmlHelper.h"

bool CDomDocument::Create() {
  tree_ = std::make_shared<DomTree>(XmlDocPtr(xmlNewDoc(BAD_CAST "1.0")));
  return tree_->doc != nullptr;
}

bool CDomDocument::Load(const std::filesystem::path& path) {
  try {
    // Runs before the parse, so a failed read leaves an empty document rather than the previous
    // one; path_ keeps its earlier value.
    Create();
    XmlDocPtr doc = ReadXmlFile(path);
    if (!doc) return false;
    tree_ = std::make_shared<DomTree>(std::move(doc));
    path_ = path;
    return true;
  } catch (...) {
    return false;
  }
}

bool CDomDocument::LoadXml(std::string_view text) {
  Create();
  XmlDocPtr doc = ReadXmlText(text);
  if (!doc) return false;
  tree_ = std::make_shared<DomTree>(std::move(doc));
  return true;
}

CDomNode CDomDocument::GetRoot() const {
  if (!tree_) return {};
  return CDomNode(tree_, xmlDocGetRootElement(tree_->doc.get()));
}

CDomNode CDomDocument::SelectSingleNode(std::string_view path) const {
  if (!tree_) return {};
  return CDomNode(tree_, SelectXmlNode(AsXmlNode(tree_->doc.get()), path));
}

CDomNodeList CDomDocument::SelectNodes(std::string_view path) const {
  if (!tree_) return {};
  return CDomNodeList(tree_, SelectXmlNodes(AsXmlNode(tree_->doc.get()), path));
}

CDomNode CDomDocument::CreateElement(std::string_view name) const {
  if (!tree_) return {};
  const std::string elementName(name);
  if (xmlValidateName(X(elementName), 0) != 0) throw CComError(E_FAIL, "Invalid element name: " + elementName);
  xmlNodePtr element = xmlNewDocNode(tree_->doc.get(), nullptr, X(elementName), nullptr);
  if (!element) throw CComError(E_OUTOFMEMORY);
  // Until the element is linked, only this entry gets it freed: ~DomTree frees loose nodes without
  // a parent.
  tree_->loose.push_back(element);
  return CDomNode(tree_, element);
}

CDomNode CDomDocument::CreateAttribute(std::string_view name, std::string_view value) const {
  if (!tree_) return {};
  const std::string attrName(name);
  if (xmlValidateName(X(attrName), 0) != 0) throw CComError(E_FAIL, "Invalid attribute name: " + attrName);
  xmlAttrPtr attr = xmlNewDocProp(tree_->doc.get(), X(attrName), nullptr);
  if (!attr) throw CComError(E_OUTOFMEMORY);
  xmlNodePtr node = reinterpret_cast<xmlNodePtr>(attr);
  tree_->loose.push_back(node);
  CDomNode result(tree_, node);
  // Runs once the attribute is in loose, so a throw here does not leak it.
  if (!value.empty()) result.SetText(value);
  return result;
}

CDomNode CDomDocument::CreateRoot(std::string_view name) {
  if (!tree_) return {};
  CDomNode documentNode(tree_, AsXmlNode(tree_->doc.get()));
  // With a root already present, AppendChild throws after the element is made; it stays in loose
  // until the tree ends.
  return documentNode.AppendChild(CreateElement(name));
}
