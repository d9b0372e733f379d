/*
 * Lays out a two-box form and keeps it open until the typed values pass. The button and Enter in
 * the address box both lead to OnOk, which trims the texts, lets Check pick the first refusal, and
 * then either shows it or stores the values and ends the modal loop. The stored title and address
 * stay empty until that point, so they mean something only after wxID_OK.
 */
#include "Folivex/feedviews/NewChannelDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/feedviews/DialogPlacement.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/RssFolderView.h"
#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/ui/MessageBox.h"

namespace {

// Strips both ends, so a box holding nothing but blanks counts as empty in Check.
std::string Trimmed(const wxTextCtrl* box)
{
    wxString text = box->GetValue();
    return text.Strip(wxString::both).utf8_string();
}

} // namespace

CNewChannelDlg::CNewChannelDlg(wxWindow* parent)
    : wxDialog(parent, 157, wxString::FromUTF8("新建频道"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("标题：")), 0, wxALIGN_CENTER_VERTICAL);
    titleBox_ = new wxTextCtrl(this, kTitleId, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
    grid->Add(titleBox_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("RSS频道URL地址：")), 0, wxALIGN_CENTER_VERTICAL);
    addressBox_ = new wxTextCtrl(this, kAddressId, wxEmptyString, wxDefaultPosition, wxSize(320, -1),
                                 wxTE_PROCESS_ENTER);
    grid->Add(addressBox_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, kOkId, wxString::FromUTF8("确定"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 12);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CNewChannelDlg::OnOk, this, kOkId);
    Bind(wxEVT_TEXT_ENTER, &CNewChannelDlg::OnOk, this, kAddressId);
    CentreOnMainWindow(this);
}

// The first failing test wins, so the order decides what the user is told. With the title "News",
// an empty address and nameUsed true, the answer is the request for an address, not the name
// clash.
std::string CNewChannelDlg::Check(const std::string& title, const std::string& address, bool nameUsed)
{
    if (title.empty())
        return "请填写标题";
    if (address.empty())
        return "请填写Rss地址";
    if (std::string refusal = FeedViewRules::FeedAddressRefusal(address); !refusal.empty())
        return refusal;
    if (nameUsed)
        return "频道名称已经存在，请重新命名。";
    return {};
}

void CNewChannelDlg::OnOk(wxCommandEvent&)
{
    const std::string title = Trimmed(titleBox_);
    const std::string address = Trimmed(addressBox_);
    // Under a parent that is not the feed tree the cast gives null, nameUsed is then false and no
    // name clash is looked for.
    auto* tree = dynamic_cast<CRssFolderView*>(GetParent());
    const std::string refusal = Check(title, address, tree && !title.empty() && tree->IsChannelNameUsed(title));
    if (!refusal.empty()) {
        // The name clash is recognised below by its text, so that literal must stay identical to
        // the one Check returns, or the focus goes to the address box instead.
        ShowMessageBox("", refusal, "", this, "消息", MB_OK | MB_ICONINFORMATION);
        (refusal == "频道名称已经存在，请重新命名。" || title.empty() ? titleBox_ : addressBox_)->SetFocus();
        return;
    }
    title_ = title;
    address_ = address;
    EndModal(wxID_OK);
}
