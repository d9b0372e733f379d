// The literature list's commands over a database of its own: the record
// clipboard (copy question, paste once, foreign blocks), deletions with the
// refocus and the undo record, restore, marks, the favourites picker, the
// sort dialog, the print preview and the export answer; screenshots of the
// dialogs.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ui/ExportDialog.h"
#include "FolIO/ui/ExportDlg.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/ClipboardFormats.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/ListShowRequest.h"
#include "Folivex/library/records/RecordBlock.h"
#include "Folivex/library/views/LiteratureSortDlg.h"
#include "Folivex/library/views/PrintHtmlCtrl.h"
#include "Folivex/library/views/SelDirDlg.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"
#include "SRC/WordAddinChannel.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WordAddinStandIn.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/treectrl.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <gtk/gtk.h>
#include <httplib.h>

#include <poppler-document.h>
#include <poppler-page.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

namespace LibraryViewsTest {
// Named: the command numbers it uses stay out of the tests built with it.
namespace ListCommandsCases {

using namespace LibraryMessages;
using namespace ListCommandIds;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

// Asks the database for its own connection object and wraps it for direct SQL, so a test can read
// or change rows behind the list's back. A failing GetConnection ends the helper before the
// pointer is used.
SqlConnection Connection(IUserTable* database) {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection));
  return SqlConnection(connection.Get());
}

// Hands a synthetic button event straight to the button's handler, so the handler has run when
// Click returns. The id must name a window inside the dialog, because the result of FindWindow is
// used as it is.
void Click(wxDialog& dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog.FindWindow(id));
  dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// Gives each test two folders under node 1 and an undo record that the list's commands fill. The
// helpers send messages to the list as the frame would and read results back from the database, so
// a test can compare what is shown with what is stored.
class ListCommandsTest : public LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    // Registered before any command runs, so that what a command leaves for undo lands in the
    // member the tests look at.
    SetUndoRecordTarget(&undo);
    ShowPage(false);
    folderA = AddFolder(1, "甲");
    folderB = AddFolder(1, "乙");
  }
  void TearDown() override {
    // The target points into this fixture object, which goes away after the test, so it is taken
    // back first.
    SetUndoRecordTarget(nullptr);
    // The clipboard outlives the test: a record block left on it would enable the paste in the
    // next one.
    if (wxTheClipboard->Open()) {
      wxTheClipboard->Clear();
      wxTheClipboard->Close();
    }
    LibraryViewsFixture::TearDown();
  }
  // Returns the list's answer to the message. Requests passed as a pointer in wParam may live on
  // the caller's stack, since their fields are read back or dropped only after this returns.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessage(Platform::MessageWindow::FromWindow(list), message, wParam, lParam);
  }
  // Loads a folder by the list's message and returns once its rows are in. The answer 1 only says
  // that the request was taken; the rows come later, hence the wait and the drain. A failed ASSERT
  // leaves this helper alone, and the calling test goes on.
  void ShowFolder(std::int32_t folder) {
    ListShowRequest request;
    request.kind = ListShowRequest::kNode;
    request.force = 1;
    request.nodeCode = folder;
    request.selectRecord = 0;
    ASSERT_EQ(Send(WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&request)), 1);
    ASSERT_TRUE(WaitForList());
    Drain();
  }
  // The state the frame's update pass would get.
  bool Enabled(int command) {
    // Events still queued, such as a selection change, are handled first, or the state would
    // describe the list as it was before them.
    Drain();
    return Send(WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(command)) == kCommandEnabled;
  }
  // The paste state follows the clipboard once it has answered.
  bool PasteBecomes(bool enabled) {
    // Asks again and again while events are dispatched, so it serves both directions: true waits
    // for the paste to become available, false for it to go away.
    return DispatchUntil([&] { return Enabled(kPaste) == enabled; });
  }
  // Leaves exactly the given rows selected; an empty list selects nothing. The focus is not set
  // here, so tests that depend on it set it themselves.
  void Select(std::initializer_list<int> rows) {
    for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (int row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  // Reads the folder's records from the database, not from the list, in rising LIID order.
  // Expected values taken in list order have to be sorted before they are compared with this.
  std::vector<std::int32_t> FolderRecords(std::int32_t folder) const {
    std::vector<std::int32_t> ids;
    Connection(db.Get()).ForEach("SELECT LIID FROM FolderNexus WHERE FOID=? ORDER BY LIID", {Variant(folder)},
                                 [&](int, const char* const* values, const int*) {
                                   // The callback's 1 lets the walk go on to the next row.
                                   ids.push_back(std::atoi(values[0]));
                                   return 1;
                                 });
    return ids;
  }
  // Asks only whether the format is on offer and does not fetch the block. A clipboard that cannot
  // be opened counts as holding no records, and it is closed again at once so that a command can
  // open it.
  static bool ClipboardHasRecords() {
    if (!wxTheClipboard->Open()) return false;
    const bool has = wxTheClipboard->IsSupported(wxDataFormat(kLiDataDragDropFormat));
    wxTheClipboard->Close();
    return has;
  }

  UndoRecord undo;
  std::int32_t folderA = 0;
  std::int32_t folderB = 0;
  ModalWatchdog watchdog;
};

// Three records go from folder A into folder B, which holds ten: the copies become rows 10 to 12
// of 13, all selected, with the focus on the last. The paste also empties the clipboard, so a
// second one finds nothing.
TEST_F(ListCommandsTest, CopyWithoutFilesAsksNothingAndAPasteTakesTheBlockOnce) {
  const Ids records = AddRecords(folderA, 3);
  AddRecords(folderB, 10);
  ShowFolder(folderA);
  // A message box would hold the test inside its modal loop. Should one appear, this reports it
  // and closes it, so the test fails instead of hanging.
  OnModal<CMessageBox> nobody([](CMessageBox& box) { ADD_FAILURE() << "asked"; box.EndModal(IDCANCEL); });
  list->OnCommand(kSelectAll);
  EXPECT_FALSE(Enabled(kSelectAll)) << "everything is selected";
  ASSERT_TRUE(list->OnCommand(kCopy));
  ASSERT_TRUE(ClipboardHasRecords());

  ShowFolder(folderB);
  ASSERT_EQ(list->GetItemCount(), 10);
  EXPECT_TRUE(PasteBecomes(true));
  ASSERT_TRUE(list->OnCommand(kPaste));
  // The pasted rows arrive while events are dispatched, so the count is waited for before the
  // selection is read.
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == 13; }));
  EXPECT_EQ(list->GetSelectedRows(), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(list->GetFocusedRow(), 12);
  EXPECT_EQ(FolderRecords(folderB).size(), 13u) << "copies filed into folder B";
  EXPECT_EQ(undo.kind, UndoRecord::kRecordsCopied);
  // The undo entry names the folder that received the copies, not the one they came from.
  EXPECT_EQ(undo.folderA, folderB);
  EXPECT_EQ(undo.ids.size(), 3u);

  EXPECT_FALSE(ClipboardHasRecords()) << "a block is pasted once";
  EXPECT_TRUE(PasteBecomes(false));
  // Called although the command is disabled, to show that the paste itself also does nothing
  // without a block and does not rely on its disabled state.
  list->OnCommand(kPaste);
  // Lets anything the second paste may have posted take effect before the count is checked.
  Drain();
  EXPECT_EQ(list->GetItemCount(), 13);
  EXPECT_FALSE(watchdog.Fired());
  (void)records;
}

