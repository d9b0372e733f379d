// The full-text requests in the whole program, against the fake service on
// 127.0.0.1 named by the program folder's "folivexcfg.ini": the account
// dialog on first use, "全文求助" of the literature list, the request list of
// ribbon tab 15 with its refresh and notice, fetching and opening the full
// text, delete and cancel, and a held reply that leaves the window working.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/services/account/ServiceAccount.h"
#include "Folivex/services/account/ServiceAccountDlg.h"
#include "Folivex/services/appeal/AppealListView.h"
#include "Folivex/services/appeal/FullReferDlg.h"
#include "Folivex/services/appeal/tests/FakeAppealService.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/tests/WaitBoxCanceller.h"
#include "Folivex/ui/controls/DateBox.h"
#include "Folivex/ui/tests/RecordingLauncher.h"
#include "tests/support/ModalWatchdog.h"

namespace {

using Folivex::Test::FakeAppealService;
using Folivex::Test::OnModal;

// Posts the press instead of handling it on the spot, so it is processed by the dialog's own modal
// loop once the OnModal callback has returned. wxPostEvent queues a copy, so the local event may
// go out of scope.
void PostPress(wxWindow* dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog);
  wxPostEvent(dialog, click);
}

// Builds the whole main window over a library holding just the test's records, with the fake
// service configured before the window exists. The tests then drive the request list through
// window messages and compare three things: the view's rows, the service's log and the database.
class AppealPageTest : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    std::string config = home.ReadFile("Config.xml");
    // 22 is the length of the searched element with its empty HOST. If Config.xml lacks exactly
    // that text, find gives npos and replace throws, so a changed template stops the set-up
    // instead of going unnoticed.
    config.replace(config.find("<APPEAL_INFO HOST=\"\"/>"), 22, "<APPEAL_INFO HOST=\"appeal\"/>");
    home.WriteFile("Config.xml", config);
    // The reset and load come after the file is rewritten, so the configuration in use has the
    // appeal host filled in.
    COperateConfigHolder::Reset();
    ASSERT_TRUE(GetOperateConfig().Load(home.Path() / "Config.xml"));
    home.WriteFile("folivexcfg.ini", service.IniText());
    home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    // Emptying both tables first makes the added records the only ones, which is why selecting all
    // in a test means exactly these ids.
    Execute("DELETE FROM FolderNexus");
    Execute("DELETE FROM Literature");
    ids = AddRecords(2, 2);
    // Opening a full text is recorded by the test's launcher instead of starting a program. The
    // former one is kept because the test's launcher dies with the fixture.
    previousLauncher = SetExternalLauncher(&launcher);

    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    mainFrame->SetSize(1200, 800);
    mainFrame->Show();
    list = CLIReportWnd::GetRegistered();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitForList());
    view = dynamic_cast<CAppealListView*>(wxWindow::FindWindowById(1102, mainFrame));
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    // An ASSERT can leave a test while replies are still held, so they are let go before the
    // window is destroyed.
    service.Release();
    // Null when SetUp stopped before making the window; TearDown runs in that case too.
    if (mainFrame) mainFrame->Destroy();
    // Destroy defers a top-level window's deletion, so pending events get a turn before the
    // launcher and the base fixture's state are put back.
    wxYield();
    SetExternalLauncher(previousLauncher);
    list = nullptr;
    LibraryViewsFixture::TearDown();
  }
  // Sends rather than posts, so the command has run, boxes included, when this returns, and a test
  // can check the rows on the next line. The result is the handler's own.
  LRESULT Command(int id) {
    return SendMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_COMMAND, static_cast<WPARAM>(id));
  }
  // Sets the selection of every row, not just the wanted one, so an earlier selection can't widen
  // the command that follows.
  void SelectOnly(int row) {
    wxListView* report = view->GetReport();
    for (long i = 0; i < report->GetItemCount(); ++i) report->Select(i, i == row);
    report->Focus(row);
  }
  // Looks through all top-level windows by type; a notice that exists but is hidden does not
  // count.
  static bool NoticeShown() {
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CPopupNotice*>(window) && window->IsShown()) return true;
    return false;
  }

  FakeAppealService service;
  Folivex::Test::RecordingLauncher launcher;
  IExternalLauncher* previousLauncher = nullptr;
  LibraryViewsTest::Ids ids;
  CMainFrame* mainFrame = nullptr;
  CAppealListView* view = nullptr;
};

