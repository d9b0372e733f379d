#include "Folivex/onlinesearch/autoupdate/TaskNamePathDlg.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"

namespace {

constexpr const char* kCaption = "添加新任务";

}  // namespace

CTaskNamePathDlg::CTaskNamePathDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, U("自动更新名称和导入目录")) {
  auto* grid = new wxFlexGridSizer(3, wxSize(6, 8));
  grid->AddGrowableCol(1, 1);
  grid->Add(new wxStaticText(this, wxID_ANY, U("请选择导入目录：")), 0, wxALIGN_CENTER_VERTICAL);
  path_ = new wxTextCtrl(this, kPathId, wxString(), wxDefaultPosition, wxSize(320, -1), wxTE_READONLY);
  grid->Add(path_, 1, wxEXPAND);
  auto* choose = new wxButton(this, kChooseId, "...", wxDefaultPosition, wxSize(32, -1));
  grid->Add(choose, 0);
  grid->Add(new wxStaticText(this, wxID_ANY, U("请输入任务名称：")), 0, wxALIGN_CENTER_VERTICAL);
  name_ = new wxTextCtrl(this, kNameId);
  grid->Add(name_, 1, wxEXPAND);
  grid->AddSpacer(0);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, U("确定"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("取消")), 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  choose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseFolder(); });
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (OnOK()) EndModal(wxID_OK);
  });
}

int CTaskNamePathDlg::ShowModal() {
  OnInitDialog();
  return wxDialog::ShowModal();
}

bool CTaskNamePathDlg::OnInitDialog() {
  ShowFolderPath();
  name_->ChangeValue(wxString::FromUTF8(m_strName));
  path_->SetFocus();
  return true;
}

void CTaskNamePathDlg::ShowFolderPath() {
  std::string path;
  if (m_pFolder) m_pFolder->GetPath(&path);
  path_->ChangeValue(wxString::FromUTF8(path));
}

void CTaskNamePathDlg::OnChooseFolder() {
  // The chooser is a component: when it cannot be had the user is told and
  // the dialog stays as it was.
  CatchFailure(
      [&] {
        CComPtr<IFolderChooser> chooser;
        ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
        if (!chooser) ThrowIfFailed(E_NOINTERFACE, IFolderChooser::kIID);
        ThrowIfFailed(chooser->SetDatabase(m_pDatabase.Get()));
        ThrowIfFailed(chooser->SetSelectedFolder(m_pFolder.Get()));
        ThrowIfFailed(chooser->SetOptions(kChooserOptions));
        const HRESULT shown = chooser->ShowDialog(Platform::MessageWindow::FromWindow(this));
        ThrowIfFailed(shown);
        if (shown != S_OK) return;
        CComPtr<ILIFolder> folder;
        ThrowIfFailed(chooser->GetSelectedFolder(&folder));
        if (!folder) return;
        m_pFolder = folder;
        ShowFolderPath();
      },
      [this](const std::string& text, int) { ShowMessageBox("", text, "", this, kCaptionError, MB_OK | MB_ICONERROR); });
}

bool CTaskNamePathDlg::OnOK() {
  m_strName = name_->GetValue().utf8_string();
  if (!m_pFolder) {
    ShowMessageBox("", "请选择文件夹！", "", this, kCaption, MB_OK | MB_ICONWARNING);
    return false;
  }
  if (m_strName.empty()) {
    ShowMessageBox("", "请输入任务名称！", "", this, kCaption, MB_OK | MB_ICONWARNING);
    return false;
  }
  const int taskCode = AutoUpdateTables::TaskCodeOfSite(m_nSite);
  const std::string type = AutoUpdateTables::PluginIdOfTaskCode(taskCode ? taskCode : AutoUpdateTables::kPubMedTask);
  return CatchFailure(
      [&] {
        if (!m_pDatabase) ThrowIfFailed(E_POINTER, "no database");
        VARIANT_BOOL exists = VARIANT_FALSE;
        ThrowIfFailed(m_pDatabase->ExistsUpdateTask(type, m_strName, 0, &exists));
        if (exists == VARIANT_FALSE) return true;
        ShowMessageBox("", "自动更新名称已经存在，请重新输入名称！", "", this, kCaption, MB_OK | MB_ICONWARNING);
        return false;
      },
      [this](const std::string& text, int) {
        ShowMessageBox("", text, "", this, kCaptionError, MB_OK | MB_ICONERROR);
        return false;
      });
}
