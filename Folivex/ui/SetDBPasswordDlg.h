#pragma once
// Sets a password on the current database, which has none yet.

#include <wx/dialog.h>

class wxTextCtrl;

class CSetDBPasswordDlg : public wxDialog {
public:
    static constexpr int kPasswordId = 1042;
    static constexpr int kConfirmId = 1043;

    // Ends with wxID_OK once the password is stored, else wxID_CANCEL.
    explicit CSetDBPasswordDlg(wxWindow* parent);

private:
    void OnOK();
    void Refuse(const char* text);

    wxTextCtrl* password_;
    wxTextCtrl* confirm_;
};
