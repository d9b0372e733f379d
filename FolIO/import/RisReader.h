#pragma once
// The RIS filter: text of "TY  - JOUR" ... "ER  - " records as reference
// managers, databases and Chinese periodical sites export them (with one
// blank before the dash as well as two). A record runs from its "TY" line to
// its "ER" line; text outside records is passed over; a "TY" inside a record
// that has no "ER" yet begins the next record. Lines without a tag continue
// the field before them, but for the start of a tag the source ended in
// ("J" of "JO  - "), which is dropped and said. Where each tag goes is the
// table the RIS export writes by (RisTags.h).

#include "FolIO/import/ImportReader.h"

namespace FolIO {

class RisReader final : public LineFormatReader {
protected:
    std::unique_ptr<Run> Start(ImportResult& result) const override;
};

} // namespace FolIO
