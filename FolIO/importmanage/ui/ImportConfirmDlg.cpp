/*
 * Shows the records and the target folder and leaves the decision to the caller, who learns it
 * from the dialog's result. The dialog stores nothing itself.
 */
#include "FolIO/importmanage/ui/ImportConfirmDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace FolIO {

ImportConfirmDlg::ImportConfirmDlg(wxWindow* parent, const std::vector<RecordRow>& rows, const std::string& folder)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("导入题录"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // With three rows and the folder "A" the text reads "共3条题录，导入到文件夹“A”：". Without rows the
    // folder is not mentioned.
    const std::string told = rows.empty() ? "没有可以导入的题录。"
                                          : "共" + std::to_string(rows.size()) + "条题录，导入到文件夹“" + folder + "”：";
    auto* text = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(told));
    text->SetName("told");
    wxListCtrl* list = CreateRecordList(this, rows, 0);
    // kImportId equals wxID_OK, so wxDialog closes with that result on a click without a handler
    // here. Another id would need one.
    auto* import = new wxButton(this, kImportId, wxString::FromUTF8("导入(&I)"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    import->Enable(!rows.empty());
    // Enter imports, Escape stores nothing.
    (rows.empty() ? cancel : import)->SetDefault();
    SetEscapeId(wxID_CANCEL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(import, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(text, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    layout->Add(list, 1, wxEXPAND | wxALL, 12);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(layout);
}

} // namespace FolIO
