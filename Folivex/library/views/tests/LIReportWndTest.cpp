// The literature list window over a database of its own: show requests and
// the record to make current, refusals by the page frame, the rows' look,
// the answers to other windows, and the column layout kept in the field list.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/RecordFields.h"
#include "Folivex/library/views/ReportLIRecord.h"
#include "Folivex/ui/tests/WaitBoxShown.h"
#include "Folivex/ui/WaitBox.h"
#include "tests/support/WaitDeadline.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>

#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <thread>

#include <gtk/gtk.h>

namespace LibraryViewsTest {
namespace {

using namespace LibraryMessages;

constexpr int kTitle = 7;

class LIReportWndTest : public LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    ShowPage(false);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessage(Platform::MessageWindow::FromWindow(list), message, wParam, lParam);
  }
  LRESULT ShowFolder(std::int32_t folder, std::int32_t selectRecord) {
    ListShowRequest request;
    request.kind = ListShowRequest::kNode;
    request.force = 1;
    request.nodeCode = folder;
    request.selectRecord = selectRecord;
    return Send(WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request));
  }
  int Column(int data) const {
    const auto& columns = list->GetColumnData();
    return static_cast<int>(std::find(columns.begin(), columns.end(), data) - columns.begin());
  }
  std::int32_t LastChange() const {
    const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
    return changes.empty() || !changes.back().change ? -1 : changes.back().change->recordId;
  }
};

TEST_F(LIReportWndTest, TheWantedRecordBecomesCurrentWhenItsBatchArrives) {
  const Ids records = AddRecords(3, 2100);
  ASSERT_EQ(ShowFolder(3, records[2050]), 1);
  ASSERT_TRUE(WaitForList());
  ASSERT_TRUE(DispatchUntil([&] { return LastChange() == records[2050]; }));
  EXPECT_EQ(list->GetFocusedRow(), 2050);
  EXPECT_EQ(list->GetSelectedRows(), (std::vector<int>{2050}));
  EXPECT_EQ(list->GetItemCount(), 2100);
  const auto change = pageFrame->Of(WM_RECORD_CHANGED).back().change;
  EXPECT_EQ(change->show, 1);
  EXPECT_EQ(change->askSave, 1);
  EXPECT_EQ(change->sourceNode, 3);
}

// Stands in for the literature panel: the tab a show request asks for is
// handed to the list as its category, as the panel does.
class PanelStandIn : public Platform::MessageTarget {
 public:
  explicit PanelStandIn(CLIReportWnd* list) : list_(list) {
    RegisterWindow(WindowNumbers::LiteratureDlg, GetSafeHwnd());
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SELECT_TAB && lParam == 0)
      SendMessage(Platform::MessageWindow::FromWindow(list_), WM_SELECT_CATEGORY, wParam);
    return 0;
  }

 private:
  CLIReportWnd* list_;
};

TEST_F(LIReportWndTest, TheFirstRecordAskedForWhileTheFirstRowsArriveBecomesCurrent) {
  PanelStandIn panel(list);
  const Ids records = AddRecords(3, 3000);
  ASSERT_EQ(ShowFolder(3, -1), 1);
  // Rows are in the record set; the list has not heard of them yet.
  ASSERT_TRUE(Folivex::Test::PollUntil([&] { return list->GetShownCount() > 0; })) << "no rows arrived";
  ASSERT_EQ(list->GetItemCount(), 0);

  ListShowRequest request;  // the first tab and the first record
  request.kind = ListShowRequest::kNode;
  request.nodeCode = 3;
  ASSERT_EQ(Send(WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request)), 1);
  ASSERT_TRUE(WaitForList());
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == 3000; }));
  EXPECT_EQ(list->GetFocusedRow(), 0);
  EXPECT_EQ(LastChange(), records[0]);
}

