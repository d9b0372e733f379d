#pragma once
// CRecordItemProgress: the chart's bar cell. A solid bar from the cell's
// left edge, vertically centred, as wide as the cell times the value over
// the range (maximum − minimum), at most the bar height high.

#include <wx/dataview.h>

class CRecordItemProgress : public wxDataViewCustomRenderer {
 public:
  CRecordItemProgress(const wxColour& colour = *wxBLACK, int barHeight = 1, int minimum = 0, int maximum = 100);

  // Clamps the value into [minimum, maximum]; returns the former value.
  int SetValue(int value);
  void SetRange(int minimum, int maximum);
  int GetBarValue() const { return value_; }
  // The bar's rectangle in a cell.
  wxRect BarRect(const wxRect& cell) const;

  bool SetValue(const wxVariant& value) override;
  bool GetValue(wxVariant& value) const override;
  bool Render(wxRect cell, wxDC* dc, int state) override;
  wxSize GetSize() const override;

 private:
  wxColour colour_;
  int barHeight_;
  int minimum_;
  int maximum_;
  int value_ = 0;
};
