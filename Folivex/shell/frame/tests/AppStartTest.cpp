// The program's whole road in one process: start on a program folder of its
// own, the main window with its seven tabs and the default database open,
// tab and pane changes, close, and a second start that finds the window
// where the first one left it.
#include "Folivex/shell/frame/FolivexApp.h"

#include <gtest/gtest.h>

#include "tests/support/EventWait.h"

#include <chrono>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include "FolIO/ISharedSettings.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/FvManager.h"
#include "Folivex/core/IFvManager.h"
#include "Folivex/shell/database/UpdateDBDlg.h"
#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/core/ClipboardFormats.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/shell/frame/tests/StartEnvironment.h"
#include "Folivex/ui/CheckDBPasswordDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/tests/MessageBoxAnswerer.h"
#include "Folivex/ui/CommandIds.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "tests/support/WindowManager.h"
#include <wx/textctrl.h>
#include <wx/button.h>
#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/RightView.h"
#include "Folivex/shell/startup/SingleInstance.h"
#include "Folivex/ui/SplitterWnd.h"
#include <wx/treectrl.h>
#include "Platform/Profile.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"
#include "SRC/XmlDocument.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::BuildProgramFolder;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::PrivateBus;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
namespace fs = std::filesystem;

class AppStartTest : public Folivex::Test::AppStartFixture {};

TEST_F(AppStartTest, StartsClosesAndComesBackAsItWasLeft) {
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  EXPECT_EQ(frame->GetRibbon()->GetPageCount(), 7u);
  EXPECT_EQ(frame->GetCurRibbonTabId(), 11);
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  ASSERT_TRUE(database) << "the default database is open";
  std::string path;
  database->GetFilePath(&path);
  EXPECT_EQ(fs::path(path), folder_.Path() / "DB" / "Reference.fvd");
  EXPECT_TRUE(fs::exists(folder_.Path() / "DB" / "Reference.fvd")) << "made from the template";
  EXPECT_TRUE(fs::exists(folder_.Path() / "DB" / "RssTab.fvr")) << "the feed database too, without a damage warning";
  EXPECT_TRUE(DispatchUntil([&] { return LeftPaneWidth(frame) == 260; })) << LeftPaneWidth(frame);
  Settle(frame);
  SaveScreenshot(frame, "main-window.png");

  frame->SetSize(20, 30, 1000, 700);
  frame->GetMainSplitter()->SetSashPosition(300);
  ASSERT_TRUE(DispatchUntil([&] { return LeftPaneWidth(frame) == 300; }));
  EXPECT_EQ(frame->OnSelectRibbonTab(14), 0);
  EXPECT_FALSE(frame->GetRightView()->GetAnalyzeSplitter()->IsPaneHidden(0));
  frame->GetRightView()->GetAnalyzeSplitter()->SetSashPosition(420);
  EXPECT_TRUE(Folivex::Test::DispatchQueued());
  Close();

  EXPECT_EQ(profile_.GetProfileInt("MainFrm", "Left", -1), 20);
  EXPECT_EQ(profile_.GetProfileInt("MainFrm", "Width", -1), 1000);
  EXPECT_TRUE(profile_.GetProfileString("MainSplitterWnd", "Panes_0").starts_with("-1 300 -1 "));
  CXmlDocument userConfig;
  ASSERT_TRUE(userConfig.Load(folder_.Path() / "userconfig.xml"));
  EXPECT_EQ(userConfig.SelectElement("TABRIBBONID").GetText(), "14");
  EXPECT_FALSE(GetRegisteredWindow(9)) << "the frame is gone";

  frame = Start();
  ASSERT_TRUE(frame) << "the second start failed";
  EXPECT_EQ(frame->GetCurRibbonTabId(), 14);
  EXPECT_EQ(frame->GetRect(), wxRect(20, 30, 1000, 700));
  EXPECT_TRUE(DispatchUntil([&] { return LeftPaneWidth(frame) == 300; })) << LeftPaneWidth(frame);
  EXPECT_TRUE(DispatchUntil([&] {
    return frame->GetRightView()->GetAnalyzeSplitter()->GetPane(0)->GetSize().x == 420;
  })) << "the statistics splitter keeps its size";
  EXPECT_TRUE(GetSysManager()->GetDatabase());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(AppStartTest, FailingStartShowsItsTextAndEnds) {
  fs::remove(folder_.Path() / "Template.xml");
  Folivex::Test::OnModal<wxDialog> answer([](wxDialog& box) { box.EndModal(wxID_OK); });
  Platform::RestartMessageQueue();
  app_.emplace();
  EXPECT_FALSE(app_->InitInstance({}));
  EXPECT_EQ(answer.Count(), 1) << "the system manager's text was shown";
  EXPECT_TRUE(ErrorManager::GetErrorText().ends_with("Template.xml文件未找到！")) << ErrorManager::GetErrorText();
  EXPECT_FALSE(app_->GetMainFrame());
  app_->ExitInstance();
  app_.reset();
}

}  // namespace

