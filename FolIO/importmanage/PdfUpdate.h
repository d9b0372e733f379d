#pragma once
// PdfUpdate: records filled in from the PDF files kept as their full texts.
//
// A PDF import gives a record the file's name as its title until something
// better is known; the update reads each record's first PDF full text again
// with the PDF filter and takes over what its metadata holds: the title
// where the record still has none or only the file's name, every other
// field (the DOI) where the record has none. Nothing the user wrote is
// overwritten. The record's read status tells the list what happened:
// 8 when the PDF gave something, 9 when it gave nothing. A record without a
// PDF full text, or gone, is left alone.

#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportReader.h"
#include "Platform/Variant.h"

namespace FolIO {

// Read status values the update leaves.
enum PdfUpdateStatus : std::int32_t {
    kPdfUpdated = 8,
    kPdfGaveNothing = 9,
};

class PdfUpdate {
public:
    PdfUpdate(IUserTable* database, const ImportReader& reader) : database_(database), reader_(reader) {}

    // `ids`: one LIID (any integer type) or LIIDs joined by "," (a text).
    // Throws CComError E_INVALIDARG for anything else.
    HRESULT Run(const Variant& ids) const;

private:
    void Update(std::int32_t liid) const;

    IUserTable* database_;
    const ImportReader& reader_;
};

} // namespace FolIO
