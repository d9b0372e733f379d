/*
 * Builds rows of a field list beside a direction button and passes what the user picks to rows_,
 * which holds the directions and the sort keys. The lists hold the chosen fields until a handler
 * reads them through Selections, so rows_ does not learn of a changed list before that. Directions
 * go the other way: a click changes rows_ first, and the button's picture is then drawn from it.
 */
#include "Folivex/library/views/LiteratureSortDlg.h"

#include "Folivex/core/OperateConfig.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

std::vector<tagFieldInfo>& Fields() { return GetOperateConfig().GetFieldList().GetFields(); }

}  // namespace

CLiteratureSortDlg::CLiteratureSortDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("高级排序设置")) {
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(0);
  // List ids count up from 1010 and order ids from 1015, so more than five rows would make the two
  // ranges overlap.
  for (int i = 0; i < LiteratureSortRows::kRows; ++i) {
    auto* list = new wxChoice(this, kFirstListId + i, wxDefaultPosition, wxSize(220, -1));
    auto* order = new wxButton(this, kFirstOrderId + i, "", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    lists_[static_cast<std::size_t>(i)] = list;
    orders_[static_cast<std::size_t>(i)] = order;
    FillFieldBox(list);
    grid->Add(list, 1, wxEXPAND);
    grid->Add(order);
    order->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { OnOrderButton(i); });
  }
  auto* setDefault = new wxButton(this, kSetDefaultId, wxString::FromUTF8("设为缺省"));
  auto* restore = new wxButton(this, kRestoreDefaultId, wxString::FromUTF8("恢复缺省"));
  auto* sort = new wxButton(this, kSortId, wxString::FromUTF8("排序"));
  auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
  sort->SetDefault();
  SetAffirmativeId(kSortId);
  setDefault->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetDefault(); });
  restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestoreDefault(); });
  sort->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSort(); });

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (wxButton* button : {setDefault, restore, sort, cancel}) buttons->Add(button, 0, wxLEFT, 6);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("选择排序目标：")), 0, wxALL, 10);
  sizer->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(sizer);
  // Sets selections and arrows, so it has to come after the lists have their entries and the
  // buttons exist.
  OnRestoreDefault();
}

void CLiteratureSortDlg::FillFieldBox(wxChoice* list) {
  // Entry 0 stands for no field, which shifts the fields by one: entry 3 is the field at index 2
  // of Fields().
  list->Append(wxString::FromUTF8("无"));
  for (const tagFieldInfo& field : Fields()) list->Append(wxString::FromUTF8(field.Caption));
}

void CLiteratureSortDlg::ShowOrder(int row) {
  // Up for ascending, down for descending.
  orders_[static_cast<std::size_t>(row)]->SetBitmap(
      wxArtProvider::GetBitmap(rows_.Order(row) == "ASC" ? wxART_GO_UP : wxART_GO_DOWN, wxART_BUTTON));
}

std::array<int, LiteratureSortRows::kRows> CLiteratureSortDlg::Selections() const {
  std::array<int, LiteratureSortRows::kRows> selections{};
  // A list without a selection reports -1, which is raised to 0 and so counts as 无.
  for (std::size_t i = 0; i < lists_.size(); ++i) selections[i] = std::max(0, lists_[i]->GetSelection());
  return selections;
}

void CLiteratureSortDlg::OnOrderButton(int row) {
  rows_.ToggleOrder(row);
  ShowOrder(row);
}

void CLiteratureSortDlg::OnSetDefault() {
  rows_.SetDefault(Fields(), Selections());
  GetOperateConfig().GetFieldList().Save();
}

void CLiteratureSortDlg::OnRestoreDefault() {
  const auto selections = rows_.RestoreDefault(Fields());
  for (int i = 0; i < LiteratureSortRows::kRows; ++i) {
    lists_[static_cast<std::size_t>(i)]->SetSelection(selections[static_cast<std::size_t>(i)]);
    ShowOrder(i);
  }
}

void CLiteratureSortDlg::OnSort() {
  // Has to come before the dialog ends, since GetKeys reads rows_ and not the lists. The next line
  // passes wxID_OK explicitly because the button's own id is 100.
  rows_.TakeSelections(Fields(), Selections());
  EndModal(wxID_OK);
}
