/*
 * Parses a feed's HTML fragment with libxml2 and writes new markup from the resulting tree, so
 * nothing of the source text is passed through as it stood. The tree is walked recursively: text
 * is escaped, and each element is either dropped whole, unwrapped to its children, or written
 * again with at most one checked address. The element lists hold lowercase names, and the walk
 * lowercases a name before it looks it up.
 */
#include "SRC/FeedDescriptionSanitizer.h"

#include "SRC/Utility.h"

#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include <libxml/HTMLparser.h>

namespace {

// The array size must follow the entries: a number too large still compiles and leaves empty names
// at the end.
constexpr std::array<std::string_view, 29> kKept{
    "p",    "br",    "div",   "span",  "b",     "i",     "u",       "em",  "strong", "sup",
    "sub",  "ul",    "ol",    "li",    "blockquote", "pre", "code", "table", "thead", "tbody",
    "tfoot", "tr",   "td",    "th",    "caption", "colgroup", "col", "a",  "img"};

// Looked up before kKept. An element in neither list loses its tags but keeps its children, so one
// whose content must vanish has to be named here.
constexpr std::array<std::string_view, 22> kDroppedWithContent{
    "script", "style",  "iframe", "frame",    "frameset", "object", "embed",    "applet", "form",  "meta",  "link",
    "base",   "title",  "head",   "noscript", "template", "svg",    "math",     "textarea", "select", "video", "audio"};

constexpr std::array<std::string_view, 3> kVoid{"br", "col", "img"};

// Deeper nesting than a description needs is cut, not followed.
constexpr int kMaxDepth = 128;

template <size_t N>
bool In(const std::array<std::string_view, N>& list, std::string_view name) {
  for (std::string_view entry : list)
    if (entry == name) return true;
  return false;
}

// http(s) only: the scheme before the first colon, after the blanks a
// browser strips, must be one of the two whatever its case (a tab or other
// character inside it, which browsers drop, makes it no web address).
// The address without those blanks, or nothing.
std::optional<std::string> WebAddress(const xmlChar* value) {
  // xmlGetProp gives null for a missing attribute, and an element without an address attribute
  // passes null too.
  if (!value) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(value));
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  const size_t colon = text.find(':');
  // A relative address such as "/a.png" has no colon and is refused, as there is no scheme to
  // check.
  if (colon == std::string_view::npos) return std::nullopt;
  std::string scheme;
  for (char c : text.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  return std::string(text);
}

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Children and Node call each other down the tree and append to out_ in document order. Result
// moves the text out, so it is called once, after the walk.
class Writer {
 public:
  explicit Writer(bool showPictures) : showPictures_(showPictures) {}

  void Children(xmlNode* parent, int depth) {
    // Bounds the recursion, as the nesting comes from the feed. The walk starts at depth 0, so an
    // element at depth 128 still gets its tags but its children are left out. Unwrapped elements
    // count as levels too.
    if (depth > kMaxDepth) return;
    for (xmlNode* node = parent->children; node; node = node->next) Node(node, depth);
  }
  std::string Result() { return std::move(out_); }

 private:
  void Node(xmlNode* node, int depth) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      // libxml2 has already decoded the entities: "&lt;b&gt;" arrives here as "<b>" and would turn
      // into markup if it were not escaped again.
      if (node->content) out_ += EscapeHtmlText(reinterpret_cast<const char*>(node->content));
      return;
    }
    // Comments, processing instructions and other node kinds leave nothing behind.
    if (node->type != XML_ELEMENT_NODE || !node->name) return;
    std::string name(reinterpret_cast<const char*>(node->name));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (In(kDroppedWithContent, name)) return;
    if (!In(kKept, name)) {
      // The children take the element's place: "<center><b>x</b></center>" becomes "<b>x</b>".
      Children(node, depth + 1);
      return;
    }
    // This is the only attribute read from an element, so style, class and event handlers such as
    // onclick do not reach the output.
    const char* attribute = name == "a" ? "href" : name == "img" ? "src" : nullptr;
    xmlChar* value = attribute ? xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute)) : nullptr;
    const std::optional<std::string> address = WebAddress(value);
    // The buffer from xmlGetProp belongs to the caller. It can go now because WebAddress returned
    // its own copy.
    xmlFree(value);
    // A picture without a web address is left out whole, while a link without one stays as a bare
    // "<a>" around its text.
    if (name == "img" && (!showPictures_ || !address)) return;
    out_ += '<' + name;
    if (address) {
      out_ += ' ';
      out_ += attribute;
      out_ += "=\"";
      out_ += EscapeHtmlText(*address);
      out_ += '"';
    }
    out_ += '>';
    // These elements have no end tag in HTML.
    if (In(kVoid, name)) return;
    Children(node, depth + 1);
    out_ += "</" + name + '>';
  }

  bool showPictures_;
  std::string out_;
};

}  // namespace

std::string SanitizeFeedDescription(const std::string& html, bool showPictures) {
  if (html.empty()) return {};
  // The description is a fragment: it goes into a body of its own, read as
  // UTF-8 whatever it claims, without the network.
  const std::string page = "<html><head><meta charset=\"utf-8\"></head><body>" + html + "</body></html>";
  std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                                      HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                                          HTML_PARSE_NOIMPLIED | HTML_PARSE_RECOVER));
  if (!doc) return {};
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* body = nullptr;
  // Searches only the direct children of the root and stops at the first body, so the head added
  // above is not written.
  for (xmlNode* node = root ? root->children : nullptr; node && !body; node = node->next)
    if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("body")) == 0)
      body = node;
  Writer writer(showPictures);
  writer.Children(body ? body : root, 0);
  return writer.Result();
}
