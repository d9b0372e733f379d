/*
 * Builds a dialog that only shows data: one list row for each entry it is given, in the given
 * order, and a button to close it. The texts are copied into the list, so the entries need not
 * outlive the constructor.
 */
#include "FolIO/importmanage/ui/FilterManagerDlg.h"

#include "Platform/Guid.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace FolIO {

FilterManagerDlg::FilterManagerDlg(wxWindow* parent, const std::vector<PluginEntry>& plugins)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("导入过滤器管理"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(560, 280), wxLC_REPORT | wxLC_SINGLE_SEL);
    list->SetName("plugins");
    list->AppendColumn(wxString::FromUTF8("名称"), wxLIST_FORMAT_LEFT, 200);
    list->AppendColumn(wxString::FromUTF8("类型"), wxLIST_FORMAT_LEFT, 90);
    list->AppendColumn(wxString::FromUTF8("编号"), wxLIST_FORMAT_LEFT, 260);
    for (const PluginEntry& plugin : plugins) {
        // Inserting at the current count appends the row. The returned index is then used to fill
        // the other two columns.
        const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(plugin.name));
        list->SetItem(row, 1, wxString::FromUTF8(plugin.kind));
        list->SetItem(row, 2, wxString::FromUTF8(FormatGuid(plugin.id)));
    }
    auto* close = new wxButton(this, wxID_CLOSE, wxString::FromUTF8("关闭"));
    close->SetDefault();
    SetEscapeId(wxID_CLOSE);
    // With both ids set to the close button, wxDialog itself ends the dialog for the button,
    // Escape and the window's close box, so no handler is needed.
    SetAffirmativeId(wxID_CLOSE);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(list, 1, wxEXPAND | wxALL, 12);
    layout->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(layout);
}

} // namespace FolIO