// The question comes before anything is written, so Cancel leaves the clipboard without a record
// block. Fewer records, as in the three copied above, carry no file and raise no question.
TEST_F(ListCommandsTest, CopyQuestionCancelKeepsTheClipboard) {
  AddRecords(folderA, 6);  // the sixth has a full-text file
  ShowFolder(folderA);
  list->OnCommand(kSelectAll);
  std::string asked;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    asked = box.GetTitle().utf8_string();
    box.EndModal(IDCANCEL);
  });
  list->OnCommand(kCopy);
  EXPECT_EQ(asked, "询问");
  EXPECT_FALSE(ClipboardHasRecords());
}

// The block is well formed and differs only in its database id. Were that id not checked, ids 1 to
// 3 could be looked up here and folder B would no longer hold its four records.
TEST_F(ListCommandsTest, ABlockOfAnotherDatabaseIsRefusedAndNothingChanges) {
  AddRecords(folderB, 4);
  ShowFolder(folderB);
  LiteratureClipboardData foreign;
  foreign.database = NewGuid();
  foreign.sourceFolder = folderA;
  foreign.mode = 1;
  foreign.ids = {1, 2, 3};
  const auto bytes = WriteRecordBlock(foreign);
  ASSERT_TRUE(wxTheClipboard->Open());
  // The clipboard takes ownership of the data object given to SetData, so it is allocated with new
  // and not deleted here.
  auto* data = new wxCustomDataObject(wxDataFormat(kLiDataDragDropFormat));
  data->SetData(bytes.size(), bytes.data());
  wxTheClipboard->SetData(data);
  wxTheClipboard->Close();
  std::string shown;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    // The text is read while the box is up, because the box and its label are gone when the
    // command returns.
    shown = static_cast<wxWindow*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string();
    // The frame's update pass runs inside the box while the paste holds the
    // clipboard open: neither the list's nor the tree's paste state may open
    // it again.
    Enabled(kPaste);
    tree->UpdateCommand(FolderCommand::kPaste);
    box.EndModal(IDOK);
  });
  list->OnCommand(kPaste);
  EXPECT_EQ(shown, RecordBlockRefusalText(RecordBlockStatus::kForeignDatabase));
  EXPECT_EQ(FolderRecords(folderB).size(), 4u);
  EXPECT_EQ(list->GetItemCount(), 4);
}

// Follows one pair of records from folder A into folder 99, the recycle bin, brings one back and
// deletes the other for good. The question, the undo entry and the folder contents are checked at
// each stage.
TEST_F(ListCommandsTest, DeleteIntoTheRecycleBinRefocusesAndLeavesAnUndo) {
  const Ids records = AddRecords(folderA, 5);
  ShowFolder(folderA);
  Select({3, 4});
  // Taken before the delete, since afterwards the rows no longer exist to ask for their ids.
  const Ids deleted{list->GetRecordId(3), list->GetRecordId(4)};
  std::string question;
  // This handler stays in place to the end of the test, so `question` holds the text of the latest
  // box, the later delete's included.
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    question = static_cast<wxWindow*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string();
    box.EndModal(IDYES);
  });
  list->OnEditDelete(false);
  EXPECT_EQ(question, "确实要把题录文件放入回收站吗？");
  EXPECT_EQ(list->GetItemCount(), 3);
  // Row 3 was the first one deleted and only rows 0 to 2 remain, so the focus falls back to the
  // first row.
  EXPECT_EQ(list->GetFocusedRow(), 0) << "the first deleted row lay beyond the new end";
  EXPECT_EQ(undo.kind, UndoRecord::kRecordsRecycled);
  EXPECT_EQ(undo.folderA, folderA);
  EXPECT_EQ(undo.ids, deleted);
  EXPECT_EQ(FolderRecords(folderA).size(), 3u);
  // The undo entry keeps the ids in list order, but this query sorts by id, and the list's sort
  // may put the higher id first. Hence the smaller and the larger of the two.
  EXPECT_EQ(FolderRecords(99), (Ids{std::min(deleted[0], deleted[1]), std::max(deleted[0], deleted[1])}));

  // In the recycle bin: restore is enabled, a delete is for good and leaves
  // no undo entry.
  ShowFolder(99);
  EXPECT_FALSE(Enabled(kPaste)) << "nothing is pasted into the recycle bin";
  Select({0});
  EXPECT_TRUE(Enabled(kRestore));
  list->OnCommand(kRestore);
  // One of the two recycled records goes back: the bin drops from 2 to 1 and folder A rises from 3
  // to 4.
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(FolderRecords(folderA).size(), 4u);
  // Emptied so that ids left by the first delete cannot hide whether the final delete wrote an
  // entry.
  undo = UndoRecord{};
  Select({0});
  list->OnEditDelete(false);
  EXPECT_EQ(question, "确实要删除题录文件吗？");
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(undo.ids.empty());
  EXPECT_EQ(pageFrame->Of(WM_RECORD_CHANGED).back().change->kind, RecordChangeRequest::kNoRecord)
      << "an empty list leaves the record panes empty";
  (void)records;
}

// Folder 5 holds two rows of different kinds: a link to a record that also lives in folder A, and
// a record filed nowhere else. Deleting both must drop the link of the first and send the second
// to the recycle bin.
TEST_F(ListCommandsTest, DeletingInTheFavouritesKeepsRecordsFiledElsewhere) {
  const Ids records = AddRecords(folderA, 2);
  const Ids alone = AddRecords(5, 1);
  Connection(db.Get()).Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(5,?)", {Variant(records[0])});
  ShowFolder(5);
  ASSERT_EQ(list->GetItemCount(), 2);
  OnModal<CMessageBox> user([&](CMessageBox& box) { box.EndModal(IDYES); });
  // A failure half-way (the favourites row of the record filed elsewhere
  // cannot go) leaves everything as it was, the lonely record included.
  Execute("CREATE TEMP TRIGGER KeepFavourite BEFORE DELETE ON FolderNexus WHEN OLD.FOID=5 AND OLD.LIID=" +
          std::to_string(records[0]) + " BEGIN SELECT RAISE(ABORT,'planted failure'); END");
  // RAISE(ABORT) undoes just the statement that fails; what earlier statements of the same
  // transaction did stays until it is rolled back. So the unchanged folder and the empty bin
  // depend on the command rolling back the whole delete.
  list->OnCommand(kSelectAll);
  list->OnEditDelete(true);
  EXPECT_EQ(FolderRecords(5).size(), 2u);
  EXPECT_TRUE(FolderRecords(99).empty()) << "half done";
  // With the trigger gone, the same delete can succeed. The folder is shown anew first, so the
  // second try starts from the stored rows.
  Execute("DROP TRIGGER KeepFavourite");
  ShowFolder(5);
  list->OnCommand(kSelectAll);
  list->OnEditDelete(true);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(FolderRecords(5).empty());
  EXPECT_EQ(FolderRecords(folderA), records) << "the favourites only pointed at them";
  EXPECT_EQ(FolderRecords(99), alone) << "a record kept nowhere else can be restored";
  EXPECT_EQ(undo.kind, UndoRecord::kRecordsRecycled);
  // The record that only lost its favourites row is not in the undo entry; just the one that moved
  // to the recycle bin is.
  EXPECT_EQ(undo.ids, alone) << "the records sent to the recycle bin can come back";
  EXPECT_EQ(undo.folderA, 5);
}

// The middle record is filed in both folders. Deleting it from all folders, started in folder A,
// must also remove its row in folder B and the record itself, so nothing remains to restore.
TEST_F(ListCommandsTest, DeletingFromAllFoldersIsForGood) {
  const Ids records = AddRecords(folderA, 3);
  Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(" + std::to_string(folderB) + "," + std::to_string(records[1]) +
          ")");
  ShowFolder(folderA);
  std::string question;
  OnModal<CMessageBox> user([&](CMessageBox& box) {
    question = static_cast<wxWindow*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string();
    box.EndModal(IDYES);
  });
  Select({1});
  list->OnEditDeleteAll();
  EXPECT_EQ(question, "确实从所有文件夹删除题录文件吗？此操作不可恢复");
  EXPECT_EQ(ListedIds(), (Ids{records[0], records[2]}));
  // Row 1 of three was deleted, so the record that was row 2 has moved up to index 1 and takes the
  // focus.
  EXPECT_EQ(list->GetFocusedRow(), 1) << "the row after the deleted one";
  EXPECT_TRUE(FolderRecords(folderB).empty());
  // Scalar gives the value back as text, so the count is compared with a string.
  EXPECT_EQ(Connection(db.Get()).Scalar("SELECT COUNT(*) FROM Literature WHERE LIID=" + std::to_string(records[1])),
            "0");
}