TEST_F(LIReportWndTest, APageFrameThatKeepsItsRecordRefusesTheRequest) {
  const Ids records = AddRecords(3, 30);
  pageFrame->answer = 0;
  EXPECT_EQ(ShowFolder(3, 0), 0);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetSourceNodeCode(), 0);

  // A request that names no record to make current does not ask the frame
  // first, so it is not refused.
  pageFrame->Forget();
  EXPECT_EQ(ShowFolder(3, -1), 1);
  EXPECT_TRUE(pageFrame->Of(WM_RECORD_CHANGED).empty());
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds(), records);
  EXPECT_EQ(list->GetFocusedRow(), -1) << "no record was wanted";
}

// A request whose query cannot run answers 0, so the tree takes its
// selection back, and the rows listed before stay.
TEST_F(LIReportWndTest, ARequestThatCannotBeShownAnswersZero) {
  const Ids records = AddRecords(3, 5);
  ASSERT_EQ(ShowFolder(3, -1), 1);
  ASSERT_TRUE(WaitForList());

  ListShowRequest request;
  request.kind = ListShowRequest::kIdQuery;
  request.idQuery = "DELETE FROM Literature";
  EXPECT_EQ(Send(WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request)), 0);
  ASSERT_TRUE(Drain());
  EXPECT_EQ(ListedIds(), records);
}

