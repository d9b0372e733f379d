/*
 * Turns records into text by handing them to the citation manager with the plug-in's format GUID
 * and a set of output flags, then unpacking the Variant that comes back. The record, file and page
 * paths differ in those flags but share the same two helpers for reaching the manager and reading
 * its answer, so a failure on either side leaves as a CComError. A manager must be set before any
 * of them runs.
 */
#include "FolIO/export/CitationExportPlugin.h"

#include "Platform/ComError.h"

#include <algorithm>
#include <string_view>

namespace FolIO {

CitationExportPlugin::CitationExportPlugin(const GUID& id, const GUID& format, std::string name,
                                           std::string description, ICitManager* citManager)
    : ExportPlugin(id, std::move(name), std::move(description)), format_(format), citManager_(citManager)
{
}

std::string CitationExportPlugin::RecordText(ILIRecord* record)
{
    Variant text;
    const HRESULT hr = Manager().FormatRecord(record, format_, kCitXml, &text);
    return Text(text, hr);
}

std::int32_t CitationExportPlugin::WriteFile(ExportFile& file, ILIRecordCollection* records)
{
    Variant text;
    const HRESULT hr = Manager().FormatRecords(records, format_, kCitText, &text);
    // The list is written in hundredths, so that the file says how far it is.
    const std::string list = Text(text, hr);
    // At least 1, or the loop would never advance for a short list: 60 bytes give step 1, 250
    // bytes give step 2 and 125 parts. An empty list writes nothing.
    const std::size_t step = std::max<std::size_t>(list.size() / 100, 1);
    for (std::size_t offset = 0; offset < list.size(); offset += step) {
        const std::string_view part = std::string_view(list).substr(offset, step);
        file.Write(part);
        // The last part may be shorter than `step`, so its real size is added and the final call
        // reports exactly the total.
        file.Written(static_cast<std::int64_t>(offset + part.size()), static_cast<std::int64_t>(list.size()));
    }
    std::int32_t count = 0;
    ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
    return count;
}

std::string CitationExportPlugin::Page(ILIRecordCollection* records)
{
    Variant text;
    const HRESULT hr = Manager().FormatRecords(records, format_, kCitHtml | kCitPage, &text);
    return Text(text, hr);
}

ICitManager& CitationExportPlugin::Manager() const
{
    if (!citManager_)
        throw CComError(E_UNEXPECTED, "没有著录格式管理器");
    return *citManager_;
}

std::string CitationExportPlugin::Text(const Variant& value, HRESULT hr) const
{
    ThrowIfFailed(hr, ICitManager::kIID);
    if (value.Type() != VT_BSTR)
        throw CComError(E_UNEXPECTED, "著录格式列表中没有此导出格式");
    return value.StringValue();
}

} // namespace FolIO
