#pragma once
// CBackupManagerDlg ("备份列表管理"): the backups the service keeps for the
// account, with their name, memo, size and date. "删除" deletes one on the
// service after a question; "下载" restores one into a folder the user
// picks, as the main frame's background task 8, and closes the dialog.
//
// The list is fetched once (the line under the list says so while it runs
// and then how it ended), on a worker that touches no window: it hands
// the entries back to the dialog on the user-interface thread, and only
// while the dialog exists; closing the dialog stops the fetch.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/imaglist.h>

#include "Folivex/services/backup/BackupService.h"
#include "Folivex/services/backup/BackupTaskSlot.h"
#include "Platform/WindowMessages.h"

class CListCellTip;
class wxListView;
class wxStaticText;

class CBackupManagerDlg : public wxDialog {
 public:
  static constexpr int kListId = 1000;
  static constexpr int kDownloadId = 1062;
  static constexpr int kDeleteId = 1063;
  // The line under the list that tells the fetch's wait and its end.
  static constexpr int kStatusId = 1064;

  CBackupManagerDlg(const std::string& userId, wxWindow* parent, IBackupTaskSlot& slot, HWND mainWindow);
  ~CBackupManagerDlg() override;

  wxListView* GetReport() const { return report_; }
  const std::vector<BackupEntry>& GetEntries() const { return entries_; }
  // True once the list's fetch has ended (with or without entries).
  bool IsListFetched() const { return fetched_; }

  void FillList();
  // The service's answer to the delete; false when it did not confirm.
  bool DeleteBackupFile(std::uint32_t id);
  void DownloadImportFile(int row);

 private:
  // Shared with the fetch: the dialog while it exists (user-interface
  // thread only) and the fetch's stop flag.
  struct ListState {
    CBackupManagerDlg* dialog = nullptr;
    DownloadStopFlag stop = std::make_shared<std::atomic<bool>>(false);
  };

  void ListThreadProc();
  void OnListFetched(const BackupCallOutcome& outcome);
  void SetStatus(const std::string& text);
  void OnDownload(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);

  std::string userId_;
  IBackupTaskSlot& slot_;
  HWND mainWindow_;
  BackupSettings settings_;
  wxListView* report_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxImageList images_;
  std::unique_ptr<CListCellTip> memoTip_;
  std::vector<BackupEntry> entries_;
  std::shared_ptr<ListState> state_;
  std::thread listThread_;
  bool fetched_ = false;
};

// The frame's "备份列表" (1417): checks that the service is configured, gets
// the account and shows the dialog.
void OnBackupList(wxWindow* frame, IBackupTaskSlot& slot, HWND mainWindow);