TEST_F(AppealPageTest, RequestsGoFromTheLibraryToTheListAndTheirFullTextsComeBack) {
  Folivex::Test::ModalWatchdog watchdog;
  std::vector<std::string> told;
  // Answers Yes to every message box and notes its title, so questions raised by later commands
  // are accepted as well.
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string());
    box.EndModal(IDYES);
  });
  OnModal<CServiceAccountDlg> account([](CServiceAccountDlg& dialog) {
    static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kUserIdId))->SetValue("reader");
    static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kPasswordId))->SetValue("secret");
    PostPress(&dialog, wxID_OK);
  });
  // Copied out while the dialog is open, since it can't be asked after the command returns.
  int rowsShown = 0;
  std::string deadline;
  OnModal<CFullReferDlg> request([&](CFullReferDlg& dialog) {
    rowsShown = dialog.GetReport()->GetNumberRows();
    deadline = static_cast<CDateBox*>(dialog.FindWindow(CFullReferDlg::kDeadlineId))->GetValue().utf8_string();
    SaveScreenshot(&dialog, "full-refer.png");
    PostPress(&dialog, wxID_OK);
  });

  // "全文求助" of the list's menu on both records.
  list->OnCommand(ListCommandIds::kSelectAll);
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND, CommandIds::kFulltextRequest);
  EXPECT_EQ(account.Count(), 1);
  EXPECT_EQ(rowsShown, 2);
  const auto commits = service.LogOf(FakeAppealService::kCommitPath);
  ASSERT_EQ(commits.size(), 1u);
  // Each record's id follows a colon in the single commit, so one submission carries both records.
  EXPECT_NE(commits[0].body.find(":" + std::to_string(ids[0])), std::string::npos);
  EXPECT_NE(commits[0].body.find(":" + std::to_string(ids[1])), std::string::npos);
  // The deadline is shown year first and sent as shown.
  EXPECT_EQ(deadline, (wxDateTime::Today() + wxDateSpan::Days(7)).Format("%Y-%m-%d").utf8_string());
  // The ampersands on both sides pin the whole field: a longer value that merely starts with the
  // date would not match.
  EXPECT_NE(commits[0].body.find("&timelimit=" + deadline + "&"), std::string::npos) << commits[0].body;
  // The password must not be part of the login request's target.
  EXPECT_EQ(service.LogOf(FakeAppealService::kLoginPath)[0].target.find("secret"), std::string::npos);

  // Tab 15 lists them.
  EXPECT_EQ(mainFrame->OnSelectRibbonTab(15), 0);
  ASSERT_TRUE(DispatchUntil([&] { return view->IsShownOnScreen(); }));
  ASSERT_EQ(view->GetList().Rows().size(), 2u);
  SaveScreenshot(mainFrame, "appeal-list.png");
  // Every caption is shown whole.
  wxListView* report = view->GetReport();
  for (int column = 0; column < report->GetColumnCount(); ++column) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    report->GetColumn(column, item);
    // Demands more than 8 pixels beyond the text: a caption 60 wide needs a column of at least 69.
    EXPECT_GT(report->GetColumnWidth(column), report->GetTextExtent(item.GetText()).x + 8) << item.GetText();
  }

  // The service delivers the first; the background refresh shows it and the
  // corner notice comes.
  const int thid = view->GetList().Rows()[0].thid;
  service.SetState(thid, 2);
  // Posts the refresh timer's message by hand, so the test need not wait for the timer's interval.
  PostMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_TIMER, CAppealListView::kRefreshTimer);
  // Waits for both effects together, as the row and the notice need not appear in the same step.
  ASSERT_TRUE(DispatchUntil([&] { return view->GetList().Rows()[0].state == 2 && NoticeShown(); }));

  // Fetch and open it.
  SelectOnly(0);
  // Drops the titles gathered so far, so the check below sees only the fetch's box.
  told.clear();
  EXPECT_EQ(Command(CommandIds::kAppealFetch), 1);
  // The row goes from state 2, set at the service above, to 10 once its full text is fetched.
  EXPECT_EQ(view->GetList().Rows()[0].state, 10);
  EXPECT_EQ(told, std::vector<std::string>{"消息"});
  CComPtr<IUnknown> connection;
  ASSERT_EQ(db->GetConnection(&connection), S_OK);
  // Reads the table directly to show that the fetched file was stored with the record the request
  // belongs to, not just marked in the list.
  EXPECT_EQ(SqlConnection(connection.Get())
                .Scalar("SELECT Title FROM Adjunct WHERE LIID=?", {Variant(view->GetList().Rows()[0].liid)}),
            "全文文件");
  SelectOnly(0);
  EXPECT_EQ(Command(CommandIds::kAppealOpen), 1);
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_NE(launcher.opened[0].find("AppealResult.pdf"), std::string::npos);

  // Delete the fetched one, cancel the other.
  SelectOnly(0);
  EXPECT_EQ(Command(CommandIds::kAppealDelete), 1);
  ASSERT_EQ(view->GetList().Rows().size(), 1u);
  // Taken before the cancel, because the row that holds it is gone afterwards.
  const int other = view->GetList().Rows()[0].thid;
  SelectOnly(0);
  EXPECT_EQ(Command(CommandIds::kAppealCancel), 1);
  EXPECT_TRUE(view->GetList().Rows().empty());
  // The cancel must reach the service too, not only empty the list.
  EXPECT_FALSE(service.Find(other));
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(AppealPageTest, AHeldReplyLeavesTheWindowWorking) {
  // The same request is set up on both sides: at the service here, and below in the database with
  // the service's thid and reftoken.
  const int thid = service.AddRequest("x:" + std::to_string(ids[0]), 0);
  CComPtr<IAppeal> appeal;
  ASSERT_EQ(db->NewAppeal(&appeal), S_OK);
  appeal->PutValue(1, Variant::Integer(VT_UI4, ids[0]));
  appeal->PutValue(4, Variant::Integer(VT_UI4, thid));
  appeal->PutValue(5, Variant(service.Find(thid)->reftoken));
  ASSERT_EQ(appeal->Save(), S_OK);
  SendMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_APPEAL_RELOAD);
  // Any refresh begun by the reload must end before the hold, so the reply held next belongs to
  // the posted timer message.
  ASSERT_TRUE(DispatchUntil([&] { return !view->IsRefreshing(); }));
  service.Hold();
  PostMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_TIMER, CAppealListView::kRefreshTimer);
  // One held reply proves the refresh is really waiting on the service before the tab is switched.
  ASSERT_TRUE(DispatchUntil([&] { return service.HeldCount() == 1; }));
  EXPECT_EQ(mainFrame->OnSelectRibbonTab(15), 0);
  ASSERT_TRUE(DispatchUntil([&] { return view->IsShownOnScreen(); }));
  EXPECT_EQ(mainFrame->GetCurRibbonTabId(), 15);
  EXPECT_TRUE(mainFrame->IsEnabled());
  // Still refreshing after the switch: the page came up while the reply was outstanding, not after
  // it.
  EXPECT_TRUE(view->IsRefreshing());
  service.Release();
  ASSERT_TRUE(DispatchUntil([&] { return !view->IsRefreshing(); }));
}

