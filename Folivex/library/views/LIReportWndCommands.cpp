// The literature list's commands: their states, navigation, the record
// clipboard and deletions, marks and filing.
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/ClipboardFormats.h"
#include "Folivex/core/LeaveRecord.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/records/ListEditRules.h"
#include "Folivex/library/records/RecordBlock.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/library/views/SelDirDlg.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MessageWindow.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

using namespace LibraryMessages;
using namespace RecordViewMessages;
using namespace ListCommandIds;

namespace {

// The delay RunWaiting gives its wait box: engine work that ends within a second passes without a
// box flashing up.
constexpr int kWaitDelayMs = 1000;
// A sort's box comes sooner: until the sort ends the list shows no change.
constexpr int kSortWaitDelayMs = 500;

// A function's static, so the hook exists from the first use on, whichever caller comes first. It
// is empty until SetSortHook stores one, which is why SortWaiting tests it before calling.
std::function<void()>& SortHook() {
  static std::function<void()> hook;
  return hook;
}

// Takes the literature type as GUID text: OnTitleNew writes kGeneralType into it,
// ChangeLiteratureType the type picked.
constexpr int kTypeField = 6;
constexpr const char* kGeneralType = "{041D4F77-279E-4405-0002-4388361B9CFF}";

// Cut, copy, drag, paste and the paste state all name the record block through this one function,
// so that what one puts on the clipboard the others find.
wxDataFormat RecordFormat() { return wxDataFormat(kLiDataDragDropFormat); }

// Never answers null: without a database it throws, so callers inside CatchAtSite use the result
// unchecked. TakeSnapshot and OnFolderRemoved, for which a missing database is no error, ask the
// system manager themselves.
CComPtr<IUserTable> OpenDatabase() {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (!database) ThrowIfFailed(E_POINTER, "no database is open");
  return database;
}

int CurrentRibbonTab() {
  const IMainFrameServices* frame = GetMainFrameServices();
  return frame ? frame->GetCurRibbonTabId() : 11;
}

wxWindow* MainOrTopLevelWindow(wxWindow* fallback) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return top ? top : wxGetTopLevelParent(fallback);
}

// A null folder is below nothing. Callers rely on this: they pass on what GetFolder gave without
// testing it, for instance when the list has no folder of its own.
bool IsBelow(ILIFolder* folder, std::int32_t ancestor) {
  if (!folder) return false;
  VARIANT_BOOL below = VARIANT_FALSE;
  ThrowIfFailed(folder->IsChildOf(Variant(ancestor), &below), ILIFolder::kIID);
  return below != VARIANT_FALSE;
}

bool Ask(wxWindow* owner, const char* text, const char* caption = "确认") {
  return ShowMessageBox("", text, "", owner, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ShowError(wxWindow* owner, const std::string& text) {
  ShowMessageBox("", text, "", owner, kCaptionError, MB_OK | MB_ICONERROR);
}

// The page frame gets a pointer to a copy and may put another record into it. A record that
// differs from the one sent came with a reference that is ours to release; the caller's own record
// is left alone. The copy can live on the stack because SendMessage returns after the message has
// been handled.
void SendRecordChanged(const RecordChangeRequest& request) {
  RecordChangeRequest copy = request;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_RECORD_CHANGED, reinterpret_cast<WPARAM>(&copy));
  if (copy.record && copy.record != request.record) copy.record->Release();
}

}  // namespace

// --- states --------------------------------------------------------------------