// The first start makes the default database as 新建数据库 makes one, with
// an identity of its own: a record of 我的题录 copied and pasted on 临时题录
// is filed there, with no box saying the database has no identity.
TEST_F(AppStartTest, OnTheFirstStartARecordCopiedIntoTheTemporaryFolderIsFiled) {
  constexpr std::int32_t kMyRecords = 2;
  constexpr std::int32_t kTemporary = 3;
  ASSERT_FALSE(fs::exists(folder_.Path() / "DB" / "Reference.fvd")) << "not a first start";
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIFolderView* tree = Folivex::Test::FolderTree(frame);
  ASSERT_TRUE(tree);
  const FolderNodeData* mine = tree->GetItemNodeData(tree->FindItemByIdFromRoot(kMyRecords));
  ASSERT_TRUE(mine && mine->folder);
  // A new database has no record: one as an import leaves it.
  CComPtr<ILIRecord> record;
  ASSERT_EQ(mine->folder->NewRecord(&record), S_OK);
  ASSERT_EQ(record->PutField(Variant(std::int32_t{7}), Variant(std::string("复制到临时题录的题录"))), S_OK);
  ASSERT_EQ(record->Save(), S_OK);
  Variant id;
  ASSERT_EQ(record->GetField(Variant(std::int32_t{0}), &id), S_OK);
  const auto liid = static_cast<std::int32_t>(id.IntValue());

  std::vector<std::string> boxes;
  Folivex::Test::OnModal<CMessageBox> box([&](CMessageBox& message) {
    boxes.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    message.EndModal(IDOK);
  });
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(Folivex::Test::ShowFolder(kMyRecords, liid));
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return list->GetSelectedRows().size() == 1; }, "the record selected"));
  ASSERT_TRUE(list->OnCommand(CommandIds::kCopy));
  {
    wxClipboardLocker clipboard;
    ASSERT_TRUE(!!clipboard && wxTheClipboard->IsSupported(wxDataFormat(kLiDataDragDropFormat)))
        << "the copy put no records on the clipboard";
  }
  tree->SelectItem(tree->FindItemByIdFromRoot(kTemporary));
  ASSERT_TRUE(Folivex::Test::WaitFor(
      [&] {
        const FolderNodeData* selected = tree->GetSelectedNodeData();
        return selected && selected->id == kTemporary;
      },
      "临时题录 selected"));
  ASSERT_TRUE(tree->DoCommand(CommandIds::kPaste));

  CComPtr<IUnknown> unknown;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&unknown), S_OK);
  SqlConnection sql(unknown.Get());
  const auto filed = [&] {
    return sql.Scalar("SELECT COUNT(*) FROM FolderNexus n JOIN Literature l ON l.LIID=n.LIID"
                      " WHERE n.FOID=? AND l.Title='复制到临时题录的题录'",
                      {Variant(kTemporary)}) == "1";
  };
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return filed() || !boxes.empty(); }, "the record filed in 临时题录"));
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(filed());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// A second start handed a RIS file over: the user picks a folder and the
// records land there; any other file is refused with a message.
TEST_F(AppStartTest, HandedFileIsImportedIntoTheChosenFolderOrRefused) {
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const fs::path ris = folder_.WriteFile("handed.ris",
                                         "TY  - JOUR\r\nTI  - 心房颤动的导管消融\r\nAU  - 王晓明\r\nPY  - 2019\r\nER  - \r\n"
                                         "TY  - JOUR\r\nTI  - Catheter ablation of atrial fibrillation\r\nER  - \r\n");
  CSingleInstance* instance = app_->GetSingleInstance();
  ASSERT_TRUE(instance);

  instance->WriteHandedFile(ris.string());
  {
    std::string chooser;
    std::string answer;
    Folivex::Test::OnModal<wxDialog> choose([&](wxDialog& dialog) {
      // After the folder, the import's answer.
      if (auto* box = dynamic_cast<CMessageBox*>(&dialog)) {
        answer = box->FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
        box->EndModal(IDOK);
        return;
      }
      chooser = dialog.GetTitle().utf8_string();
      auto* tree = dynamic_cast<wxTreeCtrl*>(wxWindow::FindWindowByName("folders", &dialog));
      if (!tree) {
        dialog.EndModal(wxID_CANCEL);
        return;
      }
      std::function<void(wxTreeItemId)> visit = [&](wxTreeItemId item) {
        if (tree->GetItemText(item).utf8_string() == "临时题录") tree->SelectItem(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
          visit(child);
      };
      visit(tree->GetRootItem());
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dialog.FindWindow(wxID_OK));
      dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(::SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_OPEN_HANDED_FILE, 0, 0), 1);
    EXPECT_EQ(choose.Count(), 2) << chooser;
    EXPECT_EQ(answer, "导入已经完成，本次一共导入2条题录。");
  }
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  CComPtr<IUnknown> unknown;
  ASSERT_EQ(database->GetConnection(&unknown), S_OK);
  SqlConnection sql(unknown.Get());
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=3"), "2");

  instance->WriteHandedFile((folder_.Path() / "other.fvd").string());
  std::string shown;
  {
    Folivex::Test::OnModal<wxDialog> refuse([&](wxDialog& box) {
      shown = box.GetName().utf8_string();
      box.EndModal(wxID_OK);
    });
    ::SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_OPEN_HANDED_FILE, 0, 0);
    EXPECT_EQ(refuse.Count(), 1) << "the refusal is shown";
  }
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM Literature"), "2") << "nothing imported from a database file";
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The start as a desktop shows it: openbox manages the windows, so a
// question that opened behind the splash, or a window that grew on every
// start, would show here.
namespace {

using Folivex::Test::WindowManager;

class AppStartUnderWindowManagerTest : public AppStartTest {
 protected:
  AppStartUnderWindowManagerTest() {
    wxImage picture(320, 200);
    picture.SetRGB(wxRect(0, 0, 320, 200), 0x2F, 0x6E, 0xBA);
    fs::create_directories(folder_.Path() / "Face");
    picture.SaveFile(wxString((folder_.Path() / "Face" / "Welcome.bmp").string()), wxBITMAP_TYPE_BMP);
  }

  // The default database, made before the start instead of by it.
  fs::path DefaultDatabase() {
    const fs::path path = folder_.Path() / "DB" / "Reference.fvd";
    fs::create_directories(path.parent_path());
    return path;
  }

  // Waits (dispatching events) until the manager stacks the dialog above
  // the splash; false when it never does.
  bool StackedAboveSplash(wxWindow& dialog) {
    wxWindow* splash = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
      if (window != &dialog && window->IsShown() && window->GetLabel() == CMainFrame::kTitle) splash = window;
    const bool above = splash && DispatchUntil([&] { return manager_.IsAbove(&dialog, splash); });
    if (!above) {
      std::string order;
      for (unsigned long id : manager_.Stacking()) order += std::to_string(id) + " ";
      ADD_FAILURE() << "splash " << (splash ? WindowManager::XWindowOf(splash) : 0) << " dialog "
                    << WindowManager::XWindowOf(&dialog) << " stacking " << order;
    }
    return above;
  }

  WindowManager manager_;
};

// Answers as Enter does: the dialog's default button is pressed.
void PressEnter(wxDialog& dialog) {
  auto* button = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
  ASSERT_TRUE(button) << "no default button";
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

TEST_F(AppStartUnderWindowManagerTest, PasswordQuestionStandsAboveTheSplashAndIsAnswered) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  const fs::path database = DefaultDatabase();
  OpenDatabaseTest::MakeVersion4Database(database);
  {
    CComPtr<IUserTable> table;
    ASSERT_EQ(CreateInstance(CLSID_UserTable, &table), S_OK);
    ASSERT_EQ(table->Open(database.string(), ""), S_OK);
    ASSERT_EQ(table->SetNamedValue("PWD", "秘密"), S_OK);
  }
  bool above = false;
  Folivex::Test::OnModal<CCheckDBPasswordDlg> user([&](CCheckDBPasswordDlg& dialog) {
    above = StackedAboveSplash(dialog);
    Settle(&dialog);
    SaveScreenshot(wxTheApp->GetTopWindow(), "password-over-splash.png");
    auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CCheckDBPasswordDlg::kPasswordId));
    ASSERT_TRUE(field);
    field->SetFocus();
    field->ChangeValue(wxString::FromUTF8("秘密"));
    PressEnter(dialog);
  });
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  EXPECT_EQ(user.Count(), 1);
  EXPECT_TRUE(above) << "the password dialog opened behind the splash";
  const CComPtr<IUserTable> current = GetSysManager()->GetDatabase();
  ASSERT_TRUE(current);
  std::string path;
  current->GetFilePath(&path);
  EXPECT_EQ(fs::path(path), database);
  Settle(frame);
  SaveScreenshot(frame, "main-window-openbox.png");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(AppStartUnderWindowManagerTest, UpgradeQuestionStandsAboveTheSplashAndIsAnswered) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  const fs::path database = DefaultDatabase();
  OpenDatabaseTest::MakeVersion3Database(database);
  bool above = false;
  Folivex::Test::OnModal<CUpdateDBDlg> user([&](CUpdateDBDlg& dialog) {
    above = StackedAboveSplash(dialog);
    PressEnter(dialog);
  });
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  EXPECT_EQ(user.Count(), 1);
  EXPECT_TRUE(above) << "the upgrade question opened behind the splash";
  EXPECT_EQ(OpenDatabaseTest::QueryText(database, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The window manager draws the borders: the window must neither grow nor
// wander from one start to the next.
TEST_F(AppStartUnderWindowManagerTest, PlacementHoldsOverFiveStarts) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  frame->SetSize(40, 50, 1000, 725);
  ASSERT_TRUE(DispatchUntil([&] { return frame->GetSize() == wxSize(1000, 725); }));
  ASSERT_NO_FATAL_FAILURE(SettlePlaced(manager_, frame));
  const wxRect first = frame->GetScreenRect();
  Close();
  for (int cycle = 1; cycle <= 5; ++cycle) {
    frame = Start();
    ASSERT_TRUE(frame) << "start " << cycle;
    ASSERT_NO_FATAL_FAILURE(SettlePlaced(manager_, frame));
    const wxRect now = frame->GetScreenRect();
    EXPECT_LE(std::abs(now.x - first.x), 1) << "start " << cycle;
    EXPECT_LE(std::abs(now.y - first.y), 1) << "start " << cycle;
    EXPECT_LE(std::abs(now.width - first.width), 1) << "start " << cycle;
    EXPECT_LE(std::abs(now.height - first.height), 1) << "start " << cycle;
    Close();
  }
}

// A picture renamed to .fvd, handed on as 打开数据库 hands on the file the
// user chose: the user is told it is no literature database, and the
// database in use stays open.
TEST_F(AppStartUnderWindowManagerTest, APictureNamedLikeADatabaseIsRefusedWithAMessage) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const std::string before = GetSysManager()->GetDatabaseFileName();
  ASSERT_FALSE(before.empty());
  const fs::path picture = folder_.Path() / "照片.fvd";
  wxImage image(64, 48);
  image.SetRGB(wxRect(0, 0, 64, 48), 0xC0, 0x40, 0x20);
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_PNG));
  std::string shown;
  Folivex::Test::OnModal<CMessageBox> box([&](CMessageBox& message) {
    shown = message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string();
    std::erase(shown, '\n');
    Settle(&message);
    SaveScreenshot(wxTheApp->GetTopWindow(), "not-a-database.png");
    message.EndModal(IDOK);
  });
  frame->OpenDatabaseFile(picture.string());
  EXPECT_EQ(box.Count(), 1);
  EXPECT_EQ(shown, "不是文献数据库：" + picture.string());
  EXPECT_EQ(GetSysManager()->GetDatabaseFileName(), before) << "the database in use stays open";
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace

