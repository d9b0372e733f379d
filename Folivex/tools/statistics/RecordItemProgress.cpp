/*
 * Draws a number as a horizontal bar inside a data view cell. The control hands over a cell's
 * number through SetValue, which clamps and keeps it, and then calls Render, which gets the
 * rectangle from BarRect and fills it. One renderer serves many cells, so value_ holds just the
 * latest number.
 */
#include "Folivex/tools/statistics/RecordItemProgress.h"

#include <algorithm>

#include <wx/dc.h>

#include "Folivex/tools/statistics/AnalyzeChartModel.h"

CRecordItemProgress::CRecordItemProgress(const wxColour& colour, int barHeight, int minimum, int maximum)
    : wxDataViewCustomRenderer("long", wxDATAVIEW_CELL_INERT, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL),
      colour_(colour),
      barHeight_(barHeight),
      minimum_(minimum),
      maximum_(maximum) {}

int CRecordItemProgress::SetValue(int value) {
  const int former = value_;
  // std::clamp is undefined when the lower bound exceeds the upper one, so an inverted range falls
  // back to the minimum.
  value_ = maximum_ >= minimum_ ? std::clamp(value, minimum_, maximum_) : minimum_;
  return former;
}

// Does not clamp the stored value again; the next SetValue applies the new range.
void CRecordItemProgress::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

wxRect CRecordItemProgress::BarRect(const wxRect& cell) const {
  const int height = std::min(barHeight_, cell.height);
  const int width = Analyze::AnalyzeChartModel::BarWidth(cell.width, value_, minimum_, maximum_);
  // A bar 1 pixel high in a cell of 20 starts (20 − 1) / 2 = 9 pixels down.
  return {cell.x, cell.y + (cell.height - height) / 2, width, height};
}

bool CRecordItemProgress::SetValue(const wxVariant& value) {
  SetValue(static_cast<int>(value.GetLong()));
  return true;
}

bool CRecordItemProgress::GetValue(wxVariant& value) const {
  value = static_cast<long>(value_);
  return true;
}

bool CRecordItemProgress::Render(wxRect cell, wxDC* dc, int) {
  const wxRect bar = BarRect(cell);
  if (bar.width <= 0 || bar.height <= 0) return true;
  dc->SetPen(*wxTRANSPARENT_PEN);
  dc->SetBrush(wxBrush(colour_));
  dc->DrawRectangle(bar);
  return true;
}

wxSize CRecordItemProgress::GetSize() const { return {150, barHeight_}; }
