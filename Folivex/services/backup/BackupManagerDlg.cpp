/*
 * Lists a user's backups on the server and lets the user delete one or start its download. The
 * list is fetched on a separate thread that shares a ListState with the dialog, and its result
 * returns through the user-interface thread's event queue. From then on entries_ and the list rows
 * match by index, so every change must be made to both. Deletion runs under a wait box and touches
 * the list only after it succeeds, while a download is handed to the task slot and closes the
 * dialog.
 */
#include "Folivex/services/backup/BackupManagerDlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/services/ListCellTip.h"
#include "Folivex/services/account/ServiceAccount.h"
#include "Folivex/services/backup/BackupTasks.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/ReportListPaintManager.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MessageWindow.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/CatchSite.h"

namespace {

struct BackupColumn {
  const char* title;
  int width;
};
// The date takes what the others leave of the list's width.
constexpr BackupColumn kBackupColumns[] = {{"", 20}, {"文件名称", 130}, {"文件备注", 180}, {"文件大小", 90}, {"上传日期", 0}};
// Sum of the widths in the table above without the date, 420; it has to be changed together with
// them.
constexpr int kFixedColumnsWidth = 20 + 130 + 180 + 90;
constexpr int kMinDateWidth = 150;
// Position of the memo in kBackupColumns. FillList writes its cells by the same positions, so
// reordering the table affects both.
constexpr int kMemoColumn = 2;

constexpr char kNotConfiguredText[] = "配置文件错误，无法获取备份服务器的地址";
// Under the list: the fetch while it runs, then how it ended.
constexpr char kListWaitText[] = "正在获取备份列表，请稍候……";
constexpr char kNoBackupText[] = "服务器上没有备份文件。";
constexpr char kListFailedText[] = "无法获取备份列表。";

// Used after the fetch and after each deletion, so removing the last entry brings back the
// sentence for an empty server.
std::string CountText(std::size_t count) {
  return count == 0 ? std::string(kNoBackupText) : "共有" + std::to_string(count) + "个备份文件。";
}

}  // namespace

CBackupManagerDlg::CBackupManagerDlg(const std::string& userId, wxWindow* parent, IBackupTaskSlot& slot,
                                     HWND mainWindow)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("备份列表管理(账户" + userId + ")"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      userId_(userId),
      slot_(slot),
      mainWindow_(mainWindow),
      settings_(BackupSettings::Read()),
      images_(16, 16, true, 1),
      state_(std::make_shared<ListState>()) {
  // This is image 0, which FillList gives to every row. SetImageList does not take ownership of
  // the list, so images_ is kept as a member.
  images_.Add(wxArtProvider::GetBitmap(wxART_HARDDISK, wxART_LIST, wxSize(16, 16)));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("备份列表：")), 0, wxLEFT | wxRIGHT | wxTOP, 8);
  report_ = new wxListView(this, kListId, wxDefaultPosition, wxSize(600, 260),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_THEME);
  report_->SetImageList(&images_, wxIMAGE_LIST_SMALL);
  for (int i = 0; i < static_cast<int>(std::size(kBackupColumns)); ++i)
    report_->InsertColumn(i, wxString::FromUTF8(kBackupColumns[i].title), wxLIST_FORMAT_LEFT, kBackupColumns[i].width);
  CReportListPaintManager paint;
  paint.SetTheme(RibbonTheme::CurrentTheme());
  paint.RefreshMetrics();
  report_->SetBackgroundColour(ReportColour(paint.GetBackColor()));
  top->Add(report_, 1, wxALL | wxEXPAND, 8);
  status_ = new wxStaticText(this, kStatusId, wxString::FromUTF8(kListWaitText));
  top->Add(status_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, kDownloadId, wxString::FromUTF8("下载")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, kDeleteId, wxString::FromUTF8("删除")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  top->Add(buttons, 0, wxALL | wxEXPAND, 8);
  SetSizerAndFit(top);
  // Done after the sizer has fitted the dialog, because only then is the list's real width known.
  // A client width of 600 leaves 180 for the date; 560 would leave 140, which is raised to 150.
  report_->SetColumnWidth(4, std::max(kMinDateWidth, report_->GetClientSize().x - kFixedColumnsWidth));
  CentreOnParent();
  Bind(wxEVT_BUTTON, &CBackupManagerDlg::OnDownload, this, kDownloadId);
  Bind(wxEVT_BUTTON, &CBackupManagerDlg::OnDelete, this, kDeleteId);
  // The memo, which the column may cut, shows whole as the cell's tooltip.
  memoTip_ = std::make_unique<CListCellTip>(report_, [this](long row, int column) {
    // The list is empty until the fetch ends, and the pointer may be over no row, so both bounds
    // are checked before the entry is read.
    if (column != kMemoColumn || row < 0 || row >= static_cast<long>(entries_.size())) return wxString();
    return wxString::FromUTF8(entries_[static_cast<std::size_t>(row)].memo);
  });

  // Set before the thread starts, and after the controls exist that OnListFetched writes to.
  state_->dialog = this;
  // The thread gets its own copies of the settings and user id and a share of the state, so it
  // never touches the dialog's members. The shared state also outlives the dialog for as long as a
  // queued call still needs it.
  listThread_ = std::thread([state = state_, settings = settings_, userId = userId_] {
    // Runs without the dialog: what it found goes back by a call on the
    // user-interface thread, which drops it when the dialog is gone.
    BackupCallOutcome outcome;
    // An exception that left the thread's function would end the whole program.
    try {
      outcome = GetBackupFileList(settings, userId, state->stop);
    } catch (...) {
      outcome = {};
    }
    if (wxTheApp)
      wxTheApp->CallAfter([state, outcome = std::move(outcome)] {
        // The pointer is set, tested and cleared on the user-interface thread only, so it needs no
        // lock.
        if (state->dialog) state->dialog->OnListFetched(outcome);
      });
  });
}

