#include "Folivex/shell/setup/TabPageReadTimeDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/SetupPageRules.h"

CTabPageReadTimeDlg::CTabPageReadTimeDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  const char* captions[] = {"禁用已读标记", "显示后即标记题录内容为已读", "显示1秒后显示题录内容为已读",
                            "显示3秒后显示题录内容为已读", "显示5秒后显示题录内容为已读",
                            "显示10秒后显示题录内容为已读"};
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (int i = 0; i < 6; ++i) {
    radios_[i] = new wxRadioButton(this, kIds[i], wxString::FromUTF8(captions[i]), wxDefaultPosition, wxDefaultSize,
                                   i == 0 ? wxRB_GROUP : 0);
    radios_[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { NotifyChanged(); });
    sizer->Add(radios_[i], 0, wxALL, 4);
  }
  none_ = new wxRadioButton(this, wxID_ANY, wxString());
  none_->Hide();
  SetSizer(sizer);
  tagReadMark info;
  GetOperateConfig().GetReadMark(info);
  const int position = SetupPageRules::MarkTimePosition(info.MarkTime);
  (position >= 0 ? radios_[position] : none_)->SetValue(true);
}

int CTabPageReadTimeDlg::SelectedPosition() const {
  for (int i = 0; i < 6; ++i)
    if (radios_[i]->GetValue()) return i;
  return -1;
}

CSetupPage::SaveResult CTabPageReadTimeDlg::Save() {
  tagReadMark info;
  GetOperateConfig().GetReadMark(info);
  info.MarkTime = SetupPageRules::MarkTimeOfPosition(SelectedPosition(), info.MarkTime);
  return GetOperateConfig().SetReadMark(info) ? SaveResult::kStored : SaveResult::kNotWritten;
}