// Goes through three messages in turn: restoring all, on an empty and on a filled bin; the removal
// of a folder, shown or not; and the same removal message while no folder is shown, which runs the
// last search again.
TEST_F(ListCommandsTest, RestoreAllAndRemovedFolders) {
  AddRecords(folderA, 3);
  ShowFolder(99);
  EXPECT_EQ(Send(WM_RESTORE_ALL_RECORDS), -1) << "an empty list";
  ShowFolder(folderA);
  OnModal<CMessageBox> user([&](CMessageBox& box) { box.EndModal(IDYES); });
  Select({0, 2});
  list->OnEditDelete(false);
  ShowFolder(99);
  ASSERT_EQ(list->GetItemCount(), 2);
  // Counted before the restore, so that a notice sent earlier cannot pass for the one the restore
  // has to send.
  const std::size_t changes = pageFrame->Of(WM_RECORD_CHANGED).size();
  EXPECT_EQ(Send(WM_RESTORE_ALL_RECORDS), 0);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(list->GetSelectedRows().empty());
  // The record panes let go of the bin's record they showed.
  ASSERT_GT(pageFrame->Of(WM_RECORD_CHANGED).size(), changes) << "the record panes were not told";
  EXPECT_EQ(pageFrame->Of(WM_RECORD_CHANGED).back().change->kind, RecordChangeRequest::kNoRecord);
  EXPECT_EQ(FolderRecords(folderA).size(), 3u);

  ShowFolder(folderA);
  Send(WM_FOLDER_REMOVED, static_cast<WPARAM>(folderB));
  EXPECT_EQ(list->GetItemCount(), 3) << "another folder";
  // Only the removal of the folder on show empties the list. It also resets the source node to 0,
  // the state from which the following messages reach the search branch.
  Send(WM_FOLDER_REMOVED, static_cast<WPARAM>(folderA));
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetSourceNodeCode(), 0);

  // A search list is run again from "LastSearch", which must be an id list.
  const Ids again = AddRecords(folderB, 2);
  // The text is the id list, then "___" and a tail. With ids 4 and 5 it reads "4,5___x" and two
  // rows come back, so what follows the separator is not taken for an id.
  ASSERT_EQ(db->SetSysinfoText("LastSearch", 0, std::to_string(again[0]) + "," + std::to_string(again[1]) + "___x"),
            S_OK);
  Send(WM_FOLDER_REMOVED, static_cast<WPARAM>(folderA));
  ASSERT_TRUE(DispatchUntil([&] { return list->IsLoaded() && list->GetItemCount() == 2; }));
  ASSERT_EQ(db->SetSysinfoText("LastSearch", 0, "1) OR (1=1___x"), S_OK);
  // Static, so that the handler can write to it without a capture. Its value survives a repeated
  // run in one process, hence the clear.
  static std::string shown;
  shown.clear();
  SetTraceExceptionHandler([](const std::string& text, wxWindow*) { shown = text; });
  Send(WM_FOLDER_REMOVED, static_cast<WPARAM>(folderA));
  Drain();
  // Taken back before the checks, so that later reports go their usual way again even when a check
  // fails.
  SetTraceExceptionHandler(nullptr);
  EXPECT_NE(shown.find("1) OR (1=1"), std::string::npos) << "a value that is not an id list is reported: " << shown;
  EXPECT_EQ(list->GetItemCount(), 2) << "and nothing changes";
}

// Separates being read from being marked. The editor's message turns an unread row into status 1
// but must not overwrite the mark, status 5.
TEST_F(ListCommandsTest, ReadMarksAndTheEditorsReadMessage) {
  AddRecords(folderA, 4, 1);  // all unread
  ShowFolder(folderA);
  list->SetFocus();
  Select({0, 1});
  EXPECT_TRUE(Enabled(kMarkEssence));
  // The command works on the selection, rows 0 and 1, and leaves them at status 5.
  list->OnCommand(11030);
  const std::int32_t first = list->GetRecordId(0);
  EXPECT_EQ(list->GetRow(0)->ReadStatus, 5);
  Send(WM_SET_RECORD_READ, static_cast<WPARAM>(first), 1);
  EXPECT_EQ(list->GetRow(0)->ReadStatus, 5) << "a marked record keeps its mark";
  const std::int32_t third = list->GetRecordId(2);
  Send(WM_SET_RECORD_READ, static_cast<WPARAM>(third), 1);
  // The row is looked up by record id, so the check holds even if its position changed with the
  // status.
  EXPECT_EQ(list->GetRow(list->FindRowIndex(third))->ReadStatus, 1);
  // Rows 0 and 1 are still selected. Clearing takes row 0 from 5 to 1, the value a read record
  // has, and not back to unread.
  list->OnCommand(kClearCustomMarks);
  EXPECT_EQ(list->GetRow(0)->ReadStatus, 1);
}

