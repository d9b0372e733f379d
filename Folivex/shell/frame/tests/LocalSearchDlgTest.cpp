// The advanced local search as a user meets it: the main frame's command
// 1264 opens the dialog over the literature page, a search shows its hits in
// the list with the tree's last-search node selected, zero hits bring the
// dialog back with its message, a never-ending expression is cancelled from
// its wait box, and the strategy layout.
#include "Folivex/tools/search/LocalSearchDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IdList.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/tools/search/LocalSearchSetting.h"
#include "Folivex/tools/search/SearchPolicies.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/controls/DateBox.h"
#include "Folivex/ui/tests/WaitBoxCanceller.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"
#include "tests/support/ModalWatchdog.h"

namespace {

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using LibraryViewsTest::Ids;

// Each test has a literature page from the base fixture and a real CMainFrame beside it. The
// dialog is driven from inside its own modal loop: an OnModal handler is installed first,
// ExecuteCommand then opens the dialog and blocks, the handler fills in the controls and calls
// OnSearch, and the checks on list and database follow once ExecuteCommand has returned.
class LocalSearchDlgTest : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    ASSERT_TRUE(RegisterLocalSearchSetting());
    // The configuration has to be on disk before the frame is created and loaded below.
    home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    records = AddRecords(2, 40);
    // This title matches the word the tests search for, but the record goes into folder 99 alone,
    // so a search that forgets to leave out the bin returns one hit too many.
    Execute("INSERT INTO Literature(Title) VALUES('回收站里的高血压')");
    // max(LIID) stands for the row inserted just above, so no other insert may come between the
    // two statements.
    Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(99,(SELECT max(LIID) FROM Literature))");
    ShowPage();
    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    // The fixture's page stands for the frame's literature page.
    RegisterWindow(WindowNumbers::LIFolderView, Platform::MessageWindow::FromWindow(tree));
    RegisterWindow(WindowNumbers::LIReportWnd, Platform::MessageWindow::FromWindow(list));
    ASSERT_TRUE(Folivex::Test::FrameTreeShown(mainFrame));
    ASSERT_TRUE(WaitForList());
  }
  // gtest calls this even when an ASSERT in SetUp gave up early, so the frame may still be null.
  // Destroy on a top-level window only queues the deletion; the yield lets it happen while the
  // fixture's page and database still exist.
  void TearDown() override {
    if (mainFrame) mainFrame->Destroy();
    wxYield();
    LibraryViewsFixture::TearDown();
  }

  // Computes the expected hits straight from the tables, independently of the dialog. The folder
  // condition is a subquery rather than a join, so a record filed in several folders is returned
  // once, and a record whose only folder is 99 is not returned at all. The ids come out ascending,
  // which is why callers sort the list's ids before comparing.
  Ids Titled(const std::string& word) const {
    Ids ids;
    CComPtr<IUnknown> connection;
    db->GetConnection(&connection);
    SqlConnection(connection.Get())
        .ForEach("SELECT LIID FROM Literature WHERE Title LIKE ? AND LIID IN (SELECT LIID FROM FolderNexus WHERE FOID<>99) "
                 "ORDER BY LIID",
                 {Variant("%" + word + "%")}, [&](int, const char* const* values, const int*) {
                   ids.push_back(std::stoi(values[0]));
                   return 1;
                 });
    return ids;
  }

  Ids records;
  CMainFrame* mainFrame = nullptr;
};

