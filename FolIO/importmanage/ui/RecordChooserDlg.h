#pragma once
// The choice of one record among those a search found, by title, authors,
// journal and year. "确定" needs a chosen row; a double click chooses too.

#include "FolIO/importmanage/ui/RecordList.h"

#include <wx/dialog.h>

#include <vector>

namespace FolIO {

class RecordChooserDlg final : public wxDialog {
public:
    RecordChooserDlg(wxWindow* parent, const std::vector<RecordRow>& rows);

    // The chosen row; -1 when none.
    int Chosen() const;

private:
    wxListCtrl* list_ = nullptr;
};

} // namespace FolIO
