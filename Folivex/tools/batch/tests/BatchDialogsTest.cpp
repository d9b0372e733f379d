// The batch edit and the batch replace as a user reaches them: the
// literature list's commands over rows selected in the real list, the field
// chooser, the checks, the question, a run that fails and leaves the dialog
// as it was, and runs that change the records and reload the list.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/ListShowRequest.h"
#include "Folivex/tools/ToolHooks.h"
#include "Folivex/tools/batch/BatchEditDlg.h"
#include "Folivex/tools/batch/BatchProgressArea.h"
#include "Folivex/tools/batch/BatchReplaceDlg.h"
#include "Folivex/tools/batch/SelFieldDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/MessageWindow.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowScreenshot.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <deque>
#include <map>

namespace LibraryViewsTest {
namespace {

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

// The event is handled before this returns, so when the handler opens a modal dialog or waits for
// a run, the lines after the click already see its outcome. A missing button fails the test but
// leaves only this function.
void Click(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// Gives null when the dialog has no such control or the control is of another class.
template <typename T>
T* Find(wxWindow* dialog, int id) {
  return wxDynamicCast(dialog->FindWindow(id), T);
}

// The record editor with unsaved changes to one record: it answers the
// question as the user's Yes and pictures the dialog that asked.
class Editor : public Platform::MessageTarget, public IRecordEditorState {
 public:
  // The run reaches the editor in two ways: its state through RecordEditorState and its question
  // through the window registered under EditHtmView. Both must be in place before the command is
  // sent.
  Editor() {
    RegisterWindow(WindowNumbers::EditHtmView, GetSafeHwnd());
    RecordEditorState::Set(this);
  }
  // The registered state is a bare pointer to this object, so it is taken back before the object
  // goes.
  ~Editor() { RecordEditorState::Set(nullptr); }
  bool IsModified() const override { return true; }
  std::int32_t GetCurrentRecordId() const override { return record; }
  void SetWordNotifyFlag(int) override {}

  std::int32_t record = 0;
  int asked = 0;
  std::string caption;

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    if (message != WM_CAN_LEAVE_RECORD) return 0;
    ++asked;
    // The title can be read only now, while the run waits for the answer; once the run is over the
    // dialog has its own title again.
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<CBatchEditDlg*>(window)) {
        caption = dialog->GetTitle().utf8_string();
        Folivex::Test::SaveWindowScreenshot(dialog, "batch-edit-running.png");
      }
    return 1;
  }
};

// Shows six records of one folder in the real list, and answers the dialogs that open on the way.
// The chooser takes its captions from a queue, and the message boxes are recorded in the order
// they appear, so a test can check afterwards what the user would have seen.
class BatchDialogsTest : public LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    RegisterLibraryToolHooks();
    ShowPage(false);
    folder = AddFolder(1, "心血管");
    ids = AddRecords(folder, 6);
    ListShowRequest request;
    request.kind = ListShowRequest::kNode;
    request.force = 1;
    request.nodeCode = folder;
    // The request lives on the stack, which is enough because SendMessage returns only after the
    // list has handled it. The rows are waited for separately.
    ASSERT_EQ(Send(WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request)), 1);
    ASSERT_TRUE(WaitForList());
    Drain();
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessage(Platform::MessageWindow::FromWindow(list), message, wParam, lParam);
  }
  bool Enabled(int command) {
    Drain();
    return Send(WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(command)) == kCommandEnabled;
  }
  // Clears every row first, so the selection is exactly `rows`; an empty list selects nothing.
  void Select(std::initializer_list<int> rows) {
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (int row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  // Reads the stored value, not the list's text. The column name becomes part of the statement,
  // while the id is bound as a parameter.
  std::string Column(const std::string& column, std::int32_t liid) const {
    CComPtr<IUnknown> connection;
    ThrowIfFailed(db->GetConnection(&connection));
    return SqlConnection(connection.Get()).Scalar("SELECT " + column + " FROM Literature WHERE LIID=?", {Variant(liid)});
  }

  // The captions the field chooser picks, one per opening.
  std::deque<std::string> fieldsToPick;
  // The boxes shown, and whether the question is answered Yes.
  std::vector<std::string> boxes;
  // Runs at each opening of the chooser and takes one caption from the front of the queue. An
  // opening the test did not plan finds the queue empty and fails.
  OnModal<CSelFieldDlg> chooser{[this](CSelFieldDlg& dialog) {
    ASSERT_FALSE(fieldsToPick.empty());
    const long item = dialog.List()->FindItem(-1, wxString::FromUTF8(fieldsToPick.front()));
    fieldsToPick.pop_front();
    ASSERT_GE(item, 0);
    EXPECT_EQ(dialog.List()->FindItem(-1, wxString::FromUTF8("文献类型")), -1) << "the type is not offered";
    // Every caption whole on screen, the last column too.
    const int width = dialog.List()->GetClientSize().x;
    for (long i = 0; i < dialog.List()->GetItemCount(); ++i) {
      wxRect rect;
      ASSERT_TRUE(dialog.List()->GetItemRect(i, rect));
      const wxString caption = dialog.List()->GetItemText(i);
      EXPECT_LE(rect.GetRight(), width) << caption.utf8_string();
      EXPECT_GE(rect.width, dialog.List()->GetTextExtent(caption).x) << caption.utf8_string();
    }
    dialog.List()->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(&dialog, wxID_OK);
  }};
  // The text is kept before the box closes. Only the exact wording of the question gets Yes; other
  // boxes, such as errors and the end message, get OK. A change to that wording must be made here
  // too, or the run is never confirmed.
  OnModal<CMessageBox> answer{[this](CMessageBox& box) {
    boxes.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(boxes.back() == "确实要更改相应字段内容吗？" ? IDYES : IDOK);
  }};
  ModalWatchdog watchdog;
  std::int32_t folder = 0;
  Ids ids;
};

// Goes through one dialog from start to end: a number field, a text field, an unknown caption, an
// inserted placeholder, a run that fails and the same run succeeding. The steps build on each
// other, since the field and content stay in the dialog between the clicks.
TEST_F(BatchDialogsTest, BatchEditOnSelectedRows) {
  Select({});
  EXPECT_FALSE(Enabled(CommandIds::kBatchEdit)) << "no row selected";
  Select({1, 3});
  ASSERT_TRUE(Enabled(CommandIds::kBatchEdit));
  EXPECT_TRUE(Enabled(CommandIds::kBatchReplace));
  // The ids in row order, taken before the run: they tell which records rows 1 and 3 are, and show
  // at the end that the reload kept the order.
  const Ids listed = ListedIds();
  const std::int32_t first = listed[1];
  const std::int32_t second = listed[3];
  std::map<std::int32_t, std::string> keywords;
  for (const std::int32_t liid : listed) keywords[liid] = Column("Keyword", liid);

  fieldsToPick = {"出版年", "关键词"};
  Editor editor;
  // The editor shows a record of the selection; outside the scope it would not be asked.
  editor.record = first;
  bool failedRunLeftTheDialog = false;
  OnModal<CBatchEditDlg> edit([&](CBatchEditDlg& dialog) {
    // CallAfter queues the steps for the dialog's event loop, so they run while it is modal and
    // the later IsModal check means something.
    dialog.CallAfter([&] {
      EXPECT_EQ(Find<wxChoice>(&dialog, CBatchEditDlg::kScopeId)->GetSelection(), kScopeListSelected);
      Click(&dialog, CBatchEditDlg::kChooseFieldId);
      EXPECT_EQ(dialog.ModeList()->GetCount(), 1u) << "a number field is only replaced whole";
      EXPECT_FALSE(Find<wxButton>(&dialog, CBatchEditDlg::kInsertFieldId)->IsEnabled());
      Click(&dialog, CBatchEditDlg::kChooseFieldId);
      EXPECT_EQ(dialog.ModeList()->GetCount(), 4u);
      EXPECT_EQ(Find<wxTextCtrl>(&dialog, CBatchEditDlg::kFieldId)->GetValue().utf8_string(), "关键词");
      auto* content = Find<wxTextCtrl>(&dialog, CBatchEditDlg::kContentId);
      content->ChangeValue(wxString::FromUTF8("综述：[题名]"));
      // The caption is 标题, not 题名, so the check refuses the content before the question is asked:
      // one box, and no run yet.
      Click(&dialog, wxID_OK);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "“题名”不是字段名称，请修改");

      content->ChangeValue(wxString::FromUTF8("综述：XX"));
      // Positions count characters: 综述： takes 0 to 2, so 3 to 5 covers just XX.
      content->SetSelection(3, 5);
      fieldsToPick = {"标题"};
      Click(&dialog, CBatchEditDlg::kInsertFieldId);
      EXPECT_EQ(content->GetValue().utf8_string(), "综述：[标题]") << "the placeholder replaces the selection";

      Folivex::Test::SaveWindowScreenshot(&dialog, "batch-edit.png");
      // A failure planted at the second record: nothing stays changed and
      // the dialog is given back.
      Execute("CREATE TRIGGER planted BEFORE UPDATE ON Literature WHEN NEW.LIID=" + std::to_string(second) +
              " BEGIN SELECT RAISE(ABORT,'planted failure'); END");
      // The first confirmed run, which meets the planted failure. The click returns when the run
      // has ended, so the state of the dialog can be checked at once.
      Click(&dialog, wxID_OK);
      failedRunLeftTheDialog = dialog.IsModal() && dialog.GetTitle().utf8_string() == "批量编辑" &&
                               dialog.FindWindow(wxID_CANCEL)->IsEnabled() &&
                               dialog.FindWindow(wxID_OK)->IsEnabled();
      EXPECT_FALSE(dialog.FindWindow(CBatchProgressArea::kBarId)->IsShown());
      EXPECT_EQ(Column("Keyword", first), keywords[first]) << "rolled back";
      Execute("DROP TRIGGER planted");
      // The same input without the trigger; this run succeeds and the dialog closes.
      Click(&dialog, wxID_OK);
    });
  });
  // Drops the messages from setting up the page, so the reload counted below belongs to this
  // command.
  pageFrame->Forget();
  // Returns only after the dialog has closed, so the checks below see the final state. What had to
  // be seen while it was open was kept in locals.
  EXPECT_EQ(Send(WM_COMMAND, CommandIds::kBatchEdit), 1);
  ASSERT_FALSE(watchdog.Fired());
  EXPECT_EQ(edit.Count(), 1);
  EXPECT_TRUE(failedRunLeftTheDialog);
  EXPECT_EQ(editor.asked, 2) << "the editor's record is offered for saving before each run";
  EXPECT_EQ(editor.caption, "正在进行批量编辑，请稍候……");
  // Two questions for two runs, the failed and the successful one; the refused caption came to
  // neither.
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "确实要更改相应字段内容吗？"), 2);
  EXPECT_EQ(boxes.back(), "批量编辑完成，共更改了2条文献。");
  // Each chosen record got its own title behind the prefix, and the listed records that were not
  // chosen kept their keywords.
  for (const std::int32_t liid : listed) {
    const bool chosen = liid == first || liid == second;
    EXPECT_EQ(Column("Keyword", liid), chosen ? "综述：" + Column("Title", liid) : keywords[liid]) << liid;
  }
  // One message although two runs were started: the failed run sends none.
  EXPECT_EQ(pageFrame->Of(RecordViewMessages::WM_RELOAD_RECORD).size(), 1u);
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds(), listed) << "the list loaded its records again";
}

