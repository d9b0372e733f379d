// A feed item's description through the sanitiser, pictures on and off.
// The oracle: read back by the HTML parser, the result holds no element
// outside the list and no attribute but an http(s) href of a link or src
// of a picture (and pictures only when they are allowed).

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <libxml/HTMLparser.h>

#include "SRC/FeedDescriptionSanitizer.h"

namespace {

bool Allowed(std::string_view name, bool pictures) {
  for (std::string_view kept : {"p", "br", "div", "span", "b", "i", "u", "em", "strong", "sup", "sub", "ul", "ol",
                                "li", "blockquote", "pre", "code", "table", "thead", "tbody", "tfoot", "tr", "td",
                                "th", "caption", "colgroup", "col", "a"})
    if (name == kept) return true;
  return pictures && name == "img";
}

// The scheme as a browser reads it: blanks before it stripped, then
// http or https in any case.
bool IsWebAddress(const xmlChar* value) {
  std::string_view text(reinterpret_cast<const char*>(value));
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  std::string scheme;
  for (char c : text.substr(0, text.find(':'))) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(':') != std::string_view::npos && (scheme == "http" || scheme == "https");
}

void Check(xmlNode* parent, bool pictures) {
  for (xmlNode* node = parent->children; node; node = node->next) {
    if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE) std::abort();
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::string_view name(reinterpret_cast<const char*>(node->name));
    const bool frame = name == "html" || name == "body";
    if (!frame && !Allowed(name, pictures)) std::abort();
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
      const std::string_view attributeName(reinterpret_cast<const char*>(attribute->name));
      const bool expected = (name == "a" && attributeName == "href") || (name == "img" && attributeName == "src");
      if (!expected) std::abort();
      xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attribute));
      const bool web = value && IsWebAddress(value);
      xmlFree(value);
      if (!web) std::abort();
    }
    Check(node, pictures);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  for (const bool pictures : {false, true}) {
    const std::string safe = SanitizeFeedDescription(html, pictures);
    if (safe.empty()) continue;
    const std::string page = "<html><body>" + safe + "</body></html>";
    xmlDoc* doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                 HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED);
    if (!doc) std::abort();
    Check(reinterpret_cast<xmlNode*>(doc), pictures);
    xmlFreeDoc(doc);
  }
  return 0;
}
