// ReadXmlText over any bytes: a document it accepts is read in full (every
// node's text, entities included) and printed, and the printed form must
// parse again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "SRC/XmlHelper.h"

namespace {

void ReadAll(xmlNodePtr node) {
  for (; node; node = node->next) {
    GetXmlNodeText(node);
    if (node->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
        GetXmlNodeText(reinterpret_cast<xmlNodePtr>(attr));
      ReadAll(node->children);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  XmlDocPtr doc = ReadXmlText(bytes);
  if (!doc) return 0;
  ReadAll(doc->children);
  const std::string printed = DumpXmlDocument(doc.get());
  if (xmlDocGetRootElement(doc.get()) && !ReadXmlText(printed)) std::abort();  // printed form must read back
  return 0;
}