TEST_F(LocalSearchDlgTest, CommandSearchesAndShowsTheHits) {
  ModalWatchdog watchdog;
  // The handler never ends the dialog itself, so ExecuteCommand can return normally only if a
  // search with hits closes it.
  OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
    SaveScreenshot(&dialog, "local-search-dialog.png");
    const wxWindow* expression = dialog.FindWindow(CLocalSearchDlg::kExpression);
    EXPECT_GE(expression->GetClientSize().y, 3 * expression->GetCharHeight()) << "the expression box holds three lines";
    ASSERT_EQ(dialog.Grid()->GetNumberRows(), 5);
    // Row 2 is checked to be the title field because the next line types the word into column 3 of
    // that same row; with another field there, Titled would be the wrong expectation.
    EXPECT_EQ(dialog.Grid()->GetCellValue(2, 1), wxString::FromUTF8("标题"));
    dialog.Grid()->SetCellValue(2, 3, wxString::FromUTF8("高血压"));
    dialog.OnSearch();
  });
  ASSERT_TRUE(mainFrame->IsCommandEnabled(CommandIds::kAdvancedSearch));
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAdvancedSearch));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(user.Count(), 1);

  const Ids expected = Titled("高血压");
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(WaitForList());
  // The list has its own display order, so the ids are sorted to match the ascending ones from
  // Titled.
  Ids shown = ListedIds();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected) << "the bin's record is not among the hits";
  std::string stored;
  ASSERT_EQ(db->GetNamedValue("LastSearch", &stored), S_OK);
  // The stored value is the joined id list of the hits, not the condition that found them, so it
  // must equal the same ids joined in ascending order.
  EXPECT_EQ(stored, FolIO::JoinIds(expected));
  const FolderNodeData* node = tree->GetSelectedNodeData();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->id, 56);
  SaveScreenshot(frame, "local-search-hits.png");
}

// A history file that cannot be written is said, with its name, and the
// search still shows its hits.
TEST_F(LocalSearchDlgTest, AHistoryThatCannotBeWrittenIsSaid) {
  ModalWatchdog watchdog;
  std::vector<std::string> messages;
  OnModal<CMessageBox> box([&](CMessageBox& message) {
    messages.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    message.EndModal(IDOK);
  });
  OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
    // The history was read; a folder (not empty) now stands where it is written.
    std::filesystem::remove(home.Path() / "HistoryList.xml");
    // The inner folder is what makes the obstacle hold: an empty folder could be removed and
    // replaced by a file, one with content cannot be by a plain remove. It is set up inside the
    // handler because the dialog has to find a normal history when it opens.
    std::filesystem::create_directories(home.Path() / "HistoryList.xml" / "in the way");
    dialog.Grid()->SetCellValue(2, 3, wxString::FromUTF8("高血压"));
    dialog.OnSearch();
  });
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAdvancedSearch));
  EXPECT_FALSE(watchdog.Fired());
  // Fatal on purpose, since the next check reads messages[0].
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find((home.Path() / "HistoryList.xml").string()), std::string::npos) << messages[0];
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds().size(), Titled("高血压").size());
}

TEST_F(LocalSearchDlgTest, ZeroHitsBringTheDialogBack) {
  ModalWatchdog watchdog;
  // Shared by both handlers: the dialog's handler sets it before it starts the search, so the
  // message handler can look at the dialog whenever the box appears.
  CLocalSearchDlg* shown = nullptr;
  std::vector<std::string> messages;
  OnModal<CMessageBox> box([&](CMessageBox& message) {
    messages.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    EXPECT_TRUE(shown && shown->IsShown()) << "the dialog is back under its message";
    message.EndModal(IDOK);
    // Ending the dialog is queued rather than done here, because the message box is still closing
    // on top of it. The queued call reads the test's local variable, which is still alive since
    // ExecuteCommand does not return before the dialog ends.
    wxTheApp->CallAfter([&] {
      if (shown) shown->EndModal(wxID_CANCEL);
    });
  });
  OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
    shown = &dialog;
    dialog.Grid()->SetCellValue(0, 3, wxString::FromUTF8("没有这个词"));
    dialog.OnSearch();
  });
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAdvancedSearch));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(messages, std::vector<std::string>{"检索到0条记录，请重新输入检索条件检索"});
}