// The updates that need a title in Latin letters follow the selected
// rows: the PDF update any such title among them, the PubMed update the one
// row selected, wherever the keyboard's focus is.
TEST_F(ListCommandsTest, TitleUpdatesFollowTheLanguageOfTheSelectedTitles) {
  const Ids records = AddRecords(folderA, 5);
  for (const int english : {2, 4})
    Connection(db.Get()).Execute("UPDATE Literature SET Title=? WHERE LIID=?",
                                 {Variant("Heart failure in the elderly"), Variant(records[english])});
  ShowFolder(folderA);
  ASSERT_EQ(list->GetItemCount(), 5);
  // Turns an index into `records` into its current row. The list has its own sort order, so
  // creation order and row order need not agree.
  const auto row = [&](int record) { return list->FindRowIndex(records[static_cast<std::size_t>(record)]); };
  const struct {
    const char* label;
    std::vector<int> selected;  // records
    int focused;                // a record
    bool pdf;
    bool pubMed;
  } cases[] = {
      {"two Chinese titles", {0, 1}, 0, false, false},
      {"a Chinese and an English title", {0, 2}, 0, true, false},
      {"every Chinese title", {0, 1, 3}, 3, false, false},
      {"every row", {0, 1, 2, 3, 4}, 1, true, false},
      {"an English title alone, focused", {2}, 2, true, true},
      {"an English title alone, the focus elsewhere", {4}, 1, true, true},
      {"a Chinese title alone, the focus on an English one", {1}, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The focus is placed before the selection is rebuilt, so that a case can have its focus on a
    // row outside the selection.
    list->SetItemState(row(c.focused), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    for (const int record : c.selected) list->SetItemState(row(record), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // This and the next line check the setup itself: if the toolkit moved the selection or the
    // focus along with each other, the case stops here and not at a misleading command state.
    ASSERT_EQ(list->GetSelectedItemCount(), static_cast<int>(c.selected.size()));
    ASSERT_EQ(list->GetFocusedRow(), row(c.focused));
    // As the click that selects moves it in the program.
    CommandRouting::StatesChanged();
    EXPECT_EQ(Enabled(kPdfUpdate), c.pdf);
    EXPECT_EQ(Enabled(kPubMedUpdate), c.pubMed);
  }
}

// The states read what the selection holds after every way the toolkit and
// the list change it: the keys of the rows (a Shift range from the row the
// user last stood on, which the toolkit selects without reporting it), the
// list's own moves and a row let go of. A key that only moves the focus
// changes nothing the states read.
TEST_F(ListCommandsTest, TheStatesFollowEverySelectionTheKeysAndTheListMake) {
  const Ids records = AddRecords(folderA, 8);
  Connection(db.Get()).Execute("UPDATE Literature SET Title=? WHERE LIID=?",
                               {Variant("Heart failure in the elderly"), Variant(records[3])});
  ShowFolder(folderA);
  ASSERT_EQ(list->GetItemCount(), 8);
  const int english = list->FindRowIndex(records[3]);
  wxWindow* rows = nullptr;
  // The list is made of a header at the top and a window for the rows below it. Key events must go
  // to the latter, which is recognised by its position below zero offset.
  for (wxWindow* child : list->GetChildren())
    if (child->GetPosition().y > 0) rows = child;
  ASSERT_TRUE(rows);
  // Builds an action for the step table instead of sending the key at once. Its parameters are
  // copied into the inner function because they are gone by the time the step runs.
  const auto key = [&](int code, bool shift = false, bool ctrl = false) {
    return [&, code, shift, ctrl] {
      wxKeyEvent event(wxEVT_CHAR);
      event.m_keyCode = code;
      event.SetShiftDown(shift);
      event.SetControlDown(ctrl);
      event.SetEventObject(rows);
      rows->GetEventHandler()->ProcessEvent(event);
    };
  };
  const auto command = [&](int id) { return [&, id] { list->OnCommand(id); }; };
  // Each step starts from the state the one before left, so the order matters. Two Downs put the
  // anchor on row 2 and three list moves bring the focus to 5 without moving the anchor, so
  // Shift+Down spans 2 to 6. Shift+Up shortens that to 5, Ctrl+Down moves the focus to 6, and Up
  // selects 5 alone, which anchors the range 5 to 7.
  const struct {
    const char* label;
    std::function<void()> act;
    std::vector<int> selected;
  } steps[] = {
      {"the first record", command(kFirstRecord), {0}},
      {"Down, Down: the toolkit's anchor on row 2", [&] { key(WXK_DOWN)(); key(WXK_DOWN)(); }, {2}},
      {"the list's next record, three times", [&] { for (int i = 0; i < 3; ++i) command(kNextRecord)(); }, {5}},
      {"Shift+Down: a range from the anchor", key(WXK_DOWN, true), {2, 3, 4, 5, 6}},
      {"Shift+Up: one row less", key(WXK_UP, true), {2, 3, 4, 5}},
      {"Ctrl+Down: the focus alone moves", key(WXK_DOWN, false, true), {2, 3, 4, 5}},
      {"Up: the row above the focus alone", key(WXK_UP), {5}},
      {"Shift+End: a range to the last row", key(WXK_END, true), {5, 6, 7}},
      {"every row", command(kSelectAll), {0, 1, 2, 3, 4, 5, 6, 7}},
      {"the English row let go of", [&] { list->SetItemState(english, 0, wxLIST_STATE_SELECTED); },
       {0, 1, 2, 4, 5, 6, 7}},
      {"the first row let go of", [&] { list->SetItemState(0, 0, wxLIST_STATE_SELECTED); }, {1, 2, 4, 5, 6, 7}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    // The counter rises when the selection may have changed. Taken before the step, it shows
    // whether a move of the focus alone was wrongly counted as a change.
    const std::uint64_t before = list->GetSelectionChanges();
    step.act();
    CommandRouting::StatesChanged();
    ASSERT_EQ(list->GetSelectedRows(), step.selected);
    // Starting from -1 the search begins at row 0, so it must find the first selected row. No step
    // may expect an empty selection, since front() needs an element.
    EXPECT_EQ(list->NextSelectedRow(-1), step.selected.front());
    // The expected state comes from the step's own rows: the PDF update is available exactly while
    // the English title is among them.
    const bool anyEnglish = std::find(step.selected.begin(), step.selected.end(), english) != step.selected.end();
    EXPECT_EQ(Enabled(kPdfUpdate), anyEnglish) << "the states read the selected titles";
    if (std::string_view(step.label).starts_with("Ctrl")) {
      EXPECT_EQ(list->GetSelectionChanges(), before) << "a walk of the selection is asked for again";
    }
  }
}

// The picker is opened and cancelled. The record must then be in no favourites folder.
TEST_F(ListCommandsTest, FavouritesThroughThePicker) {
  AddRecords(folderA, 3);
  const std::int32_t reading = AddFolder(5, "待读");
  AddFolder(reading, "本周");
  ShowFolder(folderA);
  Select({1});
  EXPECT_TRUE(Enabled(kFavourite));

  // Counts the pickers, because a command that never opened one would leave the folder just as
  // empty.
  int shown = 0;
  OnModal<CSelDirDlg> cancel([&](CSelDirDlg& picker) {
    ++shown;
    picker.EndModal(wxID_CANCEL);
  });
  list->OnCommand(kFavourite);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(FolderRecords(reading).empty()) << "Cancel changes nothing";
}

// Drives the picker as a user would: first the button with nothing selected, which must not close
// it, then a folder and the button again. The record is then filed there and the two favourite
// commands swap their states.
TEST_F(ListCommandsTest, FavouritesPickerTakesTheChosenFolder) {
  AddRecords(folderA, 3);
  const std::int32_t reading = AddFolder(5, "待读");
  AddFolder(reading, "本周");
  ShowFolder(folderA);
  Select({1});
  const std::int32_t record = list->GetRecordId(1);
  // Filled while the picker is up and checked afterwards, when its tree no longer exists.
  std::vector<std::string> items;
  OnModal<CSelDirDlg> user([&](CSelDirDlg& picker) {
    wxTreeCtrl* tree = picker.GetTree();
    wxTreeItemIdValue cookie;
    // The tree's own root item is only a holder; the top folder is its first child, and the
    // folders made by this test sit below that.
    const wxTreeItemId root = tree->GetFirstChild(tree->GetRootItem(), cookie);
    items.push_back(tree->GetItemText(root).utf8_string());
    const wxTreeItemId child = tree->GetFirstChild(root, cookie);
    items.push_back(tree->GetItemText(child).utf8_string());
    tree->ExpandAll();
    SaveScreenshot(&picker, "list_favourites_picker.png");
    Click(picker, CSelDirDlg::kSelectId);
    EXPECT_TRUE(picker.IsModal()) << "确定 with nothing selected keeps it open";
    tree->SelectItem(child);
    Click(picker, CSelDirDlg::kSelectId);
  });
  list->OnCommand(kFavourite);
  // Checked before the indexing: a picker that never opened would leave the vector empty.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1], "待读");
  EXPECT_EQ(FolderRecords(reading), (Ids{record}));
  EXPECT_FALSE(Enabled(kFavourite)) << "the selected record is a favourite now";
  EXPECT_TRUE(Enabled(kCancelFavourite));
}

// Changes only the first of the dialog's lists and confirms. The new order must keep the row's
// descending direction and must not move the focus to a different record.
TEST_F(ListCommandsTest, SortDialogSortsByTheListsAsShown) {
  AddRecords(folderA, 30);
  ShowFolder(folderA);
  Select({4});
  list->SetItemState(4, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  // Sorting moves the rows, so the focused record is remembered by id and not by row number.
  const std::int32_t focused = list->GetRecordId(4);
  OnModal<CLiteratureSortDlg> user([&](CLiteratureSortDlg& dialog) {
    // The shipped default is the year, descending; the first list now
    // names the type and keeps the row's direction.
    EXPECT_EQ(dialog.GetList(0)->GetStringSelection().utf8_string(), "年份");
    EXPECT_EQ(dialog.GetList(1)->GetSelection(), 0);
    SaveScreenshot(&dialog, "list_sort_dialog.png");
    dialog.GetList(0)->SetSelection(1);
    Click(dialog, CLiteratureSortDlg::kSortId);
    const auto keys = dialog.GetKeys();
    // The second list stays at entry 0 and adds no key, so a single key is expected. The ASSERT
    // leaves just this handler, not the test.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].fieldId, 6);
    EXPECT_FALSE(keys[0].ascending);
  });
  list->OnCommand(kAdvancedSort);
  EXPECT_EQ(list->GetRecordId(list->GetFocusedRow()), focused) << "the focused record keeps the focus";
  EXPECT_FALSE(list->GetCurrentSort().ascending);
}

// The page as the web engine draws it (a copy of the screen lags behind
// the engine's process).
void SnapshotPage(wxWebView* view, const std::string& name) {
  // Filled by the callback below. It lives on this function's stack, which works because the
  // function waits for `done` before it reads the surface.
  struct Shot {
    bool done = false;
    cairo_surface_t* surface = nullptr;
  } shot;
  webkit_web_view_get_snapshot(
      static_cast<WebKitWebView*>(view->GetNativeBackend()), WEBKIT_SNAPSHOT_REGION_VISIBLE,
      WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<Shot*>(data);
        // No error object is asked for. A failed snapshot shows as a null surface, which the check
        // after the wait catches.
        s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        s->done = true;
      },
      &shot);
  ASSERT_TRUE(Folivex::Test::DispatchUntil([&] { return shot.done; }));
  ASSERT_NE(shot.surface, nullptr);
  const auto folder = Folivex::Test::BuildProgramFolder().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_EQ(cairo_surface_write_to_png(shot.surface, (folder / name).c_str()), CAIRO_STATUS_SUCCESS);
  // The finishing call hands the surface over to the caller, so it is released here.
  cairo_surface_destroy(shot.surface);
}

// The page is in: its title has arrived and nothing loads any more.
bool Loaded(wxWebView* view) {
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  const char* title = webkit_web_view_get_title(native);
  // The title is null until one has arrived, so it is tested before the comparison. The exact
  // match also makes this false when a page has changed its title or has been replaced by another.
  return title && std::string(title) == "打印" && !webkit_web_view_is_loading(native);
}

// The script would replace the paragraph's text, so the words "script ran" in the result show that
// it was executed.
constexpr const char* kPrintPage =
    "<html><head><meta charset=\"UTF-8\"><title>打印</title></head><body><h3>肝细胞癌的综合治疗</h3>"
    "<p id=\"p\">静态文字</p><script>document.getElementById('p').textContent='script ran';</script></body></html>";

// Opens the preview with a page that contains a script, waits for it to load inside the dialog and
// takes two pictures, one of the window and one from the web engine.
TEST_F(ListCommandsTest, PrintPreviewShowsThePageWithoutScripts) {
  CPrintHtmlCtrl print(list);
  print.LoadHtml(kPrintPage);
  bool shown = false;
  OnModal<wxDialog> user([&](wxDialog& preview) {
    shown = true;
    wxWebView* page = nullptr;
    // The web view is found by its type among the dialog's direct children, so the preview has to
    // keep it at that level.
    for (wxWindow* child : preview.GetChildren())
      if (auto* view = dynamic_cast<wxWebView*>(child)) page = view;
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(DispatchUntil([&] { return Loaded(page); }));
    SaveScreenshot(&preview, "list_print_preview_window.png");
    SnapshotPage(page, "list_print_preview.png");
    preview.EndModal(wxID_CANCEL);
  });
  print.PrintPreview();
  // The checks above run only if the dialog came up; without this one a preview that never opened
  // would pass.
  EXPECT_TRUE(shown);
}

// A record's text reaches the print page as it was stored: whatever markup
// it carries asks no outside host for anything and does not move the page.
TEST_F(ListCommandsTest, ThePrintPageAsksNoOutsideHostAndStaysPut) {
  // The server answers on a thread of its own while the test reads the paths, so both sides hold
  // this lock. It and `seen` are declared before the server and therefore outlive it.
  std::mutex lock;
  std::vector<std::string> seen;
  Folivex::Test::LoopbackHttpServer remote;
  // Accepts any path and records it. The reply carries a title of its own, so a page that had
  // moved here would fail the title check in Loaded.
  remote.Get("/(.*)", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard guard(lock);
    seen.push_back(request.path);
    response.set_content("<html><head><title>pwned</title></head></html>", "text/html");
  });
  remote.Start();
  const std::string r = remote.BaseUrl();
  // Each way of reaching the server has its own path, so the path in a failure message tells which
  // markup got through. The base address, for example, would turn picture.png into
  // /base/picture.png.
  const std::string page =
      "<html><head><meta charset=\"UTF-8\"><title>打印</title></head><body>"
      "<meta http-equiv=\"refresh\" content=\"0;url=" + r + "/refresh\">"
      "<base href=\"" + r + "/base/\"><img src=\"picture.png\"><img src=\"" + r + "/pixel.png\">"
      "<iframe src=\"" + r + "/frame\"></iframe><object data=\"" + r + "/object\"></object>"
      "<div style=\"background: url(" + r + "/css.png)\">x</div><style>@import url(" + r + "/import.css);</style>"
      "<link rel=\"stylesheet\" href=\"" + r + "/link.css\">"
      "<svg onload=\"document.title = 'pwned'\"></svg><img src=\"x\" onerror=\"document.title = 'pwned'\">"
      "</body></html>";
  // Holds the addresses the view wanted to move to, while `seen` holds what reached the server.
  // The refresh must appear here and not there.
  std::vector<std::string> asked;
  CPrintHtmlCtrl print(list);
  print.LoadHtml(page);
  // The refresh, after the page's load, is put to the view (and refused):
  // by then the page has asked for whatever it would load.
  ASSERT_NE(print.GetView(), nullptr);
  print.GetView()->Bind(wxEVT_WEBVIEW_NAVIGATING, [&](wxWebViewEvent& event) {
    // Passes the event on, so that this listener only watches and the decision stays with the
    // control's own handler.
    event.Skip();
    asked.push_back(event.GetURL().utf8_string());
  });
  ASSERT_TRUE(DispatchUntil([&] { return Loaded(print.GetView()); }));
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return std::ranges::count(asked, r + "/refresh") > 0; }, "the page's refresh",
                                     [&] {
                                       std::string text;
                                       for (const std::string& url : asked) text += "[" + url + "]";
                                       return text;
                                     }));
  // A round trip through the page's process after the decision: a move let
  // through would have started its load (and left the page loading) by then.
  Folivex::Test::EvaluateInView(print.GetView(), "1");
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_TRUE(Loaded(print.GetView())) << "the title changed or the page moved";
  EXPECT_EQ(print.GetView()->GetCurrentURL(), "about:blank");
  // The server can still be running its handler, so the lock is taken before the list is read.
  // seen.front() is evaluated only when the check fails, when there is an entry to show.
  std::lock_guard guard(lock);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

// Prints the page to a PDF without a print dialog and reads the text back. This shows both that
// the Chinese characters survive as text and that the script left no trace on paper.
TEST_F(ListCommandsTest, AChineseTitlePrintsIntactToAFile) {
  CPrintHtmlCtrl print(list);
  print.LoadHtml(kPrintPage);
  ASSERT_TRUE(DispatchUntil([&] { return Loaded(print.GetView()); }));
  const auto pdf = home.Path() / "printed.pdf";
  // These settings choose the printer that writes to a file, the format and the target, so
  // printing needs neither a device nor an answer from the user.
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  const std::string uri = "file://" + pdf.string();
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
  WebKitPrintOperation* operation =
      webkit_print_operation_new(static_cast<WebKitWebView*>(print.GetView()->GetNativeBackend()));
  webkit_print_operation_set_print_settings(operation, settings);
  // The signal handler captures nothing, so it reports through a static. It is reset each time
  // because it keeps its value when the test is repeated.
  static bool finished;
  finished = false;
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer) { finished = true; }),
                   nullptr);
  webkit_print_operation_print(operation);
  ASSERT_TRUE(DispatchUntil([] { return finished; }));
  // Released only after the end was reported; the operation is still in use while it prints.
  g_object_unref(operation);
  g_object_unref(settings);
  // The file is written out after the operation reports its end.
  std::unique_ptr<poppler::document> document;
  // The file may exist before it is complete. A document that cannot be loaded yet, or has no
  // page, counts as not ready and is tried again.
  ASSERT_TRUE(DispatchUntil([&] {
    if (!std::filesystem::exists(pdf)) return false;
    document.reset(poppler::document::load_from_file(pdf.string()));
    return document && document->pages() >= 1;
  }));
  ASSERT_GE(document->pages(), 1);
  std::unique_ptr<poppler::page> page(document->create_page(0));
  const poppler::byte_array bytes = page->text().to_utf8();
  // The byte array is not a terminated string, so the text is built from its begin and end.
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("肝细胞癌的综合治疗"), std::string::npos) << text;
  EXPECT_EQ(text.find("script ran"), std::string::npos) << "the page's script did not run";
}

