#pragma once
// The base of the handlers whose pages are XML rendered through a style
// sheet of the Xslt folder (the record page, the feed item page). Their error
// pages are rendered too: an error document through "ShowError.xslt", and
// when that sheet fails as well, the message as plain text.
//
// When the folder "Temp" exists in the Xslt folder (it is never created),
// each rendering leaves a copy of its input ("<sheet>.xml") and of its page
// ("<sheet>.html") there, for whoever writes the sheets.

#include <string>
#include <string_view>

#include "Folivex/recordview/pages/WebDisposalBase.h"

class CXsltDisposal : public CWebDisposalBase {
 public:
  using CWebDisposalBase::CWebDisposalBase;

  // Makes the response from the XML document through the sheet `name`, or
  // the error page of its failure. Always true.
  bool Render(std::string_view name, IStream* xml);

  bool ShowErrorV(const char* format, va_list args) override __attribute__((format(printf, 2, 0)));

  // <ROOT><ERROR URL="the request's URL">message</ERROR></ROOT>, replacing
  // whatever the stream held.
  void WriteErrorXml(const std::string& message, IStream* stream) const;

  static constexpr const char* kErrorSheet = "ShowError.xslt";
};
