#pragma once
// The citation format chooser: the names of the offered formats in a list,
// "确定" (or a double click) takes the selected one.

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxListBox;

namespace FolIO {

class CitFormatChooserDlg final : public wxDialog {
public:
    CitFormatChooserDlg(wxWindow* parent, const std::vector<std::string>& names);

    // The chosen position, -1 before.
    int Chosen() const { return chosen_; }

private:
    void Confirm();

    wxListBox* list_ = nullptr;
    int chosen_ = -1;
};

} // namespace FolIO
