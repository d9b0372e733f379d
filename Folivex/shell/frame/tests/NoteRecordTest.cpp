// The note dialog and the notes tab of the running program, under a window
// manager, driven by real clicks: each shows and saves the note of its own
// record, whatever record the list and the editor have moved to meanwhile;
// and a changed note in the dialog is asked about before a click on another
// row moves the list or the editor, 取消 keeping everything where it was.
// The notes are read back from the database file with SQLite.
#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "Folivex/recordview/notes/NoteDlg.h"
#include "Folivex/recordview/notes/NoteWnd.h"
#include "Folivex/recordview/notes/RichEditCtrlEx.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/shell/frame/tests/NoteInFile.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ToolbarItemRect.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/PaintWait.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ClickOnWindow;
using Folivex::Test::FindDescendant;
using Folivex::Test::NoteInFile;
using Folivex::Test::OnModal;
using Folivex::Test::WaitFor;

constexpr const char* kFirstNote = "PANEWRITE S1";
constexpr const char* kSecondNote = "NOTE-OF-RECORD-2";
constexpr const char* kDialogQuestion = "笔记内容已经改变，是否保存？";
// The detail tabs "笔记" and "全文和附件", and 插入笔记 on the attachments'
// toolbar.
constexpr int kNotesTab = 2;
constexpr int kAttachmentsTab = 3;
constexpr int kInsertNoteTool = 3;

// The middle of tab `page` of the notebook's strip, in its client
// coordinates; wxDefaultPosition while the strip does not show it.
wxPoint TabPoint(wxNotebook* book, int page) {
  const wxSize size = book->GetClientSize();
  for (int y = 2; y < size.y; y += 2) {
    int left = -1;
    int right = -1;
    for (int x = 0; x < size.x; ++x)
      if (book->HitTest(wxPoint(x, y)) == page) {
        if (left < 0) left = x;
        right = x;
      }
    if (left >= 0) return wxPoint((left + right) / 2, y + 4);
  }
  return wxDefaultPosition;
}

class NoteRecordTest : public Folivex::Test::AppStartFixture {
 protected:
  // Starts the program with two records in the first folder, their notes
  // `first` and `second` (null: none), and the first one shown.
  void StartWithTwoRecords(const char* first, const char* second) {
    frame_ = Start();
    ASSERT_TRUE(frame_) << "the start failed";
    ASSERT_TRUE(Folivex::Test::FrameTreeShown(frame_));
    CLIFolderView* tree = Folivex::Test::FolderTree(frame_);
    ASSERT_TRUE(tree);
    const FolderNodeData* target = tree->GetSelectedNodeData();
    ASSERT_TRUE(target && target->kind == kFolderNode) << "no folder selected at the start";
    firstId_ = AddRecord(target->folder, "First record", first);
    secondId_ = AddRecord(target->folder, "Second record", second);
    database_ = GetSysManager()->GetDatabaseFileName();
    ASSERT_TRUE(Folivex::Test::ShowFolder(target->id, firstId_));
    list_ = CLIReportWnd::GetRegistered();
    tabs_ = FindDescendant<CLowRightTabsView>(frame_);
    ASSERT_TRUE(list_ && tabs_);
    ASSERT_TRUE(WaitFor([&] { return tabs_->EditorRecordId() == firstId_; }, "the first record in the editor"));
    pane_ = FindDescendant<CNoteWnd>(tabs_);
    dialog_ = tabs_->GetPageFrame()->GetNoteDialog();
    ASSERT_TRUE(pane_ && dialog_);
  }

  static std::int32_t AddRecord(ILIFolder* folder, const std::string& title, const char* note) {
    CComPtr<ILIRecord> record;
    EXPECT_EQ(folder->NewRecord(&record), S_OK);
    if (!record) return 0;
    EXPECT_EQ(record->PutField(Variant(std::int32_t{7}), Variant(title)), S_OK);
    EXPECT_EQ(record->Save(), S_OK);
    CComPtr<ILINote> stored;
    if (note) {
      EXPECT_TRUE(record->GetRecordNote(&stored) == S_OK && stored->SetContent(note) == S_OK);
    }
    Variant id;
    EXPECT_EQ(record->GetField(Variant(std::int32_t{0}), &id), S_OK);
    return static_cast<std::int32_t>(id.IntValue());
  }

  // A real click on the row of record `liid`, on a part of it the note
  // dialog leaves in sight.
  void ClickRecordRow(std::int32_t liid) {
    const int row = list_->FindRowIndex(liid);
    ASSERT_GE(row, 0) << "record " << liid << " is not listed";
    // The pointer comes to the row from elsewhere, as a hand's does: a
    // press where a box has just closed, with no move since, at times
    // reached no window of the program.
    wxUIActionSimulator().MouseMove(list_->GetScreenPosition() + wxPoint(4, 4));
    ASSERT_TRUE(Folivex::Test::DispatchInput());
    ASSERT_TRUE(ClickOnWindow(
        list_,
        [&] {
          wxRect rect;
          if (!list_->GetItemRect(row, rect)) return wxDefaultPosition;
          const wxRect covered = dialog_->IsShown() ? dialog_->GetScreenRect() : wxRect();
          for (const int x : {rect.x + 30, rect.x + rect.width / 3, rect.GetRight() - 30}) {
            const wxPoint at = list_->ClientToScreen(wxPoint(x, rect.y + rect.height / 2));
            if (!covered.Contains(at)) return at;
          }
          return wxDefaultPosition;
        },
        "the row of record " + std::to_string(liid)));
  }

