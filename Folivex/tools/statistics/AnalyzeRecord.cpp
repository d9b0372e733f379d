/*
 * Answers the report's cell requests from the chart model's current items.
 */
#include "Folivex/tools/statistics/AnalyzeRecord.h"

// The row count is taken once here, and items_ is a reference, so the model must outlive this
// object.
CAnalyzeRecord::CAnalyzeRecord(const Analyze::AnalyzeChartModel& items)
    : wxDataViewVirtualListModel(static_cast<unsigned>(items.Items().size())), items_(items) {}

wxString CAnalyzeRecord::GetColumnType(unsigned column) const { return column == 1 ? "long" : "string"; }

void CAnalyzeRecord::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const {
  const auto& items = items_.Items();
  // The items may have become fewer since the count was taken.
  if (row >= items.size()) {
    value = column == 1 ? wxVariant(0L) : wxVariant(wxString());
    return;
  }
  const Analyze::ChartItem& item = items[row];
  if (column == 0)
    value = wxString::FromUTF8(item.name);
  else if (column == 1)
    value = static_cast<long>(item.count);
  else
    value = wxString::Format("%d", item.count);
}
