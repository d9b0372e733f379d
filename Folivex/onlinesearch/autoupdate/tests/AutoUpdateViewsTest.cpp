// The history list and the name and folder dialog on a real database, with
// stand-ins for the main frame (window 9) and the literature list (window
// 30) that note what they are asked.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "FolIO/tests/SqlFixtures.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/autoupdate/AtUpdHistoryList.h"
#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"
#include "Folivex/onlinesearch/autoupdate/TaskNamePathDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "SRC/CatchSite.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::OnModal;

// Notes the messages a registered window gets.
class StandIn : public Platform::MessageTarget {
 public:
  explicit StandIn(int number) { RegisterWindow(number, GetSafeHwnd()); }
  std::vector<std::pair<UINT, WPARAM>> messages;
  std::vector<ListShowRequest> shown;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
    messages.emplace_back(message, wParam);
    if (message == WM_SHOW_RECORDS) shown.push_back(*reinterpret_cast<const ListShowRequest*>(wParam));
    return 1;
  }
};

std::vector<std::string>& Exceptions() {
  static std::vector<std::string> boxes;
  return boxes;
}

class AutoUpdateViewsTest : public testing::Test {
 protected:
  void SetUp() override {
    Exceptions().clear();
    SetTraceExceptionHandler([](const std::string& text, wxWindow*) { Exceptions().push_back(text); });
    const auto path = home_.Path() / "DB" / "文献库.fvd";
    std::filesystem::create_directories(path.parent_path());
    FolIO::Test::MakeTemplateDatabase(path);
    ASSERT_EQ(CreateInstance(CLSID_UserTable, &db_), S_OK);
    ASSERT_EQ(db_->Open(path.string(), ""), S_OK);
    GetSysManager()->ReplaceDatabase(db_);
    CComPtr<ILIFolder> root;
    ASSERT_EQ(db_->GetFolder(2, &root), S_OK);
    ASSERT_EQ(root->AddChildFolder("心衰", &folder_), S_OK);
    folder_->GetId(&folderId_);
    frame_ = new wxFrame(nullptr, wxID_ANY, "history", wxDefaultPosition, wxSize(700, 300));
    view_ = new CAtUpdHistoryListView(frame_, wxID_ANY);
    frame_->Show();
  }

  void TearDown() override {
    delete frame_;
    wxTheApp->ProcessPendingEvents();
    SetTraceExceptionHandler(nullptr);
    CSysManagerHolder::Reset();
    db_ = nullptr;
  }

  void AddRun(std::int32_t task, const Variant& folder, const std::string& ids, const std::string& policy = "肺癌") {
    CComPtr<IUpdateHistoryRow> row;
    ASSERT_EQ(db_->NewUpdateHistoryRow(&row), S_OK);
    row->PutField(1, Variant(task));
    row->PutField(2, Variant::Date(46000.5));
    row->PutField(3, Variant(policy));
    row->PutField(4, Variant(std::int32_t{3}));
    row->PutField(5, folder);
    row->PutField(6, Variant(ids));
    ASSERT_EQ(row->Save(), S_OK);
  }

  void AddTask(const std::string& type, const std::string& title) {
    CComPtr<IAutoUpdateRow> row;
    ASSERT_EQ(db_->NewAutoUpdateRow(&row), S_OK);
    row->PutField(1, Variant(type));
    row->PutField(2, Variant(title));
    row->PutField(5, Variant(std::int32_t{1}));
    ASSERT_EQ(row->Save(), S_OK);
  }

  LRESULT Load(WPARAM task) {
    return SendMessage(Platform::MessageWindow::FromWindow(view_->GetList()), WM_LOAD_UPDATE_HISTORY, task, 0);
  }
  std::string Cell(long row, int column) const { return view_->GetList()->GetCellText(row, column); }

  Folivex::Test::TempProgramFolder home_;
  CComPtr<IUserTable> db_;
  CComPtr<ILIFolder> folder_;
  std::int32_t folderId_ = 0;
  wxFrame* frame_ = nullptr;
  CAtUpdHistoryListView* view_ = nullptr;
};