// An expression whose statement never ends is cancelled from the wait
// box: no message, the dialog back and usable, the main window enabled.
TEST_F(LocalSearchDlgTest, ANeverEndingExpressionIsCancelledFromItsBox) {
  ModalWatchdog watchdog;
  // No message is expected. The handler is there so that an unwanted box is closed and counted
  // instead of blocking the test.
  OnModal<CMessageBox> box([&](CMessageBox& message) { message.EndModal(IDOK); });
  Folivex::Test::WaitBoxCanceller probe({}, [&] { SaveScreenshot(frame, "local-search-cancel.png"); });
  bool usable = false;
  OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
    // Neither SetValue nor ChangeValue sends an event, so the mode and the text must be picked up
    // from the controls when OnSearch runs.
    static_cast<wxCheckBox*>(dialog.FindWindow(CLocalSearchDlg::kExpressionMode))->SetValue(true);
    // The recursion yields 1, 2, 3 and so on with no limit, while the outer query waits for x=0,
    // which never comes. The statement therefore neither finishes nor returns a row, and only a
    // cancel ends it.
    static_cast<wxTextCtrl*>(dialog.FindWindow(CLocalSearchDlg::kExpression))
        ->ChangeValue("LIID IN (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT x FROM n WHERE x=0)");
    dialog.OnSearch();
    // Read directly after OnSearch returns and before EndModal, because both the dialog's and the
    // main window's state change once the dialog closes.
    usable = dialog.IsShown() && dialog.IsEnabled() && mainFrame->IsEnabled();
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAdvancedSearch));
  probe.Stop();
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_TRUE(probe.Clicked());
  EXPECT_TRUE(usable);
  EXPECT_EQ(box.Count(), 0) << "a cancel says nothing";
  // A box that is hidden but not yet deleted passes; only one still on screen fails.
  for (wxWindow* window : wxTopLevelWindows)
    EXPECT_FALSE(window->FindWindow(CWaitBox::kCancelId) && window->IsShown()) << "the wait box is gone";
}

// A faulty expression is said in the user's words under 提示, whether the
// engine refused it or the program's own check did, and the dialog comes
// back usable.
TEST_F(LocalSearchDlgTest, AFaultyExpressionIsSaidInChineseUnderOneCaption) {
  // The position in the third message counts from 1: in "Title = 1)" the word takes characters 1
  // to 5, the equals sign is 7, the digit 9 and the stray bracket 10.
  const struct {
    const char* expression;
    const char* told;
  } cases[] = {
      {"zzqxw = 1", "检索表达式有误：没有“zzqxw”这个字段"},
      {"(Title = 1", "检索表达式有误：表达式不完整"},
      {"Title = 1)", "检索表达式有误：第10个字符的“)”前面没有对应的“(”，表达式在这里就结束了"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    ModalWatchdog watchdog;
    // Installed anew for each case and taken out again after the command, so that the handler does
    // not stay behind for later tests.
    ASSERT_TRUE(InstallTraceExceptionHandler());
    std::vector<std::string> told;
    OnModal<CMessageBox> box([&](CMessageBox& message) {
      // Text and caption are joined with a bar so that one comparison covers both; comparing the
      // whole vector also proves that exactly one box appeared.
      told.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string() + "|" +
                     message.GetTitle().utf8_string());
      SaveScreenshot(&message, "local-search-expression-error.png");
      message.EndModal(IDOK);
    });
    bool usable = false;
    OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
      static_cast<wxCheckBox*>(dialog.FindWindow(CLocalSearchDlg::kExpressionMode))->SetValue(true);
      static_cast<wxTextCtrl*>(dialog.FindWindow(CLocalSearchDlg::kExpression))->ChangeValue(c.expression);
      dialog.OnSearch();
      usable = dialog.IsShown() && dialog.IsEnabled() && mainFrame->IsEnabled();
      dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAdvancedSearch));
    SetTraceExceptionHandler(nullptr);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(told, std::vector<std::string>{std::string(c.told) + "|提示"});
    EXPECT_TRUE(usable);
  }
}

