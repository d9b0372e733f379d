// The cloud backup in the whole program, against the fake backup service on
// 127.0.0.1 named by the program folder's "folivexcfg.ini": the ribbon's
// "云备份" backs up a folder chosen with "...", "备份列表" lists, deletes and
// restores, and the list dialog closes while its list is still on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "FolIO/ISqlDatabase.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/services/account/ServiceAccountDlg.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/services/backup/BackupManagerDlg.h"
#include "Folivex/services/backup/BackupTasks.h"
#include "Folivex/services/backup/BackupUploadDlg.h"
#include "Folivex/services/backup/tests/FakeBackupService.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/shell/tasks/WorkTipBox.h"
#include "Folivex/ui/CommandIds.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/TraceLogHolder.h"
#include "Folivex/ui/MessageBox.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/ModalWatchdog.h"

namespace {

using Folivex::Test::FakeBackupService;
using Folivex::Test::OnModal;

// wxPostEvent queues a copy of the click, so the dialog handles it only after the calling hook has
// returned. Lines that follow a Press inside a hook therefore still run before the button's
// handler; use a direct call where the result is needed at once.
void Press(wxWindow* dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog);
  wxPostEvent(dialog, click);
}

// Runs each test against a real main frame. A test first sets its OnModal hooks, then calls
// Ribbon: the dialogs run inside that call and the hooks answer them, so a hook set later would
// miss its dialog. Background work goes on after Ribbon returns and has to be waited for with
// DispatchUntil.
class BackupPageTest : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    // Both files are in place before the frame is made, so the program finds the fake service's
    // address whenever it reads its settings.
    home.WriteFile("folivexcfg.ini", service.IniText());
    home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    // Links and records are removed before the frame loads, so the counts in the tests come only
    // from the records they add themselves.
    Execute("DELETE FROM FolderNexus");
    Execute("DELETE FROM Literature");
    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    InstallImportManage();
    InstallExportManage();
    mainFrame->SetSize(1200, 800);
    mainFrame->Show();
    list = CLIReportWnd::GetRegistered();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitForList());
  }
  void TearDown() override {
    // A test that left early at a failed ASSERT may still hold a reply. It is let go first, so
    // that no task is left waiting on the service while the frame goes away.
    service.Release();
    // The frame is deleted with Destroy, not delete, because events for it may still be queued;
    // the yield lets those run before the base fixture is taken down. The pointer is null when
    // SetUp ended before making the frame, as gtest calls TearDown even then.
    if (mainFrame) mainFrame->Destroy();
    wxYield();
    list = nullptr;
    LibraryViewsFixture::TearDown();
  }
  // Looks at every top-level window of the process, so it cannot tell whose notice it sees. Tests
  // that end with a notice call CloseNotices, or the next wait could be met by an old one.
  static bool NoticeShown() {
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CPopupNotice*>(window) && window->IsShown()) return true;
    return false;
  }
  // Hiding is enough, since NoticeShown asks IsShown, and it leaves the window list unchanged
  // while it is being walked.
  static void CloseNotices() {
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CPopupNotice*>(window)) window->Hide();
  }
  // The account dialog of the first service command.
  OnModal<CServiceAccountDlg> Account() {
    // The caller keeps the returned hook in a local for as long as dialogs may open; its Count
    // tells how often the account was asked for. The user id typed here is the one the upload
    // dialog's title shows later.
    return OnModal<CServiceAccountDlg>([](CServiceAccountDlg& dialog) {
      // Over the middle of its owner's window, not at its corner.
      if (wxWindow* owner = dialog.GetParent() ? wxGetTopLevelParent(dialog.GetParent()) : nullptr;
          owner && owner->IsShownOnScreen()) {
        // Compares centres. An owner at x=100, 1200 wide, has its centre at 700; a box 300 wide at
        // x=550 has 550+150=700 and passes, while one at the owner's corner gives 250 and fails.
        // The two pixels of tolerance take up the rounding of the halves.
        const wxRect window = owner->GetScreenRect();
        const wxRect box = dialog.GetScreenRect();
        EXPECT_LE(std::abs(window.x + window.width / 2 - (box.x + box.width / 2)), 2) << box.x;
        EXPECT_LE(std::abs(window.y + window.height / 2 - (box.y + box.height / 2)), 2) << box.y;
      }
      static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kUserIdId))->SetValue("reader");
      static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kPasswordId))->SetValue("secret");
      Press(&dialog, wxID_OK);
    });
  }
  // Counts the folder's links, not distinct records: a record in two folders counts once in each.
  // The result is the scalar's text, so callers compare with "3" and not with 3.
  std::string Count(std::int32_t folder) const {
    CComPtr<IUnknown> connection;
    EXPECT_EQ(db->GetConnection(&connection), S_OK);
    return SqlConnection(connection.Get())
        .Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=?", {Variant(folder)});
  }
  // A box without the text window gives an empty string, which shows up as a failed comparison
  // instead of a null access.
  static std::string TextOf(CMessageBox& box) {
    wxWindow* text = box.FindWindow(CMessageBox::kTextId);
    return text ? text->GetLabel().utf8_string() : std::string();
  }
  // A disabled command is not executed, so false can mean that there are no services, that the
  // command is greyed out, or that it failed. ExecuteCommand runs the modal dialogs before it
  // returns, which is why tests can check what their hooks noted right after this call.
  bool Ribbon(int command) {
    IMainFrameServices* services = GetMainFrameServices();
    return services && services->IsCommandEnabled(command) && services->ExecuteCommand(command);
  }

  FakeBackupService service;
  CMainFrame* mainFrame = nullptr;
};

