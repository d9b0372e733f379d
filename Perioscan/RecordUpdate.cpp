#include "Perioscan/RecordUpdate.h"

#include "FolIO/IUserTable.h"
#include "FolIO/plugin/TaskValues.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"
#include "SRC/VariantToString.h"

#include <charconv>
#include <strings.h>

namespace Perioscan {

namespace {

// Fields a fetched record never brings: the local record's own bookkeeping,
// its note, attachments and folders.
constexpr const char* kNeverCopied[] = {"LIID",  "ReadStatus", "ModifyTime", "CreateTime", "ReadTime",
                                        "LITag", "Type",       "NOID",       "ExFullFile", "ExCorrelatedFile",
                                        "ExUrl", "ExImage",    "ExAllFolder"};

struct Companion {
    const char* field;
    std::int32_t formatted; // the field id of its formatted text
};
constexpr Companion kCompanions[] = {
    {"Title", 59},      {"TITrans", 60},    {"Abstract", 61},   {"ABTrans", 62}, {"Theme", 63},
    {"ThemeTrans", 64}, {"Keyword", 65},    {"KWTrans", 66},    {"Author", 67},  {"AuthorTrans", 68},
    {"Refs", 69},       {"Custom1", 70},    {"Custom2", 71},    {"Custom3", 72}, {"Custom4", 73},
    {"Custom5", 74},
};

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool IsNeverCopied(const std::string& name)
{
    for (const char* field : kNeverCopied)
        if (SameName(name, field))
            return true;
    return false;
}

std::optional<std::int32_t> CompanionOf(const std::string& name)
{
    for (const Companion& companion : kCompanions)
        if (SameName(name, companion.field))
            return companion.formatted;
    return std::nullopt;
}

bool IsIntegerType(VARTYPE type)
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

int MergeFetchedRecord(ILIRecord* local, IIORecord* fetched)
{
    if (!local || !fetched)
        return 0;
    std::int32_t count = 0;
    fetched->GetFieldCount(&count);
    int changed = 0;
    for (std::int32_t index = 0; index < count; ++index) {
        std::string name;
        Variant value;
        if (FAILED(fetched->GetFieldName(index, &name)) || FAILED(fetched->GetFieldValue(index, &value)))
            continue;
        if (IsNeverCopied(name))
            continue;
        const std::string text = VariantToString(value);
        if (text.empty())
            continue;
        Variant current;
        if (FAILED(local->GetField(Variant(name), &current)))
            continue;
        if (VariantToString(current) == text)
            continue;
        if (const std::optional<std::int32_t> formatted = CompanionOf(name))
            local->PutField(Variant(*formatted), Variant(std::string()));
        if (SUCCEEDED(local->PutField(Variant(name), Variant(text))))
            ++changed;
    }
    return changed;
}

std::optional<std::int32_t> UpdateRecordIdOf(IPluginTask* task)
{
    if (!task)
        return std::nullopt;
    Variant value;
    task->GetValue(std::string(TaskValue::kPdfUpdateId), &value);
    std::int64_t id = -1;
    if (IsIntegerType(value.Type())) {
        id = value.ToInt64().value_or(-1);
    } else if (value.Type() == VT_BSTR) {
        // Digits only: no sign, no blanks, nothing after the number.
        const std::string& text = value.StringValue();
        std::uint32_t parsed = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, parsed);
        if (text.empty() || error != std::errc() || stop != end)
            return std::nullopt;
        id = parsed;
    }
    if (id <= 0 || id > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(id);
}

bool MergeChosenCandidate(IPluginTask* task, IIORecordset* found)
{
    if (!task || !found)
        return false;
    task->PreviewRecords(kAllRecords, found, 0);
    Variant selected;
    task->GetValue(std::string(TaskValue::kPreviewSelected), &selected);
    if (!IsIntegerType(selected.Type()))
        return false;
    const std::int64_t index = selected.ToInt64().value_or(-1);
    CComPtr<IUnknown> item;
    if (index < 0 || index > INT32_MAX || FAILED(found->get_Item(static_cast<std::int32_t>(index), &item)) || !item)
        return false;
    const CComQIPtr<IIORecord> candidate(item.Get());
    const std::optional<std::int32_t> liid = UpdateRecordIdOf(task);
    if (!candidate || !liid)
        return false;
    CComPtr<IUserTable> database;
    task->GetDatabase(&database);
    CComPtr<ILIRecord> local;
    if (!database || database->GetRecord(*liid, nullptr, &local) != S_OK || !local)
        return false;
    if (MergeFetchedRecord(local.Get(), candidate.Get()) == 0)
        return false;
    return SUCCEEDED(local->Save());
}

std::string PeriodicalSiteAddress()
{
    return GetServiceAddress("PerioscanSite");
}

bool IsPeriodicalRecordUrl(const std::string& url, const std::string& site)
{
    CParseURL link;
    CParseURL base;
    if (!link.Parse(url) || !link.IsWebService() || !base.Parse(site))
        return false;
    if (!EndsWithHost(link.GetServer(), base.GetServer()))
        return false;
    const std::string& path = link.GetObject();
    return path.size() >= 4 && strncasecmp(path.c_str(), "/qk/", 4) == 0;
}

} // namespace Perioscan
