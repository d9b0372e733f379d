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
    void ReadTextInto(std::string_view text, ImportResult& result) const override;
    void ReadFileInto(const std::filesystem::path& path, ImportResult& result) const override;
};

// The first DOI ("10.<digits>/<suffix>") in a text; empty when it holds none.
std::string_view FindDoi(std::string_view text);

} // namespace FolIO
