#pragma once
// The citation format manager: every format with a check box that says
// whether it is listed in the program's short format lists. In view mode
// the marks cannot be changed.

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxCheckListBox;

namespace FolIO {

class CitFormatManagerDlg final : public wxDialog {
public:
    CitFormatManagerDlg(wxWindow* parent, const std::vector<std::string>& names, const std::vector<bool>& listed,
                        bool editable);

    std::vector<bool> Listed() const;

private:
    wxCheckListBox* list_ = nullptr;
    std::vector<bool> initial_;
    bool editable_;
};

} // namespace FolIO
