#include "Folivex/shell/database/UpdateDBDlg.h"
#include "SRC/WxText.h"

#include "Folivex/shell/database/FileUtilities.h"
#include "Folivex/ui/MessageBox.h"

#include <filesystem>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr const char* kCaption = "升级数据库";

std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

CUpdateDBDlg::CUpdateDBDlg(std::string databasePath, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Text(kCaption)), databasePath_(std::move(databasePath))
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)), 0,
             wxALL, 12);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, Text("您的数据库需要升级才能打开，请选择：")), 0, wxBOTTOM, 8);
    upgradeNow_ = new wxRadioButton(this, kUpgradeNowId, Text("直接升级数据库"), wxDefaultPosition, wxDefaultSize,
                                    wxRB_GROUP);
    backUpFirst_ = new wxRadioButton(this, kBackUpFirstId, Text("先备份数据库和附件，再升级数据库"));
    doNotOpen_ = new wxRadioButton(this, kDoNotOpenId, Text("不打开数据库，中断操作"));
    column->Add(upgradeNow_, 0, wxBOTTOM, 4);
    column->Add(backUpFirst_, 0, wxBOTTOM, 4);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folder_ = new wxTextCtrl(this, kBackupFolderId, wxString(), wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
    browse_ = new wxButton(this, kBrowseId, Text("选择..."));
    folderRow->Add(folder_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    folderRow->Add(browse_, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(folderRow, 0, wxEXPAND | wxLEFT | wxBOTTOM, 20);
    column->Add(doNotOpen_, 0, wxBOTTOM, 4);
    top->Add(column, 1, wxEXPAND | wxTOP | wxRIGHT, 12);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 1, wxEXPAND);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, Text("确定"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, Text("取消")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 12);
    SetSizerAndFit(sizer);
    CentreOnScreen();

    upgradeNow_->SetValue(true);
    UpdateControls();
    for (wxRadioButton* radio : {upgradeNow_, backUpFirst_, doNotOpen_})
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateControls(); });
    Bind(wxEVT_BUTTON, &CUpdateDBDlg::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CUpdateDBDlg::OnOK, this, wxID_OK);
}

CUpdateDBDlg::Choice CUpdateDBDlg::GetChoice() const
{
    if (backUpFirst_->GetValue())
        return kBackUpFirst;
    return doNotOpen_->GetValue() ? kDoNotOpen : kUpgradeNow;
}

void CUpdateDBDlg::UpdateControls()
{
    const bool backUp = GetChoice() == kBackUpFirst;
    folder_->Enable(backUp);
    browse_->Enable(backUp);
}

std::optional<std::string> CUpdateDBDlg::ChooseFolder()
{
    wxDirDialog dialog(this, Text("选择导出目录"));
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath().utf8_string();
}

void CUpdateDBDlg::OnBrowse(wxCommandEvent&)
{
    const std::optional<std::string> chosen = ChooseFolder();
    if (!chosen)
        return;
    const std::string folder = WithoutTrailingSeparator(*chosen);
    // A backup beside the original would overwrite the original itself.
    if (IsSameFolder(folder, std::filesystem::path(databasePath_).parent_path().string())) {
        Warn("备份文件夹不能是原文件夹。");
        return;
    }
    backupFolder_ = folder;
    folder_->ChangeValue(wxString::FromUTF8(backupFolder_));
}

void CUpdateDBDlg::OnOK(wxCommandEvent&)
{
    switch (GetChoice()) {
    case kDoNotOpen:
        EndModal(wxID_CANCEL);
        return;
    case kUpgradeNow:
        EndModal(wxID_OK);
        return;
    case kBackUpFirst:
        break;
    }
    if (backupFolder_.empty()) {
        Warn("请选择一个文件夹，用来备份数据库及其附件。");
        return;
    }
    if (!BackupDatabaseFiles(databasePath_, backupFolder_)) {
        Warn("备份数据失败，请重试。");
        return;
    }
    EndModal(wxID_OK);
}

void CUpdateDBDlg::Warn(const char* text)
{
    ShowMessageBox("", text, "", this, kCaption, MB_OK | MB_ICONWARNING);
}
