#pragma once
// CRssChannelAttribDlg "频道属性": a channel's properties on two tab pages,
// "常规" (CChannelNormalAttribDlg: title, feed address, home page,
// description) and "设置" (CChannelSetupDlg: automatic update interval and
// the number of items kept). The caller reads the values after OK.

#include <cstdint>
#include <string>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "Platform/ComPtr.h"
#include "rss/IRssChannel.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CChannelNormalAttribDlg : public wxPanel {
public:
    CChannelNormalAttribDlg(wxWindow* parent, IRssChannel* channel);
    std::string Text(int id) const;

private:
    CComPtr<IRssChannel> channel_;
};

class CChannelSetupDlg : public wxPanel {
public:
    // The interval list, in minutes; the second entry is the default.
    static constexpr const char* kIntervals[] = {"1", "10", "20", "30", "40", "50", "60", "120", "180", "240"};
    static constexpr int kIntervalCheckId = 1080;
    static constexpr int kIntervalListId = 1082;

    CChannelSetupDlg(wxWindow* parent, IRssChannel* channel);

    bool IntervalChecked() const;
    std::uint32_t Interval() const;
    std::uint32_t ItemMax() const;
    // The list entry shown for a stored interval (the default's when the
    // list has none).
    static int IntervalIndex(std::uint32_t minutes);

private:
    void EnableInterval();

    CComPtr<IRssChannel> channel_;
    wxCheckBox* check_;
    wxChoice* list_;
    wxStaticText* minutes_;
    wxTextCtrl* itemMax_;
};

class CRssChannelAttribDlg : public wxDialog {
public:
    static constexpr int kOkId = 1022;

    CRssChannelAttribDlg(wxWindow* parent, IRssChannel* channel);

    std::string Title() const { return general_->Text(1041); }
    std::string RssUrl() const { return general_->Text(1042); }
    std::string HtmlUrl() const { return general_->Text(1043); }
    std::string Description() const { return general_->Text(1044); }
    bool IntervalChecked() const { return setup_->IntervalChecked(); }
    std::uint32_t Interval() const { return setup_->Interval(); }
    std::uint32_t ItemMax() const { return setup_->ItemMax(); }

private:
    CComPtr<IRssChannel> channel_;
    CChannelNormalAttribDlg* general_;
    CChannelSetupDlg* setup_;
};