ListStateSnapshot CLIReportWnd::TakeSnapshot() {
  // Fields are filled in the order they depend on each other, and a question that cannot be
  // answered leaves its field at the default, so a missing window or database never stops the
  // snapshot.
  ListStateSnapshot s;
  s.ribbonTab = CurrentRibbonTab();
  s.sourceFolder = GetSourceNodeCode();
  s.rowCount = GetShownCount();
  // A state is asked at every event: the selection is counted by the list
  // and walked only as far as a question needs, never gathered.
  s.selectedCount = GetSelectedItemCount();
  s.focusedRow = GetFocusedRow();
  s.loaded = IsLoaded();
  // The keyboard focus may sit on the control or on the child window that draws the rows; both
  // count as the list having it.
  wxWindow* focus = wxWindow::FindFocus();
  s.hasFocus = focus && (focus == this || focus == RowsWindow());
  // Every row selected (an import's rows, 全部选择): the list's rows
  // themselves, without asking the selection row by row. Otherwise the
  // walk ends at the last selected row, not at the list's end.
  const bool everyRow = s.selectedCount > 0 && s.selectedCount == GetItemCount() && GetItemCount() == s.rowCount;
  // Counts the selected rows still to come. With three rows selected, NextSelectedRow is asked at
  // most three times; the fourth call answers -1 by itself, where asking would search all the rows
  // after the last selected one.
  int left = s.selectedCount;
  const auto next = [&](int row) { return left-- > 0 ? NextSelectedRow(row) : -1; };
  // An empty function stands for "every row". The selection's change number goes along so that
  // marks read earlier can be used again while the selection is the same.
  const SelectionMarks marks = s.selectedCount == 0 ? SelectionMarks()
                                                    : FindSelectionMarks(everyRow ? std::function<int(int)>() : next,
                                                                         selectionChanges_);
  s.anySelectedFavourite = marks.anyFavourite;
  s.anySelectedNotFavourite = marks.anyNotFavourite;
  s.anySelectedLatinTitle = marks.anyLatinTitle;
  s.firstSelectedLatinTitle = marks.firstLatinTitle;
  // Without a database, or with source 0 (a list that shows no folder), none of the folder facts
  // below is set.
  if (CComPtr<IUserTable> database = GetSysManager()->GetDatabase(); database && s.sourceFolder != 0) {
    VARIANT_BOOL special = VARIANT_FALSE;
    if (SUCCEEDED(database->IsSpecialFolder(s.sourceFolder, &special))) s.specialFolder = special != VARIANT_FALSE;
    CComPtr<ILIFolder> folder;
    // A special folder is not looked up as an ordinary one, so its folderExists and the under...
    // facts stay false.
    if (!s.specialFolder && SUCCEEDED(database->GetFolder(s.sourceFolder, &folder)) && folder) {
      s.folderExists = true;
      s.underFavourites = IsBelow(folder, ListFolders::kFavourites);
      s.underRecycleBin = IsBelow(folder, ListFolders::kRecycleBin);
      // Stops asking the engine at the first alert folder that holds the source: once the flag is
      // true, the || skips IsBelow for the rest.
      for (std::int32_t alert = ListFolders::kFirstAlert; alert <= ListFolders::kLastAlert; ++alert)
        s.underAlertFolder = s.underAlertFolder || IsBelow(folder, alert);
    }
  }
  // Comes after the folder facts, which the rule reads from the snapshot. The clipboard is not
  // asked at all in a folder that takes no paste.
  if (ListCommandStates::IsPasteFolder(s)) s.clipboardHasRecords = clipboard_.Offers(RecordFormat());
  const HWND statistics = GetRegisteredWindow(WindowNumbers::AnalyzeView);
  if (statistics) {
    // Once used, the statistics page stays registered while hidden: only a
    // page on the screen takes the list's export.
    const LRESULT answer =
        SendMessage(statistics, WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(kAnalyzeExport), kAskWhileShown);
    // One answer gives two facts: anything but 0, disabled included, means the page is on the
    // screen; kCommandEnabled alone means that it has something to export.
    s.statisticsVisible = answer != 0;
    s.statisticsItemSelected = answer == kCommandEnabled;
  }
  const HWND tree = GetRegisteredWindow(WindowNumbers::LIFolderView);
  s.treePresent = static_cast<bool>(tree);
  if (tree) {
    const LRESULT answer = SendMessage(tree, WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(kImport));
    s.treeImport = answer == kCommandEnabled;
  }
  s.pageFramePresent = static_cast<bool>(GetRegisteredWindow(WindowNumbers::LIFrameWnd));
  s.editorPresent = static_cast<bool>(GetRegisteredWindow(WindowNumbers::EditHtmView));
  return s;
}

LRESULT CLIReportWnd::OnUpdateCommand(int commandId) {
  // An exception ends as "no state", logged without a message box, since states are asked over and
  // over and a box would come up each time. The result has three values: none gives 0 and leaves
  // the command to the routing chain, true and false give enabled and disabled.
  const auto state = CatchAtSite(
      CATCH_SITE_LOG_ONLY(),
      [&]() -> std::optional<bool> {
        // One snapshot serves every question until something happens that
        // may change a state; an idle program takes none.
        if (!snapshot_ || snapshotGeneration_ != CommandRouting::StateGeneration()) {
          snapshot_ = TakeSnapshot();
          // Read after the snapshot is taken: had taking it moved the generation, a number read
          // before would make the next question discard a fresh snapshot.
          snapshotGeneration_ = CommandRouting::StateGeneration();
        }
        return ListCommandStates::IsEnabled(commandId, *snapshot_);
      },
      std::optional<bool>());
  if (!state) return 0;
  return *state ? kCommandEnabled : kCommandDisabled;
}