// The record context menu as the user sees it: its items in order and their
// states read off the open menu, before and after records were copied, then
// closed without a choice.
namespace {

struct ShownItem {
  std::string label;  // without the mnemonic, with a key drawn beside it in []
  bool enabled;
};

// Reads the menu that holds the toolkit's input grab and then closes it. With no menu open the
// result is empty. It must run inside the menu's loop, since the grab is gone once the menu has
// closed.
std::vector<ShownItem> ItemsOfTheOpenMenu() {
  std::vector<ShownItem> items;
  GtkWidget* grab = gtk_grab_get_current();
  if (!grab || !GTK_IS_MENU_SHELL(grab)) return items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(grab));
  for (GList* child = children; child; child = child->next) {
    auto* widget = static_cast<GtkWidget*>(child->data);
    // Separators are menu items too, so they are sorted out by name, together with hidden items
    // the user would not see.
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget) || !GTK_IS_MENU_ITEM(widget) || !gtk_widget_get_visible(widget)) continue;
    std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    // The toolkit marks the mnemonic with an underscore: "复制(_C)" becomes "复制(C)", the form the
    // expected lists use.
    label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
    // A key drawn beside the label, in the toolkit's (English) key names.
    if (GtkWidget* text = gtk_bin_get_child(GTK_BIN(widget));
        text && GTK_IS_ACCEL_LABEL(text) && gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(text)) > 0)
      label += " [key]";
    items.push_back({label, gtk_widget_get_sensitive(widget) != FALSE});
  }
  // Frees only the list returned above; the widgets in it belong to the menu.
  g_list_free(children);
  // Without this the menu would wait for the user and the call that opened it would not return.
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(grab));
  return items;
}

}  // namespace

