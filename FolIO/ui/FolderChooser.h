#pragma once
// FolderChooser: the engine's folder dialog as a component (IFolderChooser).

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Platform/ComObject.h"

namespace FolIO {

class FolderChooser final : public CComObjectRoot<IFolderChooser> {
public:
    HRESULT SetDatabase(IUserTable* database) override;
    HRESULT SetSelectedFolder(ILIFolder* folder) override;
    HRESULT GetSelectedFolder(ILIFolder** folder) override;
    HRESULT SetOptions(std::int32_t options) override;
    HRESULT SetMode(std::int32_t mode) override;
    HRESULT SetCallback(ISelectLIFolderCB* callback) override;
    HRESULT ShowDialog(HWND owner) override;

private:
    CComPtr<IUserTable> database_;
    CComPtr<ILIFolder> selected_;
    std::int32_t options_ = 0;
    // The caller's object, which it keeps alive during ShowDialog.
    ISelectLIFolderCB* callback_ = nullptr;
};

} // namespace FolIO
