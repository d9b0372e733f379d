/*
 * Fills a cell's metrics; an image item sets only the icon and leaves the text alone.
 */
#include "Folivex/library/views/ReportCells.h"

void CReportRecordItem::GetItemMetrics(ReportItemMetrics& metrics) const {
  metrics.text = caption_;
  metrics.icon = icon_;
}

void CXTPReportRecordImageItem::GetItemMetrics(ReportItemMetrics& metrics) const { metrics.icon = GetIconIndex(); }
