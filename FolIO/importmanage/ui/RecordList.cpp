/*
 * Builds the report list from plain UTF-8 rows; the parent window owns the control, so callers
 * must not delete it.
 */
#include "FolIO/importmanage/ui/RecordList.h"

namespace FolIO {

wxListCtrl* CreateRecordList(wxWindow* parent, const std::vector<RecordRow>& rows, long style)
{
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(640, 300), wxLC_REPORT | style);
    list->SetName("records");
    list->AppendColumn(wxString::FromUTF8("题名"), wxLIST_FORMAT_LEFT, 300);
    list->AppendColumn(wxString::FromUTF8("作者"), wxLIST_FORMAT_LEFT, 140);
    list->AppendColumn(wxString::FromUTF8("出版物"), wxLIST_FORMAT_LEFT, 140);
    list->AppendColumn(wxString::FromUTF8("年份"), wxLIST_FORMAT_LEFT, 50);
    for (const RecordRow& record : rows) {
        // Inserting at the current item count appends: with two rows present the new one gets
        // index 2. List order thus matches the vector, and a selected row number can serve as an
        // index into it.
        const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(record.title));
        list->SetItem(row, 1, wxString::FromUTF8(record.author));
        list->SetItem(row, 2, wxString::FromUTF8(record.magazine));
        list->SetItem(row, 3, wxString::FromUTF8(record.year));
    }
    return list;
}

} // namespace FolIO