TEST_F(LIReportWndTest, ARefusedRowChangeGivesTheFocusBack) {
  const Ids records = AddRecords(3, 30);
  FakeWindow tabs(WindowNumbers::LowRightTabsView);
  FakeWindow notes(WindowNumbers::NoteWnd);
  FakeWindow noteDialog(WindowNumbers::NoteDlg);
  tabs.answer = 2;
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  ASSERT_TRUE(DispatchUntil([&] { return LastChange() == records[0]; }));

  // The frame refuses (the editor's or the note dialog's 取消): the note
  // windows stay on the record they show.
  pageFrame->answer = 0;
  notes.Forget();
  noteDialog.Forget();
  list->SetFocus();
  list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  list->SetItemState(5, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  ASSERT_TRUE(DispatchUntil([&] { return LastChange() == records[5]; }));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(list->GetFocusedRow(), 0) << "back on the record that stayed current";
  EXPECT_TRUE(notes.Of(WM_RECORD_CHANGED).empty()) << "the notes pane moved to the refused record";
  EXPECT_TRUE(noteDialog.Of(WM_RECORD_CHANGED).empty()) << "the note dialog moved to the refused record";

  pageFrame->answer = 1;
  list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  list->SetItemState(7, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  ASSERT_TRUE(DispatchUntil([&] { return LastChange() == records[7]; }));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(list->GetFocusedRow(), 7);
  ASSERT_FALSE(noteDialog.Of(WM_RECORD_CHANGED).empty());
  EXPECT_EQ(noteDialog.Of(WM_RECORD_CHANGED).back().wParam, static_cast<WPARAM>(records[7]));

  // The notes tab's changed note kept (取消 in its question): the record
  // stays, the frame is not asked.
  notes.answer = 0;
  notes.Forget();
  list->SetItemState(7, 0, wxLIST_STATE_SELECTED);
  list->SetItemState(9, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
  ASSERT_TRUE(DispatchUntil([&] { return !notes.Of(WM_CAN_LEAVE_RECORD).empty(); }));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(LastChange(), records[7]);
  EXPECT_EQ(list->GetFocusedRow(), 7) << "back on the record whose note was kept";
  EXPECT_TRUE(notes.Of(WM_RECORD_CHANGED).empty());
}

TEST_F(LIReportWndTest, RowsLookAsTheSettingsSay) {
  AddRecords(3, 12, 3);
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());

  EXPECT_EQ(list->OnGetItemAttr(0)->GetBackgroundColour(), wxColour(255, 255, 255)) << "OddLine of Config.xml";
  EXPECT_EQ(list->OnGetItemAttr(1)->GetBackgroundColour(), wxColour(245, 245, 245)) << "EvenLine of Config.xml";
  EXPECT_TRUE(list->OnGetItemAttr(0)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD) << "row 0 is unread";
  EXPECT_FALSE(list->OnGetItemAttr(1)->HasFont() && list->OnGetItemAttr(1)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);

  tagListColor colors;
  GetOperateConfig().GetListColor(colors);
  colors.OddLine = RGB(255, 0, 0);
  colors.EvenLine = RGB(0, 255, 0);
  GetOperateConfig().SetListColor(colors);
  EXPECT_EQ(list->OnGetItemAttr(0)->GetBackgroundColour(), wxColour(255, 0, 0));
  EXPECT_EQ(list->OnGetItemAttr(1)->GetBackgroundColour(), wxColour(0, 255, 0));
  EXPECT_EQ(list->OnGetItemAttr(2)->GetBackgroundColour(), wxColour(255, 0, 0));

  EXPECT_EQ(list->OnGetItemText(0, Column(kNumberColumn)), "1");
  EXPECT_EQ(list->OnGetItemText(0, Column(kTitle)).utf8_string(), "肺癌靶向治疗的随机对照试验");
  EXPECT_EQ(list->OnGetItemText(0, Column(6)).utf8_string(), "通用");
  EXPECT_EQ(list->OnGetItemText(1, Column(6)).utf8_string(), "期刊");
  EXPECT_EQ(list->OnGetItemColumnImage(0, Column(kReadMarkIconField)), 0);
  EXPECT_EQ(list->OnGetItemColumnImage(1, Column(kReadMarkIconField)), 1);
  EXPECT_EQ(list->OnGetItemColumnImage(0, Column(kTitle)), -1);

  // The read mark's cell explains itself.
  wxWindow* rows = nullptr;
  for (wxWindow* child : list->GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(list->m_mainWin)) rows = child;
  ASSERT_TRUE(rows);
  wxRect cell;
  ASSERT_TRUE(list->GetSubItemRect(0, Column(kReadMarkIconField), cell));
  wxMouseEvent move(wxEVT_MOTION);
  move.SetPosition(cell.GetPosition() - rows->GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
  move.SetEventObject(rows);
  rows->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ(rows->GetToolTipText().utf8_string(), "该篇文献还没有被阅读");
  move.SetPosition(move.GetPosition() + wxPoint(0, cell.height));
  rows->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ(rows->GetToolTipText().utf8_string(), "已经阅读并且评价一般");

  Send(WM_THEME_CHANGED, 3);
  EXPECT_EQ(list->GetPaintManager().GetTheme(), 3);
  EXPECT_EQ(list->GetPaintManager().GetHeaderGradient().from, RGB(201, 205, 210));
}

TEST_F(LIReportWndTest, NumbersAndYearsAreNeverCut) {
  AddRecords(3, 3, 1);
  ASSERT_EQ(ShowFolder(3, -1), 1);
  ASSERT_TRUE(WaitForList());
  wxFont bold = list->GetFont();
  bold.MakeBold();
  const auto room = [&](int column, const char* widest) {
    int width = 0;
    list->GetTextExtent(widest, &width, nullptr, nullptr, nullptr, &bold);
    return list->GetColumnWidth(column) - width;
  };
  const int number = Column(kNumberColumn);
  const int year = Column(27);
  ASSERT_LT(year, static_cast<int>(list->GetColumnData().size()));
  EXPECT_GE(room(year, "2026"), 8) << "a year in a bold row";
  list->FitColumnMinimums(9999);
  EXPECT_GE(room(number, "9999"), 8);
  const int at9999 = list->GetColumnWidth(number);
  list->FitColumnMinimums(100000);
  EXPECT_GE(room(number, "100000"), 8);
  EXPECT_GT(list->GetColumnWidth(number), at9999);
}

TEST_F(LIReportWndTest, OtherWindowsGetTheListedAndSelectedIds) {
  const Ids records = AddRecords(3, 4);
  std::string ids = "unchanged";
  int count = -1;
  Send(WM_GET_LISTED_IDS, reinterpret_cast<WPARAM>(&ids), reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(ids, "unchanged") << "nothing is written for an empty list";
  EXPECT_EQ(count, -1);

  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  Send(WM_GET_LISTED_IDS, reinterpret_cast<WPARAM>(&ids), reinterpret_cast<LPARAM>(&count));
  std::string expected;
  for (const std::int32_t id : records) expected += (expected.empty() ? "" : ",") + std::to_string(id);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(count, 4);

  list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  Send(WM_GET_SELECTED_IDS, reinterpret_cast<WPARAM>(&ids), reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(ids, std::to_string(records[0]) + "," + std::to_string(records[2]));
  EXPECT_EQ(count, 2);

  Send(WM_SELECT_RECORD, static_cast<WPARAM>(records[3]), 1);
  EXPECT_EQ(list->GetFocusedRow(), 3);
  EXPECT_EQ(LastChange(), records[3]);
}

TEST_F(LIReportWndTest, ReloadsAndSavedRecordsKeepTheirRowCurrent) {
  const Ids records = AddRecords(3, 10);
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  Send(WM_SELECT_RECORD, static_cast<WPARAM>(records[6]), 1);
  ASSERT_EQ(LastChange(), records[6]);

  Execute("UPDATE Literature SET Title='重新载入' WHERE LIID=" + std::to_string(records[6]));
  pageFrame->Forget();
  Send(WM_RELOAD_LIST);
  ASSERT_TRUE(DispatchUntil([&] { return LastChange() == records[6]; }));
  EXPECT_EQ(list->GetFocusedRow(), 6);
  EXPECT_EQ(list->GetRecordFieldText(records[6], kTitle), "重新载入");

  const Ids added = AddRecords(3, 1);
  pageFrame->Forget();
  Send(WM_RECORD_SAVED, 1, added[0]);
  EXPECT_EQ(list->GetItemCount(), 11);
  EXPECT_EQ(list->GetRecordId(list->GetFocusedRow()), added[0]);
  EXPECT_TRUE(pageFrame->Of(WM_RECORD_CHANGED).empty()) << "the editor shows the saved record already";

  Execute("UPDATE Literature SET Title='已保存' WHERE LIID=" + std::to_string(records[2]));
  Send(WM_RECORD_SAVED, 0, records[2]);
  EXPECT_EQ(list->OnGetItemText(2, Column(kTitle)).utf8_string(), "已保存");
}

TEST_F(LIReportWndTest, AnotherDatabaseEmptiesTheList) {
  AddRecords(3, 5);
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  pageFrame->Forget();
  GetSysManager()->ReplaceDatabase(db);
  EXPECT_EQ(list->GetItemCount(), 0);
  const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().change->kind, RecordChangeRequest::kNoRecord);
  EXPECT_EQ(changes.back().change->show, 0);
}

TEST_F(LIReportWndTest, CategoryTabsShowTheirRowsAndMakeTheFirstCurrent) {
  const Ids records = AddRecords(3, 20);
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  Send(WM_SELECT_CATEGORY, 1);
  // Records 4 and 13 are reviews.
  EXPECT_EQ(ListedIds(), (Ids{records[4], records[13]}));
  EXPECT_EQ(LastChange(), records[4]);
  Send(WM_SELECT_CATEGORY, 3);
  EXPECT_EQ(ListedIds(), (Ids{records[3], records[10], records[17]})) << "the essence";
}

// The columns end at the rows' right edge (the last ones take the rest) at
// every width of the list, and the
// fit is not saved as the user's widths.
TEST_F(LIReportWndTest, ColumnsFillTheListAtEveryWidthAndTheUsersWidthsAreSaved) {
  std::map<int, int> ownWidths;
  for (const tagFieldInfo& field : GetOperateConfig().GetFieldList().GetFields())
    if (field.Display) ownWidths[field.FieldId] = field.Width;
  const auto columnsEnd = [&] {
    int sum = 0;
    for (int i = 0; i < list->GetColumnCount(); ++i) sum += list->GetColumnWidth(i);
    return sum;
  };
  const auto rowsWidth = [&] {
    const wxWindow* rows = nullptr;
    for (const wxWindow* child : list->GetChildren())
      if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
    return rows ? rows->GetClientSize().x : 0;
  };
  const int lastColumn = list->GetColumnCount() - 1;
  const int lastOwn = ownWidths[list->GetColumnData().back()];
  // Each caption whole: the header's button takes about 20 pixels of
  // padding around its text ("影响因子" at 70 pixels showed "影响…").
  const auto captionWhole = [&](int i) {
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(i, column);
    return column.GetText().empty() || list->GetColumnWidth(i) >= list->GetTextExtent(column.GetText()).x + 20;
  };
  // A list narrower than the columns even at 90 pixels scrolls, and its
  // last caption still shows whole.
  const auto fitted = [&] {
    return Drain() && DispatchUntil([&] {
             return columnsEnd() == rowsWidth() || (columnsEnd() > rowsWidth() && captionWhole(lastColumn));
           });
  };
  // Wider than the columns' own widths: the last columns take the rest.
  frame->SetSize(wxSize(1600, 720));
  EXPECT_TRUE(fitted()) << columnsEnd() << " of " << rowsWidth();
  AddRecords(3, 200);
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  SaveScreenshot(frame, "literature-list-columns.png");

  for (const int width : {700, 1500}) {
    SCOPED_TRACE(width);
    frame->SetSize(wxSize(width, 720));
    EXPECT_TRUE(fitted()) << columnsEnd() << " of " << rowsWidth();
  }
  // Narrower than the columns' own widths, with room for each at 90 pixels:
  // the widest give way and every caption shows whole, the last one too.
  frame->SetSize(wxSize(900, 720));
  EXPECT_TRUE(Drain() && DispatchUntil([&] { return columnsEnd() == rowsWidth(); }))
      << columnsEnd() << " of " << rowsWidth();
  for (int i = 0; i < list->GetColumnCount(); ++i) EXPECT_TRUE(captionWhole(i)) << "column " << i;
  SaveScreenshot(frame, "literature-list-columns-narrow.png");
  const int lastField = list->GetColumnData().back();
  ClosePage();
  for (const tagFieldInfo& field : GetOperateConfig().GetFieldList().GetFields())
    if (field.FieldId == lastField) {
      EXPECT_EQ(field.Width, lastOwn) << "saved as the user left it";
    }
}

// The vertical scroll bar comes with many rows and goes with few: the
// columns end where the bar begins, or at the list's edge without it, and no
// horizontal bar is ever left.
TEST_F(LIReportWndTest, ColumnsEndAtTheScrollBarWhenItComesAndAtTheEdgeWhenItGoes) {
  const std::int32_t many = AddFolder(2, "多行");
  AddRecords(3, 3);
  AddRecords(many, 120);
  GtkScrolledWindow* const scrolled = GTK_SCROLLED_WINDOW(list->GetHandle());
  const auto barShown = [](GtkWidget* bar) { return gtk_widget_get_mapped(bar) && gtk_widget_get_child_visible(bar); };
  const auto columnsEnd = [&] {
    int sum = 0;
    for (int i = 0; i < list->GetColumnCount(); ++i) sum += list->GetColumnWidth(i);
    return sum;
  };
  // What the user sees of the rows: the list less the bar, measured by the
  // toolkit's own bar, not by the list.
  const auto visibleWidth = [&] {
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled);
    GtkAllocation area{};
    gtk_widget_get_allocation(bar, &area);
    return barShown(bar) ? area.x : list->GetSize().x;
  };
  // Not even for a moment. (Static: the bar outlives the test when an
  // assertion ends it early.)
  static int horizontalShown;
  horizontalShown = 0;
  g_signal_connect(gtk_scrolled_window_get_hscrollbar(scrolled), "map",
                   G_CALLBACK(+[](GtkWidget*, gpointer count) { ++*static_cast<int*>(count); }), &horizontalShown);
  struct Step {
    std::int32_t folder;
    bool bar;
    const char* screenshot;
  };
  for (const Step& step : {Step{3, false, "literature-list-few-rows.png"}, Step{many, true, "literature-list-many-rows.png"},
                           Step{3, false, nullptr}}) {
    SCOPED_TRACE(step.folder);
    ASSERT_EQ(ShowFolder(step.folder, 0), 1);
    ASSERT_TRUE(WaitForList());
    const auto settled = [&] {
      return barShown(gtk_scrolled_window_get_vscrollbar(scrolled)) == step.bar && columnsEnd() == visibleWidth() &&
             !barShown(gtk_scrolled_window_get_hscrollbar(scrolled));
    };
    EXPECT_TRUE(Drain() && DispatchUntil(settled)) << columnsEnd() << " of " << visibleWidth();
    // and stays so: the bars do not take turns once the display has answered
    // every change of size asked so far.
    gdk_display_sync(gdk_display_get_default());
    EXPECT_TRUE(Drain() && settled()) << columnsEnd() << " of " << visibleWidth();
    if (step.screenshot) SaveScreenshot(frame, step.screenshot);
  }
  EXPECT_EQ(horizontalShown, 0);
}

TEST_F(LIReportWndTest, TheColumnLayoutIsKeptWhenTheListGoes) {
  const int title = Column(kTitle);
  list->SetColumnWidth(title, 233);
  list->SetColumnWidth(Column(kNumberColumn), 41);
  ClosePage();
  const auto& fields = GetOperateConfig().GetFieldList().GetFields();
  const auto entry = std::find_if(fields.begin(), fields.end(), [](const tagFieldInfo& f) { return f.FieldId == kTitle; });
  ASSERT_NE(entry, fields.end());
  EXPECT_EQ(entry->Width, 233);
  EXPECT_EQ(entry->Order, title - 3) << "counted without the three special columns";
  EXPECT_TRUE(entry->Display);
  EXPECT_EQ(profile.GetProfileInt("NumColumn", "Width", 0), 41);
}

// A click on a column caption of a folder whose sort lasts: the sort runs
// while the main window's wait box is up, and the box goes once the sorted
// rows are listed. The test's sort lasts, holding the rows' lock, until the
// box has come, so that the box shows whatever the machine's speed; it
// comes only when nothing on the window's thread waits for the rows
// meanwhile (the list's drawing of the greyed rows).
TEST_F(LIReportWndTest, ALongSortShowsTheWaitBoxUntilTheSortedRowsAreListed) {
  constexpr int kRecords = 600;
  AddRecords(3, kRecords);
  ASSERT_EQ(ShowFolder(3, 0), 1);
  ASSERT_TRUE(WaitForList());
  ASSERT_EQ(list->GetItemCount(), kRecords);

  // The load's last count change may still be on its way when the user
  // clicks: it waits for the sort instead of for the rows.
  PostMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_LIST_COUNT_CHANGED,
              static_cast<WPARAM>(list->GetLoadGeneration()), 1);
  Folivex::Test::FirstWaitBox box(*frame);
  bool sortHeldUntilTheBox = false;
  CLIReportWnd::SetSortHook([&, came = box.came] {
    const auto rows = list->Lock();
    sortHeldUntilTheBox = came.wait_for(Folivex::Test::WaitDeadline()) == std::future_status::ready;
  });
  wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
  click.m_col = Column(kTitle);
  click.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(click);
  CLIReportWnd::SetSortHook({});

  EXPECT_TRUE(sortHeldUntilTheBox) << "no wait box came while the sort ran";
  EXPECT_EQ(box.text, "正在排序，请稍候……");
  EXPECT_TRUE(box.windowGreyed) << "the window takes no input under the box";
  EXPECT_TRUE(frame->IsThisEnabled());
  EXPECT_FALSE(box.IsShown()) << "the wait box stayed";
  // The titles' subjects as a dictionary orders them, each once.
  ASSERT_EQ(list->GetItemCount(), kRecords);
  std::vector<std::string> subjects;
  const std::vector<std::string> known = {"2型糖尿病", "肺癌", "高血压", "冠心病", "慢性肾病", "脑卒中", "乳腺癌", "哮喘"};
  for (int row = 0; row < kRecords; ++row) {
    const std::string title = list->GetItemText(row, Column(kTitle)).utf8_string();
    const auto subject = std::find_if(known.begin(), known.end(), [&](const std::string& s) { return title.starts_with(s); });
    ASSERT_NE(subject, known.end()) << "row " << row << ": " << title;
    if (subjects.empty() || subjects.back() != *subject) subjects.push_back(*subject);
  }
  EXPECT_EQ(subjects, known);
  EXPECT_EQ(list->GetSortIndicator(), Column(kTitle));
  EXPECT_TRUE(list->IsAscendingSortIndicator());
}

}  // namespace
}  // namespace LibraryViewsTest