// Another program asks for a full-text request while the user answers a
// dialog: it is refused as busy, and served once the dialog is closed.
TEST_F(AppStartTest, AppealComeIsRefusedWhileAModalDialogIsOpen) {
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CComPtr<IFvManager> automation;
  ASSERT_EQ(CreateInstance(SysManagerClasses::FvManager, &automation), S_OK);
  HRESULT whileOpen = S_OK;
  std::string refusal;
  Folivex::Test::OnModal<wxDialog> about([&](wxDialog& dialog) {
    whileOpen = automation->AppealCome(7);
    if (const std::optional<ErrorInfo> info = TakeErrorInfo()) refusal = info->description;
    dialog.EndModal(wxID_OK);
  });
  EXPECT_TRUE(app_->OnCommand(CommandIds::kAbout));
  EXPECT_EQ(about.Count(), 1);
  EXPECT_EQ(whileOpen, E_FAIL);
  EXPECT_EQ(refusal, "Folivex正在进行其他操作，暂无法执行本功能！");
  EXPECT_EQ(frame->GetCurRibbonTabId(), 11) << "no tab switch while busy";

  EXPECT_EQ(automation->AppealCome(7), S_OK);
  EXPECT_EQ(frame->GetCurRibbonTabId(), 15);
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The add-in's registration is marked as done only when it worked, so that
// a failed one is tried again at the next start.
TEST_F(AppStartTest, FailedAddinRegistrationIsNotMarkedAsDone) {
  folder_.WriteFile("WordBridgeFrameU.dll", "not a library");
  ASSERT_TRUE(Start()) << "the start failed";
  Close();
  CComPtr<ISharedSettings> settings;
  ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
  Variant installed;
  ASSERT_EQ(settings->GetValue("PluginInstall_Word", &installed), S_OK);
  EXPECT_TRUE(installed.IsEmpty());
}

// The user's data folder cannot hold the databases (here a file stands
// where its folder "DB" should be: the tests run as a user whose rights no
// folder mode limits): one message in the user's language names the
// folder and the system's cause, and the start ends without another box and
// without a window. No window of the program is up to own the box: the log
// keeps the message too.
TEST_F(AppStartTest, AnUnusableDataFolderIsSaidOnceAndTheStartEnds) {
  const fs::path folder = folder_.Path() / "DB";
  folder_.WriteFile("DB", "not a folder");
  Folivex::Test::MessageBoxAnswerer boxes;
  Platform::RestartMessageQueue();
  app_.emplace();
  EXPECT_FALSE(app_->InitInstance({}));
  ASSERT_EQ(boxes.texts.size(), 1u);
  std::string said = boxes.texts[0];
  std::erase(said, '\n');  // the box's lines as they are wrapped
  EXPECT_TRUE(said.starts_with("无法使用用户数据文件夹“" + folder.string() + "”：同名的文件占用了这个位置。")) << said;
  std::vector<std::string> logged;
  for (const std::string& record : TraceLogTest::SplitRecords(TraceLogTest::CurrentLogText()))
    if (TraceLogTest::DetailValue(record, "Function") == "CFolivexApp::InitInstance" &&
        TraceLogTest::DetailValue(record, "Level") == "Error")
      logged.push_back(record.substr(0, record.find('\n')));
  EXPECT_EQ(logged, std::vector<std::string>{said});
  EXPECT_FALSE(app_->GetMainFrame());
  app_->ExitInstance();
  app_.reset();
}

// A usage record that cannot be written is said once a run, with its file:
// at the start, and not again at the close.
TEST_F(AppStartTest, AnUnwritableUsageRecordIsSaidOnce) {
  const fs::path usage = folder_.Path() / "UseHabit.xml";
  fs::create_directories(usage);  // a folder where the file is written
  Folivex::Test::MessageBoxAnswerer boxes;
  ASSERT_TRUE(Start()) << "the start failed";
  Close();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "无法保存使用记录，文件不能写入：\n" + usage.string());
}