TEST_F(AutoUpdateViewsTest, HistoryShowsEachRunOnceAndOnlyTheFolderCellLeadsToItsRecords) {
  StandIn mainFrame(WindowNumbers::MainFrame);
  StandIn list(WindowNumbers::LIReportWnd);
  CAtUpdHistoryList* history = view_->GetList();
  EXPECT_EQ(history->GetColumnCount(), 4);
  EXPECT_EQ(history->GetColumnWidth(1), 200);
  // Every caption fits its column, "更新文献数量" too.
  for (int column = 0; column < history->GetColumnCount(); ++column) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(history->GetColumn(column, item));
    EXPECT_GE(history->GetColumnWidth(column), history->GetTextExtent(item.GetText()).x + 16)
        << item.GetText().utf8_string();
  }
  AddRun(7, Variant(folderId_), "11,12,13");
  AddRun(8, Variant(folderId_), "99");
  AddRun(7, Variant(std::int32_t{4242}), "21,22");  // its folder was deleted
  AddRun(7, Variant(folderId_), "1,2;DROP TABLE Literature");
  AddRun(7, Variant(), "");
  AddRun(7, Variant(std::int32_t{-3}), "1,,2");
  AddRun(7, Variant("abc"), "5");

  EXPECT_EQ(Load(7), 0);
  EXPECT_EQ(Load(7), 0);
  ASSERT_EQ(history->GetItemCount(), 6) << "each run of task 7 once";
  ASSERT_EQ(history->GetHistoryRowLink().size(), 6u);
  EXPECT_EQ(Cell(0, 0), "2025-12-09 12:00:00");
  EXPECT_EQ(Cell(0, 1), "肺癌");
  EXPECT_EQ(Cell(0, 2), "3");
  std::string path;
  folder_->GetPath(&path);
  EXPECT_EQ(Cell(0, 3), path);
  EXPECT_EQ(history->GetHistoryRowLink()[0].folderId, folderId_);
  for (long row : {1, 4, 5}) EXPECT_EQ(Cell(row, 3), "") << "a gone or unusable folder leaves the cell empty";
  EXPECT_EQ(history->GetHistoryRowLink()[1].updateIds, "21,22") << "each link stays at its row";
  EXPECT_TRUE(Exceptions().empty()) << Exceptions().front();

  for (int column : {0, 1, 2}) history->OnClickPath(0, column);
  EXPECT_TRUE(mainFrame.messages.empty());
  EXPECT_TRUE(list.messages.empty());

  const struct {
    long row;
    std::string ids;
  } clicks[] = {{0, "11,12,13"}, {1, "21,22"}, {2, ""}, {3, ""}, {4, ""}};
  for (const auto& click : clicks) {
    list.shown.clear();
    history->OnClickPath(click.row, CAtUpdHistoryList::kFolderColumn);
    ASSERT_EQ(list.shown.size(), 1u);
    EXPECT_EQ(list.shown[0].kind, ListShowRequest::kIdList);
    EXPECT_EQ(list.shown[0].force, 1);
    EXPECT_EQ(list.shown[0].idList, click.ids) << "row " << click.row;
  }
  ASSERT_FALSE(mainFrame.messages.empty());
  EXPECT_EQ(mainFrame.messages.front(), (std::pair<UINT, WPARAM>{WM_SELECT_RIBBON_TAB, 11}));

  EXPECT_EQ(Load(0), -1);
  EXPECT_EQ(history->GetItemCount(), 0);
  EXPECT_TRUE(history->GetHistoryRowLink().empty());
  EXPECT_EQ(Load(static_cast<WPARAM>(-5)), -1);
  EXPECT_EQ(Load(9), 0);
  EXPECT_EQ(history->GetItemCount(), 0) << "a task without runs: an empty list";
}

