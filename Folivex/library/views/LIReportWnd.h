#pragma once
// CLIReportWnd: the literature list in the upper right pane of the literature
// page, registered as window 30. A virtual list over its own record set: the
// row count is set, not the rows, and every cell is asked for when it is
// drawn (CReportLIRecord), so a million rows cost nothing to show.
//
// It turns show requests (WM_SHOW_RECORDS) into loads of its record set,
// grows its row count while a load goes on (WM_LIST_COUNT_CHANGED), makes
// the wanted record current once its row has arrived, keeps the highlighted
// row on the current record when the rows change places under it (a load's
// end sorting the rows listed), and tells the page frame (window 6) with
// WM_RECORD_CHANGED whenever another record becomes current. It follows the
// display settings of the configuration (colours, font, read-mark names,
// list header) and keeps its column layout in the field list when it is
// destroyed.

#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/ListenerToken.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/records/LIRecords.h"
#include "Folivex/library/records/ListCommandStates.h"
#include "Folivex/library/views/ClipboardOffers.h"
#include "Folivex/library/views/ReportControl.h"
#include "Folivex/library/views/ReportLIRecord.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CPrintHtmlCtrl;
class wxMenu;
class wxMenuItem;
class wxString;
struct RecordsetRequest;

namespace Acf {
class DelegateImplBase;
}
class wxImageList;

class CLIReportWnd : public CReportControl, public CLIRecords {
 public:
  // The profile holds the number column's width and the colour theme.
  CLIReportWnd(wxWindow* parent, wxWindowID id, Platform::Profile profile);
  ~CLIReportWnd() override;

  // The list window registered as window 30, or null.
  static CLIReportWnd* GetRegistered();

  // Makes the record of a row (-1: none) current in the record panes. The
  // answer is the page frame's: 0 when it refused (the user kept the record
  // being edited).
  LRESULT ShowRecordAt(int row, bool show, bool askSave);
  // The same, asking to save; a refusal gives the focus back to the row
  // that was current.
  LRESULT ShowRowRecord(int row, bool show);
  // The current list's order as a folder remembers it; empty without one.
  std::string GetSortText() const;
  // Writes the columns' order and widths into the field list.
  void SaveDisplayInfo();
  // Rebuilds the columns from the field list, with the special columns
  // whose flags are set.
  void ReinitColumn(bool number, bool readMark, bool abstract);

  // Every selected row: for commands that act on them, never for a state.
  std::vector<int> GetSelectedRows() const;
  // The selected row after `row` (-1: the first), -1 after the last: a walk
  // that may stop at the row that answers. With every row selected the
  // rows follow each other without asking the selection; the first is
  // looked for from where the selection can begin, not from row 0.
  int NextSelectedRow(int row) const;
  int GetFocusedRow() const;
  // Moves on with every change of the selection and every input that may
  // have changed it: the command states keep what they read of the
  // selected rows until it moves.
  std::uint64_t GetSelectionChanges() const { return selectionChanges_; }
  // The data of each column in display order: a field id or kNumberColumn,
  // kReadMarkIconField, kAbstractIconField.
  const std::vector<int>& GetColumnData() const { return columns_; }
  // Columns whose values are numbers are as wide as the widest number of
  // `rows` rows in the bold font, at least.
  void FitColumnMinimums(int rows);

  // The message handlers other windows reach by number.
  LRESULT OnShowReocrd(const ListShowRequest* request);
  void OnChangeCount();
  // WM_LIST_COUNT_CHANGED of load `generation`; `selectPending` after its
  // last rows.
  void OnCountChanged(WPARAM generation, bool selectPending);
  void OnTabSelect(int category);
  void OnUpdateRecord(bool wasNew, std::int32_t liid);
  void SelectRecord(std::int32_t liid, bool show);
  // Once the next load has ended, the rows of these records are selected
  // beside the current one (the records an import has just stored).
  void SelectWhenLoaded(std::vector<std::int32_t> liids);
  const std::vector<std::int32_t>& PendingSelection() const { return selectWhenLoaded_; }
  void OnActivatePage();

  // --- commands (LIReportWndCommands.cpp) -----------------------------------