bool CLIReportWnd::OnCommand(int id) {
  // Any command may change what the states were decided from, so the next state question has to
  // take a new snapshot.
  snapshot_.reset();
  switch (id) {
    case kSelectAll:
      // quietFocus_ stands while this code, not the user, changes the selection, and covers just
      // the toolkit calls. SelectionSet afterwards reports the whole change once, with the first
      // row of the new selection.
      quietFocus_ = true;
      // Row -1 addresses all rows in one call, which spares a long list a call per row.
      SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      quietFocus_ = false;
      SelectionSet(0);
      return true;
    case kInvertSelection: {
      quietFocus_ = true;
      const int rows = GetItemCount();
      // Row by row, because each new state depends on the old one: of rows 0 to 4 with 1 and 3
      // selected, 0, 2 and 4 are selected afterwards.
      for (int row = 0; row < rows; ++row)
        SetItemState(row, GetItemState(row, wxLIST_STATE_SELECTED) ? 0 : wxLIST_STATE_SELECTED,
                     wxLIST_STATE_SELECTED);
      quietFocus_ = false;
      // Row 0 is a lower bound here, not necessarily a selected row: after inverting, the first
      // selected row may lie anywhere, and NextSelectedRow finds it when it is asked for.
      SelectionSet(0);
      return true;
    }
    case kFirstRecord:
    case kLastRecord: {
      // An empty list still answers true: the command is the list's, there is just no row to go
      // to, and the last row would work out as -1.
      if (GetItemCount() == 0) return true;
      const int row = id == kFirstRecord ? 0 : GetItemCount() - 1;
      FocusRow(row);
      ShowRowRecord(row, true);
      return true;
    }
    case kPreviousRecord:
    case kNextRecord: {
      if (GetItemCount() == 0) return true;
      const int focused = GetFocusedRow();
      // Without a focused row both directions start at row 0. At the ends the clamp keeps the row:
      // in a list of 10, "next" from row 9 gives 10 and is brought back to 9. It needs at least
      // one row, which the test above ensures.
      int row = focused < 0 ? 0 : focused + (id == kNextRecord ? 1 : -1);
      row = std::clamp(row, 0, GetItemCount() - 1);
      FocusRow(row);
      // The focus moves at once, but the record is left to the row timer. Each further step starts
      // the 500 ms anew, so running through twenty rows with the key held down ends in one timer
      // event instead of twenty records being opened.
      rowTimer_.StartOnce(500);
      return true;
    }
    case kImport:
      SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_COMMAND, static_cast<WPARAM>(kImport));
      return true;
    case kExport:
      // The snapshot was dropped above, so it is taken anew to learn whether the statistics page
      // is on the screen at this moment. That page then exports its own item; otherwise the folder
      // tree exports, told by number that the records are this list's.
      if (snapshot_ = TakeSnapshot(); snapshot_->statisticsVisible)
        SendMessage(GetRegisteredWindow(WindowNumbers::AnalyzeView), WM_COMMAND, static_cast<WPARAM>(kAnalyzeExport));
      else
        SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_EXPORT_RECORDS,
                    static_cast<WPARAM>(WindowNumbers::LIReportWnd));
      // Taken before the export ran, this snapshot must not answer later state questions.
      snapshot_.reset();
      return true;
    case kInsertFulltext:
      SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_COMMAND, static_cast<WPARAM>(kInsertFulltext));
      return true;
    case kFindReplace:
      SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_COMMAND, static_cast<WPARAM>(kFindReplace));
      return true;
    case kCut:
    case kMenuCut:
      OnEditCut();
      return true;
    case kCopy:
    case kMenuCopy:
      OnEditCopy();
      return true;
    case kPaste:
    case kMenuPaste:
      OnEditPaste();
      return true;
    case kDelete:
    case kMenuDelete:
      // The Shift key is read when the command runs, not when the key was pressed; OnEditDelete
      // lets it take part in choosing how to delete.
      OnEditDelete(wxGetKeyState(WXK_SHIFT));
      return true;
    case kDeleteFromAllFolders:
      OnEditDeleteAll();
      return true;
    case kRestore:
      OnEditResume();
      return true;
    case kEmptyRecycleBin:
      OnEditClear();
      return true;
    case kMarkEssence:
    case kMarkRead:
    case kMarkUnread:
    case kClearCustomMarks:
      OnTitleReadStatus(id);
      return true;
    case kFavourite:
      OnTitleFavorite();
      return true;
    case kCancelFavourite:
      OnTitleCancelFavorite();
      return true;
    case kLinkToFolder:
      OnTitleLinktofolder();
      return true;
    case kMoveToFolder:
      OnTitleMovetofolder();
      return true;
    case kNewRecord:
      OnTitleNew();
      return true;
    case kAdvancedSort:
      OnAdvancedSort();
      return true;
    default:
      break;
  }
  // The custom marks are a range of ids rather than single cases, so they are tested after the
  // switch.
  if (id >= kCustomMarkFirst && id <= kCustomMarkLast) {
    OnTitleReadStatus(id);
    return true;
  }
  // The last stop: its false is what tells the caller that the command is not the list's.
  return OnOutputCommand(id);
}

// --- the record clipboard ----------------------------------------------------------

bool CLIReportWnd::PutBlockOnClipboard(const std::vector<std::uint8_t>& block) {
  // Allocated without a matching delete, because the clipboard takes ownership of the object in
  // SetData. The caller must have opened the clipboard and closes it afterwards.
  auto* data = new wxCustomDataObject(RecordFormat());
  data->SetData(block.size(), block.data());
  // The paste states ask again at once, not when the last answer has aged.
  clipboard_.Forget();
  return wxTheClipboard->SetData(data);
}

void CLIReportWnd::OnEditCut() {
  CatchAtSite(CATCH_SITE(this), [&] {
    // A cut takes no row off the list. It puts a block on the clipboard like a copy, but built
    // with operation 2 instead of 1; what becomes of the records is settled when the block is
    // pasted.
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty() || !wxTheClipboard->Open()) return;
    // Cleared before the block is built: if building fails, the clipboard ends up empty rather
    // than offering an older block as if it were this one.
    wxTheClipboard->Clear();
    const auto block = BuildClipboardData(rows, 2, 0);
    if (!block)
      ShowError(this, "无法剪切记录！");
    else
      PutBlockOnClipboard(*block);
    wxTheClipboard->Close();
  });
}

