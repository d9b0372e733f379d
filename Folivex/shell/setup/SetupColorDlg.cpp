#include "Folivex/shell/setup/SetupColorDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/ColorLabel.h"

namespace {

struct Swatch {
  const char* caption;
  const char* name;
  std::uint32_t defaultColour;
};
constexpr Swatch kSwatches[] = {
    {"题录列表背景颜色：", "Background", 0xFFFFFF},
    {"题录列表的奇数行颜色：", "OddLine", 0xFFFFFF},
    {"题录列表的偶数行颜色：", "EvenLine", 0xEBEBEB},
    {"题录列表的选中行颜色：", "SelectedLine", 0xC56A31},  // RGB(49,106,197)
    {"题录列表的选中无焦点颜色：", "SelectedLineNofocus", 0x9A9A9A},
    {"题录列表的文本颜色：", "Text", 0x000000},
    {"题录列表选中文本颜色：", "SelectedText", 0x000000},
};

}  // namespace

CSetupColorDlg::CSetupColorDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  auto* grid = new wxFlexGridSizer(2, 6, 10);
  for (int i = 0; i < 7; ++i) {
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(kSwatches[i].caption)), 0, wxALIGN_CENTER_VERTICAL);
    swatches_[i] = new CColorLabel(this, kFirstSwatchId + i, wxSize(60, 18));
    swatches_[i]->SetColor(static_cast<std::uint32_t>(GetOperateConfig().GetColor(kSwatches[i].name)));
    swatches_[i]->OnChanged([this] { NotifyChanged(); });
    grid->Add(swatches_[i]);
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 0, wxALL, 6);
  auto* defaults = new wxButton(this, kDefaultsId, wxString::FromUTF8("恢复缺省值"));
  sizer->Add(defaults, 0, wxALL, 6);
  defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    for (int i = 0; i < 7; ++i) swatches_[i]->SetColor(kSwatches[i].defaultColour);
    NotifyChanged();
  });
  SetSizer(sizer);
}

CSetupPage::SaveResult CSetupColorDlg::Save() {
  tagListColor colours{swatches_[0]->GetColor(), swatches_[1]->GetColor(), swatches_[2]->GetColor(),
                       swatches_[3]->GetColor(), swatches_[4]->GetColor(), swatches_[5]->GetColor(),
                       swatches_[6]->GetColor()};
  return GetOperateConfig().SetListColor(colours) ? SaveResult::kStored : SaveResult::kNotWritten;
}
