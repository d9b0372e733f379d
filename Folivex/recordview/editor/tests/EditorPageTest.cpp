// The record editor on a literature page over a fixture database, with the
// real page: typing into a field, Ctrl+S in the page, the list's row after
// the save, a new record, a change of the literature type, leaving a changed
// record, and the word processor told of saves.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/frame.h>

#include "FolIO/ILIRecord.h"
#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/editor/tests/EditorPageFixture.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"
#include "SRC/WordAddinChannel.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WordAddinStandIn.h"

namespace {

using namespace RecordPaneTest;

TEST_F(EditorPage, TypeAndSaveWithCtrlS) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 3);
  OpenPage();
  ShowFolder(folder, 3);
  ShowRecord(ids[1]);

  // Ctrl+S pressed in the page saves; the list's row shows the new title.
  TypeTitle("Aspirin and stroke");
  PressCtrlS();
  ASSERT_TRUE(DispatchUntil([&] { return Title(ids[1]) == "Aspirin and stroke"; })) << LastReport();
  EXPECT_TRUE(DispatchUntil([&] { return ListShows("Aspirin and stroke"); }));
  EXPECT_FALSE(editor->IsModified());
  Folivex::Test::SaveWindowScreenshot(frame, "record_editor.png");

  // Batch runs learn of a change through the editor's state.
  TypeTitle("Not kept");
  ASSERT_EQ(RecordEditorState::Get(), static_cast<IRecordEditorState*>(editor));
  EXPECT_TRUE(RecordEditorState::Get()->IsModified());
  EXPECT_EQ(RecordEditorState::Get()->GetCurrentRecordId(), ids[1]);
}

// A record updated behind the editor (an update from the web stores new
// fields and sends its notice): the editor shows the stored record, and a
// field typed afterwards is saved on top of the update, not over it.
TEST_F(EditorPage, ARecordUpdatedBehindTheEditorIsWhatItsNextSaveStartsFrom) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  ShowFolder(folder, 2);
  ShowRecord(ids[0]);
  {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(db->GetRecord(ids[0], nullptr, &record), S_OK);
    ASSERT_EQ(record->PutField(Variant("Title"), Variant("Updated from the web")), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
  }
  NotifyRecordsUpdated({ids[0]});
  ASSERT_TRUE(WaitForPage([&] { return PageTitle() == "Updated from the web"; })) << PageTitle();
  EXPECT_TRUE(DispatchUntil([&] { return ListShows("Updated from the web"); }));

  RunScript(
      "var e = document.querySelector('tr[data-sid=\"Vol\"] .fv-edit'); e.focus();"
      " document.execCommand('selectAll'); document.execCommand('insertText', false, '12'); return 'done';");
  ASSERT_TRUE(DispatchUntil([&] { return editor->IsModified(); }));
  PressCtrlS();
  ASSERT_TRUE(DispatchUntil([&] {
    return Scalar("SELECT Vol FROM Literature WHERE LIID=" + std::to_string(ids[0])) == "12";
  })) << LastReport();
  EXPECT_EQ(Title(ids[0]), "Updated from the web");
}

// Another row made current while the page holds a change: the page frame
// asks, and the answer decides whether the change is stored and whether the
// editor moves on. A 是 whose save fails (the disk full) keeps the record
// and its change in the page, and says why.
TEST_F(EditorPage, LeavingAChangedRecordAsks) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 3);
  OpenPage();
  ShowFolder(folder, 3);
  const struct {
    const char* label;
    int answer;
    bool diskFull;
    bool stored;
    bool movesOn;
  } cases[] = {
      {"Yes", IDYES, false, true, true},
      {"No", IDNO, false, false, true},
      {"Cancel", IDCANCEL, false, false, false},
      {"Yes with the disk full", IDYES, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ShowRecord(ids[0]);
    const std::string before = Title(ids[0]);
    const std::string typed = std::string("Answered ") + c.label;
    TypeTitle(typed);
    if (c.diskFull) RefuseSaves();
    const std::size_t reports = Reported().size();
    {
      BoxAnswerer answer(c.answer);
      MakeCurrent(ids[2]);
      if (c.movesOn) {
        ASSERT_TRUE(WaitForPage([&] { return editor->GetCurrentRecordId() == ids[2]; }));
      }
      EXPECT_EQ(answer.texts, std::vector<std::string>{"题录文件已经改变，是否保存？"});
      EXPECT_EQ(answer.captions, std::vector<std::string>{"询问"});
    }
    if (c.diskFull) {
      AcceptSaves();
      ASSERT_EQ(Reported().size(), reports + 1) << "the failed save is not told";
      EXPECT_NE(LastReport().find("database or disk is full"), std::string::npos) << LastReport();
    }
    EXPECT_EQ(Title(ids[0]), c.stored ? typed : before) << LastReport();
    EXPECT_EQ(editor->GetCurrentRecordId(), c.movesOn ? ids[2] : ids[0]);
    EXPECT_EQ(editor->IsModified(), !c.movesOn);
    if (!c.movesOn) {
      EXPECT_EQ(PageTitle(), typed);
      editor->SetModified(false);
    }
  }
}