// Tries the backup twice in one dialog: the first try, without a folder, must only bring a box and
// leave the dialog usable; the second, after the chooser, goes through to the service. The bytes
// that arrived are then imported again to prove their content.
TEST_F(BackupPageTest, AFolderChosenWithTheButtonIsBackedUpAsARalFile) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t folder = AddFolder(2, "备份夹");
  AddRecords(folder, 3);
  // These two records lie outside the chosen folder. If they were sent along, the file read back
  // would hold five records and not three.
  AddRecords(2, 2);
  auto account = Account();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(TextOf(box));
    box.EndModal(wxID_OK);
  });
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { LibraryViewsTest::PickChooserFolder(dialog, "备份夹"); });
  std::string title;
  OnModal<CBackupUploadDlg> upload([&](CBackupUploadDlg& dialog) {
    title = dialog.GetTitle().utf8_string();
    auto* radio = static_cast<wxRadioButton*>(dialog.FindWindow(CBackupUploadDlg::kFolderId));
    // SetValue on a radio button sends no event, so the handler that a user's click would reach is
    // called by hand on the next line.
    radio->SetValue(true);
    dialog.OnBackupFolder();
    // Without "..." the folder is not chosen yet.
    dialog.OnBackup();
    // The folder chooser opens inside this call and its hook picks the folder, so the choice is
    // made by the time the memo is filled in.
    dialog.OnBnClickedBtnSelectFolder();
    static_cast<wxTextCtrl*>(dialog.FindWindow(CBackupUploadDlg::kMemoId))->SetValue("周一的备份");
    SaveScreenshot(&dialog, "backup-upload.png");
    Press(&dialog, CBackupUploadDlg::kBackupId);
  });
  OnModal<CWorkTipBox> tip([](CWorkTipBox& box) { box.EndModal(wxID_OK); });

  ASSERT_TRUE(Ribbon(CommandIds::kCloudBackup));
  EXPECT_EQ(account.Count(), 1);
  EXPECT_EQ(title, "备份(账户reader)");
  EXPECT_EQ(told, std::vector<std::string>{"请选择要备份的文件夹目录"});
  // Waits for both ends: the service has stored the backup, and the program has told the user. The
  // stored backup alone could be seen while the task is still finishing.
  ASSERT_TRUE(DispatchUntil([&] { return !service.Backups().empty() && NoticeShown(); }));
  EXPECT_EQ(tip.Count(), 1);
  const FakeBackupService::Backup backup = service.Backups().at(0);
  EXPECT_EQ(backup.name, "备份夹");
  EXPECT_EQ(backup.memo, "周一的备份");
  EXPECT_FALSE(mainFrame->GetTasks().HasBackupThread());

  // The RAL reader reads the file back: three records.
  const std::filesystem::path file = home.WriteFile("back.ral", backup.bytes);
  // A fresh folder receives the import, so its link count is exactly what the file held.
  const std::int32_t readBack = AddFolder(2, "读回");
  ImportRal(file.string(), readBack);
  EXPECT_EQ(Count(readBack), "3");
  CloseNotices();
}

