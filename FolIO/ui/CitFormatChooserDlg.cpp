/*
 * Shows the format names and remembers the position of the one taken. The OK button, Enter and a
 * double click all end in Confirm; the caller reads Chosen after ShowModal has returned wxID_OK.
 */
#include "FolIO/ui/CitFormatChooserDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

namespace FolIO {

CitFormatChooserDlg::CitFormatChooserDlg(wxWindow* parent, const std::vector<std::string>& names)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选择著录格式"), wxDefaultPosition, wxSize(360, 400),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    list_ = new wxListBox(this, wxID_ANY);
    list_->SetName("formats");
    for (const std::string& name : names)
        list_->Append(wxString::FromUTF8(name));
    // The first name is preselected, so Enter works at once. With no names OK is disabled and only
    // cancelling is left.
    if (!names.empty())
        list_->SetSelection(0);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);
    ok->Enable(!names.empty());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(list_, 1, wxEXPAND | wxALL, 8);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(layout);

    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Confirm(); });
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Confirm(); });
}

// Without a selection the dialog stays open. The position is stored before EndModal, so wxID_OK
// implies that Chosen is not -1.
void CitFormatChooserDlg::Confirm()
{
    const int selection = list_->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    chosen_ = selection;
    EndModal(wxID_OK);
}

} // namespace FolIO
