#pragma once
// "Rss?ID=<item id>": a feed item of the feed database as a page, its values
// written as XML (WriteItemXml) and rendered through "rss.xslt". The item's
// description is the feed's own HTML: the page runs none of its scripts
// (PagePolicy.h), whatever the sheet writes.

#include <string>

#include "Folivex/recordview/pages/XsltDisposal.h"
#include "Platform/Variant.h"

struct IRssItem;

class CRssDisposal : public CXsltDisposal {
 public:
  using CXsltDisposal::CXsltDisposal;

  // The styled error page for a missing ID or an item the database does not
  // have; a missing feed manager is thrown and becomes the error page.
  bool Process(std::string& mimeType) override;

  // <ROOT><TEMPLATE>view style</TEMPLATE><RECORD TITLE LINK PUB_DATE
  // AUTHOR>description</RECORD></ROOT>; PUB_DATE "未知" without a date.
  static void WriteItemXml(IRssItem* item, IStream* stream);
};

// A VT_DATE value formatted with strftime conversions (at most 256
// characters); any other value, or one that does not convert, gives
// `fallback`.
std::string FormatVariantDate(const Variant& value, const char* format, const std::string& fallback);
