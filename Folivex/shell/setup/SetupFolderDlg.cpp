#include "Folivex/shell/setup/SetupFolderDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "Folivex/core/OperateConfig.h"

CSetupFolderDlg::CSetupFolderDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  tagFolderDisplay info;
  GetOperateConfig().GetFolderDisplay(info);
  const bool values[] = {info.Root, info.Import, info.Modify, info.Read, info.Update, info.Search, info.Recycle};
  const char* captions[] = {"常用文件夹", "最后导入的文献", "最近修改的文献", "最新阅读文件",
                            "最近更新文献", "自定义本地检索", "回收站"};
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (int i = 0; i < 7; ++i) {
    boxes_[i] = new wxCheckBox(this, kIds[i], wxString::FromUTF8(captions[i]));
    boxes_[i]->SetValue(values[i]);
    boxes_[i]->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) {
      if (i == 0) EnableEntries();
      NotifyChanged();
    });
    const bool entry = i >= 1 && i <= 4;  // indented beneath "常用文件夹"
    sizer->Add(boxes_[i], 0, entry ? wxLEFT | wxBOTTOM : wxALL, entry ? 24 : 4);
  }
  SetSizer(sizer);
  EnableEntries();
}

void CSetupFolderDlg::EnableEntries() {
  for (int i = 1; i <= 4; ++i) boxes_[i]->Enable(boxes_[0]->GetValue());
}

CSetupPage::SaveResult CSetupFolderDlg::Save() {
  return GetOperateConfig().SetFolderDisplay({boxes_[0]->GetValue(), boxes_[1]->GetValue(), boxes_[2]->GetValue(),
                                              boxes_[3]->GetValue(), boxes_[4]->GetValue(), boxes_[5]->GetValue(),
                                              boxes_[6]->GetValue()})
             ? SaveResult::kStored : SaveResult::kNotWritten;
}
