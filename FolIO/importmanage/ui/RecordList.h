#pragma once
// The list of found or read records that the import windows show: title,
// authors, journal and year, one row each.

#include <wx/listctrl.h>

#include <string>
#include <vector>

namespace FolIO {

struct RecordRow {
    std::string title;
    std::string author;
    std::string magazine;
    std::string year;
};

// A report list named "records" holding the rows; `style` adds to wxLC_REPORT.
wxListCtrl* CreateRecordList(wxWindow* parent, const std::vector<RecordRow>& rows, long style);

} // namespace FolIO