// The whole database goes to the service under its file's name, without
// the folders above it.
TEST_F(BackupPageTest, TheWholeDatabaseIsBackedUpUnderItsFileNameOnly) {
  Folivex::Test::ModalWatchdog watchdog;
  AddRecords(2, 2);
  std::string path;
  ASSERT_EQ(db->GetFilePath(&path), S_OK);
  // Without a folder in the path, the whole path and the file name would be equal and the name
  // check below would prove nothing. With "/tmp/a/lib.db", only "lib.db" may arrive.
  ASSERT_NE(path.find('/'), std::string::npos) << path;
  auto account = Account();
  // No scope is chosen here: the dialog's initial choice is the whole database.
  OnModal<CBackupUploadDlg> upload([&](CBackupUploadDlg& dialog) { Press(&dialog, CBackupUploadDlg::kBackupId); });
  OnModal<CWorkTipBox> tip([](CWorkTipBox& box) { box.EndModal(wxID_OK); });
  ASSERT_TRUE(Ribbon(CommandIds::kCloudBackup));
  ASSERT_TRUE(DispatchUntil([&] { return !service.Backups().empty() && NoticeShown(); }));
  EXPECT_EQ(service.Backups().at(0).name, std::filesystem::path(path).filename().string());
  CloseNotices();
}

// A folder without records is backed up as nothing: the box after the task
// says so, naming the folder, and nothing reaches the service.
TEST_F(BackupPageTest, AnEmptyFolderIsNotBackedUpAndTheBoxSaysWhy) {
  Folivex::Test::ModalWatchdog watchdog;
  AddFolder(2, "空的文件夹");
  auto account = Account();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    // Text and title are joined with "|", so one comparison checks both, and also that exactly one
    // box came.
    told.push_back(TextOf(box) + "|" + box.GetTitle().utf8_string());
    box.EndModal(wxID_OK);
  });
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { LibraryViewsTest::PickChooserFolder(dialog, "空的文件夹"); });
  OnModal<CBackupUploadDlg> upload([&](CBackupUploadDlg& dialog) {
    static_cast<wxRadioButton*>(dialog.FindWindow(CBackupUploadDlg::kFolderId))->SetValue(true);
    dialog.OnBackupFolder();
    dialog.OnBnClickedBtnSelectFolder();
    Press(&dialog, CBackupUploadDlg::kBackupId);
  });
  OnModal<CWorkTipBox> tip([](CWorkTipBox& box) { box.EndModal(wxID_OK); });

  ASSERT_TRUE(Ribbon(CommandIds::kCloudBackup));
  // The box alone is not enough: the task must have ended too, or the checks that nothing was sent
  // could run too early.
  ASSERT_TRUE(DispatchUntil([&] { return !told.empty() && !mainFrame->GetTasks().HasBackupThread(); }));
  EXPECT_EQ(told, std::vector<std::string>{"文件夹“空的文件夹”中没有题录，没有备份|错误"});
  EXPECT_TRUE(service.Backups().empty());
  // The request log is checked as well as the stored backups: an empty log shows that no add
  // request was made at all, not just that none was kept.
  EXPECT_TRUE(service.LogOf(FakeBackupService::kAddPath).empty());
  CloseNotices();
}

