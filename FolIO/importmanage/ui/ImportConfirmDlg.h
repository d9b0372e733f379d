#pragma once
// The records read from a text handed to the import, shown before any is
// stored: "导入" stores them all into the named folder, "取消" (or closing
// the window) stores none. With nothing read, only "取消" is offered.

#include "FolIO/importmanage/ui/RecordList.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

namespace FolIO {

class ImportConfirmDlg final : public wxDialog {
public:
    static constexpr int kImportId = wxID_OK;

    ImportConfirmDlg(wxWindow* parent, const std::vector<RecordRow>& rows, const std::string& folder);
};

} // namespace FolIO