// Chooses a text field and then a number field in the same dialog, because the options on offer
// depend on the kind of field. The replacement itself is done on the years.
TEST_F(BatchDialogsTest, BatchReplaceOfOneYear) {
  Select({0});
  const Ids listed = ListedIds();
  fieldsToPick = {"标题", "出版年"};
  OnModal<CBatchReplaceDlg> replace([&](CBatchReplaceDlg& dialog) {
    dialog.CallAfter([&] {
      auto* wholeWord = Find<wxCheckBox>(&dialog, CBatchReplaceDlg::kWholeWordId);
      auto* ignoreBlanks = Find<wxCheckBox>(&dialog, CBatchReplaceDlg::kIgnoreBlanksId);
      auto* find = Find<wxTextCtrl>(&dialog, CBatchReplaceDlg::kFindId);
      auto* with = Find<wxTextCtrl>(&dialog, CBatchReplaceDlg::kReplaceId);
      Click(&dialog, CBatchReplaceDlg::kChooseFieldId);
      wholeWord->SetValue(true);
      // Setting a check box from code sends no event, so the dialog is told to update by hand.
      dialog.UpdateOptions();
      EXPECT_FALSE(ignoreBlanks->IsEnabled()) << "whole word and ignore blanks exclude each other";
      // SetValue, unlike ChangeValue, sends a text event; the dialog's reaction to typing is what
      // the next two checks are about.
      find->SetValue(wxString::FromUTF8("肺 癌"));
      EXPECT_FALSE(wholeWord->GetValue()) << "a find text with a blank clears whole word";
      EXPECT_FALSE(wholeWord->IsEnabled());

      Click(&dialog, CBatchReplaceDlg::kChooseFieldId);
      for (int id : {CBatchReplaceDlg::kWholeWordId, CBatchReplaceDlg::kMatchCaseId, CBatchReplaceDlg::kIgnoreBlanksId})
        EXPECT_FALSE(dialog.FindWindow(id)->IsEnabled()) << id;
      find->SetValue("2001");
      // Digits only, but beyond 2147483647, the largest signed 32-bit number. The dialog refuses
      // it before asking the question, so exactly one box is expected.
      with->SetValue("99999999999");
      Click(&dialog, wxID_OK);
      EXPECT_EQ(boxes, std::vector<std::string>{"请输入数字"});
      with->SetValue("1999");
      // Only row 0 is selected, so the scope is widened to all listed rows for the run to reach
      // the record of 2001.
      Find<wxChoice>(&dialog, CBatchReplaceDlg::kScopeId)->SetSelection(kScopeListAll);
      Folivex::Test::SaveWindowScreenshot(&dialog, "batch-replace.png");
      Click(&dialog, wxID_OK);
    });
  });
  EXPECT_EQ(Send(WM_COMMAND, CommandIds::kBatchReplace), 1);
  ASSERT_FALSE(watchdog.Fired());
  EXPECT_EQ(replace.Count(), 1);
  int changed = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string year = Column("PubYear", ids[i]);
    // The years were made as 2000 + i % 24, so the six records have 2000 to 2005 and only i = 1
    // has 2001. That one becomes 1999 and the others keep their year.
    EXPECT_EQ(year, i == 1 ? "1999" : std::to_string(2000 + i % 24)) << i;
    changed += year == "1999";
  }
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(boxes.back(), "批量替换完成，共更改了1条文献。");
  ASSERT_TRUE(WaitForList());
  EXPECT_EQ(ListedIds().size(), listed.size());
}

