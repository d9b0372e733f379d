#pragma once
// The question before a database of an older version is upgraded: upgrade
// at once, back up the file and its attachment folder first, or leave the
// database unopened.

#include <optional>
#include <string>

#include <wx/dialog.h>

class wxButton;
class wxRadioButton;
class wxTextCtrl;

class CUpdateDBDlg : public wxDialog {
public:
    enum Choice : int {
        kUpgradeNow = 0,
        kBackUpFirst = 1,
        kDoNotOpen = 2,
    };
    static constexpr int kUpgradeNowId = 1123;
    static constexpr int kBackUpFirstId = 1219;
    static constexpr int kDoNotOpenId = 1323;
    static constexpr int kBrowseId = 1015;
    static constexpr int kBackupFolderId = 1041;

    // Ends with wxID_OK when the database is to be upgraded now (any backup
    // the user chose is made by then), else with wxID_CANCEL.
    explicit CUpdateDBDlg(std::string databasePath, wxWindow* parent);

    Choice GetChoice() const;
    const std::string& GetBackupFolder() const { return backupFolder_; }

protected:
    // The folder browser; nullopt when it was cancelled.
    virtual std::optional<std::string> ChooseFolder();

private:
    void UpdateControls();
    void OnBrowse(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void Warn(const char* text);

    std::string databasePath_;
    std::string backupFolder_;
    wxRadioButton* upgradeNow_;
    wxRadioButton* backUpFirst_;
    wxRadioButton* doNotOpen_;
    wxTextCtrl* folder_;
    wxButton* browse_;
};
