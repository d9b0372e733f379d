#pragma once
// The choice of what to import when the caller named nothing: a file and
// the filter that reads it, "自动识别" (the engine recognises the format)
// first. "确定" needs an existing file.

#include "Platform/ComBase.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxChoice;
class wxTextCtrl;

namespace FolIO {

struct FilterEntry {
    GUID id;
    std::string name;
};

class ImportSourceDlg final : public wxDialog {
public:
    ImportSourceDlg(wxWindow* parent, std::vector<FilterEntry> filters);

    std::string File() const;
    // GUID_NULL for "自动识别".
    GUID Filter() const;

private:
    void OnBrowse();
    void OnOk();

    std::vector<FilterEntry> filters_;
    wxTextCtrl* path_ = nullptr;
    wxChoice* filter_ = nullptr;
};

} // namespace FolIO