  // A real click on the detail tab `tab`, which then shows.
  void ClickTab(int tab) {
    wxNotebook* book = tabs_->GetTabControl();
    ASSERT_TRUE(ClickOnWindow(
        book,
        [&] {
          const wxPoint at = TabPoint(book, tab);
          return at == wxDefaultPosition ? at : book->ClientToScreen(at);
        },
        "detail tab " + std::to_string(tab), 1, [&] { return tabs_->GetCurSel() == tab; }));
  }

  // 插入笔记 on the attachments' toolbar, clicked: the note dialog shows.
  void ClickInsertNote() {
    auto* attachments = FindDescendant<CAdjunctWnd>(tabs_);
    ASSERT_TRUE(attachments);
    wxToolBar* bar = attachments->GetToolBar();
    ASSERT_TRUE(ClickOnWindow(
        bar,
        [&] {
          const wxRect tool = ToolbarItemScreenRect(bar, kInsertNoteTool);
          return tool.IsEmpty() ? wxDefaultPosition : tool.GetPosition() + tool.GetSize() / 2;
        },
        "插入笔记", 1, [&] { return dialog_->IsShownOnScreen(); }));
    SettlePlaced(manager_, dialog_);
    SaveScreenshot(frame_, "note-dialog-over-the-list.png");
  }

  // A real click at the end of the note text of `note`, then the keys.
  void TypeInto(CNoteWnd* note, const std::string& text) {
    CRichEditCtrlEx* control = note->GetTextControl();
    ASSERT_TRUE(ClickOnWindow(
        control, [&] { return control->GetScreenRect().GetBottomRight() - wxPoint(30, 10); }, "the note text"));
    ASSERT_TRUE(WaitFor([&] { return control->HasFocus(); }, "the keyboard in the note text"));
    const std::string before = control->GetValue().utf8_string();
    wxUIActionSimulator keys;
    keys.Char(WXK_END, wxMOD_CONTROL);
    keys.Text(text.c_str());
    ASSERT_TRUE(WaitFor([&] { return control->GetValue().utf8_string() == before + text; }, "the keys typed",
                        [&] { return control->GetValue().utf8_string(); }));
  }

  static std::string Shown(CNoteWnd* note) { return note->GetTextControl()->GetValue().utf8_string(); }

  std::int32_t FocusedRecord() const {
    const int row = list_->GetFocusedRow();
    return row >= 0 ? list_->GetRecordId(row) : 0;
  }

  Folivex::Test::WindowManager manager_;
  CMainFrame* frame_ = nullptr;
  CLIReportWnd* list_ = nullptr;
  CLowRightTabsView* tabs_ = nullptr;
  CNoteWnd* pane_ = nullptr;
  CNoteDlg* dialog_ = nullptr;
  fs::path database_;
  std::int32_t firstId_ = 0;
  std::int32_t secondId_ = 0;
};

