#include "Folivex/ui/ReportListPaintManager.h"

namespace {

// The header look of each colour theme (1 and 5 blue, 2 and 6 silver, 3 and 7
// black, 4 aqua, 8 the blue of the newer desktop style).
bool ThemeGradient(int theme, HeaderGradient& gradient) {
  switch (theme) {
    case 1:
    case 5:
      gradient = {RGB(252, 253, 255), RGB(196, 221, 255), 0.5};
      return true;
    case 2:
    case 6:
      gradient = {RGB(225, 229, 234), RGB(225, 229, 234), 0.5};
      return true;
    case 3:
    case 7:
      gradient = {RGB(201, 205, 210), RGB(201, 205, 210), 0.5};
      return true;
    case 4:
      gradient = {RGB(224, 226, 229), RGB(224, 226, 229), 0.5};
      return true;
    case 8:
      gradient = {RGB(220, 230, 244), RGB(220, 230, 244), 0.5};
      return true;
    default:
      return false;
  }
}

}  // namespace

CReportListPaintManager::CReportListPaintManager(const ReportSystemColors& system)
    : system_(system),
      backColor_(system.window),
      evenLineColor_(system.window),
      oddLineColor_(system.window),
      selectedLineColor_(system.highlight),
      selectedNoFocusColor_(system.buttonFace),
      textColor_(system.windowText),
      selectedTextColor_(system.buttonText),
      normal_{system.buttonFace, system.buttonFace, 0.5} {}

void CReportListPaintManager::SetListColor(const tagListColor& colors) {
  SetBackColor(colors.Background);
  SetEvenLineColor(colors.EvenLine);
  SetOddLineColor(colors.OddLine);
  SetSelectedLineColor(colors.SelectedLine);
  SetSelectedNoFocusColor(colors.SelectedLineNofocus);
  SetTextColor(colors.Text);
  SetSelectedTextColor(colors.SelectedText);
}

void CReportListPaintManager::RefreshMetrics() { ThemeGradient(theme_, normal_); }

COLORREF CReportListPaintManager::GetRowBackColor(int row) const {
  return row % 2 == 0 ? oddLineColor_ : evenLineColor_;
}

CReportListPaintManager::RowColors CReportListPaintManager::GetSelectedRowColors(bool focused) const {
  if (focused) return {selectedLineColor_, system_.highlightText};
  return {selectedNoFocusColor_, selectedTextColor_};
}
