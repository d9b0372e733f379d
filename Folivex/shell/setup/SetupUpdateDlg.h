#pragma once
// CSetupUpdateDlg, the page "自动更新设置": the schedule of the automatic
// literature update. A changed schedule is stored and makes an update due at
// once; a start at or after 23:00, which the update server refuses, is
// refused here before anything is stored.

#include "Folivex/core/ConfigSections.h"
#include "Folivex/ui/SetupPage.h"

class wxCheckBox;
class wxChoice;
class wxTimePickerCtrl;

class CSetupUpdateDlg : public CSetupPage {
 public:
  static constexpr int kUseId = 1119;
  static constexpr int kCycleId = 1076;
  static constexpr int kWeekId = 1077;
  static constexpr int kTimeId = 1053;
  static constexpr int kRangeId = 1078;
  static constexpr int kShowTipId = 1120;
  static constexpr int kDefaultsId = 1040;

  CSetupUpdateDlg(wxWindow* parent, HWND notify);
  SaveResult Save() override;

 private:
  void FillControls(const tagUpdateInfo& info);
  void ApplyRules();
  void OnChange();

  wxCheckBox* use_ = nullptr;
  wxChoice* cycle_ = nullptr;
  wxChoice* week_ = nullptr;
  wxTimePickerCtrl* time_ = nullptr;
  wxChoice* range_ = nullptr;
  wxCheckBox* showTip_ = nullptr;
};
