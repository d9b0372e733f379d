#pragma once
// The password question of a database that has one: three tries, each
// checked by the data engine, before opening the database is given up.

#include "Folivex/core/SysManagerOpen.h"

#include <functional>
#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

class CCheckDBPasswordDlg : public wxDialog {
public:
    static constexpr int kPasswordId = 1042;
    // The third wrong password ends the dialog: a password is not to be
    // found by trying without end.
    static constexpr int kMaxWrongTries = 3;

    using TryPassword = std::function<PasswordTry(const std::string& typed)>;

    // Ends with wxID_OK once `tryPassword` accepted a typed password, else
    // with wxID_CANCEL.
    explicit CCheckDBPasswordDlg(TryPassword tryPassword, wxWindow* parent);

private:
    void OnOK(wxCommandEvent& event);

    TryPassword tryPassword_;
    wxTextCtrl* password_;
    int wrongTries_ = 0;
};
