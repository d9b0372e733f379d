/*
 * Turns a service reply into numbered RAL text in one pass: the reply is checked, parsed into a
 * tree, its records are numbered in document order, and the changed tree is written out again. A
 * reply that fails the check returns with its fault text, and one without records returns before
 * the tree is changed.
 */
#include "Folivex/onlinesearch/journal/RalRewrite.h"

#include <libxml/xmlsave.h>

#include "SRC/XmlFault.h"
#include "SRC/XmlHelper.h"

RalRewriteResult RewriteRalRecords(std::string_view reply) {
  RalRewriteResult result;
  if (std::optional<std::string> fault = ReplyDocumentFault(reply, "RAL", "文献数据")) {
    result.fault = std::move(*fault);
    return result;
  }
  const XmlDocPtr doc = ReadXmlText(reply);
  if (!doc) return result;
  const xmlNodePtr root = xmlDocGetRootElement(doc.get());
  const std::vector<xmlNodePtr> records = root ? SelectXmlNodes(AsXmlNode(doc.get()), "/RAL/Records/Record")
                                               : std::vector<xmlNodePtr>{};
  if (records.empty()) {
    result.status = RalRewriteResult::Status::kNoRecords;
    return result;
  }
  std::string path = "Count=" + std::to_string(records.size()) + ";\\:";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string id = std::to_string(i + 1);
    // An ID the record already has is overwritten.
    xmlSetProp(records[i], BAD_CAST "ID", BAD_CAST id.c_str());
    path += id + ",";
  }
  xmlSetProp(SelectXmlNode(AsXmlNode(doc.get()), "/RAL/Records"), BAD_CAST "pathstring", BAD_CAST path.c_str());

  xmlBufferPtr buffer = xmlBufferCreate();
  // Dumping the root instead of the document leaves out the XML declaration, so the text starts
  // with the root tag.
  xmlNodeDump(buffer, doc.get(), root, 0, 0);
  // Copied by length before the buffer, which owns the content, is freed.
  result.xml.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
  result.count = static_cast<int>(records.size());
  result.status = RalRewriteResult::Status::kDone;
  return result;
}
