#pragma once
// CReportControl: the report list the record lists of the program are made
// of: a virtual list over a store of its subclass, which answers its cells
// (GetItemMetrics, through the cells of ReportCells.h) and sorts the store,
// drawn in the look of its paint manager (row colours, the configured
// colours of selected rows, bold rows, the column headers in the colour
// theme's look).

#include "Folivex/library/views/ReportCells.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/ReportListPaintManager.h"

#include <wx/listctrl.h>

class CReportControl : public wxListCtrl {
 public:
  CReportControl(wxWindow* parent, wxWindowID id);
  ~CReportControl() override;

  CReportListPaintManager& GetPaintManager() { return paint_; }
  const CReportListPaintManager& GetPaintManager() const { return paint_; }
  // Takes the paint manager's settings into the rows and the header and
  // draws the list again.
  void ApplyPaint();

  // What a cell shows, answered by the list's store.
  virtual void GetItemMetrics(int row, int column, ReportItemMetrics& metrics) const = 0;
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

  CReportListPaintManager paint_;
  mutable wxItemAttr rowAttrs_[4];
};
