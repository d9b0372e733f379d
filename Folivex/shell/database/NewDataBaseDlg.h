#pragma once
// The new-database dialog: the file to make (typed, or chosen with a save
// dialog; either way asked about before an existing file is replaced) and
// a remark; OK makes the file
// from the template and opens it as the current database.

#include <string>

#include <wx/dialog.h>

class wxStaticText;
class wxTextCtrl;

class CNewDataBaseDlg : public wxDialog {
public:
    static constexpr int kFileLabelId = 1201;
    static constexpr int kPathId = 1041;
    static constexpr int kBrowseId = 1300;
    static constexpr int kRemarkLabelId = 1202;
    static constexpr int kRemarkId = 1067;
    static constexpr int kReminderId = 1203;

    // Ends with wxID_OK when it made a database, else with wxID_CANCEL.
    explicit CNewDataBaseDlg(wxWindow* parent);

    void OnBrowse();
    void OnBnClickedOk();

protected:
    // The save-file dialog; empty when it was cancelled.
    virtual std::string ChooseFile();

private:
    bool AcceptReplacing(const std::string& path);
    void ShowReminder(const std::string& path);

    wxTextCtrl* path_;
    wxTextCtrl* remark_;
    wxStaticText* reminder_;
    // The path last examined and accepted (empty before any).
    std::string accepted_;
    bool grown_ = false;
};
