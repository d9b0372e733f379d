#pragma once
// "Literature": the record pages. "?EdRecord=<token>" is the record editor's
// page: its record data written as the record document and rendered through
// "folivex.xslt". "?LTRecord=<token>&Format=<GUID>" is a record in an output
// format: the concise and the detailed output come from their export
// plug-ins as the export document and are rendered through
// "ExportData.xslt"; RIS comes as plain text and every citation format as a
// page of its own, both served as they are.
//
// The tokens are those of the live-object table (RecordViewUrls.h): a token
// that names no object handed out, or one of another kind, gives the page
// "无效的文献记录！", never a guess at an address.
//
// The record document:
//   <ROOT>
//     <TEMPLATES><TEMPLATE GUID NAME/>...</TEMPLATES>
//     <CONFIG><SHOW_EMPTY_FIELD>true</SHOW_EMPTY_FIELD></CONFIG>
//     <RECORD TEMPLATE="{guid}">
//       <FIELD _FID ID NAME SHOW FORMAT>text, or ITEM _FID PATH DESCRIBE elements</FIELD>
//       ...
//     </RECORD>
//   </ROOT>
// The style sheets beside the program read exactly these names.

#include <string>

#include "Folivex/recordview/pages/XsltDisposal.h"

struct IEditorDataObject;
struct ILIRecord;
class CXMLWrite;

class CLiteratureDisposal : public CXsltDisposal {
 public:
  using CXsltDisposal::CXsltDisposal;

  bool Process(std::string& mimeType) override;

  // Throws CComError when the record data has no template, an item's UID is
  // no number, or an engine call fails.
  static void WriteRecordXml(IEditorDataObject* data, IStream* stream);
  static void WriteTemplates(CXMLWrite& writer);
  static void WriteConfig(CXMLWrite& writer);

  // The format's output for the record as UTF-8 into `stream`. False when
  // no export plug-in gave a text (no page); a citation format the manager
  // does not know gives the page "无效的格式化标记[%s]！" and true.
  bool WriteFormatOutput(ILIRecord* record, const std::string& format, IStream* stream);

  // The type of records that carry a journal impact factor on their page.
  static constexpr const char* kJournalArticleType = "{041D4F77-279E-4405-0002-4388361B9CFF}";
};
