#include "Folivex/ui/ReportColours.h"

#include <wx/settings.h>

namespace {

COLORREF ToColorRef(const wxColour& colour) { return RGB(colour.Red(), colour.Green(), colour.Blue()); }

}  // namespace

wxColour ReportColour(COLORREF colour) { return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

ReportSystemColors DesktopReportColors() {
  ReportSystemColors system;
  system.window = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  system.windowText = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  system.highlight = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  system.highlightText = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
  system.buttonFace = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  system.buttonText = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  return system;
}
