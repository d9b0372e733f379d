#pragma once
// PluginTask: the engine's import task (IPluginTask) for one import filter,
// one search plug-in, or none (the run then picks the filter that reads
// the source).
//
// Callers and plug-ins reach a task from several threads (a plug-in's
// download thread puts values and hands records back while the host waits
// in Run), so its state is locked per call and never while it calls a
// plug-in.

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/importmanage/DatabaseImport.h"
#include "FolIO/importmanage/ImportManage.h"
#include "FolIO/importmanage/TaskStream.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/IServiceProvider.h"
#include "Platform/ComObject.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace FolIO {

class PluginTask final : public CComObjectRoot<IPluginTask, IServiceProvider, ISupportErrorInfo> {
public:
    // `plugin` is a filter of `manage`, a search plug-in, or null.
    PluginTask(CComPtr<ImportManage> manage, CComPtr<IPlugin> plugin, IUserTable* database);

    // Takes over what a saved task holds (the same plug-in's). A target
    // folder that is gone, or may not take imports any more, is left unset.
    void Restore(const SavedTask& saved);

    HRESULT GetPlugin(IPlugin** plugin) override;
    HRESULT GetDatabase(IUserTable** database) override;
    HRESULT GetTargetFolder(ILIFolder** folder) override;
    HRESULT SetTargetFolder(ILIFolder* folder) override;
    HRESULT GetImportedCount(std::int32_t* count) override;
    HRESULT GetValue(const std::string& name, Variant* value) override;
    HRESULT PutValue(const std::string& name, const Variant& value) override;
    HRESULT GetImportManage(IImportManage** manage) override;
    HRESULT Cancel() override;
    HRESULT SavePolicy(IStream* stream) override;
    HRESULT PreviewRecords(std::int32_t count, IIORecordset* records, std::int32_t flag) override;
    HRESULT RunWithWindow(std::int32_t count, HWND owner, std::int32_t flag) override;
    HRESULT RunWithWindowWith(std::int32_t count, HWND owner, std::int32_t flag,
                              const EngineWorkRunner& runner) override;
    HRESULT Run(std::int32_t count) override;
    HRESULT GetResultRecords(std::int32_t count, IIORecordset** records) override;
    HRESULT ImportRecords(IIORecordset* records) override;
    HRESULT GetResultText(std::string* text) override;
    HRESULT SetMode(std::int32_t mode) override;
    HRESULT GetSearchSetting(IUnknown** setting) override;
    HRESULT SetSearchSetting(IUnknown* setting) override;
    HRESULT SetDatabase(IUserTable* database) override;
    HRESULT RunPdfUpdate() override;

    HRESULT QueryService(const GUID& service, const IID& iid, void** object) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

private:
    // A run from start to end: what the plug-in imports during it adds up.
    class RunScope;

    HRESULT RunImport(std::int32_t count, const ImportFilter* filter, const EngineWorkRunner& runner = {});
    // Reads the whole source, shows its records and stores them when the
    // user says so.
    HRESULT RunConfirmed(std::int32_t count, HWND owner);
    // Whether the named values say what to import.
    bool NamesSource() const;
    // Whether the root may be the target: a RAL file's records name their
    // folders below it (CheckImportTarget).
    bool TakesRoot() const;
    HRESULT RunSearch(IImportPlugin* search, std::int32_t count);
    // Keeps the result of a committed import; S_FALSE when the source or
    // the storing lost something (`issues`, and `unlistedLosses` more that
    // the reading counted without keeping them).
    HRESULT Stored(ImportOutcome outcome, std::vector<ImportIssue> issues, std::size_t unlistedLosses = 0);
    HRESULT StoreSet(IIORecordset* records);
    // The target folder, or folder 2 of the database when none is set.
    CComPtr<ILIFolder> ImportFolder() const;
    CComPtr<IUserTable> Database() const;
    // The database, which an import must have.
    CComPtr<IUserTable> ImportDatabase() const;
    bool IsRecordUpdate() const;
    std::string PluginIdText() const;

    const CComPtr<ImportManage> manage_;
    const CComPtr<IPlugin> plugin_;
    const ImportFilter* const filter_;
    const CComPtr<IImportPlugin> search_;

    mutable std::mutex mutex_;
    CComPtr<IUserTable> database_;
    CComPtr<ILIFolder> target_;
    std::int32_t mode_;
    TaskValues values_;
    CComPtr<IUnknown> setting_;
    std::atomic<bool> cancel_{false};

    bool running_ = false;
    bool importedInRun_ = false;
    std::vector<std::int32_t> importedIds_;
    // The records a search found or handed over last.
    CComPtr<IIORecordset> resultRecords_;
};

} // namespace FolIO