void CLIReportWnd::OnEditCopy() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    const CComPtr<IUserTable> database = OpenDatabase();
    // The callback's argument is an index into `rows`, not a row number. The rule decides how many
    // records it looks at; each look opens the record in the database, so it is done on demand and
    // not for the whole selection beforehand.
    const auto question = ListEditRules::DecideCopyQuestion(static_cast<int>(rows.size()), [&](int i) {
      CComPtr<ILIRecord> record;
      ThrowIfFailed(database->GetRecord(GetRecordId(rows[static_cast<std::size_t>(i)]), nullptr, &record),
                    IUserTable::kIID);
      AdjunctCounts counts;
      ThrowIfFailed(record->CountAdjuncts(&counts), ILIRecord::kIID);
      return counts.fullText > 0 || counts.picture > 0;
    });
    // Stays 0 when no question is needed and when the user says no; yes makes it 1. The question
    // comes before the clipboard is opened, so cancelling leaves its contents as they were and the
    // box does not hold it open.
    std::uint8_t flag = 0;
    if (question == ListEditRules::CopyQuestion::kAsk) {
      const int answer = ShowMessageBox("", "是否同时复制全文或图片？", "", this, kCaptionQuestion,
                                        MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return;
      flag = answer == IDYES ? 1 : 0;
    }
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->Clear();
    const auto block = BuildClipboardData(rows, 1, flag);
    if (!block)
      ShowError(this, "无法复制记录！");
    else
      PutBlockOnClipboard(*block);
    wxTheClipboard->Close();
  });
}

// The work has ended when this returns, so callers may capture locals by reference and read
// results straight after, as FileRecords does with its undo. The body stands in this source file,
// so other source files cannot instantiate it.
template <typename Work>
void CLIReportWnd::RunWaiting(const char* text, Work&& work) {
  CWaitBox wait(MainOrTopLevelWindow(this), true, kWaitDelayMs);
  wait.SetText(text);
  wait.Run(std::forward<Work>(work));
  wait.Close();
}

void CLIReportWnd::SetSortHook(std::function<void()> hook) { SortHook() = std::move(hook); }

void CLIReportWnd::SortWaiting(const std::function<void()>& sort) {
  // A folder of a hundred thousand records sorts for seconds (its rows are
  // read again for a text they do not keep, then ordered), all the while
  // holding the record set's lock. The sort runs on a worker; this thread
  // keeps dispatching and brings the box up once it has lasted, so nothing
  // here may wait for the lock meanwhile: the wait runs no idle pass (the
  // command states), and the list keeps on the screen what it showed and
  // asks for no row until the sort has ended.
  CWaitBox wait(MainOrTopLevelWindow(this), true, kSortWaitDelayMs);
  wait.SetText("正在排序，请稍候……");
  {
    // The lock ends with this inner block, before AfterSort, so that the sorted rows can be drawn.
    const wxWindowUpdateLocker keepShown(this);
    sorting_ = true;
    // Takes the flag down also when the sort throws; otherwise the list would go on asking for no
    // rows. Declared after the update lock, it is destroyed before it: by the time the window may
    // repaint, the cells can be asked for again.
    struct Sorted {
      bool& sorting;
      ~Sorted() { sorting = false; }
    } sorted{sorting_};
    wait.Run([&] {
      // Called inside the wait, so a slow hook counts towards the box's delay just as a slow sort
      // does.
      if (const auto& hook = SortHook()) hook();
      sort();
    });
  }
  AfterSort();
  // Taken up after AfterSort, so that the load's new count meets the rows in their sorted order.
  // The exchange empties the member before the call: a held (7, true) leads to one
  // OnCountChanged(7, true) and cannot be replayed after the next sort.
  if (const auto held = std::exchange(heldCountChange_, std::nullopt)) OnCountChanged(held->first, held->second);
  wait.Close();
}

void CLIReportWnd::OnEditPaste() {
  RecordPasteRequest request;
  {
    // The braces close the clipboard before FileRecords runs, which opens it again itself to empty
    // it. Closer does so on the early returns as well.
    if (!wxTheClipboard->Open()) return;
    struct Closer {
      ~Closer() { wxTheClipboard->Close(); }
    } closer;
    wxCustomDataObject data(RecordFormat());
    if (!wxTheClipboard->IsSupported(RecordFormat()) || !wxTheClipboard->GetData(data)) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data.GetData());
    // Copied out, since the bytes belong to `data` and go with it at the end of this block.
    request.block.assign(bytes, bytes + data.GetSize());
  }
  FileRecords(request);
}