TEST_F(ListCommandsTest, ContextMenuOfAFolder) {
  AddRecords(folderA, 5);
  ShowFolder(folderA);
  // Read once the menu is up: its opening is announced to the list, and the
  // items are read after that, inside the menu's own loop.
  struct MenuReader {
    std::vector<ShownItem> shown;
    bool asked = false;
    void OnOpen(wxMenuEvent& event) {
      event.Skip();
      // A further menu event during the same opening, as for a submenu, must not start a second
      // reading that replaces the first.
      if (asked) return;
      asked = true;
      // When the event arrives the menu is not up yet. The queued call runs in the menu's own
      // loop, while the reader on the stack of `open` still exists.
      wxTheApp->CallAfter([this] { shown = ItemsOfTheOpenMenu(); });
    }
  };
  // Opens the menu once and returns its labels in order and their states by label. The right click
  // returns only when the reader has closed the menu, so the items are complete by then.
  const auto open = [&] {
    MenuReader reader;
    list->Bind(wxEVT_MENU_OPEN, &MenuReader::OnOpen, &reader);
    list->OnListRClick(wxPoint(20, 30));
    // The reader dies at the end of this function, so its binding is removed before that.
    list->Unbind(wxEVT_MENU_OPEN, &MenuReader::OnOpen, &reader);
    const std::vector<ShownItem>& shown = reader.shown;
    std::map<std::string, bool> states;
    std::vector<std::string> labels;
    for (const auto& item : shown) {
      labels.push_back(item.label);
      states[item.label] = item.enabled;
    }
    return std::pair{labels, states};
  };

  Select({1});
  const auto [labels, states] = open();
  EXPECT_EQ(labels, (std::vector<std::string>{"新建(N)", "复制(C)", "剪切(X)", "粘贴(V)", "删除(D)",
                                              "从所有文件夹删除", "PDF智能更新", "题录检索更新", "查重/除重(R)",
                                              "排序(S)", "插入选中的引文(W)", "导入", "导出", "全部选择", "反向选择",
                                              "链接到文件夹", "移动到文件夹", "全文求助", "下载全文", "收藏",
                                              "更改文献类型", "更改阅读状态", "更改自定义标记", "更改分类标签"}));
  const struct {
    const char* label;
    bool enabled;
  } withOneSelected[] = {
      {"复制(C)", true}, {"剪切(X)", true}, {"删除(D)", true}, {"粘贴(V)", false},  // nothing copied yet
      {"全部选择", true}, {"反向选择", true}, {"更改文献类型", true},
  };
  // at() throws for a missing label, so an item that is gone fails the test instead of counting as
  // disabled.
  for (const auto& row : withOneSelected) EXPECT_EQ(states.at(row.label), row.enabled) << row.label;
  EXPECT_EQ(list->GetItemCount(), 5) << "closing the menu chose nothing";

  // Copied records make 粘贴 available, as on the ribbon.
  ASSERT_TRUE(list->OnCommand(kCopy));
  ASSERT_TRUE(PasteBecomes(true));
  EXPECT_TRUE(open().second.at("粘贴(V)"));

  // Nothing selected: the commands on a selection are not offered.
  Select({});
  const auto none = open().second;
  for (const char* label : {"复制(C)", "剪切(X)", "删除(D)"}) EXPECT_FALSE(none.at(label)) << label;
  EXPECT_TRUE(none.at("全部选择"));
}

// The source kind decides what the list hands out: 2 gives the three selected rows, 4 gives all
// five. For kind 1 the list leaves the request unanswered, with no recordset in it.
TEST_F(ListCommandsTest, ExportRequestsGetTheSelectedOrListedRecords) {
  AddRecords(folderA, 5);
  ShowFolder(folderA);
  Select({1, 3, 4});
  RecordsetRequest selected;
  selected.sourceKind = 2;
  selected.wantsRecords = true;
  Send(WM_GET_EXPORT_RECORDSET, reinterpret_cast<WPARAM>(&selected));
  std::int32_t count = 0;
  ASSERT_TRUE(selected.records);
  selected.records->GetCount(&count);
  EXPECT_EQ(count, 3);
  RecordsetRequest all;
  all.sourceKind = 4;
  all.wantsRecords = true;
  Send(WM_GET_EXPORT_RECORDSET, reinterpret_cast<WPARAM>(&all));
  all.records->GetCount(&count);
  EXPECT_EQ(count, 5);
  RecordsetRequest other;
  other.sourceKind = 1;
  other.wantsRecords = true;
  Send(WM_GET_EXPORT_RECORDSET, reinterpret_cast<WPARAM>(&other));
  EXPECT_FALSE(other.records);
}

