// The main frame's own commands and task messages in a real frame: the
// quick-access editor (35001), the undo command's state and its folder
// replay, the task messages through the message layer, and a corner
// notice's link closing the notice.
#include "Folivex/shell/frame/MainFrame.h"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/EventWait.h"
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>

#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/frame/QuickAccessDlg.h"
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/ui/CommandIds.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MessageWindow.h"
#include "SRC/BackgroundTasks.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

using Folivex::Test::DispatchUntil;

// Stands in for a mouse click by sending the button event synchronously, so its effects are
// complete on return. The event starts at the button and propagates to its parents like a real
// one. The button must not be null.
void Click(wxWindow* button) {
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// Gives every test a shown main frame that runs on a temporary program folder. The member order
// matters: profileDir_ reads the path of folder_, so folder_ must be declared first, and both
// exist before the constructor body creates the frame.
class MainFrameCommandsTest : public testing::Test {
 protected:
  // Uses EXPECT because gtest's ASSERT macros cannot be used in a constructor. The single
  // quick-access entry, 5203, is the starting row that the editor test extends.
  MainFrameCommandsTest() {
    folder_.WriteFile("userconfig.xml",
                      "<userconfig><FIRSTRUN>0</FIRSTRUN><SETUP><QuickAccessControl><ControlID>5203</ControlID>"
                      "</QuickAccessControl></SETUP></userconfig>");
    frame_ = new CMainFrame;
    EXPECT_TRUE(frame_->LoadFrame());
    frame_->Show();
    // Showing a window can take effect only after some events, so these are dispatched until it is
    // really on screen.
    EXPECT_TRUE(DispatchUntil([&] { return frame_->IsShownOnScreen(); }));
  }
  ~MainFrameCommandsTest() override {
    // A test's undo handler may capture its local variables, which are gone by now, so it is
    // dropped before the frame is destroyed and events run again.
    SetFolderUndoHandler({});
    if (frame_) frame_->Destroy();
    wxYield();
  }

  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  CMainFrame* frame_ = nullptr;
};

TEST_F(MainFrameCommandsTest, QuickAccessEditorAddsACommandToTheRow) {
  ModalWatchdog watchdog;
  OnModal<CQuickAccessDlg> user([](CQuickAccessDlg& dialog) {
    auto* candidates = dynamic_cast<wxListBox*>(dialog.FindWindow(CQuickAccessDlg::kCandidatesId));
    ASSERT_TRUE(candidates);
    // The first candidate is tab 11's first command, "新建".
    candidates->SetSelection(0);
    Click(dialog.FindWindow(CQuickAccessDlg::kAddId));
    Folivex::Test::SaveWindowScreenshot(&dialog, "quick-access-dialog.png");
    // The row is compared only after OK has ended the dialog and the command has returned; the
    // added command must stand behind the configured 5203, as the vector comparison is ordered.
    dialog.EndModal(wxID_OK);
  });
  EXPECT_TRUE(frame_->IsCommandEnabled(CommandIds::kCustomizeQuickAccess));
  EXPECT_TRUE(frame_->ExecuteCommand(CommandIds::kCustomizeQuickAccess));
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(user.Count(), 1);
  EXPECT_EQ(frame_->GetQuickAccessBar()->GetQuickAccessControls(),
            (std::vector<int>{5203, CommandIds::kNewRecord}));
}

TEST_F(MainFrameCommandsTest, UndoIsEnabledOnlyByWhatCanBeReplayed) {
  EXPECT_FALSE(frame_->IsCommandEnabled(CommandIds::kUndo));
  int replayed = 0;
  // The counter shows that asking whether undo is enabled never replays anything: the test only
  // queries the command, so it must still be 0 at the end.
  SetFolderUndoHandler([&](const UndoRecord& record) {
    ++replayed;
    return record.kind == UndoRecord::kFolderAdded;
  });

  // A folder kind needs its folder: a record without one undoes nothing.
  UndoRecord record;
  record.kind = UndoRecord::kFolderAdded;
  SetUndoRecord(record);
  EXPECT_FALSE(frame_->IsCommandEnabled(CommandIds::kUndo));

  // Recycled records are identified by their ids, so this record enables undo although no folder
  // is set.
  record.ids = {1, 2};
  record.kind = UndoRecord::kRecordsRecycled;
  SetUndoRecord(record);
  EXPECT_TRUE(frame_->IsCommandEnabled(CommandIds::kUndo));
  ClearUndoRecord();
  EXPECT_FALSE(frame_->IsCommandEnabled(CommandIds::kUndo));
  EXPECT_EQ(replayed, 0);

  // Another database: the record named this one's records and goes.
  CComPtr<IUserTable> database;
  ASSERT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
  GetSysManager()->ReplaceDatabase(database);
  // Set again after the replacement, not before it, because replacing the database discards the
  // pending record. Putting null in its place then shows exactly that.
  SetUndoRecord(record);
  ASSERT_TRUE(frame_->IsCommandEnabled(CommandIds::kUndo));
  GetSysManager()->ReplaceDatabase(nullptr);
  EXPECT_FALSE(frame_->IsCommandEnabled(CommandIds::kUndo));
}

// The records directly in a folder.
std::vector<std::int32_t> RecordsIn(IUserTable& database, std::int32_t folderId) {
  CComPtr<ILIFolder> folder;
  EXPECT_EQ(database.GetFolder(folderId, &folder), S_OK);
  CComPtr<ILIRecordCollection> records;
  EXPECT_EQ(folder->GetRecords("", 0, &records), S_OK);
  std::int32_t count = 0;
  records->GetCount(&count);
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    records->GetItemId(i, &id);
    ids.push_back(id);
  }
  return ids;
}

