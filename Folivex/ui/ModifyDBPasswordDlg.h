#pragma once
// Changes the password of the current database, or clears it with an empty
// new password.

#include <wx/dialog.h>

class wxTextCtrl;

class CModifyDBPasswordDlg : public wxDialog {
public:
    static constexpr int kOldPasswordId = 1204;
    static constexpr int kNewPasswordId = 1205;
    static constexpr int kConfirmId = 1043;

    // Ends with wxID_OK once the new password is stored, else wxID_CANCEL.
    explicit CModifyDBPasswordDlg(wxWindow* parent);

private:
    void OnOK();
    void Refuse(const char* text, wxTextCtrl* field);

    wxTextCtrl* old_;
    wxTextCtrl* new_;
    wxTextCtrl* confirm_;
};