// "新建" again while the new record's page holds typed text: the question
// first. 取消, and a 是 whose save fails, keep the first record with its
// text, which Ctrl+S then stores; 否 and 是 open a new empty page, 是 after
// storing the first record.
TEST_F(EditorPage, NewAgainOverAChangedNewRecordAsks) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  ShowFolder(folder, 2);
  const auto newRecord = [] {
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND,
                static_cast<WPARAM>(ListCommandIds::kNewRecord));
  };
  const auto storedWith = [&](const std::string& title) {
    return Scalar("SELECT COUNT(*) FROM Literature WHERE Title='" + title + "'");
  };
  const struct {
    const char* label;
    int answer;
    bool diskFull;
    bool staysOnFirst;
    bool firstStored;
  } cases[] = {
      {"Cancel", IDCANCEL, false, true, false},
      {"Yes with the disk full", IDYES, true, true, false},
      {"No", IDNO, false, false, false},
      {"Yes", IDYES, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ShowRecord(ids[0]);
    newRecord();
    ASSERT_TRUE(WaitForPage([&] { return editor->GetCurrentRecord() && editor->GetCurrentRecordId() == 0; }));
    const CComPtr<ILIRecord> first = editor->GetCurrentRecord();
    const std::string typed = std::string("First new, ") + c.label;
    TypeTitle(typed);
    if (c.diskFull) RefuseSaves();
    {
      BoxAnswerer answer(c.answer);
      newRecord();
      if (!c.staysOnFirst) {
        ASSERT_TRUE(WaitForPage([&] { return editor->GetCurrentRecord() && editor->GetCurrentRecord() != first.Get(); }));
      }
      EXPECT_EQ(answer.texts, std::vector<std::string>{"题录文件已经改变，是否保存？"});
    }
    if (c.diskFull) AcceptSaves();
    Drain();
    EXPECT_EQ(editor->GetCurrentRecord() == first.Get(), c.staysOnFirst);
    EXPECT_EQ(PageTitle(), c.staysOnFirst ? typed : "");
    EXPECT_EQ(editor->IsModified(), c.staysOnFirst);
    EXPECT_EQ(storedWith(typed), c.firstStored ? "1" : "0") << LastReport();
    // Ctrl+S stores what the page holds now, whichever page it is.
    const std::string kept = c.staysOnFirst ? typed : std::string("Second new, ") + c.label;
    if (!c.staysOnFirst) TypeTitle(kept);
    PressCtrlS();
    EXPECT_TRUE(DispatchUntil([&] { return storedWith(kept) == "1"; })) << LastReport();
    EXPECT_FALSE(editor->IsModified());
  }
}

// "新建" of the list: the editor shows a new record; the first Ctrl+S stores
// it, later saves change that one row and add none.
TEST_F(EditorPage, ANewRecordIsStoredOnce) {
  const std::int32_t folder = AddFolder(1, "心血管");
  AddRecords(folder, 2);
  OpenPage();
  ShowFolder(folder, 2);
  const std::string records = Scalar("SELECT COUNT(*) FROM Literature");

  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND, static_cast<WPARAM>(ListCommandIds::kNewRecord));
  ASSERT_TRUE(WaitForPage([&] { return editor->GetCurrentRecord() && editor->GetCurrentRecordId() == 0; }));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature"), records);

  TypeTitle("Statins in the elderly");
  PressCtrlS();
  ASSERT_TRUE(DispatchUntil([&] { return editor->GetCurrentRecordId() != 0; })) << LastReport();
  const std::int32_t liid = editor->GetCurrentRecordId();
  EXPECT_EQ(Title(liid), "Statins in the elderly");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FolderNexus WHERE LIID=" + std::to_string(liid) +
                   " AND FOID=" + std::to_string(folder)),
            "1");
  EXPECT_TRUE(DispatchUntil([&] { return list->GetItemCount() == 3 && ListShows("Statins in the elderly"); }));

  TypeTitle("Statins in the very elderly");
  PressCtrlS();
  ASSERT_TRUE(DispatchUntil([&] { return Title(liid) == "Statins in the very elderly"; })) << LastReport();
  PressCtrlS();
  Drain();
  EXPECT_EQ(editor->GetCurrentRecordId(), liid);
  EXPECT_EQ(std::stoi(Scalar("SELECT COUNT(*) FROM Literature")), std::stoi(records) + 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature WHERE Title LIKE 'Statins%'"), "1");
  EXPECT_TRUE(DispatchUntil([&] { return ListShows("Statins in the very elderly"); }));
  EXPECT_EQ(list->GetItemCount(), 3);
}

