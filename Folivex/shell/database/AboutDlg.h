#pragma once
// The about box: the program's name and the version of its program file.

#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
public:
    static constexpr int kVersionId = 1199;

    explicit CAboutDlg(wxWindow* parent);
};
