/*
 * Runs the folder picker for one database: the setters collect the database, the preselected
 * folder, the options and a check, and ShowDialog turns them into a modal dialog, then turns the
 * picked id back into a folder object. One member holds both the preselection and the result, so a
 * confirmed folder is also where the next dialog opens.
 */
#include "FolIO/ui/FolderChooser.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/ui/DialogParent.h"
#include "FolIO/ui/FolderChooserDlg.h"

namespace FolIO {

namespace {

constexpr const char* kFolderChooserSource = "FolderChooser";

} // namespace

HRESULT FolderChooser::SetDatabase(IUserTable* database)
{
    database_ = database;
    return S_OK;
}

HRESULT FolderChooser::SetSelectedFolder(ILIFolder* folder)
{
    selected_ = folder;
    return S_OK;
}

HRESULT FolderChooser::GetSelectedFolder(ILIFolder** folder)
{
    if (!folder)
        return E_POINTER;
    selected_.CopyTo(folder);
    return selected_ ? S_OK : S_FALSE;
}

HRESULT FolderChooser::SetOptions(std::int32_t options)
{
    options_ = options;
    return S_OK;
}

HRESULT FolderChooser::SetMode(std::int32_t mode)
{
    return mode == kChooserSingleFolder ? S_OK : E_INVALIDARG;
}

HRESULT FolderChooser::SetCallback(ISelectLIFolderCB* callback)
{
    callback_ = callback;
    return S_OK;
}

HRESULT FolderChooser::ShowDialog(HWND owner)
{
    // Taken out before anything can fail, so the callback serves one ShowDialog at most, however
    // it ends, and no raw pointer to it stays behind.
    ISelectLIFolderCB* callback = std::exchange(callback_, nullptr);
    return EngineCall(kFolderChooserSource, [&]() -> HRESULT {
        if (!database_)
            throw CComError(E_UNEXPECTED, "没有指定数据库");
        if (!HasWindowSystem())
            throw CComError(E_UNEXPECTED, "没有窗口系统，无法选择文件夹");
        std::int32_t selected = kRootFolder;
        if (selected_)
            ThrowIfFailed(selected_->GetId(&selected), ILIFolder::kIID);
        FolderChooserDlg::Check check;
        // Any result but S_OK refuses, so a callback that fails lets no folder through.
        if (callback)
            check = [callback](std::int32_t id, HWND chooser) { return callback->CheckFolder(id, chooser) == S_OK; };
        FolderChooserDlg dialog(DialogParent(owner), ReadChooserFolders(database_.Get()), selected, options_,
                                std::move(check));
        if (dialog.ShowModal() != wxID_OK)
            return S_FALSE;
        CComPtr<ILIFolder> chosen;
        ThrowIfFailed(database_->GetFolder(dialog.Chosen(), &chosen), IUserTable::kIID);
        if (!chosen)
            throw CComError(E_FAIL, "选择的文件夹已不存在");
        // Reached only after a confirmed choice; a cancel or an error keeps the earlier selection.
        selected_ = chosen;
        return S_OK;
    });
}

} // namespace FolIO