// Return in the account's password box signs in, as the OK button does.
TEST_F(BackupPageTest, ReturnInThePasswordBoxSignsIn) {
  Folivex::Test::ModalWatchdog watchdog;
  // Account() is not used here because it presses OK itself, which would hide whether Return
  // works.
  OnModal<CServiceAccountDlg> account([](CServiceAccountDlg& dialog) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kUserIdId))->SetValue("reader");
    auto* password = static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kPasswordId));
    password->SetValue("secret");
    password->SetFocus();
    // The simulator sends real key strokes to whatever window has the focus, so the key may go out
    // only once the password box is on screen and focused.
    ASSERT_TRUE(DispatchUntil([&] { return password->HasFocus() && password->IsShownOnScreen(); }));
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
  });
  int asked = 0;
  OnModal<CBackupUploadDlg> upload([&](CBackupUploadDlg& dialog) {
    ++asked;
    dialog.EndModal(wxID_CANCEL);
  });
  ASSERT_TRUE(Ribbon(CommandIds::kCloudBackup));
  EXPECT_EQ(account.Count(), 1);
  // The upload dialog opens only after a sign-in, so its count shows that Return was accepted. Had
  // the key done nothing, the account dialog would have stayed open, which the watchdog check
  // covers.
  EXPECT_EQ(asked, 1) << "Return did not sign in";
  EXPECT_FALSE(watchdog.Fired());
}

// Row numbers matter in this test: the old backup is added first and is row 0; once it is deleted,
// the other one moves up to row 0 and is selected there for the restore.
TEST_F(BackupPageTest, TheListDeletesOneBackupAndRestoresTheOtherIntoAChosenFolder) {
  Folivex::Test::ModalWatchdog watchdog;
  // A backup of three records, made through the engine's RAL export.
  const std::int32_t source = AddFolder(2, "来源");
  AddRecords(source, 3);
  const std::filesystem::path ral = home.Path() / "source.ral";
  BackupUploadRequest exported;
  // The request is filled by hand, without the upload dialog. ExportBackupData answers with the
  // number of records written, here 3.
  exported.scope = kBackupFolder;
  exported.folderId = static_cast<std::uint32_t>(source);
  exported.database = db;
  exported.exportManage = GetSysManager()->m_pExportManage;
  ASSERT_EQ(ExportBackupData(ral.string(), &exported), 3);
  // The exported records are removed again, so the three links counted in the target at the end
  // can only come from the restored file.
  Execute("DELETE FROM FolderNexus");
  Execute("DELETE FROM Literature");
  const std::int32_t target = AddFolder(2, "恢复到");
  service.AddBackup({0, "旧的备份", "不要了", "<RAL/>"});
  service.AddBackup({0, "来源", "三条", Folivex::Test::ReadBytes(ral)});

  auto account = Account();
  std::vector<std::string> asked;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    asked.push_back(TextOf(box));
    box.EndModal(IDYES);
  });
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { LibraryViewsTest::PickChooserFolder(dialog, "恢复到"); });
  std::vector<std::string> names;
  // This local hides the fixture's record list of the same name until the test ends.
  OnModal<CBackupManagerDlg> list([&](CBackupManagerDlg& dialog) {
    ASSERT_TRUE(DispatchUntil([&] { return dialog.IsListFetched(); }));
    wxListView* report = dialog.GetReport();
    ASSERT_EQ(report->GetItemCount(), 2);
    // "<RAL/>" is six bytes long, so this also confirms that row 0 is the old backup, the one
    // about to be deleted.
    EXPECT_EQ(report->GetItemText(0, 3).utf8_string(), "6 字节");
    SaveScreenshot(&dialog, "backup-list.png");
    report->Select(0);
    Press(&dialog, CBackupManagerDlg::kDeleteId);
    // The click is only queued and the service has to answer, so the row's disappearance is
    // awaited before row 0 is selected again; otherwise the wrong backup could be downloaded.
    ASSERT_TRUE(DispatchUntil([&] { return report->GetItemCount() == 1; }));
    for (const BackupEntry& entry : dialog.GetEntries()) names.push_back(entry.name);
    report->Select(0);
    Press(&dialog, CBackupManagerDlg::kDownloadId);
  });
  OnModal<CWorkTipBox> tip([](CWorkTipBox& box) { box.EndModal(wxID_OK); });

  ASSERT_TRUE(Ribbon(CommandIds::kBackupList));
  EXPECT_EQ(account.Count(), 1);
  EXPECT_EQ(names, std::vector<std::string>{"来源"});
  // One question for the whole run: the delete asks, the restore does not.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "是否要删除此备份文件，对应文件将会从备份服务器上删除？");
  ASSERT_EQ(service.Backups().size(), 1u);
  // The restore's end: a notice alone may be one an earlier test left.
  ASSERT_TRUE(DispatchUntil([&] { return !mainFrame->GetTasks().HasBackupThread() && NoticeShown(); }));
  EXPECT_EQ(tip.Count(), 1);
  EXPECT_EQ(Count(target), "3");
  EXPECT_FALSE(mainFrame->GetTasks().HasBackupThread());
  CloseNotices();
}