TEST_F(ListCommandsTest, TheListBecomesTheActiveViewWithTheFocus) {
  // Puts the active view to 0 first, so that a value left by an earlier test cannot satisfy the
  // wait.
  CommandRouting::NoteActiveView(0);
  list->SetFocus();
  ASSERT_TRUE(DispatchUntil([] { return CommandRouting::ActiveView() == WindowNumbers::LIReportWnd; }));
}

// The text and caption of each message box that comes up, answered `answer`.
class Boxes {
 public:
  // The handler keeps a pointer to this object, so a Boxes must stay where it was made. It answers
  // for as long as the object lives, which is why the tests keep each one in a block of its own.
  explicit Boxes(int answer = IDOK)
      : user_([this, answer](CMessageBox& box) {
          shown.emplace_back(static_cast<wxWindow*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string(),
                             box.GetTitle().utf8_string());
          box.EndModal(answer);
        }) {}
  std::vector<std::pair<std::string, std::string>> shown;

 private:
  // Declared after `shown`, so the vector exists before the first box can be recorded and is
  // destroyed after the handler.
  OnModal<CMessageBox> user_;
};

// Covers the limit and the filters of the request list: records already requested are dropped,
// then repeated ones, each after its own question.
TEST_F(ListCommandsTest, FullTextRequestsCollectAtMostAHundredNewRecordsWithoutDuplicates) {
  AddRecords(folderA, 150);
  // Adding the id makes each title unique, so the first part meets the limit of 100 and no
  // question about duplicates.
  Execute("UPDATE Literature SET Title=Title||LIID");  // the fixture repeats titles every 24 records
  ShowFolder(folderA);
  std::vector<int> all(150);
  for (int row = 0; row < 150; ++row) all[static_cast<std::size_t>(row)] = row;
  {
    Boxes nobody;
    const Ids listed = ListedIds();
    // Of 150 rows the first 100 in list order are taken, and the limit is applied without a
    // message.
    EXPECT_EQ(list->CollectAppeal(all), Ids(listed.begin(), listed.begin() + 100));
    EXPECT_TRUE(nobody.shown.empty());
  }

  // Rows 1 and 3 were requested before, row 4 repeats row 2 without a
  // journal; one question of each kind, then Yes skips them, No ends it.
  const Ids listed = ListedIds();
  for (const int row : {1, 3})
    Execute("INSERT INTO Appeal(LIID) VALUES(" + std::to_string(listed[static_cast<std::size_t>(row)]) + ")");
  // Both rows get the same title and year and no journal at all, so they count as duplicates only
  // if two missing journals are treated as equal.
  Execute("UPDATE Literature SET Magazine=NULL, Title='同题', PubYear=2001 WHERE LIID IN (" +
          std::to_string(listed[2]) + "," + std::to_string(listed[4]) + ")");
  {
    Boxes yes(IDYES);
    // From rows 0 to 5 the requested 1 and 3 go first, leaving 0, 2, 4, 5. Row 4 repeats row 2 and
    // goes next, so 0, 2 and 5 remain. Each removal had one question.
    EXPECT_EQ(list->CollectAppeal({0, 1, 2, 3, 4, 5}), (Ids{listed[0], listed[2], listed[5]}));
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_EQ(yes.shown[0].first,
              "当前需要提交的求助文献中，含有已经提交的文献。\n点击“是”将自动排除这些文献\n点击“否”将取消本次求助");
    EXPECT_EQ(yes.shown[1].first,
              "当前需要提交的求助文献中，含有重复的的文献。\n点击“是”将自动排除这些文献\n点击“否”将取消本次求助");
  }
  {
    Boxes no(IDNO);
    EXPECT_TRUE(list->CollectAppeal({0, 1, 2}).empty());
    // No at the first question ends the request, so no second box follows and nothing is
    // collected.
    EXPECT_EQ(no.shown.size(), 1u);
  }
  {
    Boxes yes(IDYES);
    EXPECT_TRUE(list->CollectAppeal({1}).empty()) << "Yes, then nothing is left";
    ASSERT_EQ(yes.shown.size(), 2u);
    EXPECT_EQ(yes.shown[1].first, "当前选择的文献都已经求助过，没有需要进行全文求助的新文献");
  }
}

// Runs the update with a plug-in that returns what it was given, so the record's remark shows
// exactly which values the list passed.
TEST_F(ListCommandsTest, ARecordUpdateTakesThePluginsFindingsIntoTheRecord) {
  std::filesystem::create_directories(home.Path() / "Plugins");
  // Copied before the import manager is installed, so that the plug-in is already in its folder by
  // then.
  std::filesystem::copy_file(LIST_UPDATE_PLUGIN, home.Path() / "Plugins" / "PubMed.ipm");
  InstallImportManage();
  AddRecords(folderA, 3);
  ShowFolder(folderA);
  const Ids listed = ListedIds();
  // A column name cannot be bound as a parameter, so it is joined into the statement; the id is
  // bound. IFNULL makes an unset field compare as empty text.
  auto field = [&](const char* column, std::int32_t liid) {
    return Connection(db.Get()).Scalar(std::string("SELECT IFNULL(") + column + ",'') FROM Literature WHERE LIID=?",
                                       {Variant(liid)});
  };

  Select({0, 1});
  list->OnCommand(kPubMedUpdate);
  EXPECT_EQ(field("Remark", listed[0]), "") << "two rows: nothing";

  Select({1});
  // Drops the notices from loading and selecting, so that the single one expected below can only
  // come from the update.
  pageFrame->Forget();
  const std::int32_t liid = listed[1];
  // Read before the update, because they are the expected input of the plug-in and the title must
  // come out unchanged.
  const std::string title = field("Title", liid);
  const std::string magazine = field("Magazine", liid);
  const std::string year = field("PubYear", liid);
  list->OnCommand(kPubMedUpdate);
  // What the plug-in was given, as "name=type:value;" (VT_INT 22, VT_I2 2,
  // VT_BSTR 8), came back in its finding and is now the record's.
  EXPECT_EQ(field("Remark", liid), "__Search_Type__=22:3;__Preview_For_Update__=2:-1;__PDF_UPDATE_ID__=8:" +
                                       std::to_string(liid) + ";__DefField_Title__=8:" + title +
                                       ";__DefField_Magazine__=8:" + magazine + ";__DefField_PubYear__=8:" + year +
                                       ";");
  EXPECT_EQ(field("Author", liid), "张三;李四");
  EXPECT_EQ(field("Title", liid), title);
  EXPECT_EQ(Connection(db.Get()).Scalar("SELECT COUNT(*) FROM Literature"), "3") << "nothing was imported";
  const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].change->recordId, liid);
}

// Rows 0, 2 and 3 are updated in list order with one notice each. The last notice names row 3 and
// is forced, so the record panes end on that record.
TEST_F(ListCommandsTest, APdfUpdateLeavesTheLastRecordCurrent) {
  InstallImportManage();
  AddRecords(folderA, 4);
  ShowFolder(folderA);
  Select({0, 2, 3});
  const Ids listed = ListedIds();
  pageFrame->Forget();
  Boxes none;
  list->OnCommand(kPdfUpdate);
  EXPECT_TRUE(none.shown.empty()) << "records without a PDF are no failure";
  const auto changes = pageFrame->Of(WM_RECORD_CHANGED);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].change->recordId, listed[0]);
  EXPECT_EQ(changes.back().change->recordId, listed[3]);
  EXPECT_EQ(changes.back().change->force, 1);
}

