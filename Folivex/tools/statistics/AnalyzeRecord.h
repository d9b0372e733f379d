#pragma once
// CAnalyzeRecord: the chart's rows as a virtual list over its items, so one
// object answers every row: column 0 the value, 1 the count for the bar,
// 2 the count as text.

#include <wx/dataview.h>

#include "Folivex/tools/statistics/AnalyzeChartModel.h"

class CAnalyzeRecord : public wxDataViewVirtualListModel {
 public:
  explicit CAnalyzeRecord(const Analyze::AnalyzeChartModel& items);

  unsigned GetColumnCount() const override { return 3; }
  wxString GetColumnType(unsigned column) const override;
  void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
  bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

 private:
  const Analyze::AnalyzeChartModel& items_;
};