// A sign-in the service never answers: the wait box's 取消 ends it, with
// no failure box after it and nothing submitted.
TEST_F(AppealPageTest, ASignInThatHangsIsLeftByCancel) {
  Folivex::Test::ModalWatchdog watchdog;
  // An account no earlier test signed in with: the sign-in is asked for.
  CServiceAccount::Get().Store({"waiting", "secret"}, false, nullptr);
  // The service knows this account with the same password, so only the hold keeps the sign-in from
  // succeeding.
  service.SetAccount("waiting", "secret", 100);
  service.Hold();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string());
    box.EndModal(IDOK);
  });
  // Cancels only once a request is held, so the press falls in the middle of the sign-in.
  Folivex::Test::WaitBoxCanceller probe([&] { return service.HeldCount() > 0; });
  OnModal<CFullReferDlg> request([&](CFullReferDlg& dialog) {
    wxCommandEvent submit(wxEVT_BUTTON, wxID_OK);
    // Called directly instead of posted, so the lines after it run when the attempt is over and
    // can check that the dialog is still open.
    dialog.OnOK(submit);
    EXPECT_TRUE(dialog.IsModal());
    dialog.EndModal(wxID_CANCEL);
  });
  RunFullReferDlg(nullptr, std::vector<std::int32_t>(ids.begin(), ids.end()));
  probe.Stop();
  service.Release();
  EXPECT_TRUE(probe.Clicked());
  EXPECT_EQ(told, std::vector<std::string>{});
  EXPECT_TRUE(service.LogOf(FakeAppealService::kCommitPath).empty());
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(AppealPageTest, ARefusedAccountIsAskedOnceMoreAndTooFewPointsSendNothing) {
  Folivex::Test::ModalWatchdog watchdog;
  // The stored password differs from the one the service accepts, so the first sign-in is refused
  // without the account dialog having been shown.
  CServiceAccount::Get().Store({"reader", "wrong"}, false, nullptr);
  service.SetAccount("reader", "secret", 100);
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string());
    box.EndModal(IDOK);
  });
  std::vector<bool> refused;
  OnModal<CServiceAccountDlg> account([&](CServiceAccountDlg& dialog) {
    // The refusal text's window exists only when the dialog is opened again after a refusal, so
    // its presence tells the two cases apart.
    refused.push_back(dialog.FindWindow(CServiceAccountDlg::kRefusedTextId) != nullptr);
    static_cast<wxTextCtrl*>(dialog.FindWindow(CServiceAccountDlg::kPasswordId))->SetValue("secret");
    PostPress(&dialog, wxID_OK);
  });
  OnModal<CAppealMsgDlg> points([](CAppealMsgDlg& dialog) { dialog.EndModal(wxID_OK); });
  int rowsShown = 0;
  OnModal<CFullReferDlg> request([&](CFullReferDlg& dialog) {
    rowsShown = dialog.GetReport()->GetNumberRows();
    wxCommandEvent submit(wxEVT_BUTTON, wxID_OK);
    dialog.OnOK(submit);
    // The dialog stays open after the points message; the user gives up.
    EXPECT_TRUE(dialog.IsModal());
    dialog.EndModal(wxID_CANCEL);
  });
  // With the fixture's 2 records this makes 15, yet the dialog is expected to show 10 rows. At 20
  // points each they cost 200, above the account's 100.
  const LibraryViewsTest::Ids more = AddRecords(2, 13);
  std::vector<std::int32_t> all(ids.begin(), ids.end());
  all.insert(all.end(), more.begin(), more.end());
  RunFullReferDlg(nullptr, all);
  EXPECT_EQ(refused, std::vector<bool>{true});
  EXPECT_EQ(told, std::vector<std::string>{"错误"});
  EXPECT_EQ(rowsShown, 10);
  EXPECT_EQ(points.Count(), 1) << "ten rows of 20 points are more than 100";
  EXPECT_TRUE(service.LogOf(FakeAppealService::kCommitPath).empty());
  // One sign-in with the wrong password and one with the corrected one; a third would mean the
  // user was asked again.
  EXPECT_EQ(service.LogOf(FakeAppealService::kLoginPath).size(), 2u);
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