TEST_F(ListCommandsTest, CitationsGoToTheWordProcessorsChannel) {
  // A bus and a runtime folder of the test's own keep the command away from a word processor that
  // may be running on the desktop.
  Folivex::Test::PrivateBus bus;
  Folivex::Test::TempProgramFolder runtime;
  Folivex::Test::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
  AddRecords(folderA, 3);
  ShowFolder(folderA);
  Select({0, 1});
  // One run of the command: what the add-in answers, which boxes the user then sees, and how many
  // calls reached the add-in.
  struct Case {
    const char* label;
    std::optional<std::int32_t> answer;  // none: no add-in
    std::vector<std::pair<std::string, std::string>> boxes;
    std::size_t calls;
  };
  const Case cases[] = {
      {"no word processor", std::nullopt, {{"没有检测到打开的Word！", "警告"}}, 0},
      {"inserted", 0, {}, 1},
      {"the add-in fails", E_FAIL, {{"对不起，在Word里插入引文失败！", "插入失败"}}, 1},
  };
  for (const Case& c : cases) {
    // Made anew in each round and gone at its end, so no add-in of an earlier case is left to
    // answer.
    std::optional<Folivex::Test::WordAddinStandIn> addin;
    if (c.answer) {
      addin.emplace(*c.answer);
      addin->PublishSelf();
    }
    Boxes boxes;
    list->OnCommand(kInsertCitations);
    EXPECT_EQ(boxes.shown, c.boxes) << c.label;
    if (addin) {
      const auto calls = addin->Calls();
      // Stops before the first call is looked at if the number is wrong.
      ASSERT_EQ(calls.size(), c.calls) << c.label;
      EXPECT_EQ(calls[0].code, WordAddinChannel::kInsertCitations) << c.label;
      EXPECT_EQ(calls[0].type, "i") << c.label;
    }
  }
}

// Linking and moving use the same chooser but differ in the source folder: a link leaves the
// record in folder A, a move takes it out and removes its row from the list.
TEST_F(ListCommandsTest, LinkAndMoveThroughTheFolderChooser) {
  AddRecords(folderA, 4);
  ShowFolder(folderA);
  // The user picks 乙 in the engine's chooser, or cancels.
  auto pick = [&](const char* name) {
    // Returned without a copy, so the handler stays registered for as long as the caller's
    // variable lives. Each use sits in its own block, so that the next choice does not meet the
    // previous handler.
    return OnModal<FolIO::FolderChooserDlg>([name](FolIO::FolderChooserDlg& chooser) {
      if (!name) {
        chooser.EndModal(wxID_CANCEL);
        return;
      }
      PickChooserFolder(chooser, name);
    });
  };
  const Ids listed = ListedIds();
  Select({0});
  {
    auto cancel = pick(nullptr);
    list->OnCommand(kLinkToFolder);
    // Proves that the chooser did come up; otherwise the empty folder below would show nothing
    // about Cancel.
    EXPECT_EQ(cancel.Count(), 1);
  }
  EXPECT_TRUE(FolderRecords(folderB).empty()) << "Cancel links nothing";
  {
    auto user = pick("乙");
    list->OnCommand(kLinkToFolder);
    EXPECT_EQ(user.Count(), 1);
  }
  EXPECT_EQ(FolderRecords(folderB), (Ids{listed[0]}));
  EXPECT_EQ(FolderRecords(folderA).size(), 4u) << "a link keeps the record where it was";

  Select({2, 3});
  {
    auto user = pick("乙");
    list->OnCommand(kMoveToFolder);
  }
  // Folder B then holds the linked row 0 and the moved rows 2 and 3. The ids are sorted because
  // the query returns them in id order.
  Ids moved{listed[0], listed[2], listed[3]};
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(FolderRecords(folderB), moved);
  EXPECT_EQ(FolderRecords(folderA).size(), 2u);
  EXPECT_EQ(list->GetItemCount(), 2) << "moved rows leave the list";
}

// Exports two of five records to a file and imports it into the other folder. The folder path
// travels with the records, so they arrive in a new folder 甲 below 乙 and not in 乙 itself.
TEST_F(ListCommandsTest, SelectedRecordsExportedToRalComeBackIntoTheSameFolderPath) {
  InstallImportManage();
  InstallExportManage();
  AddRecords(folderA, 5);
  // The folder is opened through the tree instead of ShowFolder, so that the tree's selection and
  // the list agree when the export starts.
  SendMessage(Platform::MessageWindow::FromWindow(tree), WM_ACTIVATE_PAGE, 1);
  tree->SelectItem(tree->FindItemByIdFromRoot(folderA));
  ASSERT_TRUE(Drain());
  // Both conditions are needed: the list can report itself loaded with the rows of what it showed
  // before.
  ASSERT_TRUE(DispatchUntil([&] { return list->IsLoaded() && list->GetShownCount() == 5; }));
  ASSERT_TRUE(WaitForList());
  Select({1, 3});
  const std::string file = (home.Path() / "选中.ral").string();
  std::vector<std::string> said;
  {
    OnModal<CMessageBox> user([&](CMessageBox& box) {
      said.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
      box.EndModal(IDOK);
    });
    // Lives only for this block and makes the export's choice of file in place of the user.
    const RalExportChoice choice(file);
    list->OnCommand(kExport);
  }
  EXPECT_EQ(said, std::vector<std::string>{"导出完成"});
  ASSERT_TRUE(std::filesystem::exists(file));

  // Imported into 乙, the two records land in 乙\甲.
  ImportRal(file, folderB);
  const std::string inner = Connection(db.Get()).Scalar("SELECT FOID FROM Folder WHERE ParentID=? AND Name='甲'",
                                                         {Variant(folderB)});
  // An empty text means that no such folder was made; stoi below needs a number, so the test stops
  // here.
  ASSERT_FALSE(inner.empty()) << "the folder path came with the records";
  EXPECT_EQ(FolderRecords(std::stoi(inner)).size(), 2u);
  EXPECT_TRUE(FolderRecords(folderB).empty());
}

// The export dialog says which records go: the list's export the selected
// row, the tree's export every record of the folder, one row selected or not.
TEST_F(ListCommandsTest, TheExportDialogSaysWhichRecordsGo) {
  InstallExportManage();
  // The program's own dialog, which a scripted choice of an earlier test replaced.
  CClassRegistry::Instance().RegisterCreatableClass<FolIO::ExportDialog>(CLSID_ExportDialog);
  AddRecords(folderA, 5);
  SendMessage(Platform::MessageWindow::FromWindow(tree), WM_ACTIVATE_PAGE, 1);
  tree->SelectItem(tree->FindItemByIdFromRoot(folderA));
  ASSERT_TRUE(Drain());
  ASSERT_TRUE(DispatchUntil([&] { return list->IsLoaded() && list->GetShownCount() == 5; }));
  ASSERT_TRUE(WaitForList());
  Select({2});
  std::vector<std::string> said;
  // Answers two dialogs, first the list's, then the tree's, and notes the title and the scope line
  // of each. A dialog without a scope line would show as "-".
  OnModal<FolIO::ExportDlg> user([&](FolIO::ExportDlg& dialog) {
    const wxWindow* scope = dialog.FindWindow("scope");
    said.push_back(dialog.GetTitle().utf8_string() + "|" + (scope ? scope->GetLabel().utf8_string() : "-"));
    dialog.EndModal(wxID_CANCEL);
  });
  list->OnCommand(kExport);
  // Row 2 is still selected here, so the count of 5 shows that the tree's export goes by the
  // folder and ignores the selection.
  SendMessage(Platform::MessageWindow::FromWindow(tree), WM_COMMAND, static_cast<WPARAM>(kExport));
  EXPECT_EQ(said, (std::vector<std::string>{"导出题录|导出：列表中选中的 1 条题录",
                                            "导出题录|导出：当前文件夹“甲”中的全部 5 条题录"}));
}

}  // namespace
}  // namespace LibraryViewsTest
