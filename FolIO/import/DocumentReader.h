#pragma once
// The filters of dropped documents and PDF files in their least form: the
// file becomes one record of the general type whose full text it is, kept
// as the database's own copy. The record's title is the file's name without
// its extension; a PDF's own title and DOI, when its document information
// or XMP metadata holds them, take their place.

#include "FolIO/import/ImportReader.h"

namespace FolIO {

class DocumentReader final : public ImportReader {
public:
    // Documents come as files only: a text is refused.
    ImportResult ReadText(std::string_view text) const override;
    ImportResult ReadFile(const std::filesystem::path& path) const override;
};

// The first DOI ("10.<digits>/<suffix>") in a text; empty when it holds none.
std::string_view FindDoi(std::string_view text);

} // namespace FolIO