  // Carries out a command of the ribbon, the keys or the list's menus;
  // false when it is not the list's.
  bool OnCommand(int commandId);
  // kCommandEnabled, kCommandDisabled, or 0 for a command the list leaves
  // to the routing chain.
  LRESULT OnUpdateCommand(int commandId);
  // What the command states are decided from, taken once per update pass.
  ListStateSnapshot TakeSnapshot();

  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  // The one filing of a record block, for the list's paste and for the
  // tree's paste and drops (WM_PASTE_RECORDS).
  void FileRecords(const RecordPasteRequest& request);
  void OnEditDelete(bool shift);
  void OnEditDeleteAll();
  void OnEditResume();
  LRESULT OnResumeAllRecord();
  void OnEditClear();
  void OnFolderRemoved(std::int32_t folderId);
  void OnTitleReadStatus(int commandId);
  void OnSetReaded(std::int32_t liid, int value);
  void OnTitleFavorite();
  void OnTitleCancelFavorite();
  void OnTitleLinktofolder();
  void OnTitleMovetofolder();
  void OnTitleNew();
  void ChangeLiteratureType(const GUID& type);
  // The record block of the selected rows goes on the clipboard and into a
  // drag; the drop target does the work.
  void OnBeginDrag();
  // The record context menu at a point of the rows' window.
  void OnListRClick(const wxPoint& point);
  void OnColumnclick(int column);
  void OnAdvancedSort();
  // Runs on the sort's worker before each sort of a list (the wait box's
  // delay counts from before): a test's sort lasts as long as its hook.
  static void SetSortHook(std::function<void()> hook);
  void OnColumnRClick(const wxPoint& point);
  // Fits the columns to the list's width after column `column` (none: the
  // fourth) was resized, or the list itself.
  void AfterHeaderResized(std::optional<int> column);
  void OnSizeFit(wxSizeEvent& event);
  // Fits the columns to the rows' width when it is not the one they fill.
  void FitToClientWidth();
  // A column's width as the user set it: without what the last fit added.
  int UserColumnWidth(int column) const;
  void OnListDblClick(int row, int column);
  // Opens a full-text file with the desktop's program for it; anything but
  // an existing, non-executable regular file is refused.
  void OpenFullTextFile(const std::string& path);

  // --- work handed outside (LIReportWndOutput.cpp) ------------------------------
  void OnFullAppeal();
  // The records of the selected rows that may be requested: at most 100,
  // none requested before, no two alike; empty when the user cancelled or
  // nothing is left.
  std::vector<std::int32_t> CollectAppeal(const std::vector<int>& rows);
  void OnDownFreeFile();
  void OnListPdfUpdate();
  void UpdateItemByNet(const char* pluginId);
  void OnInsertCitations();
  void OnFilePrint();
  void OnMsgPrint(WPARAM what);
  void OnMsgGetRecordset(RecordsetRequest* request);
  // The page of the records in a print format; empty for nothing to print.
  std::string BuildPrintPage(const GUID& format, const std::string& ids);
  CPrintHtmlCtrl& PrintControl();

  // The cells, from the record set, as the list asks for them while
  // drawing.
  void GetItemMetrics(int row, int column, ReportItemMetrics& metrics) const override;
  bool IsRowBold(int row) const override;

 protected:
  void OnCurrentListChanged() override;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnDatabaseOpened(IUserTable* database);
  void OnListColor(const tagListColor& colors);
  void OnFont(const std::string& key, const tagFontInfo& font);
  void OnReadMark(const tagReadMark& marks);
  void OnListHeaderChanged(const tagLiteratureList& header);
  void ApplyTheme(int theme);
  void ShowSortColumn(const RowSortKey& key);

  void OnFocused(wxListEvent& event);
  void OnKeyDown(wxListEvent& event);
  void OnItemClick(wxMouseEvent& event);
  void OnRightClick(wxMouseEvent& event);
  void OnColumnClickEvent(wxListEvent& event);
  void OnBeginDragEvent(wxListEvent& event);
  // The rows of the current selection, and the first one (-1 for none).
  std::vector<int> SelectionOrEmpty() const { return GetSelectedRows(); }
  // Focuses a row and makes it current (no save prompt); the refocus after
  // a deletion or a paste.
  void FocusAndShow(int row);
  void RefocusAfterDelete(int firstSelected);
  // The record set's engine work inside the wait box of the main window.
  template <typename Work>
  void RunWaiting(const char* text, Work&& work);
  // What the list does once rows have left it: the deletion's refocus, or
  // no selection.
  enum class AfterRemoval { kRefocus, kUnselect };
  // The step every command that takes records out of the list ends with:
  // `work(database, ids)` on the rows' records in the wait box, then the
  // rows leave the list.
  template <typename Work>
  void RemoveRecords(const std::vector<int>& rows, const char* waitText, AfterRemoval after, Work&& work);
  void RestoreRows(const std::vector<int>& rows);
  bool PutBlockOnClipboard(const std::vector<std::uint8_t>& block);
  wxMenu* BuildRecordMenu(bool recycleBin);
  wxMenuItem* AddItem(wxMenu& menu, int command, const wxString& text);
  // The command of an item of the open context menu; 0 for none.
  int MenuCommand(int itemId) const;
  // Each item as the routing chain would enable it.
  void EnableMenuItems(wxMenu& menu);
  // Sorts on a worker while the main window's wait box stands for it, then
  // lists the sorted rows.
  void SortWaiting(const std::function<void()>& sort);
  void AfterSort();
  bool OnOutputCommand(int commandId);
  // The selected records to the main frame's background task of that kind.
  void StartRecordTask(int kind);
  void ShowUpdatedRecords(const std::vector<int>& rows);
  void OnSetFocus(wxFocusEvent& event);
  void OnRowTimer(wxTimerEvent& event);
  void OnMotion(wxMouseEvent& event);
  // The column under a point of the rows' window; -1 right of the last.
  int ColumnAt(int x) const;

