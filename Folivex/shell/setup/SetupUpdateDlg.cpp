#include "Folivex/shell/setup/SetupUpdateDlg.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/SetupPageRules.h"
#include "Folivex/shell/setup/UpdateSchedule.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/UserFolders.h"
#include "SRC/CatchSite.h"

CSetupUpdateDlg::CSetupUpdateDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, U("更新设置"));
  wxWindow* box = group->GetStaticBox();
  use_ = new wxCheckBox(box, kUseId, U("启用自动更新(&U)"));
  group->Add(use_, 0, wxALL, 4);
  auto* grid = new wxFlexGridSizer(3, 4, 6);
  cycle_ = new wxChoice(box, kCycleId);
  for (const char* text : SetupPageRules::kCycles) cycle_->Append(U(text));
  grid->Add(new wxStaticText(box, wxID_ANY, U("更新周期(&R)：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(cycle_);
  grid->AddSpacer(1);
  week_ = new wxChoice(box, kWeekId);
  for (const char* text : SetupPageRules::kWeekdays) week_->Append(U(text));
  time_ = new wxTimePickerCtrl(box, kTimeId);
  grid->Add(new wxStaticText(box, wxID_ANY, U("更新时间(&T)：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(week_);
  grid->Add(time_);
  range_ = new wxChoice(box, kRangeId);
  grid->Add(new wxStaticText(box, wxID_ANY, U("下载上限(&M)：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(range_);
  grid->AddSpacer(1);
  group->Add(grid, 0, wxALL, 4);
  showTip_ = new wxCheckBox(box, kShowTipId, U("是否显示自动更新完成提示(&S)"));
  group->Add(showTip_, 0, wxALL, 4);
  auto* defaults = new wxButton(box, kDefaultsId, U("恢复默认(&D)"));
  group->Add(defaults, 0, wxALL, 4);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(group, 0, wxEXPAND);
  SetSizer(sizer);

  tagUpdateInfo info;
  GetOperateConfig().GetUpdateInfo(info);
  FillControls(info);

  for (wxCheckBox* check : {use_, showTip_}) check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnChange(); });
  for (wxChoice* choice : {cycle_, week_, range_}) choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChange(); });
  time_->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { OnChange(); });
  defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    FillControls(tagUpdateInfo{true, 0, 1, 540, 50, true});
    NotifyChanged();
  });
}

void CSetupUpdateDlg::FillControls(const tagUpdateInfo& info) {
  use_->SetValue(info.Use);
  cycle_->SetSelection(info.Cycle >= 0 && info.Cycle < 4 ? info.Cycle : 0);
  week_->SetSelection(info.Week >= 0 && info.Week < 7 ? info.Week : 1);
  showTip_->SetValue(info.ShowTip);
  int selected = 0;
  range_->Clear();
  for (const std::string& entry : SetupPageRules::UpRangeEntries(info.UpRange, selected)) range_->Append(U(entry.c_str()));
  range_->SetSelection(selected);
  int hour = 9, minute = 0;
  SetupPageRules::TimeOfDay(info.Time, hour, minute);
  time_->SetTime(hour, minute, 0);
  ApplyRules();
}

void CSetupUpdateDlg::ApplyRules() {
  const SetupPageRules::UpdateEnabling enabling = SetupPageRules::UpdateEnablingOf(use_->GetValue(), cycle_->GetSelection());
  time_->Enable(enabling.time);
  cycle_->Enable(enabling.cycle);
  week_->Enable(enabling.week);
  range_->Enable(enabling.range);
}

void CSetupUpdateDlg::OnChange() {
  NotifyChanged();
  ApplyRules();
}

CSetupPage::SaveResult CSetupUpdateDlg::Save() {
  int hour = -1, minute = -1, second = 0;
  if (!time_->GetTime(&hour, &minute, &second)) hour = minute = -1;
  if (!SetupPageRules::IsUpdateTimeAccepted(hour, minute)) {
    ShowMessageBox("", SetupPageRules::kLateUpdateWarning, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    time_->SetFocus();
    return SaveResult::kRefused;
  }
  tagUpdateInfo record;
  record.Use = use_->GetValue();
  record.Cycle = cycle_->GetSelection();
  record.Week = week_->GetSelection();
  record.Time = hour * 60 + minute;
  record.UpRange = std::atoi(range_->GetStringSelection().utf8_string().c_str());
  record.ShowTip = showTip_->GetValue();
  ScheduleSave saved = ScheduleSave::kSaved;
  CatchAtSite(CatchSite{TraceLogLocation{"UpdateSet", 247, "CSetupUpdateDlg::Save", TraceLevel::Exception}, this},
              [&] { saved = SaveUpdateSchedule(GetOperateConfig(), record, Platform::SettingsPath("AuCfg.xml")); });
  return saved == ScheduleSave::kNotWritten ? SaveResult::kNotWritten : SaveResult::kStored;
}