// Clearing the pointer makes a call that is already queued do nothing. The stop flag is raised
// before the join so that the fetch can see it; the join then holds up closing until the thread
// has ended. A std::thread destroyed while still joinable would terminate the program.
CBackupManagerDlg::~CBackupManagerDlg() {
  state_->dialog = nullptr;
  state_->stop->store(true);
  if (listThread_.joinable()) listThread_.join();
}

void CBackupManagerDlg::OnListFetched(const BackupCallOutcome& outcome) {
  fetched_ = true;
  // An empty list must not stand for one that could not be had.
  if (!outcome.ok()) {
    // A failure without text of its own shows the general sentence under the list and opens no
    // message box.
    SetStatus(outcome.text.empty() ? kListFailedText : outcome.text);
    if (!outcome.text.empty() && !state_->stop->load())
      ShowMessageBox("", outcome.text, "", this, kCaptionError, MB_OK | MB_ICONWARNING);
    return;
  }
  entries_.insert(entries_.end(), outcome.entries.begin(), outcome.entries.end());
  SetStatus(CountText(entries_.size()));
  FillList();
}

void CBackupManagerDlg::SetStatus(const std::string& text) {
  // A long failure wraps within the list's width; the dialog grows to show
  // every line.
  status_->SetLabel(wxString::FromUTF8(text));
  // Wrap puts line breaks into the label itself, so the full text is set anew before each call.
  // The minimum size is read afterwards, when it counts the added lines. The dialog only grows
  // here and keeps its height when a shorter text follows.
  status_->Wrap(report_->GetSize().x);
  const wxSize needed = GetSizer()->GetMinSize();
  if (GetClientSize().y < needed.y) SetClientSize(GetClientSize().x, needed.y);
  Layout();
}

// Row i is entry i, without sorting. OnDelete, DownloadImportFile and the memo tooltip rely on
// this to get from a row to its entry.
void CBackupManagerDlg::FillList() {
  report_->DeleteAllItems();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const BackupEntry& entry = entries_[i];
    const long row = report_->InsertItem(static_cast<long>(i), wxString(), 0);
    report_->SetItem(row, 1, wxString::FromUTF8(entry.name));
    report_->SetItem(row, 2, wxString::FromUTF8(entry.memo));
    report_->SetItem(row, 3, wxString::FromUTF8(FormatFileSize(entry.size)));
    report_->SetItem(row, 4, wxString::FromUTF8(entry.date));
  }
}

// Returns true only when the server call succeeded. The inner block ends the wait box before a
// message box can open. A failure without text is reported to the caller alone.
bool CBackupManagerDlg::DeleteBackupFile(std::uint32_t id) {
  BackupCallOutcome outcome;
  {
    CWaitBox wait(this, true, 300);
    wait.SetText("正在删除备份文件，请稍候……");
    // The leading colons pick the free function; without them the name would mean this method.
    outcome = wait.Run([&] { return ::DeleteBackupFile(settings_, userId_, id); });
    wait.Close();
  }
  if (!outcome.ok() && !outcome.text.empty())
    ShowMessageBox("", outcome.text, "", this, kCaptionError, MB_OK | MB_ICONWARNING);
  return outcome.ok();
}

