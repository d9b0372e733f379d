/*
 * Builds the built-in import filters from a fixed table of ids and display names and answers the
 * plug-in calls for them. Each object pairs a table entry with the reader that does the parsing,
 * and nothing in it changes after construction, so the getters need no lock.
 */
#include "FolIO/importmanage/ImportFilter.h"

#include "FolIO/import/ImportFilterIds.h"
#include "Platform/Guid.h"

namespace FolIO {

namespace {

struct FilterName {
    std::string_view id;
    const char* name;
};

// The filters in the order the filter manager shows them.
constexpr FilterName kFilterNames[] = {
    {kRisFilterId, "RIS格式题录"},
    {kRalFilterId, "RAL交换格式题录"},
    {kMedlineFilterId, "MEDLINE格式题录"},
    {kWebOfScienceFilterId, "Web of Science格式题录"},
    {kPeriodicalTextFilterId, "Perioscan导出题录"},
    {kPeriodicalRecordPageFilterId, "Perioscan题录页面"},
    {kPdfFilterId, "PDF全文"},
    {kDocumentFilterId, "文档"},
};

} // namespace

// The id is kept as text for comparison with detected filter ids and as a GUID for lookups by
// plug-in id.
ImportFilter::ImportFilter(std::string_view id, std::string name, std::unique_ptr<ImportReader> reader)
    : idText_(id), id_(ParseGuidText(id)), name_(std::move(name)), reader_(std::move(reader))
{
}

HRESULT ImportFilter::get_Name(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = name_;
    return S_OK;
}

HRESULT ImportFilter::get_ID(GUID* id)
{
    if (!id)
        return E_POINTER;
    *id = id_;
    return S_OK;
}

HRESULT ImportFilter::get_Description(std::string* description)
{
    return get_Name(description);
}

HRESULT ImportFilter::SetPath(std::int32_t flag, const char* folder)
{
    return flag != 0 && folder ? S_OK : E_INVALIDARG;
}

std::vector<CComPtr<ImportFilter>> MakeImportFilters()
{
    std::vector<CComPtr<ImportFilter>> filters;
    // An id for which MakeImportReader gives null is left out, so ImportFilter::Reader() can
    // dereference its pointer unchecked.
    for (const FilterName& entry : kFilterNames)
        if (std::unique_ptr<ImportReader> reader = MakeImportReader(entry.id))
            filters.push_back(MakeComObject<ImportFilter>(entry.id, entry.name, std::move(reader)));
    return filters;
}

} // namespace FolIO
