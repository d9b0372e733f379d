#pragma once
// An import filter's reading half: the records of one source, a file named
// by an import task's "__FS_FileName" or a text handed over as its
// "__FS_Content". Readers keep no state between reads; one reader may be
// used by several threads at once.

#include "FolIO/import/ImportResult.h"
#include "FolIO/import/TextInput.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace FolIO {

class ImportReader {
public:
    virtual ~ImportReader() = default;

    // A text that is UTF-8 already; every record in the result.
    ImportResult ReadText(std::string_view text) const;
    // A file; every record in the result.
    ImportResult ReadFile(const std::filesystem::path& path) const;

    // The same reads into `result`: its sink, when set, takes each record
    // as it is finished.
    virtual void ReadTextInto(std::string_view text, ImportResult& result) const = 0;
    // The default reads the file whole as text in any encoding
    // DecodeSource knows and hands it to ReadTextInto.
    virtual void ReadFileInto(const std::filesystem::path& path, ImportResult& result) const;
};

// A reader of a format whose records are runs of lines. A file is read a
// chunk of lines at a time (FeedTextSource), so that what a read holds at
// once is a chunk and the record at hand, not the file.
class LineFormatReader : public ImportReader {
public:
    void ReadTextInto(std::string_view text, ImportResult& result) const final;
    void ReadFileInto(const std::filesystem::path& path, ImportResult& result) const final;

    // One read: its lines come in chunks, numbered on from the chunk before.
    class Run {
    public:
        virtual ~Run() = default;
        virtual void Feed(LineReader& lines) = 0;
        // After the last chunk; `lastLine` is the number of the last line.
        virtual void End(std::size_t lastLine) = 0;
    };

protected:
    virtual std::unique_ptr<Run> Start(ImportResult& result) const = 0;
};

// The reader of an import filter id (ImportFilterIds.h; letter case
// ignored); null for an id whose filter reads nothing here.
std::unique_ptr<ImportReader> MakeImportReader(std::string_view filterId);

} // namespace FolIO