void CBackupManagerDlg::OnDelete(wxCommandEvent&) {
  const long row = report_->GetFirstSelected();
  // GetFirstSelected gives -1 when nothing is selected, and the button then does nothing.
  if (row < 0 || row >= static_cast<long>(entries_.size())) return;
  if (ShowMessageBox("", "是否要删除此备份文件，对应文件将会从备份服务器上删除？", "", this, "删除备份文件",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The server goes first: if it refuses, the entry stays in the list.
  if (!DeleteBackupFile(entries_[static_cast<std::size_t>(row)].id)) return;
  // Both sides lose the same index. Deleting row 1 of three moves the old row 2 to 1 in entries_
  // and in the control alike.
  entries_.erase(entries_.begin() + row);
  report_->DeleteItem(row);
  SetStatus(CountText(entries_.size()));
}

void CBackupManagerDlg::OnDownload(wxCommandEvent&) {
  const long row = report_->GetFirstSelected();
  if (row >= 0) DownloadImportFile(static_cast<int>(row));
}

// Failed calls throw inside the lambda and end at CatchAtSite, so a failure before EndModal leaves
// the dialog open. Cancelling the folder chooser also returns to the list with nothing started.
void CBackupManagerDlg::DownloadImportFile(int row) {
  CatchAtSite(CATCH_SITE(this), [&] {
    CSysManager* manager = GetSysManager();
    const CComPtr<IUserTable> database = manager ? manager->GetDatabase() : nullptr;
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    ThrowIfFailed(chooser->SetDatabase(database), IFolderChooser::kIID);
    // The root takes a whole library's backup as it was, its folders into
    // the library's own; a backup of a folder goes into the library's top.
    ThrowIfFailed(chooser->SetOptions(kChooserAllowRoot), IFolderChooser::kIID);
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(chooser->GetSelectedFolder(&folder), IFolderChooser::kIID);
    if (!folder || row < 0 || row >= static_cast<int>(entries_.size())) return;
    // The slot takes one backup task at a time, so a running one is reported before a request is
    // built.
    if (slot_.HasBackupThread()) {
      ShowMessageBox("", kBackupBusyText, "", this, kApplicationName, MB_OK | MB_ICONINFORMATION);
      return;
    }
    const BackupEntry& entry = entries_[static_cast<std::size_t>(row)];
    // Shared by the slot and the thread's function, and filled with copies of the entry's values,
    // because the dialog and its entries are gone while the download runs.
    auto request = std::make_shared<BackupDownloadRequest>();
    request->settings = settings_;
    request->url = entry.url;
    request->md5 = entry.md5;
    request->size = entry.size;
    std::int32_t folderId = 0;
    ThrowIfFailed(folder->GetId(&folderId), ILIFolder::kIID);
    request->folderId = static_cast<std::uint32_t>(folderId);
    request->database = database;
    request->importManage = manager->m_pImportManage;
    // Copied to a local so that the thread's function captures no pointer to this dialog.
    const HWND mainWindow = mainWindow_;
    slot_.SetBackupDownload(request, std::make_unique<CBackupThread>(
                                         [request, mainWindow] { _DownloadFileProc(request, mainWindow); }));
    EndModal(wxID_OK);
    // Posted: the frame's start box opens once this dialog has closed.
    PostMessage(mainWindow, WM_TASK_STARTED, kTaskBackupDownload, 0);
  });
}

void OnBackupList(wxWindow* frame, IBackupTaskSlot& slot, HWND mainWindow) {
  // Checked before the account, so that nobody is asked to sign in when there is no server address
  // to use.
  if (BackupSettings::Read().listUrl.empty()) {
    ShowMessageBox("", kNotConfiguredText, "", frame, kCaptionError, MB_OK | MB_ICONWARNING);
    return;
  }
  const std::optional<ServiceAccountValue> account = CServiceAccount::Get().Ensure(frame);
  // Without an account the command ends quietly.
  if (!account) return;
  // The dialog lives on the stack, so its destructor stops and joins the list thread before this
  // function returns.
  CBackupManagerDlg dialog(account->userId, frame, slot, mainWindow);
  dialog.ShowModal();
}