// The run writes on a worker, so the dialog answers while it goes on: its
// 取消 stops the run, nothing is changed and the dialog is given back.
TEST_F(BatchDialogsTest, ABatchEditCancelledFromItsDialogChangesNothing) {
  std::map<std::int32_t, std::string> titles;
  for (const std::int32_t liid : ids) titles[liid] = Column("Title", liid);
  // Each stored record takes a moment, so that the click comes mid-run.
  Execute("CREATE TRIGGER slow BEFORE UPDATE ON Literature BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS "
          "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT x FROM c); END");
  fieldsToPick = {"标题"};
  bool cancelledLeftTheDialog = false;
  std::string labelWhileRunning;
  OnModal<CBatchEditDlg> edit([&](CBatchEditDlg& dialog) {
    dialog.CallAfter([&] {
      Find<wxChoice>(&dialog, CBatchEditDlg::kScopeId)->SetSelection(kScopeListAll);
      Click(&dialog, CBatchEditDlg::kChooseFieldId);
      Find<wxTextCtrl>(&dialog, CBatchEditDlg::kContentId)->ChangeValue(wxString::FromUTF8("改"));
      // The click on OK does not return until the run is over, so the cancel has to come from a
      // timer event handled while the dialog waits.
      wxTimer poll;
      poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // This label appears when the writing has begun; cancelling earlier would not show that
        // changes already made are taken back.
        if (dialog.FindWindow(CBatchProgressArea::kLabelId)->GetLabel().utf8_string() != "批量编辑：") return;
        // Stopped before the click, so that a further tick cannot press the button a second time.
        poll.Stop();
        labelWhileRunning = dialog.FindWindow(wxID_CANCEL)->GetLabel().utf8_string();
        Click(&dialog, wxID_CANCEL);
      });
      poll.Start(10);
      Click(&dialog, wxID_OK);
      poll.Stop();
      // Reached after the cancelled run: the dialog is still open, has its own title again, and OK
      // can be used.
      cancelledLeftTheDialog = dialog.IsModal() && dialog.GetTitle().utf8_string() == "批量编辑" &&
                               dialog.FindWindow(wxID_OK)->IsEnabled() &&
                               !dialog.FindWindow(CBatchProgressArea::kBarId)->IsShown();
      // With no run going on, the same button closes the dialog; without this click the command
      // would never return.
      Click(&dialog, wxID_CANCEL);
    });
  });
  EXPECT_EQ(Send(WM_COMMAND, CommandIds::kBatchEdit), 1);
  ASSERT_FALSE(watchdog.Fired());
  EXPECT_EQ(edit.Count(), 1);
  EXPECT_EQ(labelWhileRunning, "取消");
  EXPECT_TRUE(cancelledLeftTheDialog);
  // Only the question was shown, neither an error nor an end message.
  EXPECT_EQ(boxes, std::vector<std::string>{"确实要更改相应字段内容吗？"}) << "no message after a cancel";
  for (const std::int32_t liid : ids) EXPECT_EQ(Column("Title", liid), titles[liid]) << liid;
}

}  // namespace
}  // namespace LibraryViewsTest
