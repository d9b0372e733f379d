#pragma once
// CReportControl: the report list every record list of the program is made
// of: a virtual list whose cells come from report records (ReportCells.h),
// drawn in the look of its paint manager (row colours, the configured
// colours of selected rows, bold rows, the column headers in the colour
// theme's look, file icons). A list keeps rows of its own (AddRecord) and
// sorts them by a column through its cells' rules when the user clicks the
// column's header; a list over a store of its own answers its cells itself
// (GetItemMetrics) and sorts the store.

#include "Folivex/library/views/ReportCells.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/ReportListPaintManager.h"

#include <wx/listctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CReportControl : public wxListCtrl {
 public:
  CReportControl(wxWindow* parent, wxWindowID id);
  ~CReportControl() override;

  CReportListPaintManager& GetPaintManager() { return paint_; }
  const CReportListPaintManager& GetPaintManager() const { return paint_; }
  // Takes the paint manager's settings into the rows and the header and
  // draws the list again.
  void ApplyPaint();

  // --- rows of its own ----------------------------------------------------
  void AddRecord(std::unique_ptr<CReportRecord> record);
  void RemoveAllRecords();
  CReportRecord* GetRecord(int row) const;
  int GetRecordCount() const { return static_cast<int>(shown_.size()); }
  // Shows the rows as they are now.
  void Populate();
  // Sorts the rows by the cells of a column (a column click does the same,
  // ascending first) and shows the order on the column's header.
  void SortByColumn(int column, bool ascending);

  // What a cell shows: a row of its own answers; lists over another store
  // answer themselves.
  virtual void GetItemMetrics(int row, int column, ReportItemMetrics& metrics) const;
  // The whole row is drawn in the bold font.
  virtual bool IsRowBold(int row) const;

  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemColumnImage(long item, long column) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 protected:
  // The rows' window of the list (where rows are drawn) and its header.
  wxWindow* RowsWindow() const;
  wxWindow* HeaderWindow() const;

 private:
  void OnPaintHeader(wxPaintEvent& event);
  void OnColumnClick(wxListEvent& event);
  // The index in the image list of the icon of a file, by its extension.
  int FileIcon(const std::string& path) const;

  CReportListPaintManager paint_;
  std::vector<std::unique_ptr<CReportRecord>> records_;
  std::vector<CReportRecord*> shown_;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  mutable wxItemAttr rowAttrs_[4];
  mutable std::unique_ptr<wxImageList> fileIcons_;
  mutable std::map<std::string, int> fileIconIndex_;
};
