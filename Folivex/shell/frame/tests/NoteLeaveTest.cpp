// A changed note in the notes tab of the running program, under a window
// manager, on the ways out of the record: Alt+F4, 打开数据库 and 新建. Each
// asks once, before anything goes: 是 stores the note, 否 drops it, 取消
// keeps the program, the database, the record and the typed note; 是 on a
// full disk keeps them too, after one box that says why and nothing else.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FolIO/DatabaseFile.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/notes/NoteWnd.h"
#include "Folivex/recordview/notes/RichEditCtrlEx.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/shell/frame/tests/NoteInFile.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/PageScript.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/FindDescendant.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::FindDescendant;
using Folivex::Test::NoteInFile;
using Folivex::Test::OnModal;
using Folivex::Test::WaitFor;

constexpr const char* kQuestion = "笔记内容已经改变，是否保存？";
constexpr const char* kStoredNote = "旧笔记";
constexpr const char* kTypedNote = "旧笔记，今天补上的随访结果";

// One answer to the note's question, and what it leads to.
struct Case {
  const char* label;
  int answer;
  bool diskFull;
  // The program closes, the other database opens, or the new record comes.
  bool leaves;
  const char* stored;
};
const Case kCases[] = {
    {"是", IDYES, false, true, kTypedNote},
    {"否", IDNO, false, true, kStoredNote},
    {"取消", IDCANCEL, false, false, kStoredNote},
    {"是 with the disk full", IDYES, true, false, kStoredNote},
};

// What the boxes said, the first box's buttons and the database open while
// each was up.
struct Boxes {
  std::vector<std::string> texts;
  std::vector<std::string> buttons;
  std::vector<std::string> databases;
};

class NoteLeaveTest : public Folivex::Test::AppStartFixture {
 protected:
  // Starts the program and leaves it with a record whose stored note is
  // kStoredNote shown in the notes tab, the note changed to kTypedNote and
  // 保存笔记 lit; with `diskFull`, no note can be stored from then on.
  CMainFrame* StartWithChangedNote(bool diskFull) {
    CMainFrame* frame = Start();
    if (!frame) return nullptr;
    // The tree's start-up selection reloads the list after its timer: a
    // late one would put the first row's record back over a new one.
    if (!Folivex::Test::FrameTreeShown(frame)) {
      ADD_FAILURE() << "the folder tree never showed its first folder";
      return nullptr;
    }
    CLIFolderView* tree = Folivex::Test::FolderTree(frame);
    const FolderNodeData* target = tree ? tree->GetSelectedNodeData() : nullptr;
    EXPECT_TRUE(target && target->kind == kFolderNode) << "no folder selected at the start";
    if (!target || target->kind != kFolderNode) return nullptr;
    Folivex::Test::AddLinkedRecord(target->folder, "Follow-up of a trial", "https://example.invalid/trial",
                                   "https://example.invalid/trial", kAdjunctLink, liid_);
    CComPtr<ILIRecord> record;
    EXPECT_EQ(GetSysManager()->GetDatabase()->GetRecord(liid_, nullptr, &record), S_OK);
    CComPtr<ILINote> note;
    if (!record || record->GetRecordNote(&note) != S_OK || note->SetContent(kStoredNote) != S_OK ||
        record->Save() != S_OK) {
      ADD_FAILURE() << "the stored note";
      return nullptr;
    }
    database_ = GetSysManager()->GetDatabaseFileName();
    EXPECT_TRUE(Folivex::Test::ShowFolder(target->id, liid_));
    auto* tabs = FindDescendant<CLowRightTabsView>(frame);
    EXPECT_TRUE(tabs);
    if (!tabs || !WaitFor([&] { return tabs->EditorRecordId() == liid_; }, "the record in the editor")) return nullptr;
    tabs->OnTabClick(2);
    pane_ = FindDescendant<CNoteWnd>(tabs);
    EXPECT_TRUE(pane_);
    if (!pane_) return nullptr;
    CRichEditCtrlEx* text = pane_->GetTextControl();
    if (!WaitFor([&] { return text->IsShownOnScreen() && text->GetValue().utf8_string() == kStoredNote; },
                 "the stored note in the notes tab", [&] { return text->GetValue().utf8_string(); }))
      return nullptr;
    text->SetFocus();
    text->SetInsertionPointEnd();
    text->WriteText(wxString::FromUTF8("，今天补上的随访结果"));
    EXPECT_TRUE(WaitFor([&] { return pane_->GetToolBar()->GetToolEnabled(CNoteWnd::kSave); }, "保存笔记 lit"));
    EXPECT_EQ(text->GetValue().utf8_string(), kTypedNote);
    if (diskFull) FillTheDisk();
    return testing::Test::HasFatalFailure() ? nullptr : frame;
  }