// Plays the list's part by hand: three records are created in a new folder, moved to the recycle
// bin and described in an UndoRecord, and then the frame's undo command has to bring them back.
TEST_F(MainFrameCommandsTest, UndoPutsRecycledRecordsBackOnce) {
  folder_.CopyFromBuild("NewUserTab.fvt");
  CComPtr<IUserTable> database;
  ASSERT_EQ(CreateInstance(CLSID_UserTable, &database), S_OK);
  ASSERT_EQ(database->Open((folder_.Path() / "NewUserTab.fvt").string(), ""), S_OK);
  GetSysManager()->ReplaceDatabase(database);

  CComPtr<ILIFolder> root;
  ASSERT_EQ(database->GetFolder(1, &root), S_OK);
  CComPtr<ILIFolder> folder;
  ASSERT_EQ(root->AddChildFolder("综述", &folder), S_OK);
  std::int32_t folderId = 0;
  folder->GetId(&folderId);
  std::vector<std::int32_t> ids;
  for (const char* title : {"一", "二", "三"}) {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(folder->NewRecord(&record), S_OK);
    // Field 7 takes the title here. Field 0, read after Save, gives the id that the deletion and
    // the undo record work with.
    ASSERT_EQ(record->PutField(Variant(7), Variant(std::string(title))), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
    Variant liid;
    record->GetField(Variant(0), &liid);
    ids.push_back(liid.ToInt32().value_or(0));
  }

  // The list put them into the recycle bin and wrote the record.
  std::string list;
  // Builds a comma-separated list and cuts the last comma, so ids 1, 2 and 3 would give "1,2,3".
  // The cut needs at least one id, which the loop above provides.
  for (std::int32_t id : ids) list += std::to_string(id) + ",";
  list.pop_back();
  ASSERT_EQ(database->DeleteRecords(list, folderId, kDeleteToRecycleBin), S_OK);
  UndoRecord record;
  record.ids = ids;
  record.kind = UndoRecord::kRecordsRecycled;
  // folderA names the folder the records were taken from, which is where the undo has to put them.
  record.folderA = folderId;
  SetUndoRecord(record);

  EXPECT_TRUE(frame_->ExecuteCommand(CommandIds::kUndo));
  // The same ids in the same order, so the records themselves came back rather than copies with
  // new ids.
  EXPECT_EQ(RecordsIn(*database, folderId), ids);
  EXPECT_TRUE(RecordsIn(*database, kRecycleBinFolder).empty());
  EXPECT_FALSE(frame_->IsCommandEnabled(CommandIds::kUndo)) << "until a new operation is recorded";
  GetSysManager()->ReplaceDatabase(nullptr);
}

TEST_F(MainFrameCommandsTest, TaskMessagesReachTheFrame) {
  // The messages go to the window registered under the frame's number, the way other code would
  // reach it, and SendMessage returns the handler's own result.
  const HWND window = GetRegisteredWindow(WindowNumbers::MainFrame);
  ASSERT_TRUE(window);
  // An unknown kind only sets the tip's state; nothing runs, so the frame
  // may close without asking.
  EXPECT_EQ(SendMessage(window, WM_TASK_STARTED, 16, 0), 0);
  EXPECT_EQ(SendMessage(window, WM_TASK_STOP, 16, 0), 0);
  EXPECT_EQ(SendMessage(window, WM_RESET_UPDATE_PLUGINS, 0, 0), 0);
  // Asked only after the start and stop messages, so that a task wrongly left running would show
  // up as a different answer.
  EXPECT_EQ(SendMessage(window, WM_QUERY_STOP_TASKS, 0, 0), 1);
}

TEST_F(MainFrameCommandsTest, TheLinkOfANoticeClosesIt) {
  // The weak reference turns null when the notice window is deleted, so it can be tested after the
  // notice is gone, where a plain pointer would dangle.
  wxWeakRef<CPopupNotice> notice(ShowRtfNoticeWithCounts(500, 0, 3, ""));
  ASSERT_TRUE(notice);
  // Both items live on the stack, which suffices because SendMessage returns only after the
  // handler has finished.
  PopupNoticeItem other{0, "", notice.get()};
  EXPECT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_POPUP_NOTIFY, kPopupItemClicked,
                        reinterpret_cast<LPARAM>(&other)),
            1);
  // Gives a queued deletion the chance to run, since otherwise the notice could look alive merely
  // because its closing was still pending.
  wxYield();
  EXPECT_TRUE(notice) << "only the link closes it";
  PopupNoticeItem link{CPopupNoticeLayout::kLinkId, "", notice.get()};
  SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_POPUP_NOTIFY, kPopupItemClicked,
              reinterpret_cast<LPARAM>(&link));
  // The notice need not be gone when SendMessage returns, so events are dispatched until the weak
  // reference is null.
  EXPECT_TRUE(DispatchUntil([&] { return !notice; }));
}

}  // namespace
