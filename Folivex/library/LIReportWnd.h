#pragma once
// CLIReportWnd: the literature list in the upper right pane of the literature
// page, registered as window 30. A virtual list over its own record set: the
// row count is set, not the rows, and every cell is asked for when it is
// drawn (CReportLIRecord), so a million rows cost nothing to show.
//
// It turns show requests (WM_SHOW_RECORDS) into loads of its record set,
// grows its row count while a load goes on (WM_LIST_COUNT_CHANGED), makes
// the wanted record current once its row has arrived, and tells the page
// frame (window 6) with WM_RECORD_CHANGED whenever another record becomes
// current. It follows the display settings of the configuration (colours,
// font, read-mark names, list header) and keeps its column layout in the
// field list when it is destroyed.

#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/ListenerToken.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/LIRecords.h"
#include "Folivex/library/ReportControl.h"
#include "Folivex/library/ReportLIRecord.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"

#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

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

  std::vector<int> GetSelectedRows() const;
  int GetFocusedRow() const;
  // The data of each column in display order: a field id or kNumberColumn,
  // kReadMarkIconField, kAbstractIconField.
  const std::vector<int>& GetColumnData() const { return columns_; }
  // Columns whose values are numbers are as wide as the widest number of
  // `rows` rows in the bold font, at least.
  void FitColumnMinimums(int rows);

  // The message handlers other windows reach by number.
  LRESULT OnShowReocrd(const ListShowRequest* request);
  void OnChangeCount();
  void OnTabSelect(int category);
  void OnUpdateRecord(bool wasNew, std::int32_t liid);
  void SelectRecord(std::int32_t liid, bool show);
  void OnActivatePage();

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
  void OnRowTimer(wxTimerEvent& event);
  void OnMotion(wxMouseEvent& event);
  // The column under a point of the rows' window; -1 right of the last.
  int ColumnAt(int x) const;

  // Focuses and selects a row without starting the row timer.
  void FocusRow(int row);
  void ClearSelection();

  Platform::Profile profile_;
  CReportLIRecord cells_;
  std::unique_ptr<wxImageList> images_;
  CReportLIRecord::ReadMarkTexts readMarks_;
  std::vector<int> columns_;
  // The cell tooltips of the icon columns are on (the header's FullText).
  bool cellTips_ = true;

  // The LIID to make current once its row arrives: 0 the first row, -2 none.
  std::int32_t restore_ = -2;
  // Where the search for it goes on: the rows before were searched already.
  int restoreStart_ = 0;
  int currentRow_ = -1;
  bool quietFocus_ = false;

  wxTimer rowTimer_;
  ListenerToken databaseToken_;
  std::vector<std::pair<int, Acf::DelegateImplBase*>> configListeners_;
  Platform::MessageWindow messages_;
};