// A backup of the whole library is restored into the library's root, which
// the chooser offers: the folders come back below the library's own root,
// the favourites into its 收藏夹, and the tree shows them at once; no copy
// of the root and no ordinary folder named like a special one is made.
TEST_F(BackupPageTest, AWholeLibrarysBackupIsRestoredIntoTheLibrarysRoot) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t diabetes = AddFolder(2, "糖尿病");
  const LibraryViewsTest::Ids records = AddRecords(diabetes, 2);
  // The first record is linked to a second folder as well. The export below still answers 2, as it
  // counts records and not links.
  Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(5," + std::to_string(records[0]) + ")");
  // The whole library as the backup dialog asks the tree for it.
  const std::filesystem::path ral = home.Path() / "library.ral";
  BackupUploadRequest exported;
  exported.scope = kBackupDatabase;
  exported.folderId = kRootFolder;
  exported.database = db;
  exported.exportManage = GetSysManager()->m_pExportManage;
  // The tree writes the description through the pointer in the last argument. SendMessage returns
  // only after that, so the address of the local is still valid; 0 means success.
  ASSERT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_GET_FOLDER_INFO,
                        kRootFolder, reinterpret_cast<LPARAM>(&exported.folderDescription)),
            0);
  ASSERT_EQ(ExportBackupData(ral.string(), &exported), 2);
  // The library emptied, as a new one is.
  Execute("DELETE FROM FolderNexus");
  Execute("DELETE FROM Literature");
  Execute("DELETE FROM Folder WHERE FOID=" + std::to_string(diabetes));
  // The tables were changed by plain SQL, which the windows do not see; this tells them to read
  // the library again.
  NotifyRecordsImported(kRootFolder);
  service.AddBackup({0, "整个文献库", "", Folivex::Test::ReadBytes(ral)});

  auto account = Account();
  OnModal<FolIO::FolderChooserDlg> chooser([](FolIO::FolderChooserDlg& dialog) {
    SaveScreenshot(&dialog, "backup-restore-into-root.png");
    LibraryViewsTest::PickChooserFolder(dialog, "我的文献库");
  });
  OnModal<CBackupManagerDlg> list([&](CBackupManagerDlg& dialog) {
    ASSERT_TRUE(DispatchUntil([&] { return dialog.IsListFetched(); }));
    dialog.GetReport()->Select(0);
    Press(&dialog, CBackupManagerDlg::kDownloadId);
  });
  OnModal<CWorkTipBox> tip([](CWorkTipBox& box) { box.EndModal(wxID_OK); });
  ASSERT_TRUE(Ribbon(CommandIds::kBackupList));
  ASSERT_TRUE(DispatchUntil([&] { return !mainFrame->GetTasks().HasBackupThread() && NoticeShown(); }));
  EXPECT_EQ(chooser.Count(), 1);

  CComPtr<IUnknown> connection;
  ASSERT_EQ(db->GetConnection(&connection), S_OK);
  const SqlConnection sql(connection.Get());
  // The restored folder has a new row, so it is looked up by name and parent instead of by the old
  // id. No row gives an empty text, which must be caught before std::stoi, as that throws on it.
  const std::string restored = sql.Scalar("SELECT FOID FROM Folder WHERE ParentID=2 AND Name='糖尿病'");
  ASSERT_FALSE(restored.empty()) << "糖尿病 is back below 我的题录";
  EXPECT_EQ(Count(std::stoi(restored)), "2");
  EXPECT_EQ(Count(kFavouritesFolder), "1") << "the favourite is in the library's own 收藏夹";
  // Each special name must occur exactly once; a restored copy beside the library's own folder
  // would give 2.
  for (const char* name : {"我的文献库", "我的题录", "收藏夹", "回收站", "临时题录", "文献速递1"})
    EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM Folder WHERE Name=?", {Variant(std::string(name))}), "1") << name;
  // The tree read itself again from the root.
  auto* tree = Folivex::Test::FindDescendant<CLIFolderView>(mainFrame);
  ASSERT_TRUE(tree);
  const FolderNodeData* shown = tree->FindNodeData(std::stoi(restored));
  ASSERT_TRUE(shown && shown->item);
  // Checks the tree control itself, not the database: the new item must hang directly below the
  // item of folder 2.
  EXPECT_EQ(tree->GetItemParent(wxTreeItemId(shown->item)), tree->FindItemByIdFromRoot(2));
  CloseNotices();
}

