#pragma once
// Writes records as RIS text with the RIS filter's own table of tags
// (RisTags.h), so that each column goes out to the tag the filter reads
// back into the same column: "TY  - JOUR" ... "ER  - ", lines ended by
// "\r\n", a list field (authors, keywords, ISSNs, addresses, languages) one
// tag per item, the abstract, the references and the note one tag per
// paragraph, the pages as SP and EP, the remark's kept "TAG: value" lines
// under their tags again. The formatted twins of columns and note, and the
// attachments' titles and descriptions, are not written.

#include "FolIO/import/ImportRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

// The RIS reference type of a literature type ("JOUR"); "GEN" for a type
// without a closer one.
std::string_view RisTypeOf(std::string_view literatureType);

// One record, ending with "ER  - " and an empty line. `leftOut` (may be
// null) gets the filled columns of the reference that RIS has no tag for
// in a record of its type (a patent's ISSN: its SN is the patent number).
std::string WriteRisRecord(const ImportRecord& record, std::vector<std::string_view>* leftOut = nullptr);

} // namespace FolIO