  // Focuses and selects a row without starting the row timer.
  void FocusRow(int row);
  // This list's own code set the selection, whose first row is `first`
  // (the row count for none).
  void SelectionSet(int first);
  // The first selected row, -1 for none (NextSelectedRow(-1)).
  int FirstSelectedRow() const;
  // What the toolkit tells of a selection the user changed, and the input
  // after which the toolkit may have changed it without a word.
  void OnSelectionEvent(wxListEvent& event);
  void OnRowsInput(wxEvent& event);
  // After the rows changed places under the list: the row of the current
  // record is focused again, or the first row once the record was only the
  // first row a load showed.
  void KeepCurrentRecordInPlace();
  void SelectPendingRows();
  void ClearSelection();

  Platform::Profile profile_;
  CReportLIRecord cells_;
  std::unique_ptr<wxImageList> images_;
  CReportLIRecord::ReadMarkTexts readMarks_;
  std::vector<int> columns_;
  // Per column, what the last fit to the list's width added and the width
  // it left; a column whose width differs from the latter was resized since.
  std::vector<int> fills_;
  std::vector<int> fitted_;
  int fittedWidth_ = -1;
  // The cell tooltips of the icon columns are on (the header's FullText).
  bool cellTips_ = true;

  // The LIID to make current once its row arrives: 0 the first row, -2 none.
  std::int32_t restore_ = -2;
  // Where the search for it goes on: the rows before were searched already.
  int restoreStart_ = 0;
  std::vector<std::int32_t> selectWhenLoaded_;
  int currentRow_ = -1;
  // The record the record panes show, made current from row currentRow_.
  std::int32_t currentRecord_ = 0;
  // That record is the first row a load showed by itself.
  bool firstRowShown_ = false;
  // The record set's order changes the rows shown have been laid out for
  // (CLIRecords::GetOrderChanges).
  std::uint64_t orderSeen_ = 0;
  bool quietFocus_ = false;
  // See GetSelectionChanges.
  std::uint64_t selectionChanges_ = 0;
  // No row before this one is selected. The toolkit keeps the selection
  // in a form this list cannot read but row by row, and finding the first
  // selected row from row 0 took 20 to 37 ms in a list of 300,000 with two
  // rows selected at its end: the walk starts here instead. Lowered by
  // every row the user selects, set by this list's own selections, made
  // exact by the walk.
  mutable int firstSelectedFloor_ = 0;
  // A Shift key or click may have selected the rows from the toolkit's
  // anchor (a row the user stood on before, out of this list's sight) to
  // the focused row, which the toolkit does not report.
  mutable bool rangeSelected_ = false;
  // The focused row as the toolkit last reported it, checked before use:
  // the toolkit finds the focused row by asking every row before it.
  int focusedHint_ = -1;
  // The record to focus again once a sort has ended; -1 none.
  std::int32_t refocusAfterSort_ = -1;
  // A sort holds the record set on its worker: the rows are not asked for.
  bool sorting_ = false;
  // A load's count change that came during a sort, taken up after it (its
  // generation and whether it asks for the pending selection).
  std::optional<std::pair<WPARAM, bool>> heldCountChange_;
  // The snapshot the states are read from; dropped when a command runs.
  std::optional<ListStateSnapshot> snapshot_;
  // The state generation the snapshot was taken in
  // (CommandRouting::StateGeneration).
  std::uint64_t snapshotGeneration_ = 0;
  // The paste state's view of the clipboard, the folder tree's too.
  ClipboardOffers& clipboard_ = ClipboardOffers::Shared();
  // The literature-type entries of the open context menu.
  std::vector<GUID> menuTypes_;
  std::vector<int> menuCommands_;
  std::unique_ptr<CPrintHtmlCtrl> printControl_;

  wxTimer rowTimer_;
  ListenerToken databaseToken_;
  std::vector<std::pair<int, Acf::DelegateImplBase*>> configListeners_;
  Platform::MessageWindow messages_;
};
