#pragma once
// CNewChannelDlg "新建频道": a new channel's title and feed address, checked
// before the dialog closes (both given, the address a web address, the title
// free in the target group of the feed tree).

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

class CNewChannelDlg : public wxDialog {
public:
    static constexpr int kTitleId = 1041;
    static constexpr int kAddressId = 1042;
    static constexpr int kOkId = 1066;

    explicit CNewChannelDlg(wxWindow* parent);

    std::string ChannelTitle() const { return title_; }
    std::string ChannelAddress() const { return address_; }

    // The refusal text for the typed values, empty when they are accepted.
    // `nameUsed` tells whether the target group has the title already.
    static std::string Check(const std::string& title, const std::string& address, bool nameUsed);

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* titleBox_;
    wxTextCtrl* addressBox_;
    std::string title_;
    std::string address_;
};
