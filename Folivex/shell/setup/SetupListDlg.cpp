/*
 * Shows four flags of the literature list as check boxes and writes them back together. The
 * constructor fills the boxes from the configuration, and Save reads them in the same order.
 */
#include "Folivex/shell/setup/SetupListDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "Folivex/core/OperateConfig.h"

CSetupListDlg::CSetupListDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  tagLiteratureList info;
  GetOperateConfig().GetLiteratureList(info);
  // Values, captions, kIds and boxes_ share one index, so a new entry must take the same place in
  // all four.
  const bool values[] = {info.Num, info.ReadMark, info.Abstract, info.FullText};
  const char* captions[] = {"显示序号列，类似excel的序号列", "显示阅读标记列", "显示题录标记列",
                            "鼠标指向题录时显示字段全称"};
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new wxCheckBox(this, kIds[i], wxString::FromUTF8(captions[i]));
    boxes_[i]->SetValue(values[i]);
    boxes_[i]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { NotifyChanged(); });
    sizer->Add(boxes_[i], 0, wxALL, 4);
  }
  auto* defaults = new wxButton(this, kDefaultsId, wxString::FromUTF8("恢复缺省值"));
  defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // SetValue sends no check box event, so the page reports the change itself.
    for (wxCheckBox* box : boxes_) box->SetValue(true);
    NotifyChanged();
  });
  sizer->Add(defaults, 0, wxALL, 4);
  SetSizer(sizer);
}

CSetupPage::SaveResult CSetupListDlg::Save() {
  // The braces fill the record by position: box 0 is Num, box 3 FullText.
  return GetOperateConfig().SetLiteratureList(
             {boxes_[0]->GetValue(), boxes_[1]->GetValue(), boxes_[2]->GetValue(), boxes_[3]->GetValue()})
             ? SaveResult::kStored : SaveResult::kNotWritten;
}
