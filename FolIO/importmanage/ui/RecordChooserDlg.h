#pragma once
// The choice of one record among those a search found, by title, authors,
// journal and year. "确定" needs a chosen row; a double click chooses too.

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxListCtrl;

namespace FolIO {

struct RecordRow {
    std::string title;
    std::string author;
    std::string magazine;
    std::string year;
};

class RecordChooserDlg final : public wxDialog {
public:
    RecordChooserDlg(wxWindow* parent, const std::vector<RecordRow>& rows);

    // The chosen row; -1 when none.
    int Chosen() const;

private:
    wxListCtrl* list_ = nullptr;
};

} // namespace FolIO
