#include "Folivex/services/backup/BackupUploadDlg.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/services/account/ServiceAccount.h"
#include "Folivex/services/backup/BackupTasks.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MessageWindow.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"

namespace {

// The root may be chosen; every folder shows unfolded.
constexpr std::int32_t kChooserOptions = 0x1000A;
constexpr char kUploadCheckCaption[] = "检查输入";
constexpr char kUploadNotConfiguredText[] = "配置文件错误，无法获取备份服务器的地址";
constexpr char kNothingSelectedText[] = "请先在题录列表中选择要备份的题录";

CComPtr<IUserTable> CurrentDatabaseOrNull() {
  CSysManager* manager = GetSysManager();
  return manager ? manager->GetDatabase() : nullptr;
}

// The folder tree's selected node as a real folder's id; 0 when it is none.
std::int32_t SelectedTreeFolder() {
  std::int32_t id = 0;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_GET_SELECTED_FOLDER_ID,
              reinterpret_cast<WPARAM>(&id), 0);
  const CComPtr<IUserTable> database = CurrentDatabaseOrNull();
  if (id <= 0 || !database) return 0;
  VARIANT_BOOL special = VARIANT_FALSE;
  if (FAILED(database->IsSpecialFolder(id, &special)) || special != VARIANT_FALSE) return 0;
  return id;
}

}  // namespace

CBackupUploadDlg::CBackupUploadDlg(const std::string& userId, wxWindow* parent, IBackupTaskSlot& slot,
                                   HWND mainWindow)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("备份(账户" + userId + ")")),
      userId_(userId),
      slot_(slot),
      mainWindow_(mainWindow) {
  const auto text = [this](const char* label, int id = wxID_ANY) {
    return new wxStaticText(this, id, wxString::FromUTF8(label));
  };
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  grid->AddGrowableCol(1);
  database_ = new wxRadioButton(this, kDatabaseId, wxString::FromUTF8("备份当前库"), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
  grid->Add(database_);
  grid->AddSpacer(0);
  grid->AddSpacer(0);
  folder_ = new wxRadioButton(this, kFolderId, wxString::FromUTF8("备份文件夹"));
  grid->Add(folder_);
  grid->AddSpacer(0);
  grid->AddSpacer(0);
  grid->Add(text("备份目录：", 1245), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 16);
  folderText_ = new wxTextCtrl(this, kFolderTextId, wxString(), wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
  grid->Add(folderText_, 1, wxEXPAND);
  selectFolder_ = new wxButton(this, kSelectFolderId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  grid->Add(selectFolder_);
  selected_ = new wxRadioButton(this, kSelectedId, wxString::FromUTF8("备份选中题录"));
  grid->Add(selected_);
  grid->AddSpacer(0);
  grid->AddSpacer(0);
  grid->Add(text("备份文件名：", 1246), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 16);
  fileName_ = new wxTextCtrl(this, kFileNameId);
  grid->Add(fileName_, 1, wxEXPAND);
  grid->AddSpacer(0);
  grid->Add(text("备注：", 1244), 0, wxALIGN_CENTER_VERTICAL);
  memo_ = new wxTextCtrl(this, kMemoId);
  grid->Add(memo_, 1, wxEXPAND);
  grid->AddSpacer(0);
  top->Add(grid, 0, wxALL | wxEXPAND, 10);
  fullText_ = new wxCheckBox(this, kFullTextId, wxString::FromUTF8("同时备份全文文件"));
  top->Add(fullText_, 0, wxLEFT | wxRIGHT, 10);
  top->Add(text("提示：单次备份不能超50M\n每个账户可享用500M存储空间", 1202), 0, wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, kBackupId, wxString::FromUTF8("备份")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  top->Add(buttons, 0, wxALL | wxEXPAND, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBackupDatabase(); }, kDatabaseId);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBackupFolder(); }, kFolderId);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnBackupSelected(); }, kSelectedId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnSelectFolder(); }, kSelectFolderId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBackup(); }, kBackupId);
  database_->SetValue(true);
  OnBackupDatabase();
}

void CBackupUploadDlg::OnBackupDatabase() {
  scope_ = kBackupDatabase;
  folderId_ = 1;
  name_.clear();
  // The service gets the file's name only: the folders above it name the
  // user and the user's machine.
  std::string path;
  if (const CComPtr<IUserTable> database = CurrentDatabaseOrNull(); database && SUCCEEDED(database->GetFilePath(&path)))
    name_ = std::filesystem::path(path).filename().string();
  folderText_->Clear();
  fileName_->Clear();
  selectFolder_->Disable();
  fileName_->Disable();
}

void CBackupUploadDlg::OnBackupFolder() {
  scope_ = kBackupFolder;
  fileName_->Clear();
  name_.clear();
  selectFolder_->Enable();
  fileName_->Disable();
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::int32_t id = SelectedTreeFolder();
    CComPtr<ILIFolder> folder;
    if (id <= 0 || FAILED(CurrentDatabaseOrNull()->GetFolder(id, &folder)) || !folder) return;
    folder->GetPath(&name_);
    folderId_ = static_cast<std::uint32_t>(id);
  });
}

