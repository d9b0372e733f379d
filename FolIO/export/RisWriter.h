#pragma once
// Writes records as RIS text, with the tags the RIS filter reads back into
// the same fields: "TY  - JOUR" ... "ER  - ", lines ended by "\r\n", a list
// field (authors, keywords, ISSNs, addresses, languages) one tag per item,
// the abstract and the note one tag per paragraph, the pages as SP and EP.
// Fields that RIS has no tag for, the formatted note and the attachments'
// titles and descriptions are not written.

#include "FolIO/import/ImportRecord.h"

#include <string>

namespace FolIO {

// The RIS reference type of a literature type ("JOUR"); "GEN" for a type
// without a closer one.
std::string_view RisTypeOf(std::string_view literatureType);

// One record, ending with "ER  - " and an empty line.
std::string WriteRisRecord(const ImportRecord& record);

} // namespace FolIO
