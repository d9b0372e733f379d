#include "CiteUpgradeTool/DocxField.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "Platform/TextCodec.h"
#include "SRC/XmlHelper.h"

namespace {

constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kStrictNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

bool IsMainNamespace(const xmlNs* ns) {
  if (!ns || !ns->href) return false;
  const char* href = reinterpret_cast<const char*>(ns->href);
  return std::string_view(href) == kMainNamespace || std::string_view(href) == kStrictNamespace;
}

std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::string Base64(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string Utf16LeBytes(std::string_view utf8) {
  const std::u16string units = Platform::Utf8ToUtf16(utf8);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Replaces the element's content by one text node holding `text` as given.
void SetOwnText(xmlNodePtr node, std::string_view text) {
  while (xmlNodePtr child = node->children) {
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
  const std::string safe = MakeXmlSafeString(text);
  xmlAddChild(node, xmlNewDocTextLen(node->doc, X(safe.c_str()), static_cast<int>(safe.size())));
}

xmlNodePtr NewElement(xmlNodePtr near, const char* localName) {
  return xmlNewDocNode(near->doc, near->ns, X(localName), nullptr);
}

// A run of one element: <w:r><w:name/></w:r>.
xmlNodePtr NewRun(xmlNodePtr near, xmlNodePtr content) {
  xmlNodePtr run = NewElement(near, "r");
  xmlAddChild(run, content);
  return run;
}

xmlNodePtr NewMark(xmlNodePtr near, const char* type) {
  xmlNodePtr mark = NewElement(near, "fldChar");
  xmlNewNsProp(mark, near->ns, X("fldCharType"), X(type));
  return mark;
}

// A run left with nothing but its properties shows nothing: it goes too.
void PruneEmptyRun(xmlNodePtr run) {
  if (!run || !Wml::Is(run, "r")) return;
  for (xmlNodePtr child = run->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && !Wml::Is(child, "rPr")) return;
  xmlUnlinkNode(run);
  xmlFreeNode(run);
}

void RemoveElement(xmlNodePtr node) {
  xmlNodePtr run = node->parent;
  xmlUnlinkNode(node);
  xmlFreeNode(node);
  PruneEmptyRun(run);
}

bool IsBookmark(xmlNodePtr node) { return Wml::Is(node, "bookmarkStart") || Wml::Is(node, "bookmarkEnd"); }

// Removes everything from `start` to `stop` in document order, both
// included. Bookmarks in between stay, so that their pairs stay whole.
void DeleteRange(xmlNodePtr start, xmlNodePtr stop) {
  std::vector<xmlNodePtr> stopChain;
  for (xmlNodePtr node = stop; node; node = node->parent) stopChain.push_back(node);
  auto onStopChain = [&](xmlNodePtr node) { return std::find(stopChain.begin(), stopChain.end(), node) != stopChain.end(); };
  xmlNodePtr a = start;
  while (a->parent && !onStopChain(a->parent)) a = a->parent;
  xmlNodePtr common = a->parent;
  xmlNodePtr b = stop;
  while (b->parent != common) b = b->parent;

  std::vector<xmlNodePtr> doomed{start, stop};
  for (xmlNodePtr x = start; x != a; x = x->parent)
    for (xmlNodePtr sibling = x->next; sibling; sibling = sibling->next) doomed.push_back(sibling);
  for (xmlNodePtr y = stop; y != b; y = y->parent)
    for (xmlNodePtr sibling = y->prev; sibling; sibling = sibling->prev) doomed.push_back(sibling);
  for (xmlNodePtr between = a->next; between && between != b; between = between->next) doomed.push_back(between);

  xmlNodePtr startRun = start->parent;
  xmlNodePtr stopRun = stop->parent;
  for (xmlNodePtr node : doomed) {
    if (IsBookmark(node)) continue;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
  // Neither run was among the doomed: each is an ancestor of a mark.
  if (stopRun != startRun) PruneEmptyRun(stopRun);
  PruneEmptyRun(startRun);
}

}  // namespace

namespace Wml {

bool Is(xmlNodePtr node, const char* localName) {
  return node && node->type == XML_ELEMENT_NODE && IsMainNamespace(node->ns) &&
         xmlStrcmp(node->name, X(localName)) == 0;
}

std::string Attribute(xmlNodePtr node, const char* localName) {
  for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
    if (IsMainNamespace(attr->ns) && xmlStrcmp(attr->name, X(localName)) == 0)
      return GetXmlNodeText(reinterpret_cast<xmlNodePtr>(attr));
  }
  return {};
}

std::string Text(xmlNodePtr node) { return GetXmlNodeText(node); }

}  // namespace Wml

int CDocxField::Type() const {
  const std::string code = Trimmed(GetCodeText());
  const std::string word = code.substr(0, code.find_first_of(" \t\r\n"));
  std::string upper(word);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper == "ADDIN" ? kFieldAddin : kFieldOther;
}

std::string CDocxField::GetCodeText() const {
  if (nodes_.simple) return Wml::Attribute(nodes_.simple, "instr");
  std::string code;
  for (xmlNodePtr instruction : nodes_.instructions) code += Wml::Text(instruction);
  return code;
}

void CDocxField::SetCodeText(std::string_view text) {
  if (nodes_.simple) {
    const std::string safe = MakeXmlSafeString(text);
    xmlSetNsProp(nodes_.simple, nodes_.simple->ns, X("instr"), X(safe.c_str()));
    notice_(owner_, false);
    return;
  }
  if (nodes_.instructions.empty()) {
    // A field without code gets a run for it right after its begin mark.
    xmlNodePtr instruction = NewElement(nodes_.begin, "instrText");
    xmlNodePtr anchor = Wml::Is(nodes_.begin->parent, "r") ? nodes_.begin->parent : nodes_.begin;
    xmlAddNextSibling(anchor, NewRun(nodes_.begin, instruction));
    nodes_.instructions.push_back(instruction);
  }
  xmlNodePtr first = nodes_.instructions.front();
  SetOwnText(first, text);
  xmlNodeSetSpacePreserve(first, 1);
  for (size_t i = 1; i < nodes_.instructions.size(); ++i) RemoveElement(nodes_.instructions[i]);
  nodes_.instructions.resize(1);
  notice_(owner_, false);
}

void CDocxField::SetData(std::string_view text) {
  const std::string data = Base64(Utf16LeBytes(text));
  if (nodes_.simple) {
    MakeComplex(data);
    notice_(owner_, true);
    return;
  }
  xmlNodePtr element = nullptr;
  for (xmlNodePtr child = nodes_.begin->children; child && !element; child = child->next)
    if (Wml::Is(child, "fldData")) element = child;
  if (!element) element = xmlAddChild(nodes_.begin, NewElement(nodes_.begin, "fldData"));
  SetOwnText(element, data);
  notice_(owner_, false);
}

void CDocxField::MakeComplex(std::string_view data) {
  xmlNodePtr simple = nodes_.simple;
  xmlNodePtr begin = NewMark(simple, "begin");
  for (const char* flag : {"fldLock", "dirty"}) {
    const std::string value = Wml::Attribute(simple, flag);
    if (!value.empty()) xmlNewNsProp(begin, simple->ns, X(flag), X(value.c_str()));
  }
  xmlNodePtr fldData = xmlAddChild(begin, NewElement(simple, "fldData"));
  SetOwnText(fldData, data);
  xmlNodePtr instruction = NewElement(simple, "instrText");
  SetOwnText(instruction, Wml::Attribute(simple, "instr"));
  xmlNodeSetSpacePreserve(instruction, 1);

  xmlAddPrevSibling(simple, NewRun(simple, begin));
  xmlAddPrevSibling(simple, NewRun(simple, instruction));
  xmlAddPrevSibling(simple, NewRun(simple, NewMark(simple, "separate")));
  while (xmlNodePtr child = simple->children) {
    xmlUnlinkNode(child);
    xmlAddPrevSibling(simple, child);
  }
  xmlAddPrevSibling(simple, NewRun(simple, NewMark(simple, "end")));
  xmlUnlinkNode(simple);
  xmlFreeNode(simple);
  nodes_ = {};
}

void CDocxField::Delete() {
  if (nodes_.simple) {
    xmlUnlinkNode(nodes_.simple);
    xmlFreeNode(nodes_.simple);
  } else if (nodes_.begin && nodes_.end) {
    DeleteRange(nodes_.begin, nodes_.end);
  } else {
    throw std::logic_error("the field is gone");
  }
  nodes_ = {};
  notice_(owner_, true);
}