// The dialog opened on the first record follows a click to the second and
// is closed with ×; back on the first, the notes tab shows the first
// record's own note, and Ctrl+S stores it there with what was typed.
TEST_F(NoteRecordTest, TheNotesTabShowsAndSavesItsOwnRecordsNoteAfterTheDialog) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  const struct {
    const char* label;
    const char* secondNote;
  } cases[] = {{"the second record has a note", kSecondNote}, {"the second record has none", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartWithTwoRecords(kFirstNote, c.secondNote));
    const std::string secondStored = NoteInFile(database_, secondId_);

    ASSERT_NO_FATAL_FAILURE(ClickTab(kAttachmentsTab));
    ASSERT_NO_FATAL_FAILURE(ClickInsertNote());
    EXPECT_TRUE(WaitFor([&] { return Shown(dialog_->GetNoteWnd()) == kFirstNote; }, "the first note in the dialog"));
    ASSERT_NO_FATAL_FAILURE(ClickRecordRow(secondId_));
    ASSERT_TRUE(WaitFor([&] { return tabs_->EditorRecordId() == secondId_; }, "the second record in the editor"));
    EXPECT_EQ(Shown(dialog_->GetNoteWnd()), c.secondNote ? kSecondNote : "");
    // The dialog is the active window again, as the press on its title
    // bar makes it.
    ASSERT_TRUE(ClickOnWindow(
        dialog_->GetNoteWnd()->GetTextControl(),
        [&] { return dialog_->GetNoteWnd()->GetTextControl()->GetScreenRect().GetBottomRight() - wxPoint(30, 10); },
        "the dialog's note"));
    ASSERT_TRUE(manager_.RequestClose(dialog_));
    ASSERT_TRUE(WaitFor([&] { return !dialog_->IsShown(); }, "the dialog closed"));
    ASSERT_NO_FATAL_FAILURE(ClickRecordRow(firstId_));
    ASSERT_TRUE(WaitFor([&] { return tabs_->EditorRecordId() == firstId_; }, "the first record in the editor"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(kNotesTab));
    ASSERT_TRUE(WaitFor([&] { return pane_->GetTextControl()->IsShownOnScreen(); }, "the notes tab"));
    EXPECT_EQ(Shown(pane_), kFirstNote) << "the notes tab shows another record's note";

    ASSERT_NO_FATAL_FAILURE(TypeInto(pane_, " typed"));
    EXPECT_TRUE(pane_->IsModified());
    wxUIActionSimulator keys;
    keys.Char('S', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return !pane_->IsModified(); }, "the note saved"));
    EXPECT_EQ(NoteInFile(database_, firstId_), std::string(kFirstNote) + " typed");
    EXPECT_EQ(NoteInFile(database_, secondId_), secondStored);
    Settle(frame_);
    Folivex::Test::SaveWindowScreenshot(frame_, c.secondNote ? "note-own-record.png" : "note-own-record-2-none.png");
    Close();
  }
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The dialog's note changed, a click on another row: the question comes
// while the list and the editor are still on the first record; 取消 leaves
// them, the dialog and the typed note where they were; 是 then stores the
// note into its own record and the click goes on.
TEST_F(NoteRecordTest, AChangedDialogIsAskedBeforeTheListMoves) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  ASSERT_NO_FATAL_FAILURE(StartWithTwoRecords(kFirstNote, kSecondNote));
  const int firstRow = list_->FindRowIndex(firstId_);
  ASSERT_NO_FATAL_FAILURE(ClickTab(kAttachmentsTab));
  ASSERT_NO_FATAL_FAILURE(ClickInsertNote());
  CNoteWnd* note = dialog_->GetNoteWnd();
  ASSERT_TRUE(WaitFor([&] { return Shown(note) == kFirstNote; }, "the first note in the dialog"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(note, " changed"));
  const std::string typed = std::string(kFirstNote) + " changed";

  struct Asked {
    std::string text;
    std::int32_t editor = 0;
    std::int32_t frame = 0;
    std::int32_t noteRecord = 0;
  };
  for (const int answer : {IDCANCEL, IDYES}) {
    SCOPED_TRACE(answer == IDCANCEL ? "取消" : "是");
    std::vector<Asked> asked;
    {
      OnModal<CMessageBox> answering([&](CMessageBox& box) {
        wxWindow* label = box.FindWindow(CMessageBox::kTextId);
        asked.push_back({label ? label->GetLabel().utf8_string() : std::string(), tabs_->EditorRecordId(),
                         tabs_->GetPageFrame()->GetCurrentRecordId(), note->GetCurrentRecordId()});
        box.EndModal(answer);
      });
      ASSERT_NO_FATAL_FAILURE(ClickRecordRow(secondId_));
      ASSERT_TRUE(WaitFor([&] { return !asked.empty(); }, "the question"));
      ASSERT_TRUE(Folivex::Test::DispatchQueued());
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kDialogQuestion);
    EXPECT_EQ(asked[0].editor, firstId_) << "the editor moved before the question";
    EXPECT_EQ(asked[0].frame, firstId_) << "the record moved before the question";
    EXPECT_EQ(asked[0].noteRecord, firstId_);
    if (answer == IDCANCEL) {
      EXPECT_TRUE(WaitFor([&] { return FocusedRecord() == firstId_; }, "the first row focused again"));
      EXPECT_EQ(list_->GetSelectedRows(), std::vector<int>{firstRow});
      EXPECT_EQ(tabs_->EditorRecordId(), firstId_);
      EXPECT_TRUE(dialog_->IsShown());
      EXPECT_TRUE(note->IsModified());
      EXPECT_TRUE(note->GetToolBar()->GetToolEnabled(CNoteWnd::kSave));
      EXPECT_EQ(Shown(note), typed);
      EXPECT_EQ(NoteInFile(database_, firstId_), kFirstNote);
      Settle(frame_);
      Settle(dialog_);
      SaveScreenshot(frame_, "note-dialog-kept.png");
    } else {
      EXPECT_TRUE(WaitFor([&] { return tabs_->EditorRecordId() == secondId_; }, "the second record in the editor"));
      EXPECT_EQ(FocusedRecord(), secondId_);
      EXPECT_EQ(NoteInFile(database_, firstId_), typed);
      EXPECT_EQ(Shown(note), kSecondNote);
      EXPECT_EQ(NoteInFile(database_, secondId_), kSecondNote);
    }
  }
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
