#pragma once
// The desktop's colours, which every record list's paint manager starts
// from, and a paint manager's colour as the toolkit's.

#include "Folivex/ui/ReportListPaintManager.h"

#include <wx/colour.h>

ReportSystemColors DesktopReportColors();
wxColour ReportColour(COLORREF colour);
