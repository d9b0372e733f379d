/*
 * Lists past searches in a modal report list and gives back the index of the row the user picked.
 * ShowList builds the dialog from the caller's columns and rows, runs it and passes the index on;
 * inside, the button and a double click both go through Pick. Rows are inserted in the caller's
 * order and not sorted afterwards, so a list position is also an index into the caller's rows.
 */
#include "FolIO/ui/SearchHistoryDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "FolIO/ui/DialogParent.h"

namespace FolIO {

SearchHistoryDlg::SearchHistoryDlg(wxWindow* parent, const std::vector<std::string>& columns,
                                   const std::vector<std::vector<std::string>>& rows)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("检索历史"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(640, 320)),
                         wxLC_REPORT | wxLC_SINGLE_SEL);
  // The strategy column is the long one.
  for (std::size_t c = 0; c < columns.size(); ++c)
    list_->AppendColumn(wxString::FromUTF8(columns[c]), wxLIST_FORMAT_LEFT, FromDIP(c == 0 ? 330 : 100));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // An empty row still gets an item, with a blank first cell; skipping it would shift the later
    // indexes away from the caller's rows.
    const long item = list_->InsertItem(static_cast<long>(r), rows[r].empty() ? wxString() : wxString::FromUTF8(rows[r][0]));
    for (std::size_t c = 1; c < rows[r].size(); ++c) list_->SetItem(item, static_cast<int>(c), wxString::FromUTF8(rows[r][c]));
  }
  // The other columns are as wide as their caption and their widest cell
  // need ("检索时间" holds a date and time), at least their usual width.
  for (std::size_t c = 1; c < columns.size(); ++c) {
    int widest = list_->GetTextExtent(wxString::FromUTF8(columns[c])).x;
    // Rows may have fewer cells than there are columns; the missing ones do not count towards the
    // width.
    for (const std::vector<std::string>& row : rows)
      if (c < row.size()) widest = std::max(widest, list_->GetTextExtent(wxString::FromUTF8(row[c])).x);
    // At 100% scaling a widest text of 130 pixels gives a column of 150, while one of 60 would
    // give 80 and is raised to 100.
    list_->SetColumnWidth(static_cast<int>(c), std::max(FromDIP(100), widest + FromDIP(20)));
  }
  // The first row starts selected, so "确定" works at once.
  if (!rows.empty()) list_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  buttons->Add(ok, 0, wxRIGHT, FromDIP(8));
  buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list_, 1, wxEXPAND | wxALL, FromDIP(8));
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
  SetSizerAndFit(sizer);
  CentreOnParent();

  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Pick(); });
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Pick(); });
}

void SearchHistoryDlg::Pick() {
  const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // With no row selected, as in an empty history, nothing is picked and the dialog stays open.
  if (item < 0) return;
  picked_ = static_cast<std::int32_t>(item);
  EndModal(wxID_OK);
}

// After the null check the result is -1 until a row is confirmed, so a cancel (S_FALSE) or a
// missing window system leaves -1 there.
HRESULT SearchHistoryWindow::ShowList(HWND owner, const std::vector<std::string>& columns,
                                      const std::vector<std::vector<std::string>>& rows, std::int32_t* selected) {
  if (!selected) return E_POINTER;
  *selected = -1;
  if (!HasWindowSystem()) return E_UNEXPECTED;
  SearchHistoryDlg dialog(DialogParent(owner), columns, rows);
  if (dialog.ShowModal() != wxID_OK) return S_FALSE;
  *selected = dialog.Picked();
  return S_OK;
}

}  // namespace FolIO
