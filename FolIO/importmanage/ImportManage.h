#pragma once
// ImportManage: the `ImportManage` class (IImportManage). It holds the
// engine's import filters and the search plug-ins of the program's plug-in
// folder, loaded on first need (not at start-up, which only names the
// folder), and makes the import tasks that run them. Its filter manager is
// a window of the window library (IImportWindows.h).

#include "FolIO/IImportManage.h"
#include "FolIO/ITemplates.h"
#include "FolIO/importmanage/IImportWindows.h"
#include "FolIO/importmanage/ImportFilter.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"
#include "Platform/IStream.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace FolIO {

class ImportManage final : public CComObjectRoot<IImportManage, ISupportErrorInfo> {
public:
    ImportManage();

    HRESULT SetProgramFolder(const std::string& programFolder) override;
    HRESULT SetTemplates(ITemplates* templates) override;
    HRESULT ShowFilterManager(HWND owner) override;
    HRESULT CreateTask(const Variant& what, IUserTable* database, IPluginTask** task) override;
    HRESULT FindImportFilter(const std::string& content, IPlugin** filter) override;
    HRESULT GetPlugin(const GUID& id, IPlugin** plugin) override;
    HRESULT GetPlugins(IUnknownCollection** plugins) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

    // --- for the tasks ------------------------------------------------------

    const std::vector<CComPtr<ImportFilter>>& Filters() const { return filters_; }
    // The engine's filter behind a plug-in object; null for a search plug-in.
    const ImportFilter* FilterOf(IPlugin* plugin) const;
    // The engine's filter of an id; null for none.
    const ImportFilter* FilterOf(const GUID& id) const;
    CComPtr<ITemplates> Templates() const;

    // The windows of the window library; throws CComError
    // REGDB_E_CLASSNOTREG when it is not loaded.
    static CComPtr<IImportWindows> Windows();

private:
    // The filter or plug-in of an id; null when none has it.
    CComPtr<IPlugin> Find(const GUID& id);
    // The loaded plug-ins, loaded on first need.
    std::vector<CComPtr<IPlugin>> Plugins();
    CComPtr<IPluginTask> LoadTask(IStream* stream, IUserTable* database);

    const std::vector<CComPtr<ImportFilter>> filters_;
    mutable std::mutex mutex_;
    // Empty until SetProgramFolder: the running program's folder.
    std::filesystem::path programFolder_;
    CComPtr<ITemplates> templates_;
    std::optional<std::vector<CComPtr<IPlugin>>> plugins_;
};

} // namespace FolIO
