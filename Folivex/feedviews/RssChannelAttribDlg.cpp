/*
 * Builds the property pages of a channel and turns their controls back into values. The
 * constructors fill the controls from the channel once; nothing here writes to it. The value
 * getters read the live controls, so a caller has to use them after OK while the dialog object
 * still exists. An interval of 0 stands for no automatic update and is shown as an unticked box.
 */
#include "Folivex/feedviews/RssChannelAttribDlg.h"
#include "SRC/WxText.h"

#include <cstdlib>
#include <iterator>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "Folivex/feedviews/DialogPlacement.h"

namespace {

} // namespace

CChannelNormalAttribDlg::CChannelNormalAttribDlg(wxWindow* parent, IRssChannel* channel)
    : wxPanel(parent, 155), channel_(channel)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, Wx("信息"));
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    struct Field {
        int id;
        const char* label;
        HRESULT (IRssChannel::*get)(std::string*);
    };
    // The ids are the link to the dialog's Title, RssUrl, HtmlUrl and Description, which pass the
    // same numbers to Text. An id changed here alone makes its getter return an empty string.
    const Field fields[] = {{1041, "标题：", &IRssChannel::get_Name},
                            {1042, "RSS频道URL地址：", &IRssChannel::get_RssUrl},
                            {1043, "频道首页：", &IRssChannel::get_HtmlUrl},
                            {1044, "频道描述：", &IRssChannel::get_Description}};
    for (const Field& field : fields) {
        std::string value;
        (channel_.Get()->*field.get)(&value);
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, Wx(field.label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(box->GetStaticBox(), field.id, Wx(value), wxDefaultPosition, wxSize(300, -1)), 1,
                  wxEXPAND);
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
}

// The search starts at this panel and goes down into the static box. That matters because the
// other page uses 1041 too, for its item count. An id that is not a text box here gives an empty
// string.
std::string CChannelNormalAttribDlg::Text(int id) const
{
    auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return box ? box->GetValue().Strip(wxString::both).utf8_string() : std::string();
}

// Compares as text against the list: 60 gives index 6, while 45 matches no entry and gives 1, the
// entry "10".
int CChannelSetupDlg::IntervalIndex(std::uint32_t minutes)
{
    const std::string text = std::to_string(minutes);
    for (std::size_t i = 0; i < std::size(kIntervals); ++i)
        if (text == kIntervals[i])
            return static_cast<int>(i);
    return 1;
}

CChannelSetupDlg::CChannelSetupDlg(wxWindow* parent, IRssChannel* channel) : wxPanel(parent, 156), channel_(channel)
{
    auto* update = new wxStaticBoxSizer(wxHORIZONTAL, this, Wx("自动更新"));
    check_ = new wxCheckBox(update->GetStaticBox(), kIntervalCheckId, Wx("间隔"));
    list_ = new wxChoice(update->GetStaticBox(), kIntervalListId);
    for (const char* entry : kIntervals)
        list_->Append(entry);
    minutes_ = new wxStaticText(update->GetStaticBox(), 1075, Wx("分钟"));
    update->Add(check_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
    update->Add(list_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
    update->Add(minutes_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);

    auto* clean = new wxStaticBoxSizer(wxHORIZONTAL, this, Wx("自动清理"));
    clean->Add(new wxStaticText(clean->GetStaticBox(), wxID_ANY, Wx("最大保留信息条数：")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 6);
    ULONG itemMax = 0;
    channel_->get_ItemMax(&itemMax);
    itemMax_ = new wxTextCtrl(clean->GetStaticBox(), 1041, std::to_string(itemMax), wxDefaultPosition,
                              wxSize(100, -1), 0, wxIntegerValidator<unsigned int>());
    clean->Add(itemMax_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);

    ULONG interval = 0;
    channel_->get_IntervalTime(&interval);
    // A stored 30 selects index 3 with the box ticked. A stored 0 preselects "10" but leaves the
    // box unticked, so ticking it later starts from a sensible entry.
    list_->SetSelection(interval != 0 ? IntervalIndex(interval) : 1);
    check_->SetValue(interval != 0);
    // SetValue sends no checkbox event, so the list's first enabled state has to be set by hand.
    EnableInterval();
    check_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableInterval(); });

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(update, 0, wxEXPAND | wxALL, 8);
    top->Add(clean, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
}

void CChannelSetupDlg::EnableInterval()
{
    list_->Enable(check_->GetValue());
    minutes_->Enable(check_->GetValue());
}

bool CChannelSetupDlg::IntervalChecked() const
{
    return check_->GetValue();
}

// Index 3 gives "30" and so 30. The box is not consulted: a disabled list still returns its entry,
// so callers ask IntervalChecked first.
std::uint32_t CChannelSetupDlg::Interval() const
{
    const int index = list_->GetSelection();
    return index == wxNOT_FOUND ? 0 : static_cast<std::uint32_t>(std::atoi(kIntervals[index]));
}

// An empty box yields 0, since strtoul finds no digits.
std::uint32_t CChannelSetupDlg::ItemMax() const
{
    return static_cast<std::uint32_t>(std::strtoul(itemMax_->GetValue().utf8_string().c_str(), nullptr, 10));
}

CRssChannelAttribDlg::CRssChannelAttribDlg(wxWindow* parent, IRssChannel* channel)
    : wxDialog(parent, 154, Wx("频道属性")), channel_(channel)
{
    auto* tabs = new wxNotebook(this, 1079);
    general_ = new CChannelNormalAttribDlg(tabs, channel);
    setup_ = new CChannelSetupDlg(tabs, channel);
    tabs->AddPage(general_, Wx("常规"), true);
    tabs->AddPage(setup_, Wx("设置"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, kOkId, Wx("确定"));
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, Wx("取消")));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(tabs, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    // Enter does not close the dialog; only "确定" takes the values.
    SetAffirmativeId(kOkId);
    // Bound on the dialog without Skip, this replaces wxDialog's own OK handling, so no Validate
    // or TransferDataFromWindow runs; the values are read straight from the controls.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, kOkId);
    CentreOnMainWindow(this);
}
