#include "FolIO/citation/CitManager.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/citation/CitFormats.h"
#include "FolIO/citation/CitationOutput.h"
#include "FolIO/citation/ICitFormatDialogs.h"
#include "FolIO/export/RecordSnapshot.h"
#include "Platform/ClassRegistry.h"
#include "Platform/UserFolders.h"
#include "SRC/TraceLog.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace FolIO {

namespace {

constexpr const char* kCitManagerSource = "CitManager";
constexpr const char* kFormatFolder = "CitFormats";
// A reference shows a web page's address: the record's links come along,
// the bytes of its files do not.
constexpr SnapshotOptions kWithLinks{true, false};

// The built-in formats come first, in the order the program lists them.
int BuiltInRank(const GUID& id)
{
    if (id == kConciseFormatId)
        return 0;
    if (id == kDetailedFormatId)
        return 1;
    if (id == kRisFormatId)
        return 2;
    return 3;
}

// The shipped definitions, each in the user's copy where the user has one,
// by file name.
std::vector<std::filesystem::path> DefinitionFiles(const Platform::UserCopy& folders)
{
    std::map<std::filesystem::path, std::filesystem::path> byName;
    for (const auto& folder : {folders.shipped, folders.user}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".xml")
                byName[entry.path().filename()] = entry.path();
    }
    std::vector<std::filesystem::path> files;
    for (auto& [name, file] : byName)
        files.push_back(std::move(file));
    return files;
}

Variant Output(const CitationStyle& style, const std::vector<RenderedRecord>& records, std::int32_t flags,
               bool numbered)
{
    if (flags & kCitXml)
        return Variant(ReferencesXml(style, records, numbered));
    if (flags & kCitHtml)
        return Variant(ReferencesHtml(style, records, numbered, (flags & kCitPage) != 0));
    return Variant(ReferencesText(style, records, numbered));
}

CComPtr<ICitFormatDialogs> CreateDialogs()
{
    CComPtr<ICitFormatDialogs> dialogs;
    ThrowIfFailed(CreateInstance(CLSID_CitFormatDialogs, &dialogs), "无法显示著录格式窗口", kCitManagerSource);
    return dialogs;
}

} // namespace

HRESULT CitManager::LoadFormats(const std::string& programFolder, ITemplates* templates)
{
    return EngineCall(kCitManagerSource, [&]() -> HRESULT {
        TemplateCaptions captions(templates);
        const Platform::UserCopy folders = Platform::UserCopyOf(kFormatFolder, programFolder);
        std::vector<CComPtr<CitFormat>> formats;
        std::set<GUID> ids;
        for (const auto& file : DefinitionFiles(folders)) {
            try {
                auto style = std::make_shared<CitationStyle>(LoadCitationStyle(file));
                if (!ids.insert(style->id).second) {
                    TRACE_LOG(TraceLevel::Warning, "著录格式文件“%s”的ID与另一个格式相同，已忽略", file.c_str());
                    continue;
                }
                formats.push_back(MakeComObject<CitFormat>(std::move(style)));
            } catch (const CComError& error) {
                TRACE_LOG(TraceLevel::Warning, "%s，已忽略", error.Text().c_str());
            }
        }
        if (formats.empty()) {
            TRACE_LOG(TraceLevel::Error, "“%s”中没有可用的著录格式", folders.shipped.c_str());
            return S_FALSE;
        }
        std::stable_sort(formats.begin(), formats.end(), [](const auto& a, const auto& b) {
            const int rankA = BuiltInRank(a->Style()->id), rankB = BuiltInRank(b->Style()->id);
            return rankA != rankB ? rankA < rankB : a->Style()->name < b->Style()->name;
        });
        formats_ = std::move(formats);
        captions_ = std::move(captions);
        programFolder_ = programFolder;
        return S_OK;
    });
}

HRESULT CitManager::GetFormats(ICitFormats** formats)
{
    if (!formats)
        return E_POINTER;
    return EngineCall(kCitManagerSource, [&] { return HandOut(MakeComObject<CitFormats>(Offered(false)), formats); });
}

HRESULT CitManager::GetFormatByName(const std::string& name, ICitFormat** format)
{
    if (!format)
        return E_POINTER;
    *format = nullptr;
    for (const auto& item : formats_)
        if (item->Style()->name == name)
            return HandOut(item, format);
    return S_FALSE;
}