  // A box's text (and the first one's buttons) written down, the case's
  // answer given to the question and OK to anything after it.
  std::function<void(CMessageBox&)> Answer(const Case& c, Boxes& boxes) {
    return [&c, &boxes](CMessageBox& box) {
      wxWindow* label = box.FindWindow(CMessageBox::kTextId);
      boxes.texts.push_back(label ? label->GetLabel().utf8_string() : std::string());
      boxes.databases.push_back(GetSysManager()->GetDatabaseFileName());
      if (boxes.texts.size() == 1)
        for (wxWindow* child : box.GetChildren())
          if (auto* button = dynamic_cast<wxButton*>(child)) boxes.buttons.push_back(button->GetLabel().utf8_string());
      box.EndModal(boxes.texts.size() == 1 && box.FindWindow(c.answer) ? c.answer : IDOK);
    };
  }

  // Carries the command out as its ribbon button does, with the boxes on
  // the way answered for `c`.
  Boxes ThroughCommand(CMainFrame* frame, int command, const Case& c) {
    Boxes boxes;
    OnModal<CMessageBox> answer(Answer(c, boxes));
    EXPECT_TRUE(WaitFor([&] { return frame->IsCommandEnabled(command); }, "the command enabled"));
    EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
    return boxes;
  }

  // Every insert or update of a note fails as on a full disk.
  void FillTheDisk() const {
    CComPtr<IUnknown> connection;
    ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&connection), S_OK);
    const CComPtr<ISqlDatabase> sql = connection.QueryInterface<ISqlDatabase>();
    ASSERT_TRUE(sql);
    for (const char* change : {"INSERT", "UPDATE"})
      ASSERT_EQ(sql->Execute(std::string("CREATE TRIGGER full_") + change + " BEFORE " + change +
                             " ON Note BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"),
                S_OK);
  }

  // The boxes of one way out: one question with 是/否/取消, asked while the
  // first database was still open, and after a failed 是 only the cause.
  void ExpectOneQuestion(const Case& c, const Boxes& boxes) const {
    ASSERT_FALSE(boxes.texts.empty()) << "no question";
    EXPECT_EQ(boxes.texts[0], kQuestion);
    std::vector<std::string> expected{kQuestion};
    if (c.diskFull) expected.push_back("磁盘已满");
    EXPECT_EQ(boxes.texts, expected);
    EXPECT_EQ(boxes.databases[0], database_) << "the database went before the question";
    ASSERT_EQ(boxes.buttons.size(), 3u);
    EXPECT_EQ(boxes.buttons[0].rfind("是", 0), 0u) << boxes.buttons[0];
    EXPECT_EQ(boxes.buttons[1].rfind("否", 0), 0u) << boxes.buttons[1];
    EXPECT_EQ(boxes.buttons[2].rfind("取消", 0), 0u) << boxes.buttons[2];
  }

  // Where the user stayed: the note as typed, still to be saved.
  void ExpectTheTypedNoteKept() const {
    EXPECT_TRUE(pane_->IsModified());
    EXPECT_TRUE(pane_->GetToolBar()->GetToolEnabled(CNoteWnd::kSave));
    EXPECT_EQ(pane_->GetTextControl()->GetValue().utf8_string(), kTypedNote);
  }

  // The close of a program left running, its changed note dropped.
  void CloseDroppingTheNote() {
    OnModal<CMessageBox> no([](CMessageBox& box) { box.EndModal(box.FindWindow(IDNO) ? IDNO : IDOK); });
    Close();
  }

  Folivex::Test::WindowManager manager_;
  std::int32_t liid_ = 0;
  std::string database_;
  CNoteWnd* pane_ = nullptr;
};

