/*
 * Shows a folder tree and lets the user confirm one folder. The constructor fills the tree
 * recursively, each item carrying its folder's id, and selects the starting folder. From then on
 * each selection change goes through UpdateOk, which enables the button, while the button and a
 * double click both end in Confirm, which alone sets the chosen id and closes with wxID_OK.
 */
#include "FolIO/ui/FolderChooserDlg.h"

#include "FolIO/ui/IFolderChooser.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace FolIO {

namespace {

// Ties a tree item to its folder id. The tree owns the object and deletes it with the item.
class FolderItem final : public wxTreeItemData {
public:
    explicit FolderItem(std::int32_t id) : id_(id) {}
    std::int32_t Id() const { return id_; }

private:
    std::int32_t id_;
};

} // namespace

FolderChooserDlg::FolderChooserDlg(wxWindow* parent, const ChooserFolder& folders, std::int32_t selected,
                                   std::int32_t options, Check check)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选择文件夹"), wxDefaultPosition, wxSize(360, 440),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      options_(options), check_(std::move(check))
{
    tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_DEFAULT_STYLE | wxTR_SINGLE | wxTR_HAS_BUTTONS);
    tree_->SetName("folders");
    ok_ = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Enter confirms, Escape cancels.
    ok_->SetDefault();
    SetEscapeId(wxID_CANCEL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(tree_, 1, wxEXPAND | wxALL, 8);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(layout);

    const wxTreeItemId root = tree_->AddRoot(wxString::FromUTF8(folders.name), -1, -1, new FolderItem(folders.id));
    if (folders.id == selected)
        preselected_ = root;
    for (const ChooserFolder& child : folders.children)
        AddFolder(root, child, selected);
    if (options_ & kChooserExpandAll)
        tree_->ExpandAll();
    else
        tree_->Expand(root);
    // An id that matches no folder falls back to the root, so the dialog opens with something
    // selected.
    const wxTreeItemId start = preselected_.IsOk() ? preselected_ : root;
    tree_->EnsureVisible(start);
    tree_->SelectItem(start);

    // Bound after the first selection, so this handler does not see it; the UpdateOk call below
    // sets the button for it.
    tree_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { UpdateOk(); });
    tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { Confirm(); });
    // The event is not skipped, so wxDialog's own OK handling, which would close the dialog, does
    // not run and a refused folder leaves it open.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Confirm(); });
    UpdateOk();
}

wxTreeItemId FolderChooserDlg::AddFolder(const wxTreeItemId& parent, const ChooserFolder& folder, std::int32_t selected)
{
    const wxTreeItemId item =
        tree_->AppendItem(parent, wxString::FromUTF8(folder.name), -1, -1, new FolderItem(folder.id));
    if (folder.id == selected)
        preselected_ = item;
    for (const ChooserFolder& child : folder.children)
        AddFolder(item, child, selected);
    return item;
}

std::int32_t FolderChooserDlg::SelectedId() const
{
    const wxTreeItemId item = tree_->GetSelection();
    const auto* data = item.IsOk() ? static_cast<const FolderItem*>(tree_->GetItemData(item)) : nullptr;
    // 0 stands for no selection, and both callers treat it as nothing to choose.
    return data ? data->Id() : 0;
}

void FolderChooserDlg::UpdateOk()
{
    const std::int32_t id = SelectedId();
    ok_->Enable(id != 0 && CanChooseFolder(id, options_));
}

void FolderChooserDlg::Confirm()
{
    const std::int32_t id = SelectedId();
    // A double click gets here even while the button is disabled, so the test from UpdateOk is
    // repeated.
    if (id == 0 || !CanChooseFolder(id, options_))
        return;
    if (check_ && !check_(id, messages_.GetSafeHwnd()))
        return;
    chosen_ = id;
    EndModal(wxID_OK);
}

} // namespace FolIO
