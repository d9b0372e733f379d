/*
 * Lets the user pick one field from the captions of the current general type. The constructor
 * loads the entries, fills the list and sizes it; OK or a double click ends in OnOK, which stores
 * the entry the getters read.
 */
#include "Folivex/tools/batch/SelFieldDlg.h"
#include "SRC/WxText.h"

#include "FolIO/ITemplates.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>

std::vector<BatchField> GeneralTypeFields() {
  // The local pointer holds its own reference while the fields are read.
  CComPtr<ITemplate> general = GetSysManager()->m_pCurTemplate;
  if (!general) return {};
  return ReadTemplateFields(*general);
}

CSelFieldDlg::CSelFieldDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U("选择字段")) {
  list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(360, 240), wxLC_LIST | wxLC_SINGLE_SEL);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, U("确定")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(list_, 1, wxEXPAND | wxALL, 8);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

  CatchAtSite(CATCH_SITE(this), [&] { entries_ = SelectableBatchFields(GeneralTypeFields()); });
  // Row i shows entry i; OnOK indexes the entries by row, so the list must not be sorted or
  // filtered on its own.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    list_->InsertItem(static_cast<long>(i), U(entries_[i].caption));
  // Must come before the sizer is fitted, which takes the list's minimum size into account.
  WidenListToItsColumns();
  SetSizerAndFit(top);
  CentreOnScreen();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
}

// The list flows its captions into columns at its height; it is made as wide
// as those columns, so the last one is not cut off behind a scroll bar.
void CSelFieldDlg::WidenListToItsColumns() {
  int right = 0;
  for (long i = 0; i < list_->GetItemCount(); ++i) {
    wxRect rect;
    // GetRight is the last pixel inside: a column at x 120, 60 wide, gives 179, so 180 are needed.
    if (list_->GetItemRect(i, rect)) right = std::max(right, rect.GetRight() + 1);
  }
  const int frame = list_->GetSize().x - list_->GetClientSize().x;
  if (right + frame > list_->GetSize().x) list_->SetMinSize(wxSize(right + frame, list_->GetSize().y));
}

void CSelFieldDlg::OnOK() {
  const long selected = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // GetNextItem gives -1 without a selection; the dialog then stays open.
  if (selected < 0 || selected >= static_cast<long>(entries_.size())) {
    ShowMessageBox("", "请选择字段", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  chosen_ = entries_[static_cast<std::size_t>(selected)];
  EndModal(wxID_OK);
}
