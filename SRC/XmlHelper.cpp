#include "SRC/XmlHelper.h"

#include "Platform/TextCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "SRC/Utility.h"
#include "Platform/AtomicFile.h"
#include "Platform/FileBytes.h"

namespace {

std::string FromXmlChars(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// libxml2 prints query and parse errors on stderr unless told otherwise; a
// failure is reported to the caller instead.
void IgnoreXmlError(void*, xmlErrorPtr) {}

struct XPathContextDeleter {
  void operator()(xmlXPathContext* ctx) const { xmlXPathFreeContext(ctx); }
};
struct XPathObjectDeleter {
  void operator()(xmlXPathObject* obj) const { xmlXPathFreeObject(obj); }
};

xmlDocPtr OwnerDocument(xmlNodePtr node) {
  return node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
}

std::vector<xmlNodePtr> Evaluate(xmlNodePtr node, std::string_view path, bool firstOnly) {
  std::unique_ptr<xmlXPathContext, XPathContextDeleter> ctx(xmlXPathNewContext(OwnerDocument(node)));
  if (!ctx) throw CComError(E_OUTOFMEMORY);
  ctx->node = node;
  ctx->error = IgnoreXmlError;
  const std::string expr(path);
  std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(xmlXPathEvalExpression(X(expr), ctx.get()));
  if (!result) throw CComError(E_FAIL, "Invalid XML query: " + expr);
  std::vector<xmlNodePtr> nodes;
  if (result->type != XPATH_NODESET || !result->nodesetval) return nodes;
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
    xmlNodePtr found = result->nodesetval->nodeTab[i];
    if (found->type == XML_NAMESPACE_DECL) continue;
    nodes.push_back(found);
    if (firstOnly) break;
  }
  return nodes;
}

// One created step: "@name" sets an empty attribute on the element, any
// other step appends a new element of that name.
xmlNodePtr CreateStep(xmlNodePtr parent, std::string_view step) {
  if (step.starts_with('@')) {
    if (parent->type != XML_ELEMENT_NODE) throw CComError(E_POINTER);
    const std::string name(step.substr(1));
    if (xmlValidateName(X(name), 0) != 0) throw CComError(E_FAIL, "Invalid attribute name: " + name);
    return reinterpret_cast<xmlNodePtr>(xmlSetProp(parent, X(name), X(std::string())));
  }
  const std::string name(step);
  if (xmlValidateName(X(name), 0) != 0) throw CComError(E_FAIL, "Invalid element name: " + name);
  xmlDocPtr doc = OwnerDocument(parent);
  if (parent->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(doc))
    throw CComError(E_FAIL, "Only one top level element is allowed in an XML document.");
  xmlNodePtr element = xmlNewDocNode(doc, nullptr, X(name), nullptr);
  if (!element) throw CComError(E_OUTOFMEMORY);
  return xmlAddChild(parent, element);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

// The node the readers read: the node itself for an empty path.
xmlNodePtr ReadTarget(xmlNodePtr node, std::string_view path) {
  if (!node) return nullptr;
  return path.empty() ? node : SelectXmlNode(node, path);
}

xmlNodePtr WriteTarget(xmlNodePtr node, std::string_view path) {
  if (!node) return nullptr;
  return path.empty() ? node : GetXmlNode(node, path, true);
}

}  // namespace

xmlNodePtr AsXmlNode(xmlDocPtr doc) { return reinterpret_cast<xmlNodePtr>(doc); }

xmlNodePtr SelectXmlNode(xmlNodePtr node, std::string_view path) {
  if (!node) return nullptr;
  const auto nodes = Evaluate(node, path, true);
  return nodes.empty() ? nullptr : nodes.front();
}

std::vector<xmlNodePtr> SelectXmlNodes(xmlNodePtr node, std::string_view path) {
  if (!node) return {};
  return Evaluate(node, path, false);
}

xmlNodePtr GetXmlNode(xmlNodePtr node, std::string_view path, bool create) {
  if (!node) return nullptr;
  if (path.empty()) return AsXmlNode(OwnerDocument(node));
  if (xmlNodePtr found = SelectXmlNode(node, path)) return found;
  if (!create) return nullptr;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return CreateStep(node, path);
  xmlNodePtr parent = GetXmlNode(node, path.substr(0, slash), true);
  if (!parent) return nullptr;
  const std::string_view last = path.substr(slash + 1);
  return last.empty() ? parent : CreateStep(parent, last);
}

xmlNodePtr CreateXmlPath(xmlNodePtr node, std::string_view path) {
  if (!node || path.empty()) return nullptr;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return CreateStep(node, path);
  xmlNodePtr parent = CreateXmlPath(node, path.substr(0, slash));
  if (!parent) return nullptr;
  const std::string_view last = path.substr(slash + 1);
  return last.empty() ? parent : CreateStep(parent, last);
}

std::string GetXmlNodeText(xmlNodePtr node) {
  if (!node) return {};
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = FromXmlChars(content);
  xmlFree(content);
  return text;
}

void SetXmlNodeText(xmlNodePtr node, std::string_view text) {
  if (!node) return;
  const std::string value(text);
  switch (node->type) {
    case XML_ATTRIBUTE_NODE:
      // Setting through the owner element keeps the attribute node itself.
      if (node->parent) {
        xmlSetNsProp(node->parent, reinterpret_cast<xmlAttrPtr>(node)->ns, node->name, X(value));
      } else {
        xmlFreeNodeList(node->children);
        node->children = node->last = nullptr;
        if (xmlNodePtr text = xmlNewDocTextLen(node->doc, X(value), static_cast<int>(value.size()))) {
          text->parent = node;
          node->children = node->last = text;
        }
      }
      return;
    case XML_ELEMENT_NODE: {
      xmlNodeSetContent(node, nullptr);
      if (!value.empty()) xmlAddChild(node, xmlNewDocTextLen(node->doc, X(value), static_cast<int>(value.size())));
      return;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
      xmlNodeSetContentLen(node, nullptr, 0);
      xmlNodeAddContentLen(node, X(value), static_cast<int>(value.size()));
      return;
    default:
      throw CComError(E_FAIL, "This operation cannot be performed on this node type.");
  }
}

bool GetXmlBool(xmlNodePtr node, std::string_view path, bool defaultValue) {
  xmlNodePtr target = ReadTarget(node, path);
  if (!target) return defaultValue;
  return strcasecmp(GetXmlNodeText(target).c_str(), "TRUE") == 0;
}

int GetXmlInt(xmlNodePtr node, std::string_view path, int defaultValue) {
  xmlNodePtr target = ReadTarget(node, path);
  if (!target) return defaultValue;
  return ParseLeadingInt(GetXmlNodeText(target));
}

double GetXmlDate(xmlNodePtr node, std::string_view path, double defaultValue) {
  xmlNodePtr target = ReadTarget(node, path);
  if (!target) return defaultValue;
  return ParseOleDateText(GetXmlNodeText(target)).value_or(defaultValue);
}

std::string GetXmlText(xmlNodePtr node, std::string_view path, std::string_view defaultValue) {
  xmlNodePtr target = ReadTarget(node, path);
  if (!target) return std::string(defaultValue);
  if (target->type == XML_ATTRIBUTE_NODE) return GetXmlNodeText(target);
  return ReplaceAll(GetXmlNodeText(target), "\n", "\r\n");
}

void SetXmlBool(xmlNodePtr node, std::string_view path, bool value) {
  if (xmlNodePtr target = WriteTarget(node, path)) SetXmlNodeText(target, value ? "TRUE" : "FALSE");
}

void SetXmlInt(xmlNodePtr node, std::string_view path, int value) {
  if (xmlNodePtr target = WriteTarget(node, path)) SetXmlNodeText(target, std::to_string(value));
}

void SetXmlDate(xmlNodePtr node, std::string_view path, double value) {
  const auto text = FormatOleDate(value);
  if (!text) throw CComError(E_INVALIDARG, "Invalid date");
  if (xmlNodePtr target = WriteTarget(node, path)) SetXmlNodeText(target, *text);
}

// Text read back by GetXmlText carries "\r\n"; storing it as "\n" keeps a
// read-and-write round trip from adding a carriage return each time.
void SetXmlText(xmlNodePtr node, std::string_view path, std::string_view value) {
  if (xmlNodePtr target = WriteTarget(node, path))
    SetXmlNodeText(target, ReplaceAll(MakeXmlSafeString(value), "\r\n", "\n"));
}

std::string& BlankControlChars(std::string& text) {
  // Below 0x80 UTF-8 bytes are the characters themselves, so a byte-wise
  // pass never touches a multi-byte character.
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') c = ' ';
  }
  return text;
}

std::string MakeXmlSafeString(std::string_view text) {
  std::string copy(text);
  return BlankControlChars(copy);
}

std::string XPathLiteral(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
  if (value.find('"') == std::string_view::npos) return "\"" + std::string(value) + "\"";
  // Both quote kinds: XPath 1.0 has no escape, so join the pieces.
  std::string result = "concat(";
  size_t start = 0;
  while (start <= value.size()) {
    const size_t quote = value.find('\'', start);
    const size_t end = quote == std::string_view::npos ? value.size() : quote;
    if (end > start) result += "'" + std::string(value.substr(start, end - start)) + "',";
    if (quote == std::string_view::npos) break;
    result += "\"'\",";
    start = quote + 1;
  }
  result.back() = ')';
  return result;
}

bool IsXmlText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
  }
  return Platform::IsValidUtf8(text);
}

