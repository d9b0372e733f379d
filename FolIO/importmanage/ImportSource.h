#pragma once
// ImportSource: what an import task reads, as its named values say it.
//
// "__FS_Type" (any integer type) chooses: 0 the file in "__FS_FileName", 2
// the text in "__FS_Content", 3 the stream in "__FS_Object" (read from its
// start, in any encoding the filters know). Callers that set only one of the
// three values leave "__FS_Type" out; then that value decides.

#include "FolIO/import/ImportResult.h"
#include "FolIO/importmanage/ImportFilter.h"
#include "Platform/Variant.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace FolIO {

using TaskValues = std::map<std::string, Variant, std::less<>>;

class ImportSource {
public:
    // Throws CComError E_INVALIDARG when the values name nothing to read,
    // a kind of source there is none of, or a value of the wrong type.
    static ImportSource FromValues(const TaskValues& values);

    // Reads the records with `filter`, or, when it is null, with the one of
    // `filters` that reads this source. A source no filter reads gives a
    // failed result that says so.
    ImportResult Read(const ImportFilter* filter, const std::vector<CComPtr<ImportFilter>>& filters) const;
    // The same read into `result`, whose sink, when set, takes the records.
    void Read(const ImportFilter* filter, const std::vector<CComPtr<ImportFilter>>& filters,
              ImportResult& result) const;

    // The file to import; empty for a text or a stream.
    std::filesystem::path File() const { return kind_ == Kind::File ? std::filesystem::path(data_) : std::filesystem::path(); }

    // The source as messages name it: the file's name, or "导入的内容".
    std::string Name() const;

private:
    enum class Kind { File, Text, Bytes };

    ImportSource(Kind kind, std::string data) : kind_(kind), data_(std::move(data)) {}

    // The filter that reads a text by its first lines; null when none.
    static const ImportFilter* Choose(std::string_view text, const std::vector<CComPtr<ImportFilter>>& filters);

    Kind kind_;
    // The file's path, the text, or the stream's bytes.
    std::string data_;
};

} // namespace FolIO
