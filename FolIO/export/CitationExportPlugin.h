#pragma once
// CitationExportPlugin: the concise and the detailed export. Both are
// citation formats of the citation manager: one record becomes the record
// document that the export style sheet renders, many become a text file of
// references or their printable page.

#include "FolIO/ICitManager.h"
#include "FolIO/export/ExportPlugin.h"

namespace FolIO {

class CitationExportPlugin final : public ExportPlugin {
public:
    // `format` is the citation format the plug-in writes (kConciseFormatId,
    // kDetailedFormatId); `citManager` may be null until it is set.
    CitationExportPlugin(const GUID& id, const GUID& format, std::string name, std::string description,
                         ICitManager* citManager);

    void SetCitManager(ICitManager* citManager) { citManager_ = citManager; }

protected:
    std::string RecordText(ILIRecord* record) override;
    std::int32_t WriteFile(ExportFile& file, ILIRecordCollection* records) override;
    std::string Page(ILIRecordCollection* records) override;

private:
    ICitManager& Manager() const;
    std::string Text(const Variant& value, HRESULT hr) const;

    GUID format_;
    CComPtr<ICitManager> citManager_;
};

} // namespace FolIO
