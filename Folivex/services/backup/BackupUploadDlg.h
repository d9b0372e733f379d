#pragma once
// CBackupUploadDlg ("备份"): the user backs up the whole current database,
// one folder, or the records chosen in the literature list, with a name and
// a memo. "备份" hands the work to the main frame as background task 4: the
// task's thread exports the records as a RAL file and uploads it.
//
// What the thread needs of the list and the tree (the chosen ids, the
// folder's path and its export description) is asked here, on the
// user-interface thread, when "备份" is pressed, and carried in the request.

#include <cstdint>
#include <string>

#include <wx/dialog.h>

#include "Folivex/services/backup/BackupTaskSlot.h"
#include "Platform/WindowMessages.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CBackupUploadDlg : public wxDialog {
 public:
  static constexpr int kDatabaseId = 1417;
  static constexpr int kFolderId = 1418;
  static constexpr int kFolderTextId = 1420;
  static constexpr int kSelectFolderId = 1419;
  static constexpr int kSelectedId = 1421;
  static constexpr int kFileNameId = 1422;
  static constexpr int kMemoId = 1067;
  static constexpr int kFullTextId = 1048;
  static constexpr int kBackupId = 1405;

  CBackupUploadDlg(const std::string& userId, wxWindow* parent, IBackupTaskSlot& slot, HWND mainWindow);

  int GetScope() const { return scope_; }
  std::uint32_t GetFolderId() const { return folderId_; }
  const std::string& GetBackupName() const { return name_; }

  void OnBackupDatabase();
  void OnBackupFolder();
  void OnBnClickedBtnSelectFolder();
  void OnBackupSelected();
  bool CheckInput();
  void OnBackup();

 private:
  // Null when the backup cannot start; the user was told why.
  std::shared_ptr<BackupUploadRequest> MakeRequest();

  std::string userId_;
  IBackupTaskSlot& slot_;
  HWND mainWindow_;
  int scope_ = kBackupDatabase;
  std::uint32_t folderId_ = 1;
  std::string name_;
  wxRadioButton* database_ = nullptr;
  wxRadioButton* folder_ = nullptr;
  wxRadioButton* selected_ = nullptr;
  wxTextCtrl* folderText_ = nullptr;
  wxButton* selectFolder_ = nullptr;
  wxTextCtrl* fileName_ = nullptr;
  wxTextCtrl* memo_ = nullptr;
  wxCheckBox* fullText_ = nullptr;
};

// The frame's "云备份" (1246): checks that the service is configured, gets
// the account and shows the dialog.
void OnBackupUpload(wxWindow* frame, IBackupTaskSlot& slot, HWND mainWindow);