// A file marked "2.0" that already holds what the upgrade makes:
// 直接升级数据库 marks it, and the next start asks nothing.
TEST_F(AppStartTest, AnUpgradeSticksAcrossStarts) {
  const fs::path database = folder_.Path() / "DB" / "Reference.fvd";
  fs::create_directories(database.parent_path());
  OpenDatabaseTest::MakeVersion4Database(database);
  OpenDatabaseTest::SetVersion(database, "2.0");
  Folivex::Test::OnModal<CUpdateDBDlg> user([&](CUpdateDBDlg& dialog) { dialog.EndModal(wxID_OK); });
  ASSERT_TRUE(Start()) << "the start failed";
  EXPECT_EQ(user.Count(), 1);
  EXPECT_EQ(OpenDatabaseTest::QueryText(database, "SELECT Content1 FROM Sysinfo WHERE SID='Version'"), "4.0");
  Close();
  ASSERT_TRUE(Start()) << "the second start failed";
  EXPECT_EQ(user.Count(), 1);
  Close();
}

// Settings files damaged beyond reading: each start keeps them aside as they
// were, says so once, puts the shipped defaults in their place and goes on,
// without the first-run guide.
TEST_F(AppStartTest, DamagedSettingsAreKeptAsideAndTheDefaultsRestored) {
  const struct {
    const char* label;
    std::string config;      // empty: left whole
    std::string userConfig;  // empty: left whole
  } cases[] = {
      {"truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <SETUP>\n    <PROXY TYPE=", ""},
      // 重要 in GBK without a declaration, which is no UTF-8.
      {"GBK without a declaration", "<CONFIG><A>\xD6\xD8\xD2\xAA</A></CONFIG>", ""},
      {"binary, both files", std::string("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR", 16),
       std::string("\x00\xFF\x10\x80", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    folder_.CopyFromBuild("Config.xml");
    folder_.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    std::vector<std::pair<fs::path, std::string>> damaged;
    for (const auto& [name, bytes] : {std::pair{"Config.xml", c.config}, std::pair{"userconfig.xml", c.userConfig}})
      if (!bytes.empty()) damaged.emplace_back(folder_.WriteFile(name, bytes), bytes);

    Folivex::Test::MessageBoxAnswerer boxes;
    ASSERT_TRUE(Start()) << "the start failed";
    Close();
    const std::vector<std::string>& messages = boxes.texts;

    ASSERT_EQ(messages.size(), 1u);
    const std::string lead = "设置文件已损坏，已恢复为默认设置。损坏的文件另存为：";
    ASSERT_TRUE(messages[0].starts_with(lead)) << messages[0];
    std::vector<fs::path> kept;
    for (std::size_t at = lead.size(); at < messages[0].size();) {
      ASSERT_EQ(messages[0][at], '\n') << messages[0];
      const std::size_t end = std::min(messages[0].find('\n', at + 1), messages[0].size());
      kept.emplace_back(messages[0].substr(at + 1, end - at - 1));
      at = end;
    }
    ASSERT_EQ(kept.size(), damaged.size()) << messages[0];
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const auto& [file, bytes] = damaged[i];
      EXPECT_EQ(kept[i].parent_path(), file.parent_path());
      EXPECT_TRUE(kept[i].filename().string().starts_with(file.filename().string() + ".damaged-")) << kept[i];
      EXPECT_EQ(Folivex::Test::ReadBytes(kept[i]), bytes) << "the damaged bytes are kept as they were";
    }
    CXmlDocument config;
    EXPECT_TRUE(config.Load(folder_.Path() / "Config.xml")) << "the defaults are back";
    CXmlDocument userConfig;
    ASSERT_TRUE(userConfig.Load(folder_.Path() / "userconfig.xml"));
    EXPECT_TRUE(userConfig.SelectElement("FIRSTRUN")) << "a restored file is no first run";
  }
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// A missing "Config.xml" (a first start in the user's folders) is laid from
// the shipped defaults and the start goes on, saying nothing.
TEST_F(AppStartTest, AMissingConfigIsLaidFromTheDefaults) {
  fs::remove(folder_.Path() / "Config.xml");
  Folivex::Test::MessageBoxAnswerer boxes;
  ASSERT_TRUE(Start()) << "the start failed";
  Close();
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  CXmlDocument config;
  ASSERT_TRUE(config.Load(folder_.Path() / "Config.xml")) << "the defaults were laid";
  EXPECT_TRUE(config.SelectElement("SEARCH_REPEAT"));
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}
