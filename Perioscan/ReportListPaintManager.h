#pragma once
// The plug-in's list look: the column header in the blue gradient of the
// program's first theme, whatever theme the program shows, and the rows in
// the list's own colours unless a subclass says otherwise. The plug-in is
// built apart from the program, so it keeps its own copy of the look.

#include <wx/colour.h>

class wxGrid;
class wxListCtrl;

namespace Perioscan {

class CReportListPaintManager {
public:
    virtual ~CReportListPaintManager() = default;

    // The header gradient, top to bottom.
    static wxColour HeaderTop();
    static wxColour HeaderBottom();

    // A fixed row height, or 0 for the list's own.
    virtual int RowHeight() const { return 0; }
    // The background of a row shown for `serial`, or an invalid colour for
    // the list's own.
    virtual wxColour RowBackground(int serial) const;

    // Gives a term grid or a result list the header look and row height.
    void Apply(wxGrid& grid) const;
    void Apply(wxListCtrl& list) const;
};

} // namespace Perioscan
