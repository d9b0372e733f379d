// Record and feed texts reach the pages through the style sheets' escaping
// functions, which decide what of them stays markup.
#include <cstddef>
#include <cstdint>
#include <string>

#include <libxml/tree.h>

#include "Folivex/recordview/pages/XsltExternal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static xmlDocPtr doc = [] {
    xmlDocPtr d = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr field = xmlNewDocNode(d, nullptr, BAD_CAST "FIELD", nullptr);
    xmlNewProp(field, BAD_CAST "ID", BAD_CAST "7");
    xmlDocSetRootElement(d, field);
    return d;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CXsltExternal::XmlEscaping(text);
  if (auto out = CXsltExternal::Transform(text, xmlDocGetRootElement(doc))) {
    // Nothing but the kept formatting tags may open an element.
    for (size_t i = out->find('<'); i != std::string::npos; i = out->find('<', i + 1)) {
      const std::string rest = out->substr(i, 10);
      bool kept = false;
      for (const char* tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<em>", "</em>", "<strong>", "</strong>",
                              "<sup>", "</sup>", "<sub>", "</sub>", "<br>", "<br/>", "</br>"})
        kept = kept || rest.rfind(tag, 0) == 0;
      if (!kept) __builtin_trap();
    }
  }
  return 0;
}