TEST_F(NoteLeaveTest, AltF4AsksForTheChangedNoteFirst) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    CMainFrame* frame = StartWithChangedNote(c.diskFull);
    ASSERT_TRUE(frame);
    Boxes boxes;
    {
      OnModal<CMessageBox> answer(Answer(c, boxes));
      ASSERT_TRUE(WaitFor([&] { return frame->IsActive(); }, "the main window active"));
      // The window manager's own close, as a press and release at once.
      ASSERT_EQ(std::system("xdotool key --delay 0 alt+F4"), 0);
      const std::size_t expected = c.diskFull ? 2 : 1;
      ASSERT_TRUE(WaitFor([&] { return boxes.texts.size() >= expected || !app_->GetMainFrame(); },
                          "the close's boxes", [&] { return std::to_string(boxes.texts.size()) + " boxes"; }));
      if (c.leaves) {
        ASSERT_TRUE(WaitFor([&] { return !app_->GetMainFrame(); }, "the program closed"));
      }
      ASSERT_TRUE(Folivex::Test::DispatchQueued());
    }
    ExpectOneQuestion(c, boxes);
    if (c.leaves) {
      app_->ExitInstance();
      app_.reset();
    } else {
      ASSERT_EQ(app_->GetMainFrame(), frame) << "the program closed";
      ExpectTheTypedNoteKept();
      if (c.diskFull) {
        Settle(frame);
        Folivex::Test::SaveWindowScreenshot(frame, "note-leave-close-disk-full.png");
      }
      CloseDroppingTheNote();
    }
    EXPECT_EQ(NoteInFile(database_, liid_), c.stored);
  }
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(NoteLeaveTest, OpenDatabaseAsksForTheChangedNoteFirst) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  const fs::path other = folder_.Path() / "另一个库.fvd";
  FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), other.string());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    CMainFrame* frame = StartWithChangedNote(c.diskFull);
    ASSERT_TRUE(frame);
    Boxes boxes;
    {
      Folivex::Test::FileChooserUser chooser({other});
      boxes = ThroughCommand(frame, CommandIds::kOpenDatabase, c);
      EXPECT_EQ(chooser.Count(), 1);
    }
    ExpectOneQuestion(c, boxes);
    EXPECT_EQ(GetSysManager()->GetDatabaseFileName(), c.leaves ? other.string() : database_);
    if (c.leaves) {
      EXPECT_FALSE(pane_->IsModified());
      Close();
    } else {
      ExpectTheTypedNoteKept();
      CloseDroppingTheNote();
    }
    EXPECT_EQ(NoteInFile(database_, liid_), c.stored);
    // The next start opens the first database again.
    ASSERT_TRUE(profile_.WriteProfileString("Opened DB List", "File1", database_));
  }
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(NoteLeaveTest, NewAsksForTheChangedNoteFirst) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    CMainFrame* frame = StartWithChangedNote(c.diskFull);
    ASSERT_TRUE(frame);
    auto* editor = FindDescendant<CEditHtmView>(frame);
    ASSERT_TRUE(editor);
    const Boxes boxes = ThroughCommand(frame, ListCommandIds::kNewRecord, c);
    ExpectOneQuestion(c, boxes);
    if (c.leaves) {
      EXPECT_TRUE(WaitFor([&] { return editor->GetCurrentRecord() && editor->GetCurrentRecordId() == 0; },
                          "the new record in the editor", [&] {
                            return std::string(editor->GetCurrentRecord() ? "a record" : "no record") +
                                   " in the editor, id " + std::to_string(editor->GetCurrentRecordId()) +
                                   (editor->IsModified() ? ", changed" : "") +
                                   (PageScriptAwaited() ? ", a page script awaited" : "");
                          }));
      EXPECT_FALSE(pane_->IsModified());
    } else {
      EXPECT_EQ(editor->GetCurrentRecordId(), liid_);
      ExpectTheTypedNoteKept();
    }
    // The new record is not kept either.
    CloseDroppingTheNote();
    EXPECT_EQ(NoteInFile(database_, liid_), c.stored);
  }
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