// Holding the download in the middle keeps the restore running for as long as the test needs, so
// the refusal and the stop do not depend on timing.
TEST_F(BackupPageTest, ASecondBackupIsRefusedWhileARestoreRunsAndAStopShowsNoError) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t target = AddFolder(2, "恢复到");
  service.AddBackup({0, "大的备份", "", std::string(400000, 'r')});
  // The service stops after 1000 of the 400000 bytes, so the file can be neither complete nor
  // imported until Release.
  service.HoldFilesAfter(1000);
  auto account = Account();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(TextOf(box));
    box.EndModal(wxID_OK);
  });
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { LibraryViewsTest::PickChooserFolder(dialog, "恢复到"); });
  OnModal<CBackupManagerDlg> list([&](CBackupManagerDlg& dialog) {
    ASSERT_TRUE(DispatchUntil([&] { return dialog.GetReport()->GetItemCount() == 1; }));
    dialog.GetReport()->Select(0);
    Press(&dialog, CBackupManagerDlg::kDownloadId);
  });
  OnModal<CWorkTipBox> tip([](CWorkTipBox& box) { box.EndModal(wxID_OK); });
  ASSERT_TRUE(Ribbon(CommandIds::kBackupList));
  ASSERT_TRUE(service.WaitUntilHeld());
  ASSERT_TRUE(mainFrame->GetTasks().HasBackupThread());

  bool stayedOpen = false;
  OnModal<CBackupUploadDlg> upload([&](CBackupUploadDlg& dialog) {
    // A direct call, so the refusal box has come and gone when IsModal is read; a posted click
    // would not have run yet.
    dialog.OnBackup();
    stayedOpen = dialog.IsModal();
    dialog.EndModal(wxID_CANCEL);
  });
  ASSERT_TRUE(Ribbon(CommandIds::kCloudBackup));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(told, std::vector<std::string>{"后台正在执行备份下载任务，请稍后再备份！"});

  // The task tip's stop.
  told.clear();
  PostMessage(Platform::MessageWindow::FromWindow(mainFrame), WM_TASK_STOP, kTaskBackupDownload, 0);
  ASSERT_TRUE(DispatchUntil([&] { return !mainFrame->GetTasks().HasBackupThread(); }));
  // An error box could still be waiting in the queue when the thread is gone. Running the queue
  // first gives it the chance to appear before told is checked.
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(Count(target), "0");
  // Let go only now: the task ended while the reply was still held, so the stop did not need the
  // service's help.
  service.Release();
}