void CLIReportWnd::FileRecords(const RecordPasteRequest& request) {
  // A block is filed once, also when it was refused or the filing failed: a
  // second paste would file the same records again.
  struct Emptier {
    // Declared outside CatchAtSite, so it runs last, after any error box. If the clipboard cannot
    // be opened at that moment, it is left as it is.
    ~Emptier() {
      if (!wxTheClipboard->Open()) return;
      wxTheClipboard->Clear();
      wxTheClipboard->Close();
    }
  } emptier;
  CatchAtSite(CATCH_SITE(this), [&] {
    // The block is read against the identity of the open database, and nothing is changed before
    // it has been found valid.
    const RecordBlockReading reading = ReadRecordBlock(request.block, GetDatabaseIdentity(OpenDatabase()));
    if (reading.status != RecordBlockStatus::kValid) {
      ShowError(this, RecordBlockRefusalText(reading.status));
      return;
    }
    // Target 0 means the folder the list shows. A search within it is lifted first, so that the
    // count taken next covers the folder's records and not just the hits.
    const bool ownFolder = request.target == 0 || request.target == GetSourceNodeCode();
    if (ownFolder && IsSearchMode()) SetSearchText("");
    // Counted for category 0 and not for the tab shown, because the list is switched to that
    // category after the paste. With 120 records before and 123 after, rows 120 to 122 are the new
    // ones: they are selected below, and row 122 gets the focus and is shown.
    const int before = GetCategoryCount(0);
    const char* text = request.operation == 1   ? "正在复制记录，请稍候……"
                       : request.operation == 4 ? "正在移动记录，请稍候……"
                       : request.operation == 5 ? "正在链接记录，请稍候……"
                                                : "正在粘贴记录，请稍候……";
    PasteUndo undo;
    RunWaiting(text, [&] {
      undo = PasteRecords(request.block, request.operation, request.operation == 1 ? 1 : 0, request.target);
    });
    // A negative kind means there is nothing to undo. The earlier undo is dropped as well, so that
    // it is not offered as if it belonged to this paste.
    if (undo.kind < 0)
      ClearUndoRecordIds();
    else
      SetUndoRecord(UndoRecord{undo.ids, undo.kind, undo.folderA, undo.folderB, {}});
    if (undo.stale) ShowError(this, "有些题录已不在原来的文件夹中（已被删除或移走），没有移动。");
    if (!ownFolder) return;
    SelectCategory(0);
    SetItemCount(GetShownCount());
    const int after = GetShownCount();
    // No row was added at the end, so the selection and the current record stay as they are.
    if (after <= before) return;
    quietFocus_ = true;
    ClearSelection();
    for (int row = before; row < after; ++row) SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EnsureVisible(before);
    SetItemState(after - 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    quietFocus_ = false;
    SelectionSet(before);
    ShowRecordAt(after - 1, true, false);
    Refresh();
  });
}

void CLIReportWnd::FocusAndShow(int row) {
  FocusRow(row);
  ShowRecordAt(row, true, false);
}

void CLIReportWnd::RefocusAfterDelete(int firstSelected) {
  // Expects the rows to have left the record set already. The virtual list must learn the smaller
  // count before it draws or takes a focus, or it would ask for cells past the end.
  SetItemCount(GetShownCount());
  Refresh();
  const auto row = ListEditRules::RefocusRow(firstSelected, GetShownCount());
  // No row to go to: the record panes are told to let go of the deleted record.
  if (!row) {
    ShowRecordAt(-1, true, true);
    return;
  }
  FocusAndShow(*row);
}

// The ids are read first, because after RemoveRows the same row numbers mean other records; the
// rows go after the engine has done its work. `rows` must not be empty, since the refocus starts
// from its first element; the callers check this.
template <typename Work>
void CLIReportWnd::RemoveRecords(const std::vector<int>& rows, const char* waitText, AfterRemoval after, Work&& work) {
  const std::string ids = GetIdListText(rows);
  const CComPtr<IUserTable> database = OpenDatabase();
  RunWaiting(waitText, [&] { work(*database, ids); });
  RemoveRows(rows);
  if (after == AfterRemoval::kRefocus) {
    RefocusAfterDelete(rows.front());
    return;
  }
  ClearSelection();
  SetItemCount(GetShownCount());
  Refresh();
  // No row stays selected: the record pane lets go of the record it showed,
  // which has left the list (还原所有 kept the bin's last record on show).
  ShowRecordAt(-1, true, true);
}

void CLIReportWnd::OnEditDelete(bool shift) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    const CComPtr<IUserTable> database = OpenDatabase();
    const std::int32_t source = GetSourceNodeCode();
    CComPtr<ILIFolder> folder;
    // The result is not tested: without a folder both IsBelow questions answer no, and the choice
    // rests on Shift and the source id.
    database->GetFolder(source, &folder);
    const auto path = ListEditRules::ChooseDeletePath(shift, source, IsBelow(folder, ListFolders::kFavourites),
                                                      IsBelow(folder, ListFolders::kRecycleBin));
    // Makes the engine step for one deletion mode. The inner lambda holds source and mode by
    // value, as `mode` is gone by the time the step runs.
    const auto deleteAs = [source](std::int32_t mode) {
      return [source, mode](IUserTable& engine, const std::string& ids) {
        ThrowIfFailed(engine.DeleteRecords(ids, source, mode), IUserTable::kIID);
      };
    };
    switch (path) {
      case ListEditRules::DeletePath::kRecycleBin: {
        if (!Ask(this, "确实要把题录文件放入回收站吗？")) return;
        // Collected before the removal, while the rows still name these records; the undo is
        // recorded only after the removal has returned.
        std::vector<std::int32_t> liids;
        CollectRows(rows, liids);
        RemoveRecords(rows, "正在把题录文件放入回收站，请稍候……", AfterRemoval::kRefocus,
                      deleteAs(kDeleteToRecycleBin));
        SetUndoRecord(UndoRecord{std::move(liids), UndoRecord::kRecordsRecycled, source, 0, {}});
        break;
      }
      case ListEditRules::DeletePath::kForGood:
        if (!Ask(this, "确实要删除题录文件吗？")) return;
        RemoveRecords(rows, "正在删除题录文件，请稍候……", AfterRemoval::kRefocus, deleteAs(kDeleteForGood));
        break;
      case ListEditRules::DeletePath::kFavourites: {
        if (!Ask(this, "确实要删除题录文件吗？")) return;
        // One engine call: a record the favourites alone kept goes to the
        // recycle bin (and can come back by the undo), the others only leave
        // the favourites.
        std::string recycled;
        RemoveRecords(rows, "正在删除题录文件，请稍候……", AfterRemoval::kRefocus,
                      [&](IUserTable& engine, const std::string& ids) {
                        ThrowIfFailed(engine.UnlinkFavourites(ids, &recycled), IUserTable::kIID);
                      });
        // When every record still had another folder, nothing went to the recycle bin and the undo
        // recorded earlier stays.
        if (!recycled.empty())
          SetUndoRecord(UndoRecord{FolIO::ParseIdList(recycled), UndoRecord::kRecordsRecycled, source, 0, {}});
        break;
      }
    }
  });
}