HRESULT CitManager::GetFormatById(const GUID& id, ICitFormat** format)
{
    if (!format)
        return E_POINTER;
    *format = nullptr;
    for (const auto& item : formats_)
        if (item->Style()->id == id)
            return HandOut(item, format);
    return S_FALSE;
}

HRESULT CitManager::ChooseFormat(std::int32_t scope, GUID* chosen)
{
    if (!chosen)
        return E_POINTER;
    *chosen = GUID_NULL;
    if (scope != kChooseListedFormat && scope != kChooseAnyFormat)
        return E_INVALIDARG;
    return EngineCall(kCitManagerSource, [&]() -> HRESULT {
        const auto offered = Offered(scope == kChooseListedFormat);
        std::int32_t index = -1;
        const HRESULT hr = CreateDialogs()->ChooseFormat(MakeComObject<CitFormats>(offered).Get(), &index);
        ThrowIfFailed(hr, ICitFormatDialogs::kIID);
        if (hr != S_OK || index < 0 || static_cast<std::size_t>(index) >= offered.size())
            return S_FALSE;
        return offered[static_cast<std::size_t>(index)]->GetGuid(chosen);
    });
}

HRESULT CitManager::ShowManager(std::int32_t mode)
{
    if (mode != kManagerView && mode != kManagerEdit)
        return E_INVALIDARG;
    return EngineCall(kCitManagerSource, [&]() -> HRESULT {
        std::vector<bool> listed;
        for (const auto& item : formats_)
            listed.push_back(item->Style()->listed);
        const HRESULT hr = CreateDialogs()->ShowManager(MakeComObject<CitFormats>(Offered(false)).Get(),
                                                        mode == kManagerEdit, &listed);
        ThrowIfFailed(hr, ICitFormatDialogs::kIID);
        if (hr != S_OK || mode != kManagerEdit || listed.size() != formats_.size())
            return S_FALSE;
        for (std::size_t i = 0; i < formats_.size(); ++i) {
            CitationStyle& style = *formats_[i]->Style();
            if (style.listed == listed[i])
                continue;
            const std::filesystem::path target =
                Platform::UserCopyOf(std::string(kFormatFolder) + "/" + style.file.filename().string(), programFolder_)
                    .user;
            if (!SaveListedMark(style.file, target, listed[i]))
                throw CComError(STG_E_WRITEFAULT, "无法保存著录格式文件“" + target.string() + "”");
            style.listed = listed[i];
            style.file = target;
        }
        return S_OK;
    });
}

HRESULT CitManager::FormatRecord(ILIRecord* record, const GUID& format, std::int32_t flags, Variant* text)
{
    if (!text)
        return E_POINTER;
    *text = Variant();
    if (!record)
        return E_POINTER;
    const CitFormat* found = Find(format);
    if (!found)
        return S_FALSE;
    return EngineCall(kCitManagerSource, [&] {
        const CitationStyle& style = *found->Style();
        const std::vector<RenderedRecord> rendered{
            CitationRenderer(style, captions_).Render(SnapshotRecord(record, kWithLinks))};
        *text = Output(style, rendered, flags, false);
        return S_OK;
    });
}

HRESULT CitManager::FormatRecords(ILIRecordCollection* records, const GUID& format, std::int32_t flags, Variant* text)
{
    if (!text)
        return E_POINTER;
    *text = Variant();
    if (!records)
        return E_POINTER;
    const CitFormat* found = Find(format);
    if (!found)
        return S_FALSE;
    return EngineCall(kCitManagerSource, [&] {
        const CitationStyle& style = *found->Style();
        const CitationRenderer renderer(style, captions_);
        std::int32_t count = 0;
        ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
        std::vector<RenderedRecord> rendered;
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<ILIRecord> record;
            ThrowIfFailed(records->GetItem(i, &record), ILIRecordCollection::kIID);
            if (record)
                rendered.push_back(renderer.Render(SnapshotRecord(record.Get(), kWithLinks)));
        }
        *text = Output(style, rendered, flags, true);
        return S_OK;
    });
}

const CitFormat* CitManager::Find(const GUID& id) const
{
    for (const auto& item : formats_)
        if (item->Style()->id == id)
            return item.Get();
    return nullptr;
}

std::vector<CComPtr<ICitFormat>> CitManager::Offered(bool listedOnly) const
{
    std::vector<CComPtr<ICitFormat>> items;
    for (const auto& item : formats_)
        if (!listedOnly || item->Style()->listed)
            items.emplace_back(item.Get());
    return items;
}

} // namespace FolIO
