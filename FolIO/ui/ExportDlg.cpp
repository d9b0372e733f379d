/*
 * Asks for an export format, a target file and whether attached files go along. The controls hold
 * the state: Choice reads them afresh at each call, both for the dialog's own handlers and for the
 * caller after wxID_OK. A change of format runs through OnFormatChanged, which keeps the check box
 * and the file extension in step with it.
 */
#include "FolIO/ui/ExportDlg.h"

#include "FolIO/IExportManage.h"
#include "FolIO/export/ExportPluginIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace FolIO {

namespace {

// The export type changes only the window title; an unknown type gets the general one.
const char* TitleOf(std::int32_t exportType)
{
    switch (exportType) {
    case kExportFromStatistics:
        return "导出统计结果中的题录";
    case kExportFromStrategy:
        return "导出检索结果中的题录";
    default:
        return "导出题录";
    }
}

} // namespace

ExportDlg::ExportDlg(wxWindow* parent, std::vector<ExportFormatEntry> formats, std::int32_t exportType,
                     const std::string& scope)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(TitleOf(exportType))), formats_(std::move(formats))
{
    format_ = new wxChoice(this, wxID_ANY);
    format_->SetName("format");
    // The list is filled in the order of `formats_`, and Choice uses the selected position as an
    // index into it. Sorting the control or leaving an entry out would pick the wrong plugin.
    for (const ExportFormatEntry& entry : formats_)
        format_->Append(wxString::FromUTF8(entry.name));
    path_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
    path_->SetName("path");
    auto* browse = new wxButton(this, wxID_ANY, wxString::FromUTF8("浏览..."));
    withFiles_ = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("同时导出附件中的文件"));
    withFiles_->SetName("withFiles");
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);

    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("导出格式：")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(format_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("导出文件：")), 0, wxALIGN_CENTER_VERTICAL);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(path_, 1, wxEXPAND | wxRIGHT, 8);
    pathRow->Add(browse);
    grid->Add(pathRow, 1, wxEXPAND);
    // Fills the first column of the third row, so that the check box lands under the path field
    // and not under the labels.
    grid->AddSpacer(0);
    grid->Add(withFiles_);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    if (!scope.empty()) {
        auto* said = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(scope));
        said->SetName("scope");
        layout->Add(said, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    }
    layout->Add(grid, 1, wxEXPAND | wxALL, 12);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(layout);

    format_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFormatChanged(); });
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    if (!formats_.empty())
        format_->SetSelection(0);
    // Setting the selection from code raises no wxEVT_CHOICE, so the first state of the check box
    // has to be worked out by this call.
    OnFormatChanged();
}

// Without a selection, `plugin` keeps its default value. A tick set earlier stays in the box when
// another format disables it, so `withFiles` counts only while the box is enabled.
ExportChoice ExportDlg::Choice() const
{
    ExportChoice choice;
    const int selection = format_->GetSelection();
    if (selection != wxNOT_FOUND)
        choice.plugin = formats_[static_cast<std::size_t>(selection)].id;
    choice.path = path_->GetValue().utf8_string();
    choice.withFiles = withFiles_->IsEnabled() && withFiles_->GetValue();
    return choice;
}

// Only a RAL file carries files, and a file name follows its format.
void ExportDlg::OnFormatChanged()
{
    const GUID plugin = Choice().plugin;
    withFiles_->Enable(plugin == kRalExportId);
    const wxString path = path_->GetValue();
    // An empty path stays empty, as it would otherwise turn into a bare extension. For a format
    // with extension "abc", "refs.txt" becomes "refs.abc".
    if (!path.empty()) {
        wxFileName name(path);
        name.SetExt(wxString::FromUTF8(std::string(ExportFileExtension(plugin))));
        path_->SetValue(name.GetFullPath());
    }
}

// The extension of the current format shapes both the suggested name and the filter: "abc" gives
// "题录.abc" and "*.abc|*.abc", where the first half is the text shown and the second the pattern.
// Cancelling keeps the path already entered.
void ExportDlg::OnBrowse()
{
    const std::string extension(ExportFileExtension(Choice().plugin));
    wxFileDialog dialog(this, wxString::FromUTF8("导出到文件"), wxEmptyString,
                        wxString::FromUTF8("题录." + extension),
                        wxString::FromUTF8("*." + extension + "|*." + extension),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK)
        path_->SetValue(dialog.GetPath());
}

// Handles the OK button in place of the dialog's default, which would close it at once. If format
// or path is missing, a message appears and the dialog stays open with its input intact.
void ExportDlg::OnOk()
{
    if (format_->GetSelection() == wxNOT_FOUND || path_->GetValue().empty()) {
        wxMessageBox(wxString::FromUTF8("请选择导出格式和导出文件"), wxString::FromUTF8("提示"),
                     wxOK | wxICON_WARNING, this);
        return;
    }
    EndModal(wxID_OK);
}

} // namespace FolIO