void CLIReportWnd::OnEditDeleteAll() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    if (!Ask(this, "确实从所有文件夹删除题录文件吗？此操作不可恢复")) return;
    RemoveRecords(rows, "正在删除题录文件，请稍候……", AfterRemoval::kRefocus,
                  [](IUserTable& engine, const std::string& ids) {
                    // Folder 0 instead of the list's source: the deletion is not tied to the
                    // folder shown.
                    ThrowIfFailed(engine.DeleteRecords(ids, 0, kDeleteForGood), IUserTable::kIID);
                  });
  });
}

void CLIReportWnd::RestoreRows(const std::vector<int>& rows) {
  // Unlike a deletion, restoring does not move on to a neighbouring row; nothing is selected
  // afterwards.
  RemoveRecords(rows, "正在还原题录文件，请稍候……", AfterRemoval::kUnselect,
                [](IUserTable& engine, const std::string& ids) {
                  ThrowIfFailed(engine.RestoreRecords(ids, -1), IUserTable::kIID);
                });
}

void CLIReportWnd::OnEditResume() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (!rows.empty()) RestoreRows(rows);
  });
}

LRESULT CLIReportWnd::OnResumeAllRecord() {
  const int count = GetShownCount();
  // -1 tells the sender that there was nothing to restore. The 0 below says that restoring was
  // attempted, not that it succeeded, since errors end inside CatchAtSite.
  if (count == 0) return -1;
  CatchAtSite(CATCH_SITE(this), [&] {
    std::vector<int> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) rows[static_cast<std::size_t>(i)] = i;
    RestoreRows(rows);
  });
  return 0;
}

void CLIReportWnd::OnEditClear() {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!Ask(this, "确实要清空回收站中的内容吗？")) return;
    const CComPtr<IUserTable> database = OpenDatabase();
    RunWaiting("正在清空回收站，请稍候……", [&] { ThrowIfFailed(database->ClearRecycleBin(), IUserTable::kIID); });
    // The records an undo would bring back are gone.
    ClearUndoRecordIds();
    // Record set, selection and row count are emptied together, so that the repaint finds no row
    // to ask for, and then the record panes are cleared.
    Clear();
    ClearSelection();
    SetItemCount(0);
    Refresh();
    ShowRecordAt(-1, true, true);
  });
}

void CLIReportWnd::OnBeginDrag() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = OpenDatabase();
    const std::int32_t source = GetSourceNodeCode();
    VARIANT_BOOL special = VARIANT_FALSE;
    // Dragging works from an ordinary folder alone: a list without a folder, a special folder, or
    // a failing question ends here, before the clipboard is touched.
    if (source == 0 || FAILED(database->IsSpecialFolder(source, &special)) || special != VARIANT_FALSE) return;
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty() || !wxTheClipboard->Open()) return;
    wxTheClipboard->Clear();
    const auto block = BuildClipboardData(rows, 0, 1);
    if (!block) {
      // Closed before the error box, which would otherwise keep the clipboard open until the user
      // answers.
      wxTheClipboard->Close();
      ShowError(this, "向剪贴板复制数据时出错！");
      return;
    }
    PutBlockOnClipboard(*block);
    // Must be closed before the drag begins: DoDragDrop returns after the drop, and a drop filed
    // by FileRecords opens the clipboard to empty it.
    wxTheClipboard->Close();
    // A second object for the drag, since the clipboard owns the first. The drop source refers to
    // it without owning it, so it has to outlive DoDragDrop.
    wxCustomDataObject data(RecordFormat());
    data.SetData(block->size(), block->data());
    wxDropSource drag(data, this);
    drag.DoDragDrop(wxDrag_AllowMove);
  });
}

