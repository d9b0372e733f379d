#pragma once
// ImportFilter: one of the engine's own import filters as a plug-in object,
// so that tasks, GetPlugin and the filter manager treat filters and search
// plug-ins alike. The reading itself is the filter's ImportReader.

#include "FolIO/import/ImportReader.h"
#include "FolIO/plugin/IPlugin.h"
#include "Platform/ComObject.h"

#include <memory>
#include <string>
#include <vector>

namespace FolIO {

class ImportFilter final : public CComObjectRoot<IPlugin> {
public:
    ImportFilter(std::string_view id, std::string name, std::unique_ptr<ImportReader> reader);

    const GUID& Id() const { return id_; }
    // The id as the filter table writes it.
    const std::string& IdText() const { return idText_; }
    const std::string& Name() const { return name_; }
    const ImportReader& Reader() const { return *reader_; }

    HRESULT get_Name(std::string* name) override;
    HRESULT get_ID(GUID* id) override;
    HRESULT get_Description(std::string* description) override;
    // Filters keep no files of their own: the folder is only checked.
    HRESULT SetPath(std::int32_t flag, const char* folder) override;

private:
    std::string idText_;
    GUID id_;
    std::string name_;
    std::unique_ptr<ImportReader> reader_;
};

// Every filter the engine has a reader for, in the order the filter
// manager lists them.
std::vector<CComPtr<ImportFilter>> MakeImportFilters();

} // namespace FolIO
