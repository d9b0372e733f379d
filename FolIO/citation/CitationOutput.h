#pragma once
// The rendered references of a citation format as plain text, as HTML, or
// as the record document of the export style sheet:
//
//   <EXPORTDATA FORMAT="{format GUID}" NAME="format name">
//     <RECORD ID="12" NUMBER="1" TYPE="{type GUID}" TYPENAME="期刊">
//       <FIELD ID="Author" NAME="作者">Smith J, Lee K</FIELD><TEXT>. </TEXT>
//       ...
//     </RECORD>
//   </EXPORTDATA>
//
// FIELD and TEXT follow each other as in the reference, so the sheet can
// show the reference as it reads or the fields under their captions.

#include "FolIO/citation/CitationRenderer.h"

#include <string>
#include <vector>

namespace FolIO {

// Records one per line ("\r\n"); the detailed output's fields one per line
// as "caption：value", records apart by an empty line. `numbered` puts the
// format's number before each record.
std::string ReferencesText(const CitationStyle& style, const std::vector<RenderedRecord>& records, bool numbered);

// One paragraph per record; `page` makes it a whole page declared UTF-8.
std::string ReferencesHtml(const CitationStyle& style, const std::vector<RenderedRecord>& records, bool numbered,
                           bool page);

std::string ReferencesXml(const CitationStyle& style, const std::vector<RenderedRecord>& records, bool numbered);

} // namespace FolIO