TEST_F(AutoUpdateViewsTest, OnlyAnExistingFolderIsDrawnAndActsAsALink) {
  StandIn mainFrame(WindowNumbers::MainFrame);
  StandIn list(WindowNumbers::LIReportWnd);
  AddRun(7, Variant(folderId_), "11,12");
  AddRun(7, Variant(std::int32_t{4242}), "21");  // its folder was deleted
  ASSERT_EQ(Load(7), 0);
  CAtUpdHistoryList* history = view_->GetList();
  wxWindow* rows = history->RowsWindow();
  ASSERT_TRUE(rows);

  // The pixels of each cell: the link's blue only in the existing folder's
  // cell, with its underline (a long run of that blue in one pixel row).
  const wxImage image = Folivex::Test::CaptureWindow(rows);
  ASSERT_TRUE(image.IsOk());
  Folivex::Test::SaveWindowScreenshot(history, "auto-update-history-link.png");
  auto cellRect = [&](long row, int column) {
    wxRect cell;
    EXPECT_TRUE(history->GetSubItemRect(row, column, cell));
    cell.SetPosition(rows->ScreenToClient(history->ClientToScreen(cell.GetPosition())));
    return cell.Intersect(wxRect(image.GetSize()));
  };
  auto longestBlueRun = [&](const wxRect& cell) {
    int longest = 0;
    for (int y = cell.GetTop(); y <= cell.GetBottom(); ++y) {
      int run = 0;
      for (int x = cell.GetLeft(); x <= cell.GetRight(); ++x) {
        const int b = image.GetBlue(x, y);
        const bool blue = b > image.GetRed(x, y) + 60 && b > image.GetGreen(x, y) + 60;
        run = blue ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return longest;
  };
  const struct {
    long row;
    int column;
    bool link;
  } cells[] = {{0, 0, false}, {0, 1, false}, {0, 2, false}, {0, 3, true}, {1, 0, false}, {1, 3, false}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(testing::Message() << "row " << cell.row << " column " << cell.column);
    EXPECT_EQ(history->IsLink(cell.row, cell.column), cell.link);
    if (cell.link)
      EXPECT_GT(longestBlueRun(cellRect(cell.row, cell.column)), 20) << "an underlined blue caption";
    else
      EXPECT_EQ(longestBlueRun(cellRect(cell.row, cell.column)), 0);
  }

  // The mouse over each cell and a click there, as the rows' window gets them.
  auto mouse = [&](wxEventType type, long row, int column) {
    const wxRect cell = cellRect(row, column);
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(cell.x + 6, cell.y + cell.height / 2));
    event.SetEventObject(rows);
    rows->GetEventHandler()->ProcessEvent(event);
  };
  mouse(wxEVT_MOTION, 0, CAtUpdHistoryList::kFolderColumn);
  EXPECT_TRUE(rows->GetCursor().IsOk()) << "the hand over the link";
  mouse(wxEVT_MOTION, 0, CAtUpdHistoryList::kTimeColumn);
  EXPECT_FALSE(rows->GetCursor().IsOk());
  mouse(wxEVT_LEFT_UP, 0, CAtUpdHistoryList::kTimeColumn);
  EXPECT_TRUE(list.shown.empty()) << "a click on the time does nothing";
  mouse(wxEVT_LEFT_UP, 0, CAtUpdHistoryList::kFolderColumn);
  ASSERT_EQ(list.shown.size(), 1u);
  EXPECT_EQ(list.shown[0].idList, "11,12");
  ASSERT_FALSE(mainFrame.messages.empty());
  EXPECT_EQ(mainFrame.messages.front(), (std::pair<UINT, WPARAM>{WM_SELECT_RIBBON_TAB, 11}));
}

TEST_F(AutoUpdateViewsTest, HistorySortsItsRowsWithTheirLinks) {
  AddRun(7, Variant(folderId_), "1", "b");
  AddRun(7, Variant(folderId_), "2", "a");
  ASSERT_EQ(Load(7), 0);
  CAtUpdHistoryList* history = view_->GetList();
  wxListEvent click(wxEVT_LIST_COL_CLICK, history->GetId());
  click.m_col = CAtUpdHistoryList::kPolicyColumn;
  click.SetEventObject(history);
  history->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(Cell(0, 1), "a");
  EXPECT_EQ(history->GetHistoryRowLink()[0].updateIds, "2");
}

TEST_F(AutoUpdateViewsTest, TheDialogWarnsInOrderAndRefusesANameOfTheSameSite) {
  AddTask(AutoUpdateTables::PluginIdOfTaskCode(61), "心衰");
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string() + ":" +
                   box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  const struct {
    bool folder;
    const char* name;
    int site;
    const char* warning;  // null: accepted
  } cases[] = {
      {false, "", 2, "请选择文件夹！"},
      {false, "肺癌", 2, "请选择文件夹！"},
      {true, "", 2, "请输入任务名称！"},
      {true, "   ", 2, nullptr},
      {true, "心衰", 2, "自动更新名称已经存在，请重新输入名称！"},
      {true, "心衰", 1, nullptr},
      {true, "心衰", 3, nullptr},
      {true, "心衰' OR '1'='1", 2, nullptr},
  };
  for (const auto& each : cases) {
    told.clear();
    CTaskNamePathDlg dialog(nullptr);
    dialog.m_pDatabase = db_;
    if (each.folder) dialog.m_pFolder = folder_;
    dialog.m_nSite = each.site;
    static_cast<wxTextCtrl*>(dialog.FindWindow(CTaskNamePathDlg::kNameId))->SetValue(wxString::FromUTF8(each.name));
    const bool accepted = dialog.OnOK();
    EXPECT_EQ(accepted, each.warning == nullptr) << each.name << " site " << each.site;
    if (each.warning) {
      ASSERT_EQ(told.size(), 1u) << each.name;
      EXPECT_EQ(told[0], std::string("添加新任务:") + each.warning);
    } else {
      EXPECT_TRUE(told.empty()) << told.front();
    }
  }
}

TEST_F(AutoUpdateViewsTest, ACancelledChooserChangesNothing) {
  CTaskNamePathDlg dialog(nullptr);
  dialog.m_pDatabase = db_;
  dialog.m_pFolder = folder_;
  dialog.m_nSite = 2;
  bool chooserSeen = false;
  OnModal<FolIO::FolderChooserDlg> chooser([&](FolIO::FolderChooserDlg& shown) {
    chooserSeen = true;
    shown.EndModal(wxID_CANCEL);
  });
  OnModal<CTaskNamePathDlg> user([&](CTaskNamePathDlg& shown) {
    const std::string before = static_cast<wxTextCtrl*>(shown.FindWindow(CTaskNamePathDlg::kPathId))->GetValue().utf8_string();
    shown.OnChooseFolder();
    EXPECT_TRUE(chooserSeen);
    EXPECT_EQ(shown.m_pFolder.Get(), folder_.Get());
    EXPECT_EQ(static_cast<wxTextCtrl*>(shown.FindWindow(CTaskNamePathDlg::kPathId))->GetValue().utf8_string(), before);
    EXPECT_FALSE(before.empty());
    shown.EndModal(wxID_CANCEL);
  });
  Folivex::Test::ModalWatchdog watchdog;
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
