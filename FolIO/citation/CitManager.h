#pragma once
// CitManager: the citation formats of the program folder's "CitFormats"
// folder, each read from the user's copy where the user changed it
// (ICitManager.h), and the references they make of records.

#include "FolIO/ICitManager.h"
#include "FolIO/citation/CitFormat.h"
#include "FolIO/citation/TemplateCaptions.h"
#include "Platform/ComObject.h"

#include <vector>

namespace FolIO {

class CitManager final : public CComObjectRoot<ICitManager> {
public:
    HRESULT LoadFormats(const std::string& programFolder, ITemplates* templates) override;
    HRESULT GetFormats(ICitFormats** formats) override;
    HRESULT GetFormatByName(const std::string& name, ICitFormat** format) override;
    HRESULT GetFormatById(const GUID& id, ICitFormat** format) override;
    HRESULT ChooseFormat(std::int32_t scope, GUID* chosen) override;
    HRESULT ShowManager(std::int32_t mode) override;
    HRESULT FormatRecord(ILIRecord* record, const GUID& format, std::int32_t flags, Variant* text) override;
    HRESULT FormatRecords(ILIRecordCollection* records, const GUID& format, std::int32_t flags, Variant* text) override;

private:
    const CitFormat* Find(const GUID& id) const;
    std::vector<CComPtr<ICitFormat>> Offered(bool listedOnly) const;

    std::vector<CComPtr<CitFormat>> formats_;
    TemplateCaptions captions_;
    std::string programFolder_;
};

} // namespace FolIO
