#pragma once
// The export dialog: the export format, the file to write and, for RAL,
// whether the attachments' files go along, under a line that says which
// records are exported. "确定" needs a file name.

#include "FolIO/export/IExportDialog.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace FolIO {

struct ExportFormatEntry {
    GUID id;
    std::string name;
};

class ExportDlg final : public wxDialog {
public:
    // `scope`, when not empty, is shown above the choices: which records go.
    ExportDlg(wxWindow* parent, std::vector<ExportFormatEntry> formats, std::int32_t exportType,
              const std::string& scope = {});

    ExportChoice Choice() const;

private:
    void OnFormatChanged();
    void OnBrowse();
    void OnOk();

    std::vector<ExportFormatEntry> formats_;
    wxChoice* format_ = nullptr;
    wxTextCtrl* path_ = nullptr;
    wxCheckBox* withFiles_ = nullptr;
};

} // namespace FolIO