// ---------------------------------------------------------------- Documents

void XmlDocDeleter::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }

namespace {

void NoteInternalGeneralEntity(void* payload, void* data, const xmlChar*) {
  if (static_cast<xmlEntityPtr>(payload)->etype == XML_INTERNAL_GENERAL_ENTITY) *static_cast<bool*>(data) = true;
}

// libxml2 keeps a reference to an internal entity in the tree and expands it
// only when the text is read, after its limits on expansion have been
// checked: a small document referring to a large entity many times would
// grow to gigabytes then. No document read here declares one.
bool DeclaresInternalEntity(xmlDocPtr doc) {
  bool found = false;
  if (doc->intSubset && doc->intSubset->entities)
    xmlHashScan(static_cast<xmlHashTablePtr>(doc->intSubset->entities), NoteInternalGeneralEntity, &found);
  return found;
}

// libxml2 writes a namespace name back as it is, without escaping "<" or
// "&": a document that declares one would be saved as a file that no longer
// loads, so it is refused when it is read.
bool DeclaresUnwritableNamespace(xmlDocPtr doc) {
  for (xmlNodePtr node = xmlDocGetRootElement(doc); node;) {
    if (node->type == XML_ELEMENT_NODE) {
      for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        if (ns->href && std::strpbrk(reinterpret_cast<const char*>(ns->href), "<&")) return true;
      if (node->children) {
        node = node->children;
        continue;
      }
    }
    while (node && !node->next) node = node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
    if (node) node = node->next;
  }
  return false;
}

// `url` is the base against which the parser would resolve relative
// references; none are followed with these options.
XmlDocPtr ReadXml(std::string_view bytes, const char* url) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return nullptr;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: outside files
  // must not reach other files or the network, nor expand without bound.
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), url, nullptr, kOptions);
  const bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  XmlDocPtr result(doc);
  if (!wellFormed || (result && (DeclaresInternalEntity(result.get()) || DeclaresUnwritableNamespace(result.get()))))
    result.reset();
  return result;
}

}  // namespace

XmlDocPtr ReadXmlText(std::string_view bytes) { return ReadXml(bytes, nullptr); }

XmlDocPtr ReadXmlFile(const std::filesystem::path& path) {
  const std::optional<std::string> bytes = Platform::ReadFileBytes(path);
  if (!bytes) return nullptr;
  return ReadXml(*bytes, path.c_str());
}

std::string DumpXmlDocument(xmlDocPtr doc) {
  if (!doc) return {};
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, "UTF-8", 1);
  std::string text(reinterpret_cast<const char*>(buffer), buffer ? static_cast<size_t>(size) : 0);
  xmlFree(buffer);
  return text;
}

bool WriteXmlFile(const std::filesystem::path& path, std::string_view bytes) {
  return !path.empty() && Platform::ReplaceFileAtomically(path, bytes);
}
