/*
 * Lets the user pick one row of a record list in a modal dialog; the selection stays in the list
 * control, and the caller reads it through Chosen after ShowModal returns.
 */
#include "FolIO/importmanage/ui/RecordChooserDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace FolIO {

RecordChooserDlg::RecordChooserDlg(wxWindow* parent, const std::vector<RecordRow>& rows)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("选择题录"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    list_ = CreateRecordList(this, rows, wxLC_SINGLE_SEL);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(list_, 1, wxEXPAND | wxALL, 12);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(layout);

    // Re-evaluated on wxWidgets' UI updates, so the button follows the selection without a handler
    // for each selection change.
    ok->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(Chosen() >= 0); });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_OK); });
}

int RecordChooserDlg::Chosen() const
{
    // Searching from -1 includes row 0, and GetNextItem itself gives -1 when nothing is selected.
    return static_cast<int>(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

} // namespace FolIO
