#pragma once
// An import filter's reading half: the records of one source, a file named
// by an import task's "__FS_FileName" or a text handed over as its
// "__FS_Content". Readers keep no state between reads; one reader may be
// used by several threads at once.

#include "FolIO/import/ImportResult.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace FolIO {

class ImportReader {
public:
    virtual ~ImportReader() = default;

    // A text that is UTF-8 already.
    virtual ImportResult ReadText(std::string_view text) const = 0;
    // A file. The default reads it as text in any encoding DecodeSource
    // knows and hands it to ReadText.
    virtual ImportResult ReadFile(const std::filesystem::path& path) const;
};

// The reader of an import filter id (ImportFilterIds.h; letter case
// ignored); null for an id whose filter reads nothing here.
std::unique_ptr<ImportReader> MakeImportReader(std::string_view filterId);

} // namespace FolIO