void CLIReportWnd::OnFolderRemoved(std::int32_t removed) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) return;
    const std::int32_t source = GetSourceNodeCode();
    CComPtr<ILIFolder> folder;
    database->GetFolder(source, &folder);
    bool below = false;
    // No folder can mean that the list's own folder was the one removed. `below` then stays false,
    // and the rule is told separately that the folder is missing.
    if (folder) {
      VARIANT_BOOL answer = VARIANT_FALSE;
      ThrowIfFailed(folder->IsChildOf(Variant(static_cast<std::uint32_t>(removed)), &answer), ILIFolder::kIID);
      below = answer != VARIANT_FALSE;
    }
    switch (ListEditRules::OnFolderRemoved(removed, source, folder != nullptr, below)) {
      case ListEditRules::FolderRemovedAction::kNothing:
        return;
      case ListEditRules::FolderRemovedAction::kClear: {
        Clear();
        ClearSelection();
        SetItemCount(0);
        Refresh();
        // Sent straight to the page frame, with no record in it, and asking first whether changes
        // to the one shown are to be saved.
        RecordChangeRequest request;
        request.askSave = 1;
        SendRecordChanged(request);
        return;
      }
      case ListEditRules::FolderRemovedAction::kSearchAgain: {
        std::string value;
        ThrowIfFailed(database->GetSysinfoText("LastSearch", 0, &value), IUserTable::kIID);
        const std::string ids = ListEditRules::LastSearchIds(value);
        if (ids.empty()) {
          Clear();
          SetItemCount(0);
          Refresh();
          return;
        }
        // Only an id list is taken: the value is the database's, not ours.
        LoadIdList(FolIO::JoinIds(FolIO::ParseIdList(ids)), true);
        return;
      }
    }
  });
}

// --- marks and filing -------------------------------------------------------------

void CLIReportWnd::OnTitleReadStatus(int id) {
  CatchAtSite(CATCH_SITE(this), [&] {
    // kMarkUnread has no branch and keeps this 0. The custom marks follow the built-in values: the
    // first gives 3, the second 3 + 1 = 4, and so on; -1 clears them.
    int value = 0;
    if (id >= kCustomMarkFirst && id <= kCustomMarkLast)
      value = 3 + (id - kCustomMarkFirst);
    else if (id == kClearCustomMarks)
      value = -1;
    else if (id == kMarkEssence)
      value = 2;
    else if (id == kMarkRead)
      value = 1;
    // Keeps the list from repainting while the rows are marked; the Refresh after Thaw draws them
    // all at once.
    Freeze();
    SetReadStatus(GetSelectedRows(), value);
    Thaw();
    Refresh();
  });
}

void CLIReportWnd::OnSetReaded(std::int32_t liid, int value) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!IsLoaded()) return;
    const LiteratureRow* row = FindLoadedRow(liid);
    if (!row) return;
    {
      // Held just for reading the row, and released before the database call. Only a record whose
      // status is still 0 is marked, so a mark the user has set, such as 2, is not overwritten.
      const auto guard = Lock();
      if (row->ReadStatus != 0) return;
    }
    // The database comes first: if it fails, the exception skips the row, and the list does not
    // show a status that was never stored.
    ThrowIfFailed(OpenDatabase()->SetReadStatus(std::to_string(liid), value), IUserTable::kIID);
    SetRowReadStatus(row, value);
    Refresh();
  });
}

void CLIReportWnd::OnTitleFavorite() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = OpenDatabase();
    CComPtr<ILIFolder> favourites;
    ThrowIfFailed(database->GetBuiltInFolder(ListFolders::kFavourites, &favourites), IUserTable::kIID);
    if (!favourites) ThrowIfFailed(E_POINTER, "no favourites folder");
    CComPtr<IUnknownCollection> children;
    ThrowIfFailed(favourites->GetChildFolders(&children), ILIFolder::kIID);
    std::int32_t count = 0;
    if (children) ThrowIfFailed(children->get_Count(&count));
    CComPtr<ILIFolder> target = favourites;
    // The picker appears only if there is something to choose. Without subfolders, or without a
    // collection of them, the count is 0 and the records go into the favourites folder itself.
    if (count > 0) {
      CSelDirDlg picker(this);
      if (picker.ShowModal() != wxID_OK) return;
      target = picker.GetSelectedFolder();
      if (!target) ThrowIfFailed(E_POINTER, "the picker gave no folder");
    }
    std::int32_t targetId = 0;
    ThrowIfFailed(target->GetId(&targetId), ILIFolder::kIID);
    SetFavourite(GetSelectedRows(), targetId, true);
    Refresh();
  });
}

