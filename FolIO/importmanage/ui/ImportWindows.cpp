/*
 * Shows the import manager's four modal windows for callers that hold COM collections. Each call
 * checks its pointers, then, in the function it gives EngineCall, copies names, ids or record
 * fields out of the collection and runs a dialog on those copies, so the dialogs are not handed
 * the COM objects. The three calls that ask for a decision answer S_OK when the user makes it and
 * S_FALSE otherwise.
 */
#include "FolIO/importmanage/ui/ImportWindows.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ICollections.h"
#include "FolIO/importmanage/ui/FilterManagerDlg.h"
#include "FolIO/importmanage/ui/ImportConfirmDlg.h"
#include "FolIO/importmanage/ui/ImportSourceDlg.h"
#include "FolIO/importmanage/ui/RecordChooserDlg.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/ui/DialogParent.h"
#include "Platform/ClassRegistry.h"

namespace FolIO {

namespace {

constexpr const char* kImportWindowsSource = "ImportWindows";

// Called first in each window's work, so that without a window system the call stops before a
// dialog is constructed.
void RequireWindowSystem()
{
    if (!HasWindowSystem())
        throw CComError(E_UNEXPECTED, "没有窗口系统，无法显示导入窗口");
}

// Objects that do not answer IPlugin are skipped, so f may run fewer times than the count. The
// pointer f gets is borrowed for that call; f must copy out what it needs.
template<class F>
void ForEachPlugin(IUnknownCollection* plugins, F&& f)
{
    std::int32_t count = 0;
    ThrowIfFailed(plugins->get_Count(&count), IUnknownCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(plugins->get_Item(i, &item), IUnknownCollection::kIID);
        if (const CComPtr<IPlugin> plugin = item.QueryInterface<IPlugin>())
            f(plugin.Get());
    }
}

// A failed read, a missing field and a value that is not text all give an empty string, so the
// record keeps its row with a blank cell.
std::string FieldText(IIORecord* record, const char* name)
{
    Variant value;
    if (FAILED(record->GetField(name, &value)) || value.Type() != VT_BSTR)
        return {};
    return value.StringValue();
}

std::vector<RecordRow> RowsOf(IIORecordset* records)
{
    std::int32_t count = 0;
    ThrowIfFailed(records->get_Count(&count), IIORecordset::kIID);
    std::vector<RecordRow> rows;
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(records->get_Item(i, &item), IIORecordset::kIID);
        const CComPtr<IIORecord> record = item.QueryInterface<IIORecord>();
        // Throwing instead of skipping keeps row i equal to record i, which ChooseRecord relies
        // on: if record 1 of 0..2 were skipped, choosing the last one would return 1, not 2.
        if (!record)
            throw CComError(E_INVALIDARG, "题录集合中有不是题录的对象");
        rows.push_back({FieldText(record, "Title"), FieldText(record, "Author"), FieldText(record, "Magazine"),
                        FieldText(record, "PubYear")});
    }
    return rows;
}

} // namespace

HRESULT ImportWindows::ShowFilterManager(HWND owner, IUnknownCollection* plugins)
{
    if (!plugins)
        return E_POINTER;
    return EngineCall(kImportWindowsSource, [&] {
        RequireWindowSystem();
        std::vector<PluginEntry> entries;
        ForEachPlugin(plugins, [&](IPlugin* plugin) {
            PluginEntry entry;
            ThrowIfFailed(plugin->get_Name(&entry.name), IPlugin::kIID);
            ThrowIfFailed(plugin->get_ID(&entry.id), IPlugin::kIID);
            entry.kind = CComQIPtr<IImportPlugin>(plugin) ? "检索插件" : "导入过滤器";
            entries.push_back(std::move(entry));
        });
        FilterManagerDlg dialog(DialogParent(owner), entries);
        dialog.ShowModal();
        return S_OK;
    });
}

HRESULT ImportWindows::ChooseRecord(HWND owner, IIORecordset* records, std::int32_t* index)
{
    if (!records || !index)
        return E_POINTER;
    *index = -1;
    return EngineCall(kImportWindowsSource, [&]() -> HRESULT {
        RequireWindowSystem();
        const std::vector<RecordRow> rows = RowsOf(records);
        RecordChooserDlg dialog(DialogParent(owner), rows);
        // A dismissed window, or an OK without a selected row, leaves *index at -1.
        if (dialog.ShowModal() != wxID_OK || dialog.Chosen() < 0)
            return S_FALSE;
        *index = dialog.Chosen();
        return S_OK;
    });
}

HRESULT ImportWindows::ChooseSource(HWND owner, IUnknownCollection* filters, std::string* file, GUID* filter)
{
    if (!filters || !file || !filter)
        return E_POINTER;
    return EngineCall(kImportWindowsSource, [&]() -> HRESULT {
        RequireWindowSystem();
        std::vector<FilterEntry> entries;
        ForEachPlugin(filters, [&](IPlugin* plugin) {
            FilterEntry entry;
            ThrowIfFailed(plugin->get_ID(&entry.id), IPlugin::kIID);
            ThrowIfFailed(plugin->get_Name(&entry.name), IPlugin::kIID);
            entries.push_back(std::move(entry));
        });
        ImportSourceDlg dialog(DialogParent(owner), std::move(entries));
        // On cancel neither *file nor *filter is written.
        if (dialog.ShowModal() != wxID_OK)
            return S_FALSE;
        *file = dialog.File();
        *filter = dialog.Filter();
        return S_OK;
    });
}

HRESULT ImportWindows::ConfirmImport(HWND owner, IIORecordset* records, const std::string& folder)
{
    if (!records)
        return E_POINTER;
    return EngineCall(kImportWindowsSource, [&]() -> HRESULT {
        RequireWindowSystem();
        ImportConfirmDlg dialog(DialogParent(owner), RowsOf(records), folder);
        // The dialog confirms with its own id, not wxID_OK. Nothing is stored here; the caller
        // acts on S_OK.
        return dialog.ShowModal() == ImportConfirmDlg::kImportId ? S_OK : S_FALSE;
    });
}

namespace {

// Registration happens as a side effect of this constant's initialisation when the binary is
// loaded.
const bool kImportWindowsRegistered = [] {
    CClassRegistry::Instance().RegisterCreatableClass<ImportWindows>(CLSID_ImportWindows);
    return true;
}();

} // namespace

} // namespace FolIO
