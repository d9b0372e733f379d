#include "FolIO/export/ExportManage.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/RalExportPlugin.h"
#include "FolIO/export/RisExportPlugin.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComObject.h"
#include "SRC/DomDocument.h"

#include <atomic>

namespace FolIO {

namespace {

constexpr const char* kExportManageSource = "ExportManage";

// The records handed to a plug-in while the export can be cancelled: once
// it is, the next record asked for ends the plug-in's writing with E_ABORT,
// and the file it was writing never takes the target's place.
class CancellableRecords final : public CComObjectRoot<ILIRecordCollection> {
public:
    CancellableRecords(CComPtr<ILIRecordCollection> records, const ExportRun& run)
        : records_(std::move(records)), run_(run)
    {
    }

    HRESULT GetCount(std::int32_t* count) override { return records_->GetCount(count); }
    HRESULT GetItem(std::int32_t index, ILIRecord** record) override
    {
        if (run_.Cancelled())
            return E_ABORT;
        return records_->GetItem(index, record);
    }
    HRESULT GetItemId(std::int32_t index, std::int32_t* id) override { return records_->GetItemId(index, id); }

private:
    CComPtr<ILIRecordCollection> records_;
    const ExportRun& run_;
};

// The records the provider names and, for a tree node, its name, for the
// dialog's line of what is exported. Empty when the provider cannot say.
std::string ScopeOf(IClientConnector* provider, std::int32_t kind)
{
    CComPtr<ILIRecordCollection> records;
    CDomDocument xml;
    const bool named = kind == kExportTreeNode;
    if (FAILED(provider->GetRecordset(kind, &records, named ? &xml : nullptr)))
        return {};
    std::int32_t count = 0;
    if (records && FAILED(records->GetCount(&count)))
        return {};
    std::string name;
    if (named && !xml.IsNull())
        if (const CDomNode folder = xml.GetRoot().GetChildElement("folder"))
            name = folder.GetAttribute("name").GetWideText();
    return ExportScopeText(kind, count, name);
}

} // namespace

std::string ExportScopeText(std::int32_t kind, std::int32_t count, const std::string& nodeName)
{
    if (count <= 0)
        return "没有要导出的题录";
    const std::string records = " " + std::to_string(count) + " 条题录";
    switch (kind) {
    case kExportWholeDatabase:
        return "导出：文献库中的全部" + records;
    case kExportSelectedRecords:
        return "导出：列表中选中的" + records;
    case kExportListedRecords:
        return "导出：列表中的全部" + records;
    case kExportTreeNode:
        return nodeName.empty() ? "导出：当前文件夹中的全部" + records
                                : "导出：当前文件夹“" + nodeName + "”中的全部" + records;
    default:
        return {};
    }
}

ExportManage::ExportManage()
{
    for (const auto& [id, format, name, description] :
         {std::tuple{kConciseExportId, kConciseFormatId, "简洁输出格式", "题录的简洁格式（文本文件）"},
          std::tuple{kDetailedExportId, kDetailedFormatId, "详细输出格式", "题录的全部字段（文本文件）"}}) {
        auto plugin = MakeComObject<CitationExportPlugin>(id, format, name, description, nullptr);
        citationPlugins_.push_back(plugin.Get());
        plugins_.emplace_back(plugin.Get());
    }
    plugins_.emplace_back(MakeComObject<RisExportPlugin>().Get());
    plugins_.emplace_back(MakeComObject<RalExportPlugin>().Get());
}

// The program folder and the templates are the citation manager's concern
// here: the plug-ins need neither.
HRESULT ExportManage::SetProgramFolder(const std::string&)
{
    return S_OK;
}

HRESULT ExportManage::SetTemplates(ITemplates* templates)
{
    return templates ? S_OK : E_POINTER;
}

HRESULT ExportManage::SetCitManager(ICitManager* citManager)
{
    if (!citManager)
        return E_POINTER;
    for (CitationExportPlugin* plugin : citationPlugins_)
        plugin->SetCitManager(citManager);
    return S_OK;
}

HRESULT ExportManage::GetFormats(IUnknownCollection** plugins)
{
    if (!plugins)
        return E_POINTER;
    return EngineCall(kExportManageSource, [&] {
        auto collection = MakeUnknownCollection();
        for (const auto& plugin : plugins_)
            collection->Append(plugin.Get());
        return HandOut(collection, plugins);
    });
}

HRESULT ExportManage::Export(IClientConnector* provider, IUserTable* database)
{
    return ExportWith(provider, database, {});
}

HRESULT ExportManage::ExportWith(IClientConnector* provider, IUserTable* database, const EngineWorkRunner& runner)
{
    if (!provider || !database)
        return E_POINTER;
    return EngineCall(kExportManageSource, [&]() -> HRESULT {
        Variant type;
        ThrowIfFailed(provider->GetExportType(&type), IClientConnector::kIID);
        // The dialog says which records go, the whole folder or the rows
        // selected, before the user chooses.
        std::int32_t kind = 0;
        ThrowIfFailed(provider->GetSourceKind(&kind), IClientConnector::kIID);
        const std::string scope = ScopeOf(provider, kind);
        CComPtr<IExportDialog> dialog;
        ThrowIfFailed(CreateInstance(CLSID_ExportDialog, &dialog), "无法显示导出窗口", kExportManageSource);
        CComPtr<IUnknownCollection> plugins;
        ThrowIfFailed(GetFormats(&plugins));
        ExportChoice choice;
        const HRESULT shown = dialog->ShowDialog(plugins.Get(), type.ToInt32().value_or(kExportFromLibrary), scope, &choice);
        ThrowIfFailed(shown, IExportDialog::kIID);
        if (shown != S_OK)
            return S_FALSE;
        const HRESULT hr = ExportTo(provider, database, choice, runner);
        ThrowIfFailed(hr, IExportManage::kIID);
        return hr;
    });
}

HRESULT ExportManage::ExportTo(IClientConnector* provider, IUserTable* database, const ExportChoice& choice,
                               const EngineWorkRunner& runner)
{
    if (!provider || !database)
        return E_POINTER;
    return EngineCall(kExportManageSource, [&]() -> HRESULT {
        ExportPlugin* plugin = Find(choice.plugin);
        if (!plugin)
            throw CComError(E_INVALIDARG, "没有这种导出格式");
        std::int32_t kind = 0;
        ThrowIfFailed(provider->GetSourceKind(&kind), IClientConnector::kIID);
        Variant ids;
        std::string description;
        // Only a RAL file records the folders: the other formats neither
        // need the folder text nor stop at a name it cannot hold.
        HRESULT hr = provider->GetRecordIds(kind, &ids, choice.plugin == kRalExportId ? &description : nullptr);
        ThrowIfFailed(hr, IClientConnector::kIID);
        if (hr != S_OK)
            return S_FALSE;
        CComPtr<ILIRecordCollection> records;
        ThrowIfFailed(provider->GetRecordset(kind, &records, nullptr), IClientConnector::kIID);
        std::int32_t count = 0;
        if (records)
            ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
        if (count == 0)
            return S_FALSE;
        // Run by a runner, the export may be cancelled from another thread,
        // and the runner hears how much of the file is written.
        EngineWork::Progress progress;
        ExportRun run([&](std::int64_t done, std::int64_t total) {
            if (progress)
                progress(done, total);
        });
        const CComPtr<ILIRecordCollection> handed =
            runner ? CComPtr<ILIRecordCollection>(MakeComObject<CancellableRecords>(records, run).Get()) : records;
        ThrowIfFailed(plugin->SetParam(Variant(std::int32_t{kExportParamRecords}),
                                       Variant(CComPtr<IUnknown>(handed.Get()))),
                      IExportPlugin::kIID);
        ThrowIfFailed(plugin->SetParam(Variant(std::int32_t{kExportParamDescription}), Variant(description)),
                      IExportPlugin::kIID);
        ThrowIfFailed(plugin->SetParam(Variant(std::int32_t{kExportParamWithFiles}),
                                       Variant(std::int32_t{choice.withFiles ? 1 : 0})),
                      IExportPlugin::kIID);
        lastNotes_.clear();
        const auto write = [&] {
            Variant written;
            const HRESULT hr = plugin->Export(database, Variant(choice.path), &written);
            // However the writer ended, a 取消 in time left no file.
            if (FAILED(hr) && run.Cancelled())
                throw CComError(E_ABORT, kExportCancelledText);
            ThrowIfFailed(hr, IExportPlugin::kIID);
        };
        const auto letGo = [&] {
            // The plug-in keeps its parameters: it keeps no collection or
            // run that points into this call.
            plugin->SetRun(nullptr);
            plugin->SetParam(Variant(std::int32_t{kExportParamRecords}), Variant(CComPtr<IUnknown>(records.Get())));
        };
        if (runner)
            plugin->SetRun(&run);
        try {
            if (runner)
                runner(EngineWork{[&](const EngineWork::Progress& heard) {
                                      progress = heard;
                                      write();
                                  },
                                  [&] { run.Cancel(); }});
            else
                write();
        } catch (...) {
            letGo();
            throw;
        }
        letGo();
        std::string notes;
        ThrowIfFailed(plugin->GetExportNotes(&notes), IExportPlugin::kIID);
        // A 取消 once the file was whole, even after the writing ended
        // while its box was still up, is answered with the file kept.
        if (run.CameLate())
            lastNotes_ = std::string(kExportFinishedBeforeCancelText) + (notes.empty() ? "" : "\n");
        lastNotes_ += notes;
        return S_OK;
    });
}

HRESULT ExportManage::GetExportNotes(std::string* notes)
{
    if (!notes)
        return E_POINTER;
    *notes = lastNotes_;
    return S_OK;
}

ExportPlugin* ExportManage::Find(const GUID& id) const
{
    for (const auto& plugin : plugins_) {
        GUID pluginId;
        if (SUCCEEDED(plugin->get_ID(&pluginId)) && pluginId == id)
            return plugin.Get();
    }
    return nullptr;
}

} // namespace FolIO
