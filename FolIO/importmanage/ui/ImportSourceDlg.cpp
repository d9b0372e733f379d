/*
 * Lets the user type or pick a file and choose a filter, and closes with wxID_OK only once the
 * path names an existing file. The caller shows the dialog first and then reads File and Filter,
 * which take their values from the controls. The filter list is kept as a member because the
 * chosen position has to be turned back into an id.
 */
#include "FolIO/importmanage/ui/ImportSourceDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace FolIO {

ImportSourceDlg::ImportSourceDlg(wxWindow* parent, std::vector<FilterEntry> filters)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("导入题录")), filters_(std::move(filters))
{
    path_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
    path_->SetName("path");
    auto* browse = new wxButton(this, wxID_ANY, wxString::FromUTF8("浏览..."));
    filter_ = new wxChoice(this, wxID_ANY);
    filter_->SetName("filter");
    filter_->Append(wxString::FromUTF8("自动识别"));
    // The names follow the order of filters_, one place after the automatic entry. Filter relies
    // on this, so the control must not be sorted.
    for (const FilterEntry& filter : filters_)
        filter_->Append(wxString::FromUTF8(filter.name));
    filter_->SetSelection(0);
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);

    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("导入文件：")), 0, wxALIGN_CENTER_VERTICAL);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(path_, 1, wxEXPAND | wxRIGHT, 8);
    pathRow->Add(browse);
    grid->Add(pathRow, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("导入格式：")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(filter_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(grid, 1, wxEXPAND | wxALL, 12);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(layout);

    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // This handler takes the place of the one in wxDialog, which would close the dialog at once.
    // Since it does not skip the event, a refused path leaves the dialog open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
}

std::string ImportSourceDlg::File() const
{
    return path_->GetValue().utf8_string();
}

GUID ImportSourceDlg::Filter() const
{
    const int selection = filter_->GetSelection();
    // Entry 0 is the automatic one, so entry 3 stands for filters_[2]. No selection gives -1 and
    // counts as automatic too.
    return selection > 0 ? filters_[static_cast<std::size_t>(selection - 1)].id : GUID_NULL;
}

void ImportSourceDlg::OnBrowse()
{
    wxFileDialog dialog(this, wxString::FromUTF8("选择要导入的文件"), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8("所有文件 (*.*)|*.*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling the file dialog keeps the path that was already entered.
    if (dialog.ShowModal() == wxID_OK)
        path_->SetValue(dialog.GetPath());
}

void ImportSourceDlg::OnOk()
{
    // Needed although the file dialog returns existing files only, because a path can also be
    // typed. An empty text or a folder fails the test as well.
    if (!wxFileName::FileExists(path_->GetValue())) {
        // The toolkit's box would label its button in the system's language.
        wxMessageDialog box(this, wxString::FromUTF8("请选择要导入的文件"), wxString::FromUTF8("提示"),
                            wxOK | wxICON_INFORMATION);
        box.SetOKLabel(wxString::FromUTF8("确定"));
        box.ShowModal();
        return;
    }
    EndModal(wxID_OK);
}

} // namespace FolIO
