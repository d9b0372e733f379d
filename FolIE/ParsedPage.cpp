#include "FolIE/ParsedPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

std::string Upper(const xmlChar* name) {
  std::string text = name ? reinterpret_cast<const char*>(name) : "";
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
  return text;
}

std::string Lower(const xmlChar* name) {
  std::string text = name ? reinterpret_cast<const char*>(name) : "";
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

std::string ContentOf(const xmlNode* node) {
  std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
  return content ? reinterpret_cast<const char*>(content.get()) : "";
}

// Only names a browser would accept as a charset reach the converter.
bool IsCharsetName(std::string_view name) {
  return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':';
  });
}

}  // namespace

CParsedPage::CParsedPage(std::string_view bytes, std::string location, const std::string& charset) {
  location_ = std::move(location);
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) bytes = bytes.substr(0, INT_MAX);
  const char* encoding = IsCharsetName(charset) ? charset.c_str() : nullptr;
  std::unique_ptr<xmlDoc, DocFree> doc(
      htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                     HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
  if (encoding)
    charset_ = encoding;
  else if (doc && doc->encoding)
    charset_ = reinterpret_cast<const char*>(doc->encoding);
  if (!doc) return;

  // Copies libxml2's tree into the node list, without recursion: a page
  // may nest as deep as the parser lets it.
  std::vector<std::pair<const xmlNode*, int>> pending;  // (libxml2 node, parent index)
  for (const xmlNode* child = doc->children; child; child = child->next) pending.emplace_back(child, -1);
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    auto [source, parent] = pending.back();
    pending.pop_back();
    HtmlNode node;
    switch (source->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        node.kind = HtmlNode::Kind::Text;
        node.text = ContentOf(source);
        if (parent >= 0 || !node.text.empty()) Append(parent, std::move(node));
        continue;
      case XML_COMMENT_NODE:
        node.kind = HtmlNode::Kind::Comment;
        node.text = ContentOf(source);
        Append(parent, std::move(node));
        continue;
      case XML_ELEMENT_NODE: break;
      default: continue;
    }
    node.tag = Upper(source->name);
    for (const xmlAttr* attribute = source->properties; attribute; attribute = attribute->next)
      node.attributes.emplace_back(Lower(attribute->name), ContentOf(reinterpret_cast<const xmlNode*>(attribute)));
    const bool single = IsHtmlSingleEventTag(node.tag);
    if (node.tag == "TITLE") {
      node.text = ContentOf(source);
      if (title_.empty()) title_ = node.text;
    } else if (node.tag == "STYLE") {
      node.sheet = HtmlStyleSheet{{}, ContentOf(source), std::nullopt};
    } else if (node.tag == "INPUT") {
      if (const std::string* value = node.Attribute("value")) node.value = *value;
    } else if (node.tag == "LINK") {
      if (const std::string* href = node.Attribute("href")) node.sheet = HtmlStyleSheet{*href, std::nullopt, std::nullopt};
    }
    const int index = Append(parent, std::move(node));
    // OBJECT's child elements are written from the node; the other single
    // event elements keep nothing of their content but what is taken above.
    if (single && nodes_[index].tag != "OBJECT") continue;
    // A void element holds nothing: what the parser nested under one it
    // does not know as void (WBR, SOURCE, ...) follows it, as in a browser.
    const int childParent = IsHtmlVoidTag(nodes_[index].tag) ? parent : index;
    std::vector<std::pair<const xmlNode*, int>> children;
    for (const xmlNode* child = source->children; child; child = child->next) children.emplace_back(child, childParent);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  innerText_ = CollectText();
}