void CLIReportWnd::OnTitleCancelFavorite() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    SetFavourite(rows, 0, false);
    const std::int32_t source = GetSourceNodeCode();
    // The rows leave the list only where it shows the favourites or a folder below them.
    // Elsewhere, and in a list without a folder, the records still belong and just the mark
    // changes.
    bool leave = source == ListFolders::kFavourites;
    if (!leave && source != 0) {
      CComPtr<ILIFolder> folder;
      OpenDatabase()->GetFolder(source, &folder);
      leave = IsBelow(folder, ListFolders::kFavourites);
    }
    if (leave) {
      RemoveRows(rows);
      ClearSelection();
      SetItemCount(GetShownCount());
    }
    Refresh();
  });
}

namespace {

// The folder the user picks in the engine's chooser; null when they
// cancelled.
CComPtr<ILIFolder> ChooseFolder(IUserTable* database, wxWindow* owner) {
  CComPtr<IFolderChooser> chooser;
  // A chooser that cannot be created gives null like a cancelled one, so the command ends quietly.
  // OK without a folder is an error instead and throws below.
  if (FAILED(CreateInstance(CLSID_FolderChooser, &chooser)) || !chooser) return {};
  ThrowIfFailed(chooser->SetDatabase(database));
  if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(owner)) != S_OK) return {};
  CComPtr<ILIFolder> folder;
  chooser->GetSelectedFolder(&folder);
  if (!folder) ThrowIfFailed(E_POINTER, "the folder chooser gave no folder");
  return folder;
}

}  // namespace

void CLIReportWnd::OnTitleLinktofolder() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    // Read before the chooser opens, so the command acts on the records that were selected when it
    // was given.
    const std::string ids = GetIdListText(rows);
    const CComPtr<IUserTable> database = OpenDatabase();
    const CComPtr<ILIFolder> folder = ChooseFolder(database, this);
    if (!folder) return;
    std::int32_t target = 0;
    ThrowIfFailed(folder->GetId(&target), ILIFolder::kIID);
    ThrowIfFailed(database->LinkRecords(ids, target), IUserTable::kIID);
    // A link leaves the rows where they are; the record page reads its record again because the
    // folders it belongs to have changed.
    SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_RELOAD_RECORD);
  });
}

void CLIReportWnd::OnTitleMovetofolder() {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::int32_t source = GetSourceNodeCode();
    const std::vector<int> rows = GetSelectedRows();
    // A move needs a folder to take the records from, which a list with source 0 does not have.
    if (source == 0 || rows.empty()) return;
    const std::string ids = GetIdListText(rows);
    const CComPtr<IUserTable> database = OpenDatabase();
    const CComPtr<ILIFolder> folder = ChooseFolder(database, this);
    if (!folder) return;
    std::int32_t target = 0;
    ThrowIfFailed(folder->GetId(&target), ILIFolder::kIID);
    ThrowIfFailed(database->MoveRecords(ids, source, target), IUserTable::kIID);
    // Only after the engine has moved the records: a failure above leaves the rows in the list.
    RemoveRows(rows);
    ClearSelection();
    SetItemCount(GetShownCount());
    Refresh();
  });
}

void CLIReportWnd::OnTitleNew() {
  // A changed record or note is offered before the tabs move: 取消 keeps
  // the record shown with its changes.
  if (!MayLeaveShownRecord(kLeaveForOtherRecord)) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), WM_SELECT_DETAIL_TAB, 0);
    CComPtr<ILIFolder> folder;
    OpenDatabase()->GetFolder(GetSourceNodeCode(), &folder);
    if (!folder) return;
    CComPtr<ILIRecord> record;
    ThrowIfFailed(folder->NewRecord(&record), ILIFolder::kIID);
    ThrowIfFailed(record->PutField(Variant(std::int32_t{kTypeField}), Variant(std::string(kGeneralType))),
                  ILIRecord::kIID);
    RecordChangeRequest request;
    // The new record has no row in the list, so it is handed to the page frame as an object. The
    // request merely points to it; the local `record` keeps it alive until the send has returned.
    request.kind = RecordChangeRequest::kRecordObject;
    request.record = record;
    request.show = 1;
    request.askSave = 1;
    SendRecordChanged(request);
  });
}

void CLIReportWnd::ChangeLiteratureType(const GUID& type) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty()) return;
    // The same text serves twice: as the key of the template whose name the question shows, and as
    // the value written into the type field.
    const std::string text = FormatGuid(type);
    CComPtr<ITemplate> item;
    ThrowIfFailed(GetSysManager()->m_pTemplates->GetItem(Variant(text), &item));
    std::string name;
    if (item) item->GetName(&name);
    const std::string question = "要将选中的题录的文献类型改为 \"" + name + "\" 吗？";
    if (ShowMessageBox("", question, "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // A send to a window that does not exist gives 0 too, so 0 counts as a refusal only if the
    // record page is registered.
    if (SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_CAN_LEAVE_RECORD) == 0 &&
        GetRegisteredWindow(WindowNumbers::EditHtmView))
      return;
    RunWaiting("正在更改文献类型，请稍候……", [&] { UpdateField(rows, kTypeField, text, false); });
    Refresh();
    // Comes after the update, so that the record page shows the new type and does not go on
    // holding the old one.
    SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_RELOAD_RECORD);
  });
}