void CBackupUploadDlg::OnBnClickedBtnSelectFolder() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = CurrentDatabaseOrNull();
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetDatabase(database), IFolderChooser::kIID);
    chooser->SetOptions(kChooserOptions);
    if (const std::int32_t id = SelectedTreeFolder(); id > 0 && database) {
      CComPtr<ILIFolder> preselected;
      if (SUCCEEDED(database->GetFolder(id, &preselected)) && preselected) chooser->SetSelectedFolder(preselected);
    }
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(chooser->GetSelectedFolder(&folder), IFolderChooser::kIID);
    if (!folder) return;
    std::string name;
    std::int32_t id = 0;
    ThrowIfFailed(folder->GetName(&name), ILIFolder::kIID);
    ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
    folderText_->ChangeValue(wxString::FromUTF8(name));
    name_ = name;
    folderId_ = static_cast<std::uint32_t>(id);
  });
}

void CBackupUploadDlg::OnBackupSelected() {
  scope_ = kBackupSelected;
  name_.clear();
  selectFolder_->Disable();
  fileName_->Enable();
  fileName_->SetFocus();
}

bool CBackupUploadDlg::CheckInput() {
  if (scope_ == kBackupFolder) {
    const std::string folder = folderText_->GetValue().utf8_string();
    if (folder.empty()) {
      ShowMessageBox("", "请选择要备份的文件夹目录", "", this, kUploadCheckCaption, MB_OK | MB_ICONWARNING);
      selectFolder_->SetFocus();
      return false;
    }
    name_ = folder;
  } else if (scope_ == kBackupSelected) {
    const std::string file = fileName_->GetValue().utf8_string();
    if (file.empty()) {
      ShowMessageBox("", "请填写选择题录的备份文件名", "", this, kUploadCheckCaption, MB_OK | MB_ICONWARNING);
      fileName_->SetFocus();
      return false;
    }
    if (const std::int32_t id = SelectedTreeFolder(); id > 0) folderId_ = static_cast<std::uint32_t>(id);
    name_ = file;
  }
  return true;
}

std::shared_ptr<BackupUploadRequest> CBackupUploadDlg::MakeRequest() {
  auto request = std::make_shared<BackupUploadRequest>();
  request->settings = BackupSettings::Read();
  request->userId = userId_;
  request->name = name_;
  request->memo = memo_->GetValue().utf8_string();
  request->folderId = folderId_;
  request->scope = scope_;
  request->fullTextFlag = fullText_->GetValue() ? 1 : 0;
  if (CSysManager* manager = GetSysManager()) {
    request->database = manager->GetDatabase();
    request->exportManage = manager->m_pExportManage;
  }
  const HWND tree = GetRegisteredWindow(WindowNumbers::LIFolderView);
  if (scope_ == kBackupSelected) {
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_GET_SELECTED_IDS,
                reinterpret_cast<WPARAM>(&request->recordIds), reinterpret_cast<LPARAM>(&request->recordCount));
    if (request->recordIds.empty()) {
      ShowMessageBox("", kNothingSelectedText, "", this, kUploadCheckCaption, MB_OK | MB_ICONWARNING);
      return nullptr;
    }
    if (SendMessage(tree, WM_GET_SELECTED_FOLDER_NAME, reinterpret_cast<WPARAM>(&request->folderPath), 0) ==
        kFolderPathRefused)
      return nullptr;
  } else if (SendMessage(tree, LibraryMessages::WM_GET_FOLDER_INFO, static_cast<WPARAM>(folderId_),
                         reinterpret_cast<LPARAM>(&request->folderDescription)) == kFolderPathRefused) {
    return nullptr;
  }
  return request;
}

void CBackupUploadDlg::OnBackup() {
  if (!CheckInput()) return;
  if (slot_.HasBackupThread()) {
    ShowMessageBox("", kBackupBusyText, "", this, kApplicationName, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Nothing to back up, or a folder path the file cannot hold (the user
  // was told which): the dialog stays and nothing is sent.
  const std::shared_ptr<BackupUploadRequest> request = MakeRequest();
  if (!request) return;
  const HWND mainWindow = mainWindow_;
  slot_.SetBackupUpload(request,
                        std::make_unique<CBackupThread>([request, mainWindow] { _UploadFileProc(request, mainWindow); }));
  EndModal(wxID_OK);
  // Posted: the frame's start box opens once this dialog has closed.
  PostMessage(mainWindow, WM_TASK_STARTED, kTaskBackupUpload, 0);
}

void OnBackupUpload(wxWindow* frame, IBackupTaskSlot& slot, HWND mainWindow) {
  if (BackupSettings::Read().addUrl.empty()) {
    ShowMessageBox("", kUploadNotConfiguredText, "", frame, kCaptionError, MB_OK | MB_ICONWARNING);
    return;
  }
  const std::optional<ServiceAccountValue> account = CServiceAccount::Get().Ensure(frame);
  if (!account) return;
  CBackupUploadDlg dialog(account->userId, frame, slot, mainWindow);
  dialog.ShowModal();
}