// A folder name from before ";" was refused cannot be written into the
// backup's folder paths: the backup stops before anything is sent, and the
// box names the folder to rename. A backup of the selected records with
// none selected stops there too.
TEST_F(BackupPageTest, AFolderPathTheFileCannotHoldOrAnEmptySelectionSendsNothing) {
  Folivex::Test::ModalWatchdog watchdog;
  const std::int32_t folder = AddFolder(2, "针灸");
  AddRecords(folder, 2);
  // Written straight into the table, because the program itself refuses such a name.
  Execute("UPDATE Folder SET Name='针;灸' WHERE FOID=" + std::to_string(folder));
  auto account = Account();
  // The tree reports the folder it cannot write as a caught failure.
  static std::vector<std::string> reported;
  reported.clear();
  const TraceExceptionHandlerFn before = CTraceLogHolder::GetExceptionHandler();
  // The handler is a plain function pointer, so the lambda may capture nothing; that is why
  // reported is static, and why it is cleared for a repeated run.
  CTraceLogHolder::SetExceptionHandler([](const std::string& text, wxWindow*) { reported.push_back(text); });
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(TextOf(box));
    box.EndModal(wxID_OK);
  });
  bool wholeStayed = false;
  bool selectedStayed = false;
  OnModal<CBackupUploadDlg> upload([&](CBackupUploadDlg& dialog) {
    dialog.OnBackup();
    wholeStayed = dialog.IsModal();
    // State 0 under the selected mask clears the selection of each row. Here list is the main
    // frame's record list.
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    static_cast<wxRadioButton*>(dialog.FindWindow(CBackupUploadDlg::kSelectedId))->SetValue(true);
    dialog.OnBackupSelected();
    static_cast<wxTextCtrl*>(dialog.FindWindow(CBackupUploadDlg::kFileNameId))->SetValue("选中的");
    dialog.OnBackup();
    selectedStayed = dialog.IsModal();
    dialog.EndModal(wxID_CANCEL);
  });
  ASSERT_TRUE(Ribbon(CommandIds::kCloudBackup));
  CTraceLogHolder::SetExceptionHandler(before);
  EXPECT_TRUE(wholeStayed);
  EXPECT_TRUE(selectedStayed);
  // The two tries fail by different ways: the folder path through the exception handler, the empty
  // selection through a box. One entry in each list shows that neither was told twice.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("“针;灸”"), std::string::npos) << reported[0];
  EXPECT_EQ(told, std::vector<std::string>{"请先在题录列表中选择要备份的题录"});
  EXPECT_FALSE(mainFrame->GetTasks().HasBackupThread());
  EXPECT_TRUE(service.Backups().empty());
  EXPECT_TRUE(service.LogOf(FakeBackupService::kAddPath).empty());
}

TEST_F(BackupPageTest, TheListDialogClosesWhileItsListIsOnTheWay) {
  Folivex::Test::ModalWatchdog watchdog;
  service.AddBackup({0, "n", "m", "<RAL/>"});
  service.HoldLists();
  auto account = Account();
  OnModal<CMessageBox> boxes([](CMessageBox& box) { box.EndModal(wxID_OK); });
  OnModal<CBackupManagerDlg> list([&](CBackupManagerDlg& dialog) {
    // Closing must happen while the request is under way, so the hook first waits until the
    // service really holds it.
    ASSERT_TRUE(service.WaitUntilListHeld());
    dialog.EndModal(wxID_CANCEL);
  });
  ASSERT_TRUE(Ribbon(CommandIds::kBackupList));
  EXPECT_EQ(list.Count(), 1);
  // Closing stopped the fetch: the dialog did not wait for the held reply.
  EXPECT_FALSE(service.ListHoldOver()) << "the dialog waited for the held reply";
  service.Release();
  // The reply the closed dialog no longer waits for tells the user nothing.
  ASSERT_TRUE(Folivex::Test::PollUntil([&] { return service.ListHoldOver(); }));
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_EQ(boxes.Count(), 0);
  EXPECT_FALSE(watchdog.Fired());
}

