/*
 * Covers two site-specific parts of a record update: passing the user's pick back through the
 * task, and telling whether a link leads to one of the site's records. The pick travels in task
 * values, so the order matters: the preview runs first, the selected index is read after it, and a
 * set of at most one record is stored for the caller.
 */
#include "Perioscan/RecordUpdate.h"

#include "FolIO/importmanage/IORecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"

#include <strings.h>

namespace Perioscan {

namespace {

bool IsRecordIntegerType(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool EndsWithHost(const std::string& host, const std::string& site)
{
    if (site.empty() || host.size() < site.size())
        return false;
    if (strcasecmp(host.c_str() + host.size() - site.size(), site.c_str()) != 0)
        return false;
    return host.size() == site.size() || host[host.size() - site.size() - 1] == '.';
}

} // namespace

bool HandBackChosenCandidate(IPluginTask* task, IIORecordset* found)
{
    if (!task || !found)
        return false;
    task->PreviewRecords(kAllRecords, found, 0);
    Variant selected;
    task->GetValue(std::string(TaskValue::kPreviewSelected), &selected);
    // A value of any other type, an unset one included, becomes -1 and counts as no pick.
    const std::int64_t index = IsRecordIntegerType(selected.Type()) ? selected.ToInt64().value_or(-1) : -1;
    CComPtr<IUnknown> item;
    // The upper bound is tested before the cast, which could otherwise turn 4294967296 into 0 and
    // pick the first record.
    if (index < 0 || index > INT32_MAX || FAILED(found->get_Item(static_cast<std::int32_t>(index), &item)))
        item = nullptr;
    const CComQIPtr<IIORecord> candidate(item.Get());
    // The caller merges the task's findings into its record: only the
    // user's choice may be among them, and nothing when there is none.
    const CComPtr<FolIO::IORecordset> chosen = MakeComObject<FolIO::IORecordset>();
    if (candidate)
        chosen->Add(candidate.Get());
    // Stored even when empty, so the caller finds a set without records rather than no value.
    task->PutValue(std::string(TaskValue::kSelectedRecordset), Variant(CComPtr<IUnknown>(chosen.Get())));
    return candidate != nullptr;
}

std::string PeriodicalSiteAddress()
{
    return GetServiceAddress("PerioscanSite");
}

bool IsPeriodicalRecordUrl(const std::string& url, const std::string& site)
{
    CParseURL link;
    CParseURL base;
    // An unparsable site address makes any link fail.
    if (!link.Parse(url) || !link.IsWebService() || !base.Parse(site))
        return false;
    if (!EndsWithHost(link.GetServer(), base.GetServer()))
        return false;
    const std::string& path = link.GetObject();
    return path.size() >= 4 && strncasecmp(path.c_str(), "/qk/", 4) == 0;
}

} // namespace Perioscan
