#include "Folivex/ui/controls/FmtPrintDialog.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Folivex/ui/controls/FmtPrintChoice.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"

CFmtPrintDialog::CFmtPrintDialog(wxWindow* owner) : wxDialog(owner, wxID_ANY, U("打印")) {
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  range_ctrl_ = new wxChoice(this, kRangeId);
  range_ctrl_->Append(U("打印当前列表中选中的文献"));
  range_ctrl_->Append(U("打印当前列表中所有的文献"));
  grid->Add(new wxStaticText(this, wxID_ANY, U("打印范围：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(range_ctrl_, 0, wxEXPAND);
  format_ = new wxChoice(this, kFormatId);
  grid->Add(new wxStaticText(this, wxID_ANY, U("输出格式：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(format_, 0, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (auto [id, caption] : {std::pair{kOtherId, "其他格式(&F)"}, std::pair{kPreviewId, "打印预览(&V)"},
                             std::pair{kPrintId, "打印(&P)"}, std::pair{static_cast<int>(wxID_CANCEL), "取消(&C)"}})
    buttons->Add(new wxButton(this, id, U(caption)), 0, wxALL, 3);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 0, wxALL | wxEXPAND, 8);
  sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
  SetSizerAndFit(sizer);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOtherFormat(); }, kOtherId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(kPreviewId); }, kPreviewId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { End(kPrintId); }, kPrintId);
}

int CFmtPrintDialog::DoModal() {
  if (!manager_) throw CComError(E_POINTER);
  for (const std::string& entry : FmtPrintChoice::FormatEntries(*manager_)) format_->Append(U(entry.c_str()));
  range_ctrl_->SetSelection(0);
  format_->SetSelection(0);
  Fit();
  return ShowModal();
}

void CFmtPrintDialog::OnOtherFormat() {
  GUID chosen{};
  ThrowIfFailed(manager_->ChooseFormat(kChooseAnyFormat, &chosen), ICitManager::kIID);
  CComPtr<ICitFormat> format;
  ThrowIfFailed(manager_->GetFormatById(chosen, &format), ICitManager::kIID);
  if (!format) return;
  std::string name;
  ThrowIfFailed(format->GetName(&name), ICitFormat::kIID);
  std::vector<std::string> entries;
  for (const wxString& entry : format_->GetStrings()) entries.push_back(entry.utf8_string());
  int position = FmtPrintChoice::FindEntry(entries, name);
  if (position < 0) position = format_->Append(U(name.c_str()));
  format_->SetSelection(position);
}

void CFmtPrintDialog::End(int result) {
  range_ = range_ctrl_->GetSelection();
  formatId_ = FmtPrintChoice::FormatIdOf(*manager_, format_->GetSelection(), format_->GetStringSelection().utf8_string());
  EndModal(result);
}