TEST_F(LocalSearchDlgTest, StrategyLayoutAndHiddenRun) {
  const CSearchPolicies policies(db);
  // The second member is the name shown in the dialog and the third its condition; the last one,
  // empty here, carries the filter text in the second half of the test.
  tagSearchPolicy policy{"", "有笔记的文献", policies.Condition("有笔记的文献"), ""};
  {
    ModalWatchdog watchdog;
    OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
      SaveScreenshot(&dialog, "local-search-strategy.png");
      EXPECT_FALSE(dialog.FindWindow(CLocalSearchDlg::kSearch)->IsShown());
      EXPECT_FALSE(dialog.FindWindow(CLocalSearchDlg::kAllRecords)->IsShown());
      EXPECT_TRUE(dialog.FindWindow(CLocalSearchDlg::kPolicyName)->IsShown());
      EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(CLocalSearchDlg::kPolicyName))->GetValue(),
                wxString::FromUTF8("有笔记的文献"));
      dialog.EndModal(wxID_CANCEL);
    });
    CLocalSearchDlg dialog(nullptr, &policy);
    dialog.ShowModal();
    EXPECT_EQ(user.Count(), 1);
  }
  // The tree's hidden runner: a saved strategy narrowed by a filter text.
  policy = {"", "所有文献", policies.Condition("所有文献"), "冠心病"};
  // The runner is never shown and gets the strategy by pointer, so policy is kept alive until the
  // run is over.
  auto* runner = new CLocalSearchDlg(tree);
  runner->SetStrategyRecord(&policy);
  // A marker value: if the run stored its hits as an ordinary search does, the check further down
  // would no longer find "1".
  ASSERT_TRUE(db->SetNamedValue("LastSearch", "1") == S_OK);
  runner->RunSavedStrategy();
  // The hits are not taken from the call; events are dispatched until the list has rows, and only
  // then is it read.
  ASSERT_TRUE(DispatchUntil([&] { return !ListedIds().empty(); }));
  ASSERT_TRUE(WaitForList());
  Ids shown = ListedIds();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, Titled("冠心病"));
  std::string stored;
  db->GetNamedValue("LastSearch", &stored);
  EXPECT_EQ(stored, "1") << "a strategy run keeps the last search";
  EXPECT_FALSE(runner->IsShown());
  runner->Destroy();
}

// The date range is written year first whatever the system's locale, and a
// day typed or loaded reaches the search as the same OLE date as before:
// its day at midnight.
TEST_F(LocalSearchDlgTest, TheDateRangeIsWrittenYearFirst) {
  ModalWatchdog watchdog;
  OnModal<CLocalSearchDlg> user([&](CLocalSearchDlg& dialog) {
    auto* start = dynamic_cast<CDateBox*>(dialog.FindWindow(CLocalSearchDlg::kDateStart));
    auto* end = dynamic_cast<CDateBox*>(dialog.FindWindow(CLocalSearchDlg::kDateEnd));
    // A plain if instead of an ASSERT, which would leave the handler before EndModal and keep the
    // dialog open.
    if (start && end) {
      EXPECT_EQ(start->GetValue(), wxDateTime::Today().Format("%Y-%m-%d"));
      auto* range = static_cast<wxCheckBox*>(dialog.FindWindow(CLocalSearchDlg::kDateRange));
      range->SetValue(true);
      // SetValue ticks the box without sending an event, so the click's event is sent by hand to
      // let the dialog enable the date boxes.
      wxCommandEvent ticked(wxEVT_CHECKBOX, CLocalSearchDlg::kDateRange);
      ticked.SetEventObject(range);
      ticked.SetInt(1);
      range->GetEventHandler()->ProcessEvent(ticked);
      EXPECT_TRUE(start->IsEnabled());

      // A saved strategy's day with its time of day (2026-12-14 18:00).
      LocalSearchValues values = dialog.ReadValues();
      values.DateRange = true;
      // OLE dates count days from 1899-12-30 with the time as a fraction: 46370 is 2026-12-14 and
      // .75 is 18:00. The box holds only the day, so reading it back gives 46370.0.
      values.DateStart = 46370.75;
      dialog.PushValues(values);
      EXPECT_EQ(start->GetValue(), "2026-12-14");
      EXPECT_DOUBLE_EQ(dialog.ReadValues().DateStart, 46370.0);

      start->GetTextCtrl()->SetValue("2025-3-7");
      end->GetTextCtrl()->SetValue("2027-01-05");
      SaveScreenshot(&dialog, "local-search-date-range.png");
      // A date that does not exist must leave the last valid one in force: "2025-3-7", typed
      // without leading zeros, was accepted as 45723, and that value is still read afterwards. The
      // end box gives 46392 for 2027-01-05.
      start->GetTextCtrl()->SetValue("2025-02-29");
      values = dialog.ReadValues();
      EXPECT_DOUBLE_EQ(values.DateStart, 45723.0) << "2025-03-07 stays: 2025 has no 29 February";
      EXPECT_DOUBLE_EQ(values.DateEnd, 46392.0);
    } else {
      ADD_FAILURE() << "the date boxes are missing";
    }
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAdvancedSearch));
  EXPECT_EQ(user.Count(), 1);
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
