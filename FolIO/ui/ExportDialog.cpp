/*
 * Turns the export plugins into plain id and name entries, lets ExportDlg ask for format and file,
 * and hands the choice back. It does no exporting itself.
 */
#include "FolIO/ui/ExportDialog.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ICollections.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/ui/DialogParent.h"
#include "FolIO/ui/ExportDlg.h"

namespace FolIO {

namespace {

constexpr const char* kExportDialogSource = "ExportDialog";

// Elements that are no IPlugin are passed over, so positions here may differ from those in the
// collection. Each entry therefore carries its plugin's id, and the choice names the plugin by
// that.
std::vector<ExportFormatEntry> EntriesOf(IUnknownCollection* plugins)
{
    std::int32_t count = 0;
    ThrowIfFailed(plugins->get_Count(&count), IUnknownCollection::kIID);
    std::vector<ExportFormatEntry> entries;
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(plugins->get_Item(i, &item), IUnknownCollection::kIID);
        const CComPtr<IPlugin> plugin = item.QueryInterface<IPlugin>();
        if (!plugin)
            continue;
        ExportFormatEntry entry;
        ThrowIfFailed(plugin->get_ID(&entry.id), IPlugin::kIID);
        ThrowIfFailed(plugin->get_Name(&entry.name), IPlugin::kIID);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

HRESULT ExportDialog::ShowDialog(IUnknownCollection* plugins, std::int32_t exportType, const std::string& scope,
                                 ExportChoice* choice)
{
    if (!plugins || !choice)
        return E_POINTER;
    // The window system is checked before the plugins are read or a window is built. S_FALSE means
    // cancelled, and `choice` is then left as the caller passed it.
    return EngineCall(kExportDialogSource, [&]() -> HRESULT {
        if (!HasWindowSystem())
            throw CComError(E_UNEXPECTED, "没有窗口系统，无法导出");
        ExportDlg dialog(MainDialogParent(), EntriesOf(plugins), exportType, scope);
        if (dialog.ShowModal() != wxID_OK)
            return S_FALSE;
        *choice = dialog.Choice();
        return S_OK;
    });
}

} // namespace FolIO