// Another type chosen in the page: the page comes back with the new type's
// captions and what was typed, still unsaved; Ctrl+S stores the type.
TEST_F(EditorPage, ALiteratureTypeChange) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  ShowFolder(folder, 2);
  ShowRecord(ids[1]);
  ASSERT_EQ(Scalar("SELECT Type FROM Literature WHERE LIID=" + std::to_string(ids[1])), kJournalType);
  const auto caption = [&](const std::string& sid) {
    for (const EditorBookmark& mark : editor->Controller().GetBookmarks())
      if (mark.sid == sid) return mark.name;
    return std::string();
  };
  EXPECT_EQ(caption("Author"), "作者");
  EXPECT_EQ(caption("ISSN"), "ISSN");

  TypeTitle("Clinical pharmacology");
  RunScript(std::string("var s = document.querySelector('select.fv-type'); s.value = '") + kBookType +
            "'; s.dispatchEvent(new Event('change')); return 'sent';");
  ASSERT_TRUE(WaitForPage([&] { return caption("Author") == "著者"; })) << LastReport();
  EXPECT_EQ(caption("ISSN"), "ISBN");
  EXPECT_EQ(editor->Controller().GetTypeGuid(), kBookType);
  EXPECT_EQ(PageTitle(), "Clinical pharmacology");
  EXPECT_EQ(RunScript("return document.querySelector('select.fv-type').value;"), kBookType);
  Folivex::Test::SaveWindowScreenshot(frame, "record_editor_type_change.png");
  EXPECT_TRUE(editor->IsModified());
  EXPECT_EQ(Scalar("SELECT Type FROM Literature WHERE LIID=" + std::to_string(ids[1])), kJournalType);

  PressCtrlS();
  ASSERT_TRUE(DispatchUntil([&] { return Title(ids[1]) == "Clinical pharmacology"; })) << LastReport();
  EXPECT_EQ(Scalar("SELECT Type FROM Literature WHERE LIID=" + std::to_string(ids[1])), kBookType);
  EXPECT_FALSE(editor->IsModified());
}

// The list hands each show request's word-processor flag to the editor:
// with it a save tells the word processor which record was saved.
TEST_F(EditorPage, AShowRequestDecidesWhetherSavesReachTheWordProcessor) {
  Folivex::Test::PrivateBus bus;
  Folivex::Test::TempProgramFolder runtime;
  Folivex::Test::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
  Folivex::Test::WordAddinStandIn addin;
  addin.PublishSelf();
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 3);
  OpenPage();
  ShowFolder(folder, 3);
  const struct {
    std::int32_t wordNotify;
    std::int32_t record;
  } cases[] = {{1, ids[1]}, {0, ids[2]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wordNotify);
    const std::size_t callsBefore = addin.Calls().size();
    ListShowRequest request;
    request.kind = ListShowRequest::kRecord;
    request.force = 1;
    request.tab = -1;
    request.notifyWindow = nullptr;
    request.recordId = c.record;
    request.selectRecord = c.record;
    request.wordNotify = c.wordNotify;
    ASSERT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS,
                          reinterpret_cast<WPARAM>(&request)),
              1);
    ASSERT_TRUE(WaitForPage([&] { return editor->GetCurrentRecordId() == c.record; }));
    TypeTitle("Saved with flag " + std::to_string(c.wordNotify));
    PressCtrlS();
    ASSERT_TRUE(DispatchUntil([&] { return !editor->IsModified(); })) << LastReport();
    const auto calls = addin.Calls();
    ASSERT_EQ(calls.size() - callsBefore, c.wordNotify ? 1u : 0u);
    if (c.wordNotify) {
      EXPECT_EQ(calls.back().code, WordAddinChannel::kRecordSaved);
      EXPECT_EQ(calls.back().type, "u");
    }
  }
}

}  // namespace
