#pragma once
// The folder chooser's window: the database's folders as a tree, "确定" and
// "取消". "确定" (or a double click) confirms the selected folder when the
// options allow it and the caller's check accepts it.

#include "FolIO/ui/ChooserFolders.h"
#include "Platform/MessageWindow.h"

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <functional>

class wxButton;

namespace FolIO {

class FolderChooserDlg final : public wxDialog {
public:
    // The caller's check: true accepts the folder. `chooser` is this
    // dialog's handle, for the check's messages.
    using Check = std::function<bool(std::int32_t id, HWND chooser)>;

    FolderChooserDlg(wxWindow* parent, const ChooserFolder& folders, std::int32_t selected, std::int32_t options,
                     Check check);

    // The confirmed folder, 0 before.
    std::int32_t Chosen() const { return chosen_; }

private:
    wxTreeItemId AddFolder(const wxTreeItemId& parent, const ChooserFolder& folder, std::int32_t selected);
    std::int32_t SelectedId() const;
    void UpdateOk();
    void Confirm();

    std::int32_t options_;
    Check check_;
    std::int32_t chosen_ = 0;
    wxTreeCtrl* tree_ = nullptr;
    wxButton* ok_ = nullptr;
    wxTreeItemId preselected_;
    Platform::MessageWindow messages_{this, [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }};
};

} // namespace FolIO