// A service that keeps the list waiting: the line under the list says that
// the list is on its way while the reply is held, and once the reply came,
// how the fetch ended: the count of the listed backups, or the failure with
// its cause, also told in a box.
TEST_F(BackupPageTest, TheListSaysItIsOnTheWayAndHowTheFetchEnded) {
  Folivex::Test::ModalWatchdog watchdog;
  struct Case {
    const char* name;
    std::optional<FakeBackupService::Canned> reply;  // none: the service's list
    std::string ended;                                // the line's start at the end
    int rows;
  };
  // The order matters: a canned reply is not taken back in the loop, so the case with the
  // service's own list has to come first.
  const Case cases[] = {
      {"the list", std::nullopt, "共有1个备份文件。", 1},
      {"a 500", FakeBackupService::Canned{500, "oops"}, "连接服务器获取备份文件列表失败：", 0},
  };
  service.AddBackup({0, "n", "m", "<RAL/>"});
  auto account = Account();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply) service.SetCanned(FakeBackupService::kListPath, *c.reply);
    // Set again in every round, since the hook below releases the service.
    service.HoldLists();
    std::vector<std::string> told;
    OnModal<CMessageBox> boxes([&](CMessageBox& box) {
      told.push_back(TextOf(box));
      box.EndModal(wxID_OK);
    });
    // Copied out of the hook because the dialog is gone when they are checked. The -1 stays if the
    // hook stopped early, and matches no case.
    std::string waiting, ended;
    int rows = -1;
    OnModal<CBackupManagerDlg> list([&](CBackupManagerDlg& dialog) {
      wxWindow* status = dialog.FindWindow(CBackupManagerDlg::kStatusId);
      ASSERT_TRUE(status);
      ASSERT_TRUE(service.WaitUntilListHeld());
      ASSERT_TRUE(DispatchUntil([&] { return status->IsShownOnScreen(); }));
      // The whole text is shown, on as many lines as it takes.
      const auto whole = [&] {
        return status->GetSize().x >= status->GetBestSize().x && status->GetSize().y >= status->GetBestSize().y &&
               dialog.GetClientRect().Contains(status->GetRect());
      };
      waiting = status->GetLabel().utf8_string();
      EXPECT_TRUE(whole()) << waiting;
      if (c.rows == 1) SaveScreenshot(&dialog, "backup-list-waiting.png");
      service.Release();
      ASSERT_TRUE(DispatchUntil([&] { return dialog.IsListFetched(); }));
      ended = status->GetLabel().utf8_string();
      // The layout may follow the new text only after further events, so the fit is awaited here.
      EXPECT_TRUE(DispatchUntil(whole)) << ended;
      // The box shows the same message without the line breaks of the wrapping, so they are
      // removed before the two are compared.
      std::erase(ended, '\n');  // the lines of a wrapped text
      if (c.rows == 0) SaveScreenshot(&dialog, "backup-list-failed.png");
      rows = dialog.GetReport()->GetItemCount();
      dialog.EndModal(wxID_CANCEL);
    });
    ASSERT_TRUE(Ribbon(CommandIds::kBackupList));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(waiting, "正在获取备份列表，请稍候……");
    EXPECT_TRUE(ended.starts_with(c.ended)) << ended;
    // For the failure the factor is 1: the line must be longer than its fixed start, so a cause
    // follows. For the list it is 0, as that line may equal its start exactly and need only not be
    // empty.
    EXPECT_GT(ended.size(), c.ended.size() * (c.rows == 0)) << "the failure names no cause";
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(told, c.rows ? std::vector<std::string>{} : std::vector<std::string>{ended});
  }
  // Two commands but one sign-in: the second round uses the account given in the first.
  EXPECT_EQ(account.Count(), 1);
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
