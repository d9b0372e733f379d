/*
 * Runs the two format dialogs on behalf of the citation manager. Both methods read the names
 * first, show the dialog modally and write the caller's value only after OK; cancelling gives
 * S_FALSE.
 */
#include "FolIO/ui/CitFormatDialogs.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ICitManager.h"
#include "FolIO/ui/CitFormatChooserDlg.h"
#include "FolIO/ui/CitFormatManagerDlg.h"
#include "FolIO/ui/DialogParent.h"

namespace FolIO {

namespace {

constexpr const char* kSource = "CitFormatDialogs";

// Runs as an argument of the dialog's constructor, so a failure here means that no dialog is
// created. Names keep the collection's order without gaps, which makes a list position a valid
// index into `formats`.
std::vector<std::string> NamesOf(ICitFormats* formats)
{
    if (!formats)
        throw CComError(E_POINTER, "没有著录格式");
    if (!HasWindowSystem())
        throw CComError(E_UNEXPECTED, "没有窗口系统，无法显示著录格式");
    std::int32_t count = 0;
    ThrowIfFailed(formats->get_Count(&count), ICitFormats::kIID);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ICitFormat> format;
        ThrowIfFailed(formats->get_Item(i, &format), ICitFormats::kIID);
        std::string name;
        ThrowIfFailed(format->GetName(&name), ICitFormat::kIID);
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

// `chosen` is -1 after a cancel or a failure.
HRESULT CitFormatDialogs::ChooseFormat(ICitFormats* formats, std::int32_t* chosen)
{
    if (!chosen)
        return E_POINTER;
    *chosen = -1;
    return EngineCall(kSource, [&]() -> HRESULT {
        CitFormatChooserDlg dialog(MainDialogParent(), NamesOf(formats));
        if (dialog.ShowModal() != wxID_OK)
            return S_FALSE;
        *chosen = dialog.Chosen();
        return S_OK;
    });
}

// `listed` is both input and output: it supplies the first check marks and keeps them unless OK is
// pressed.
HRESULT CitFormatDialogs::ShowManager(ICitFormats* formats, bool editable, std::vector<bool>* listed)
{
    if (!listed)
        return E_POINTER;
    return EngineCall(kSource, [&]() -> HRESULT {
        CitFormatManagerDlg dialog(MainDialogParent(), NamesOf(formats), *listed, editable);
        if (dialog.ShowModal() != wxID_OK)
            return S_FALSE;
        *listed = dialog.Listed();
        return S_OK;
    });
}

} // namespace FolIO
